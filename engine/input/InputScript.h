// Scripted input: timed pointer, key and text events replayed through the ordinary input path
// (`--script FILE`). A script is plain text, one event per line:
//
//     # comments start with '#'; blank lines are ignored
//     <time> <command> <arguments>
//
// <time> is seconds since the run started ("1.5"), or "+0.25": that long after the previous line.
// Commands:
//     down X Y [finger N]   press the pointer at X Y (the mouse, or finger N for multi-touch)
//     move X Y [finger N]   move it (while pressed this drags)
//     up X Y [finger N]     release it
//     tap X Y [finger N]    down, then up 0.05 seconds later at the same place
//     key K down|up         a key by name: A..Z, 0..9, Space, Enter, Escape, Backspace, Tab, Delete,
//                           Home, End, Left, Right, Up, Down, LeftShift, LeftCtrl, LeftAlt, F1..F12
//     hold K SECONDS        key K down now and up SECONDS later
//     text STRING           typed UTF-8 text: the rest of the line ("text Привет мир")
//     wheel DY              mouse wheel, +1 scrolls up
// Coordinates are screen pixels ("540 1600") or, with an "f" suffix, fractions of the screen
// ("0.5f 0.8f"), resolved when the event is injected so the same script fits any window size.
//
// Lines that cannot be read are logged as warnings with their line number and skipped (the first 20;
// then one line counts the rest); the rest of the script still plays. Events play in time order (lines
// with equal times keep their order).
//
// Ranges: times 0..1000000 seconds, hold 0..3600 seconds, pixel coordinates -100000..100000,
// fractions -10..10, wheel -100..100, text at most 1000 bytes, at most 1000000 events, files at most
// 16 MB (a bigger file is refused). A value outside makes its line unreadable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/Input.h"

namespace Engine
{

/// One scripted event after parsing.
struct ScriptEvent
{
    enum class Kind : uint8_t
    {
        Pointer,
        Key,
        Text,
        Wheel
    };
    double Time = 0;
    Kind What = Kind::Pointer;
    PointerPhase Phase = PointerPhase::Down;
    int PointerId = Input::MousePointerId;
    float X = 0, Y = 0;
    bool bFractionX = false, bFractionY = false;
    Engine::Key KeyCode = Engine::Key::None;
    bool bDown = false;
    std::string Text;
    int Line = 0; ///< source line, for messages

    /// The pointer position in pixels for a screen of `screen` size.
    Vec2 Resolve(Vec2 screen) const;
};

class InputScript
{
public:
    static constexpr double MaxTime = 1'000'000;
    static constexpr double MaxHold = 3600;
    static constexpr double MaxPixels = 100'000;
    static constexpr double MaxFraction = 10;
    static constexpr double MaxWheel = 100;
    static constexpr std::size_t MaxText = 1000;
    static constexpr std::size_t MaxEvents = 1'000'000;
    static constexpr std::uintmax_t MaxFileBytes = 16u << 20;
    static constexpr int MaxReportedBadLines = 20;

    /// Parses script text (replacing any events held). `source` names it in messages. Returns the number
    /// of events read; bad lines are logged and skipped.
    int Parse(std::string_view text, std::string_view source = "script");
    /// Reads and parses a file. A missing or unreadable file logs an error and returns false.
    bool LoadFile(const std::string& path);

    /// Injects, in order, every event due at `now` (seconds on the clock the script is timed against)
    /// that has not been played yet. Returns how many were injected.
    int Play(double now);
    /// Starts again from the first event.
    void Rewind() { Next = 0; }
    bool Finished() const { return Next >= Events.size(); }
    /// Time of the last event (0 for an empty script).
    double Length() const { return Events.empty() ? 0.0 : Events.back().Time; }
    const std::vector<ScriptEvent>& GetEvents() const { return Events; }

    // ---- The run's script (--script FILE) ------------------------------------------------------------
    /// Loads the script the loop replays. False (and an error in the log) when the file cannot be read.
    static bool Load(const std::string& path);
    /// Plays what is due on the run's script; call once per frame after pumping SDL events, with
    /// Time::UnscaledTimeSinceStart() so scripts do not depend on pauses or the time scale.
    /// Does nothing without a loaded script.
    static void Update(double time);
    /// The run's script, or null.
    static InputScript* Active();
    /// Drops the run's script.
    static void Unload();

private:
    std::vector<ScriptEvent> Events;
    size_t Next = 0;
};

} // namespace Engine
