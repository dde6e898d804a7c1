// The main loop: command line, servers, frames, screenshots, the run report, clean quit.
//
// Frame of the loop:
//   1. input: per-frame edges cleared, SDL events pumped (window, keys, pointer), scripted input
//   2. World::Step(dt): start pass, physics, OnUpdate, routines, tweens, OnLateUpdate, end of frame
//   3. rendering (windowed: every frame; headless: only frames with a screenshot due)
//   4. screenshots, pacing
// Quit (window closed, frame/time limit, SIGTERM, SIGINT or SIGHUP): OnAppPause(true)
// reaches every component, preferences are flushed, the report is written, the exit status is 0.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace Engine
{

struct AppOptions
{
    bool bHeadless = false;
    bool bVersion = false;
    bool bHelp = false;
    bool bAutoplay = false;
    long Frames = -1;    ///< stop after this many frames (-1: no limit)
    double Seconds = -1; ///< stop after this much simulated time (-1: no limit)
    double FixedDt = -1; ///< fixed frame time; headless default 1/60
    long Seed = -1;      ///< -1: from the clock
    std::string DataDir;
    std::string Scene;
    std::string ReportFile;
    std::string ScreenshotFile;
    std::vector<long> ScreenshotFrames;
    std::string ScriptFile;
    std::string Lang;
    /// Behaviour of the stand-in advertisement service: fill, nofill, slow, failshow, hang (empty: as
    /// configured).
    std::string AdsMode;
    /// Lowest level of log lines written to the console: debug, info, warning, error (empty: info).
    std::string LogLevel;
    int Width = 540, Height = 960;
};

namespace App
{
/// Ranges of the numeric options; a value outside is refused by ParseArgs with a message naming the
/// option and its range. --frames and --screenshot-at: 0..MaxFrames (about 19 days at 60 frames a
/// second); --seconds: 0..MaxSeconds; --dt: MinDt..1; --seed: 0..2^63-1; --size: 160..8192 a side.
constexpr long MaxFrames = 100'000'000;
constexpr double MaxSeconds = 1'000'000;
constexpr double MinDt = 0.0001;
constexpr std::size_t MaxScreenshots = 1000;
/// Frame times kept for the report's percentiles; a longer run keeps the latest this many.
constexpr std::size_t MaxFrameSamples = 1 << 20;

/// Parses the command line. Unknown or malformed arguments are reported in `error`.
bool ParseArgs(int argc, char** argv, AppOptions& out, std::string& error);
/// The options of the running game (defaults before Run).
const AppOptions& Options();
/// Usage text for --help.
std::string Usage();
/// The scene loaded when --scene is not given.
void SetDefaultScene(std::string name);
/// Content folders whose images and sounds are decoded on background threads from launch on (see
/// Assets::PreloadImages); none by default. Call before Run.
void SetPreload(std::vector<std::string> folders);
/// Runs the game to the end; returns the process exit code.
int Run(int argc, char** argv);
/// Asks the loop to finish after this frame.
void Quit();
/// Delivers OnAppPause(paused) to every component (window minimised, focus lost, quit).
void BroadcastPause(bool paused);
/// Extra work the game plugs into each frame, before World::Step (autopilot, debug keys).
void AddFrameCallback(std::function<void()> fn);
/// Screenshot file name for a frame: FILE itself for a single shot, FILE-<frame>.png for several.
std::string ScreenshotPath(const std::string& file, long frame, bool several);
} // namespace App

} // namespace Engine
