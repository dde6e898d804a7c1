/*
 * Turns a command line into a complete run of the game, from start-up through the frame loop to
 * shutdown. Run parses the arguments into a shared options object, then opens the saved data,
 * sound, renderer and first scene in that order, because later stages use the earlier ones. Each
 * pass of the loop gathers input, runs the registered callbacks, steps the world and then draws.
 * Quit and the stop signals only set flags, which the loop reads between frames, so a frame that
 * has begun is completed. Bad arguments give exit code 2, a failed start 1 and a finished run 0.
 */
#include "engine/app/App.h"

#include <SDL.h>
#include <sys/resource.h>

#include <csignal>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <set>

#include "engine/app/Report.h"
#include "engine/assets/Assets.h"
#include "engine/audio/AudioServer.h"
#include "engine/components/Rendering.h"
#include "engine/core/Background.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/device/Device.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/net/Http.h"
#include "engine/render/RenderServer.h"
#include "engine/scene/World.h"
#include "engine/ui/Ui.h"

namespace Engine::App
{
namespace
{
// Filled by ParseArgs, then adjusted by Run once it knows whether a display exists, so Options()
// shows the headless mode in effect and not just the flag.
AppOptions GOptions;
std::string GDefaultScene;
std::vector<std::string> GPreload;
bool GQuit = false;
// Entries stay registered for the life of the process, so whatever a callback captures must live
// as long.
std::vector<std::function<void()>> GFrameCallbacks;
// Zero means no signal has arrived. A volatile sig_atomic_t is the kind of object that a signal
// handler may write while the main code reads it.
volatile std::sig_atomic_t GStopSignal = 0;

// Does nothing but store the number, because logging, allocating or locking inside a signal
// handler can deadlock. The loop does the logging when it sees the value.
void OnStopSignal(int sig)
{
    GStopSignal = sig;
}

/// SIGTERM, SIGINT and SIGHUP ask the loop to stop after the current frame, as a quit does. The handler
/// is reset after its first call, so a second signal ends the process at once.
void InstallStopSignals()
{
    GStopSignal = 0;
    struct sigaction sa
    {
    };
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaction(sig, &sa, nullptr);
}

const char* SignalName(int sig)
{
    switch (sig)
    {
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "a signal";
    }
}

/// A whole number in [lo, hi]; anything else (text after it, out of the 64-bit range) is refused.
bool ParseLong(const char* s, long& out, long lo, long hi)
{
    // strtol skips leading blanks by itself, so without this test " 5" would be accepted.
    if (!s || !s[0] || std::isspace(static_cast<unsigned char>(s[0]))) return false;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    // A character left at end refuses both "12abc" and text with no digits, where end stays at the
    // start. The errno test matters when hi is the largest long, as for --seed: strtol clamps an
    // overflowing number to that value, which would otherwise pass the range check.
    if (*end || errno == ERANGE || v < lo || v > hi) return false;
    out = v;
    return true;
}
/// A finite number in [lo, hi] (`loOpen`: lo itself excluded). NaN and infinities are refused.
bool ParseDouble(const char* s, double& out, double lo, double hi, bool loOpen = false)
{
    if (!s || !s[0] || std::isspace(static_cast<unsigned char>(s[0]))) return false;
    char* end = nullptr;
    double v = std::strtod(s, &end);
    // The isfinite test has to be explicit, since every comparison with NaN is false and NaN would
    // slip through the range checks. It also catches "1e999", which strtod turns into infinity.
    if (*end || !std::isfinite(v) || v < lo || v > hi || (loOpen && v == lo)) return false;
    out = v;
    return true;
}

// Picks an element that was really measured, without interpolating, and returns 0 for an empty
// list. It reorders the caller's vector, so it may be used only once the order of the samples no
// longer matters.
double Percentile(std::vector<float>& v, double p)
{
    if (v.empty()) return 0;
    // The index is rounded down: with 100 samples, p = 0.99 gives 0.99 * 99 = 98.01 and so index
    // 98, the second largest.
    size_t k = static_cast<size_t>(std::clamp(p, 0.0, 1.0) * (v.size() - 1));
    // nth_element puts the right value at k without sorting the rest, which is enough for one
    // percentile.
    std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
    return v[k];
}

std::string FormatMs(double ms)
{
    char b[32];
    std::snprintf(b, sizeof b, "%.1f ms", ms);
    return b;
}

// Linux reports ru_maxrss in kilobytes, so the value needs no conversion.
long PeakRssKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}
} // namespace

const AppOptions& Options()
{
    return GOptions;
}
// Used only when --scene is absent. Run reads it once, so it has to be set before Run and must
// name a registered scene.
void SetDefaultScene(std::string name)
{
    GDefaultScene = std::move(name);
}
// The same folders are used for images and for sounds. Run reads the list once during start-up, so
// a later call does not affect that run.
void SetPreload(std::vector<std::string> folders)
{
    GPreload = std::move(folders);
}
// Takes effect at the next check at the top of the loop; the current frame is still stepped and
// drawn.
void Quit()
{
    GQuit = true;
}
// Callbacks run once a frame, after input has been read and before the world steps. Do not call
// this from inside a callback: push_back may move the vector that the loop is iterating over.
void AddFrameCallback(std::function<void()> fn)
{
    GFrameCallbacks.push_back(std::move(fn));
}

// The ranges and modes here are typed by hand and repeat the checks in ParseArgs, so a change to
// one needs the same change in the other.
std::string Usage()
{
    return "Usage: tarsel [options]\n"
           "  --version              print the version and exit\n"
           "  --headless             run without a window (offscreen rendering, no sound)\n"
           "  --frames N             stop after N frames (0..100000000)\n"
           "  --seconds S            stop after S seconds of simulated time (0..1000000)\n"
           "  --dt D                 fixed frame time in seconds, 0.0001..1 (headless default 1/60)\n"
           "  --seed N               seed of the shared random source (0..2^63-1)\n"
           "  --data-dir DIR         folder for the player's saved data\n"
           "  --scene NAME           scene to start in\n"
           "  --report FILE          write a JSON summary of the run at exit\n"
           "  --screenshot FILE      write PNG screenshots (with --screenshot-at)\n"
           "  --screenshot-at FRAME  frame of a screenshot (repeatable; default: the last frame)\n"
           "  --script FILE          replay timed pointer and key events\n"
           "  --autoplay             the player's worm steers itself\n"
           "  --lang CODE            language of the texts (en, ru)\n"
           "  --size WxH             window size, 160..8192 a side (default 540x960)\n"
           "  --ads MODE             stand-in advertisements: fill, nofill, slow, failshow, hang\n"
           "  --log-level LEVEL      lowest level of console log lines: debug, info, warning, error\n";
}

// Stops at the first bad argument, leaving the earlier ones already stored in o. The caller must
// pass an empty error, because the numeric options use error.empty() to tell a missing value from
// a bad one. When an option is repeated the last value wins, except for --screenshot-at, which
// collects them.
bool ParseArgs(int argc, char** argv, AppOptions& o, std::string& error)
{
    for (int i = 1; i < argc; ++i)
    {
        std::string a = argv[i];
        // Moves i past the value, so the outer loop does not see it as an option. The next word is
        // taken whatever it looks like: "--scene --headless" asks for a scene called "--headless".
        auto need = [&](const char* what) -> const char*
        {
            if (i + 1 >= argc)
            {
                error = a + " needs " + what;
                return nullptr;
            }
            return argv[++i];
        };
        const char* v = nullptr;
        if (a == "--version")
            o.bVersion = true;
        else if (a == "--help" || a == "-h")
            o.bHelp = true;
        else if (a == "--headless")
            o.bHeadless = true;
        else if (a == "--autoplay")
            o.bAutoplay = true;
        else if (a == "--frames")
        {
            // With "--frames" as the last word, need has already written its message and that one
            // is kept. With "--frames x", error is still empty and the range message is written
            // instead.
            if (!(v = need("a number")) || !ParseLong(v, o.Frames, 0, MaxFrames))
                return error.empty()
                           ? (error = "--frames needs a whole number in 0.." + std::to_string(MaxFrames),
                              false)
                           : false;
        }
        else if (a == "--seconds")
        {
            if (!(v = need("a number")) || !ParseDouble(v, o.Seconds, 0, MaxSeconds))
                return error.empty()
                           ? (error = "--seconds needs a number in 0.." + std::to_string(long(MaxSeconds)),
                              false)
                           : false;
        }
        else if (a == "--dt")
        {
            if (!(v = need("a number")) || !ParseDouble(v, o.FixedDt, MinDt, 1.0))
                return error.empty() ? (error = "--dt needs a number in 0.0001..1", false) : false;
        }
        else if (a == "--seed")
        {
            if (!(v = need("a number")) || !ParseLong(v, o.Seed, 0, std::numeric_limits<long>::max()))
                return error.empty() ? (error = "--seed needs a whole number in 0.." +
                                                std::to_string(std::numeric_limits<long>::max()),
                                        false)
                                     : false;
        }
        else if (a == "--screenshot-at")
        {
            long f = 0;
            if (!(v = need("a frame number")) || !ParseLong(v, f, 0, MaxFrames))
                return error.empty() ? (error = "--screenshot-at needs a frame number in 0.." +
                                                std::to_string(MaxFrames),
                                        false)
                                     : false;
            // Tested before the push, so the list never holds more than MaxScreenshots entries,
            // duplicates included.
            if (o.ScreenshotFrames.size() >= MaxScreenshots)
                return error =
                           "--screenshot-at is given more than " + std::to_string(MaxScreenshots) + " times",
                       false;
            o.ScreenshotFrames.push_back(f);
        }
        else if (a == "--ads")
        {
            if (!(v = need("a mode"))) return false;
            const std::string m = v;
            if (m != "fill" && m != "nofill" && m != "slow" && m != "failshow" && m != "hang")
                return error = "--ads needs one of fill, nofill, slow, failshow, hang", false;
            o.AdsMode = m;
        }
        else if (a == "--log-level")
        {
            if (!(v = need("a level"))) return false;
            const std::string l = v;
            if (l != "debug" && l != "info" && l != "warning" && l != "error")
                return error = "--log-level needs one of debug, info, warning, error", false;
            o.LogLevel = l;
        }
        else if (a == "--size")
        {
            if (!(v = need("WxH"))) return false;
            int w = 0, h = 0;
            char rest = 0;
            // The trailing %c detects leftovers: "540x960" fills two fields and is accepted, while
            // "540x960px" fills a third and is refused.
            if (std::sscanf(v, "%dx%d%c", &w, &h, &rest) != 2 || w < 160 || h < 160 || w > 8192 || h > 8192)
                return error = "--size needs WxH with each side in 160..8192, e.g. 540x960", false;
            o.Width = w;
            o.Height = h;
        }
        else if (a == "--data-dir" || a == "--scene" || a == "--report" || a == "--screenshot" ||
                 a == "--script" || a == "--lang")
        {
            if (!(v = need("a value"))) return false;
            // The last arm catches whatever is not named before it, so an option added to the
            // condition above needs its own arm here or its value ends up in Lang.
            std::string& dst = a == "--data-dir"     ? o.DataDir
                               : a == "--scene"      ? o.Scene
                               : a == "--report"     ? o.ReportFile
                               : a == "--screenshot" ? o.ScreenshotFile
                               : a == "--script"     ? o.ScriptFile
                                                     : o.Lang;
            dst = v;
        }
        else
        {
            error = "unknown argument: " + a;
            return false;
        }
    }
    return true;
}

// With several shots the frame number goes before the extension: "out/a.png" at frame 30 becomes
// "out/a-30.png", and "shot" becomes "shot-30.png". A single shot keeps the given name unchanged.
std::string ScreenshotPath(const std::string& file, long frame, bool several)
{
    if (!several) return file;
    std::string base = file, ext = ".png";
    // A dot followed by a slash belongs to a folder, so "runs.v1/shot" counts as having no
    // extension and is not cut in the middle of its path.
    if (auto dot = file.rfind('.'); dot != std::string::npos && file.find('/', dot) == std::string::npos)
    {
        base = file.substr(0, dot);
        ext = file.substr(dot);
    }
    return base + "-" + std::to_string(frame) + ext;
}

// Tells every live component that the app is pausing or resuming. The components are collected
// first and called afterwards, so a handler may create or destroy objects without disturbing the
// walk over the world.
void BroadcastPause(bool paused)
{
    std::vector<Ref<Component>> all;
    World::Get().ForEachObject(
        [&](GameObject& g)
        {
            // Components that are not yet created, or whose destruction has already been
            // announced, get no pause call.
            for (auto& c : g.GetComponents())
                if (c->bCreated && !c->bDestroyCalled) all.emplace_back(c.get());
        });
    // An earlier handler in this same pass may have destroyed a later component, so each reference
    // is looked up again just before its call.
    for (auto& r : all)
        if (Component* c = r.Get()) c->OnAppPause(paused);
    // Flushed after the handlers, so values they store in Prefs while pausing are written too.
    if (paused) Prefs::Flush();
}

int Run(int argc, char** argv)
{
    std::string error;
    AppOptions& o = GOptions;
    if (!ParseArgs(argc, argv, o, error))
    {
        std::fprintf(stderr, "tarsel: %s\n\n%s", error.c_str(), Usage().c_str());
        return 2;
    }
    if (o.bHelp)
    {
        std::printf("%s", Usage().c_str());
        return 0;
    }
    if (o.bVersion)
    {
        std::printf("tarsel %s\n", Device::AppVersion().c_str());
        return 0;
    }
    if (!o.Lang.empty())
    {
        // A language is offered when the content has its text file "Locale_<code>".
        const bool wellFormed =
            o.Lang.size() >= 2 && o.Lang.size() <= 3 &&
            std::all_of(o.Lang.begin(), o.Lang.end(), [](char c) { return c >= 'a' && c <= 'z'; });
        // The shape is checked first, so only two or three lowercase letters ever become part of
        // the asset name.
        if (!wellFormed || !Assets::Exists("Locale_" + o.Lang))
        {
            std::fprintf(
                stderr, "tarsel: --lang %s: no such language (the content has no text file Locale_%s.json)\n",
                o.Lang.c_str(), o.Lang.c_str());
            return 2;
        }
        // The final 1 overwrites an inherited TARSEL_LANG, so the option beats the environment.
        setenv("TARSEL_LANG", o.Lang.c_str(), 1);
    }
    // ParseArgs lets only four names through, so the last arm can mean nothing but "error".
    if (!o.LogLevel.empty())
        Log::SetConsoleLevel(o.LogLevel == "debug"     ? LogLevel::Debug
                             : o.LogLevel == "info"    ? LogLevel::Info
                             : o.LogLevel == "warning" ? LogLevel::Warning
                                                       : LogLevel::Error);
    InstallStopSignals();

    // With neither an X11 nor a Wayland display in the environment, the run becomes headless even
    // without the flag.
    const bool headless = o.bHeadless || (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"));
    if (headless && !o.bHeadless) Log::Info("No display found: running headless");
    o.bHeadless = headless;
    Device::SetHeadless(headless);
    // A positive dt is a fixed step; -1 makes the loop use measured time. Headless runs default to
    // a fixed 1/60 so that simulated time does not depend on how fast the machine is.
    double dt = o.FixedDt > 0 ? o.FixedDt : (headless ? 1.0 / 60.0 : -1);
    // A negative Seed means none was given, and the clock supplies one. The seed in use goes into
    // the report, so it can be passed back with --seed.
    const uint64_t seed =
        o.Seed >= 0 ? static_cast<uint64_t>(o.Seed)
                    : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    Random::Seed(seed);
    const std::string dataDir = o.DataDir.empty() ? Prefs::DefaultDataDir() : o.DataDir;
    if (!Prefs::Open(dataDir))
    {
        // Two games on one folder would overwrite each other's progress: the second one leaves.
        std::fprintf(stderr,
                     "tarsel: the data folder %s is in use by another running game; close it or pass another "
                     "--data-dir\n",
                     dataDir.c_str());
        return 1;
    }
    auto msSince = [](std::chrono::steady_clock::time_point from)
    { return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count(); };
    // Decoding the art and sounds on other cores overlaps the start of the sound and video devices and
    // the build of the first scene; the frames that need them then only upload them.
    auto stageStart = std::chrono::steady_clock::now();
    Assets::PreloadImages(GPreload);
    const double preloadMs = msSince(stageStart);
    stageStart = std::chrono::steady_clock::now();
    AudioServer::Init(headless);
    const double audioMs = msSince(stageStart);
    Assets::PreloadSounds(GPreload);

    stageStart = std::chrono::steady_clock::now();
    RenderServer render;
    RenderConfig rc{.Headless = headless, .Width = o.Width, .Height = o.Height};
    // A renderer failure is logged and the run goes on, unlike a failed script or scene, which
    // ends it.
    if (!render.Init(rc)) Log::Error("The renderer could not start; nothing will be drawn");
    Log::Debug("Start-up: preloads queued in " + FormatMs(preloadMs) + ", sound " + FormatMs(audioMs) +
                   ", renderer " + FormatMs(msSince(stageStart)),
               "App");
    // The server is a local of this function, so every return below has to set this pointer back
    // to null first.
    Render::SetServer(&render);
    if (headless) Input::SetScreenSizeOverride(render.ScreenSize());
    if (!o.ScriptFile.empty() && !InputScript::Load(o.ScriptFile))
    {
        Render::SetServer(nullptr);
        Background::Clear();
        return 1;
    }

    std::string scene = !o.Scene.empty() ? o.Scene : GDefaultScene;
    if (scene.empty() || !Scenes::Exists(scene))
    {
        Log::Error("No scene to start: '" + scene + "' is not registered");
        Render::SetServer(nullptr);
        Background::Clear();
        return 1;
    }
    // The first frame of a newly loaded scene says when it is done (drawn, in a window) in a debug line,
    // with how long that frame took from its start, the scene's build included.
    std::string sceneShown;
    const EventToken sceneToken = EventToken::Make();
    // The lambda refers to a local string, so it must be removed before Run returns. It is added
    // before LoadNow so that the first scene is noticed too.
    Scenes::EventSceneLoaded().Add(sceneToken, [&sceneShown](const std::string& name) { sceneShown = name; });
    auto frameStart = std::chrono::steady_clock::now();
    bool settingUp = false;
    uint64_t lastLoadActivity = 0;
    // Vertical sync is switched during the run only in a window whose configuration asked for it.
    bool bVSyncOn = rc.VSync, bVSyncAdjustable = !render.IsHeadless() && rc.VSync;
    Scenes::LoadNow(scene);

    // The set drops repeats: giving --screenshot-at 5 twice makes one shot, saved under the plain
    // file name.
    std::set<long> shots(o.ScreenshotFrames.begin(), o.ScreenshotFrames.end());
    const bool severalShots = shots.size() > 1;
    const bool shotAtEnd = !o.ScreenshotFile.empty() && shots.empty();

    // A fixed ring of frame times: reserved once, so a long run neither grows nor reallocates it.
    std::vector<float> frameMs;
    // Capacity follows the expected number of frames plus a margin of 16: 10 seconds at dt 0.5
    // reserve 20 + 16 = 36. The minimum is taken before the cast, so a huge quotient never reaches
    // size_t. An estimate that is too low loses only old samples.
    std::size_t expected = MaxFrameSamples;
    if (o.Seconds >= 0 && dt > 0)
        expected = static_cast<std::size_t>(std::min(o.Seconds / dt + 16.0, double(MaxFrameSamples)));
    else if (o.Frames >= 0)
        expected = static_cast<std::size_t>(std::min<long>(o.Frames + 16, long(MaxFrameSamples)));
    frameMs.reserve(std::max<std::size_t>(expected, 16));
    // Kept apart from the ring, which forgets old samples, so the maximum covers the whole run.
    float maxFrameMs = 0;
    // Real time between the starts of consecutive frames (what a player sees in a window), in a
    // ring of the same size.
    std::vector<float> intervalMs;
    intervalMs.reserve(frameMs.capacity());
    float maxIntervalMs = 0;

    // Taken after start-up and the first scene's load, so the reported wall time leaves them out.
    auto wallStart = std::chrono::steady_clock::now();
    auto last = wallStart;
    long frame = 0;
    bool paused = false;
    // Cleared here, so only a Quit made after this point ends the loop.
    GQuit = false;
    std::string stoppedBy;

    auto render_frame = [&](bool present)
    {
        Camera* cam = Camera::Main();
        CameraState cs = cam ? cam->State() : CameraState{};
        render.BeginFrame(cs);
        Render::SubmitWorld(render);
        Ui::Submit(render);
        render.EndFrame();
        if (present) render.Present();
    };

    while (!GQuit)
    {
        if (GStopSignal)
        {
            stoppedBy = SignalName(GStopSignal);
            Log::Info(std::string("Stopping on ") + stoppedBy);
            break;
        }
        // Tested before any work, so --frames 0 runs no frame at all.
        if (o.Frames >= 0 && frame >= o.Frames) break;
        // The small tolerance stops a rounding error in the accumulated time from adding one more
        // frame.
        if (o.Seconds >= 0 && Time::TimeSinceStart() >= o.Seconds - 1e-9) break;

        Input::BeginFrame();
        if (!headless)
        {
            SDL_Event e;
            while (SDL_PollEvent(&e))
            {
                render.HandleEvent(e);
                Input::HandleSdlEvent(e);
                if (e.type == SDL_QUIT) GQuit = true;
                if (e.type == SDL_WINDOWEVENT)
                {
                    // Minimizing a window can also take its focus away. The paused flag merges
                    // such pairs, so components get one call per change of state.
                    if ((e.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                         e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) &&
                        !paused)
                    {
                        paused = true;
                        BroadcastPause(true);
                    }
                    else if ((e.window.event == SDL_WINDOWEVENT_RESTORED ||
                              e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) &&
                             paused)
                    {
                        paused = false;
                        BroadcastPause(false);
                    }
                }
            }
        }
        // Scripted input comes after the real events and before the step, so the world sees both
        // in the same frame.
        InputScript::Update(Time::UnscaledTimeSinceStart());
        for (auto& cb : GFrameCallbacks)
            cb();

        auto now = std::chrono::steady_clock::now();
        // While a scene waits for its first drawing, the start time is left alone. For the first
        // scene it therefore dates from before LoadNow and includes the build.
        if (sceneShown.empty()) frameStart = now;
        double real = std::chrono::duration<double>(now - last).count();
        last = now;
        // Frame 0 has no earlier frame to measure from.
        if (frame > 0)
        {
            const float ims = static_cast<float>(real * 1000.0);
            maxIntervalMs = std::max(maxIntervalMs, ims);
            if (intervalMs.size() < intervalMs.capacity())
                intervalMs.push_back(ims);
            else
                intervalMs[static_cast<std::size_t>(frame) % intervalMs.size()] = ims;
        }
        // Measured time is capped at a quarter of a second: after a 2 second stall the world
        // advances by 0.25, not by one huge step.
        float step = static_cast<float>(dt > 0 ? dt : std::clamp(real, 0.0, 0.25));

        auto t0 = std::chrono::steady_clock::now();
        Http::Poll();
        World::Get().Step(step);
        auto t1 = std::chrono::steady_clock::now();
        // Covers network polling and the world step but not drawing, whose cost shows only in the
        // frame intervals.
        const float ms = static_cast<float>(std::chrono::duration<double, std::milli>(t1 - t0).count());
        maxFrameMs = std::max(maxFrameMs, ms);
        // Once the ring is full the oldest sample is replaced: with a capacity of 100, frame 100
        // overwrites slot 0.
        if (frameMs.size() < frameMs.capacity())
            frameMs.push_back(ms);
        else
            frameMs[static_cast<std::size_t>(frame) % frameMs.size()] = ms;

        // A scene's set-up frames (the one that built it, then each frame in which loads are asked for
        // or complete) show a cover or a scene being assembled: they are presented without waiting
        // for the display's refresh, so set-up takes its frames' work and not a refresh interval each.
        const uint64_t loadActivity = Assets::LoadActivity();
        // A loaded scene starts set-up, and the first later frame with an unchanged activity
        // counter ends it. While the counter keeps moving, set-up continues.
        if (!sceneShown.empty())
            settingUp = true;
        else if (settingUp && loadActivity == lastLoadActivity)
            settingUp = false;
        lastLoadActivity = loadActivity;
        // Sync should be on exactly when set-up is over, so equal values mean it has to be
        // switched. If SetVSync returns false, no further switch is tried.
        if (bVSyncAdjustable && settingUp == bVSyncOn)
        {
            bVSyncAdjustable = render.SetVSync(!settingUp);
            bVSyncOn = !settingUp;
        }
        // Frames count from 0, so in a run of 60 frames the last one that can be asked for is 59.
        const bool shotNow = !o.ScreenshotFile.empty() && shots.count(frame);
        // Headless runs draw only the frames that are saved; the others are just stepped.
        if (!headless || shotNow) render_frame(true);
        if (shotNow) render.SaveScreenshot(ScreenshotPath(o.ScreenshotFile, frame, severalShots));
        if (!sceneShown.empty())
        {
            Log::Debug("First frame of scene '" + sceneShown + "' done in " + FormatMs(msSince(frameStart)),
                       "App");
            sceneShown.clear();
        }
        ++frame;
    }

    // Drawn again after the loop, because a headless run has not drawn its last frame and the loop
    // cannot know in advance which frame will be the last.
    if (shotAtEnd)
    {
        render_frame(true);
        render.SaveScreenshot(o.ScreenshotFile);
    }
    // Leaving counts as a pause, whatever the paused flag says, so components get a last chance to
    // store their state before the world is torn down.
    BroadcastPause(true);
    Prefs::Flush();

    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    if (!o.ReportFile.empty())
    {
        Json& loop = Report::Section("run");
        loop["frames"] = frame;
        loop["simulated_seconds"] = Time::TimeSinceStart();
        loop["wall_seconds"] = wall;
        loop["seed"] = seed;
        loop["headless"] = headless;
        loop["scene"] = Scenes::ActiveName();
        if (!stoppedBy.empty()) loop["stopped_by"] = stoppedBy;
        Json& ft = loop["frame_ms"];
        // Reordering the samples is harmless now that the loop has stopped writing to the ring.
        ft["p50"] = Percentile(frameMs, 0.5);
        ft["p99"] = Percentile(frameMs, 0.99);
        ft["max"] = maxFrameMs;
        Json& fi = loop["frame_interval_ms"];
        fi["p50"] = Percentile(intervalMs, 0.5);
        fi["p99"] = Percentile(intervalMs, 0.99);
        fi["max"] = maxIntervalMs;
        Json& logs = loop["log_lines"];
        logs["info"] = Log::TotalCount(LogLevel::Info);
        logs["warning"] = Log::TotalCount(LogLevel::Warning);
        logs["error"] = Log::TotalCount(LogLevel::Error);
        loop["peak_rss_kb"] = PeakRssKb();
        // Built after the run section is filled, so the written file includes it.
        Json report = Report::Build();
        std::ofstream f(o.ReportFile);
        // A report that cannot be written is only logged; the exit code stays 0.
        if (!f)
            Log::Error("Cannot write the report to " + o.ReportFile);
        else
        {
            f << DumpJson(report, 2) << "\n";
            Log::Info("Report written to " + o.ReportFile);
        }
    }
    if (!o.ScreenshotFile.empty()) Log::Info("Screenshots written next to " + o.ScreenshotFile);

    Scenes::EventSceneLoaded().Remove(sceneToken);
    Http::AbortAll();
    InputScript::Unload();
    // The world goes while the renderer and sound are still up, so components being destroyed can
    // still reach them. The server pointer is cleared before the renderer shuts down.
    World::Reset();
    Background::Clear();
    Render::SetServer(nullptr);
    render.Shutdown();
    AudioServer::Shutdown();
    return 0;
}

} // namespace Engine::App
