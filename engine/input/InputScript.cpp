/*
 * Reads a text script of timed input commands and replays it through the Inject calls of Input.
 * Parse turns each usable line into one or two ScriptEvents, skips and reports bad lines, and
 * sorts the result by time. Play walks that list with the cursor Next and injects whatever is due,
 * so the time passed to it should not run backwards. The static functions manage a single running
 * script: Load installs it, Update advances it and Unload drops it. Play has to run after
 * Input::BeginFrame and before the frame's input is read, or the edges it creates are cleared
 * unseen.
 */
#include "engine/input/InputScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine/core/Log.h"

namespace Engine
{
namespace
{
// Seconds between the Down and the Up of a tap.
constexpr double TapLength = 0.05;

// Returns a narrower view of the same characters. Carriage returns count as blanks, so files with
// Windows line ends parse the same way.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

/// Splits off the next whitespace-separated word.
std::string_view NextWord(std::string_view& rest)
{
    rest = Trim(rest);
    size_t end = rest.find_first_of(" \t");
    std::string_view w = rest.substr(0, end);
    // substr is fine with a length of npos but throws for a start of npos, so the last word needs
    // its own case. From "tap 10 20" the word is "tap" and " 10 20" remains; once nothing is left,
    // further calls return empty words.
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
    return w;
}

bool ParseNumber(std::string_view w, double& out)
{
    if (w.empty()) return false;
    // from_chars accepts a leading minus but not a plus.
    if (w.front() == '+') w.remove_prefix(1);
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), out);
    // The whole word has to be used up, so "12px" fails. from_chars also reads "inf" and "nan",
    // which the finite check turns away.
    return ec == std::errc{} && p == w.data() + w.size() && std::isfinite(out);
}

// A trailing f marks a fraction of the screen: "0.5f" gives 0.5 with fraction set, "300" gives 300
// pixels. The two forms have separate limits, and value is written only on success.
bool ParseCoord(std::string_view w, float& value, bool& fraction)
{
    fraction = !w.empty() && (w.back() == 'f' || w.back() == 'F');
    if (fraction) w.remove_suffix(1);
    double v = 0;
    if (!ParseNumber(w, v) || std::fabs(v) > (fraction ? InputScript::MaxFraction : InputScript::MaxPixels))
        return false;
    value = static_cast<float>(v);
    return true;
}

// Owns the running script; null until a Load succeeds and again after Unload.
std::unique_ptr<InputScript>& RunScript()
{
    static std::unique_ptr<InputScript> s;
    return s;
}
} // namespace

// Each axis is converted on its own, so pixels and fractions can be mixed. On a 1920 by 1080
// screen, 0.5f and 200 resolve to 960 and 200.
Vec2 ScriptEvent::Resolve(Vec2 screen) const
{
    return {bFractionX ? X * screen.X : X, bFractionY ? Y * screen.Y : Y};
}

// Replaces earlier events and rewinds. Bad lines do not make it fail; the result is the number of
// events, which can be 0.
int InputScript::Parse(std::string_view text, std::string_view source)
{
    Events.clear();
    Next = 0;
    double previous = 0;
    int lineNo = 0;
    int badLines = 0;
    while (!text.empty())
    {
        size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        ++lineNo;
        line = Trim(line);
        if (line.empty() || line.front() == '#') continue;

        auto bad = [&](std::string_view why)
        {
            // Every bad line is counted but only the first ones are logged; the summary after the
            // loop covers the rest.
            if (++badLines <= MaxReportedBadLines)
                Log::Warning(std::string(source) + ":" + std::to_string(lineNo) + ": " + std::string(why) +
                             " (line skipped)");
        };
        // Tested before a line is read, so the two events of a tap or hold are never split. The
        // events gathered so far are still sorted and kept.
        if (Events.size() >= MaxEvents)
        {
            Log::Warning(std::string(source) + ":" + std::to_string(lineNo) + ": more than " +
                         std::to_string(MaxEvents) + " events; the rest of the script is ignored");
            break;
        }

        std::string_view rest = line;
        std::string_view timeWord = NextWord(rest);
        double t = 0;
        if (!ParseNumber(timeWord, t) || t < 0)
        {
            bad("bad time '" + std::string(timeWord) + "'");
            continue;
        }
        // A plus makes the time relative to the start of the last accepted line: after a line at
        // 1, "+0.5" means 1.5. The word cannot be empty here, since ParseNumber rejects that.
        if (timeWord.front() == '+') t += previous;
        if (t > MaxTime)
        {
            char shown[32];
            std::snprintf(shown, sizeof shown, "%g", t);
            bad("time " + std::string(shown) + " is beyond " + std::to_string(int(MaxTime)) + " seconds");
            continue;
        }
        std::string_view cmd = NextWord(rest);

        ScriptEvent e;
        e.Time = t;
        e.Line = lineNo;

        if (cmd == "down" || cmd == "move" || cmd == "up" || cmd == "tap")
        {
            // The two declarators are evaluated left to right, so xs takes the first word and ys
            // the second.
            std::string_view xs = NextWord(rest), ys = NextWord(rest);
            if (!ParseCoord(xs, e.X, e.bFractionX) || !ParseCoord(ys, e.Y, e.bFractionY))
            {
                bad(std::string(cmd) + " needs X Y, in pixels or as fractions like 0.5f");
                continue;
            }
            std::string_view extra = NextWord(rest);
            if (extra == "finger")
            {
                double id = -1;
                // The id is read as a double, so the comparison with floor is needed to refuse
                // values such as 1.5.
                if (!ParseNumber(NextWord(rest), id) || id < 0 || id >= Input::MaxTouches ||
                    id != std::floor(id))
                {
                    bad("finger needs a number from 0 to " + std::to_string(Input::MaxTouches - 1));
                    continue;
                }
                e.PointerId = static_cast<int>(id);
                extra = NextWord(rest);
            }
            if (!extra.empty())
            {
                bad("unexpected '" + std::string(extra) + "' after " + std::string(cmd));
                continue;
            }
            e.What = ScriptEvent::Kind::Pointer;
            if (cmd == "tap")
            {
                // The same event is copied in twice with only phase and time changed. A tap at 1
                // becomes a Down at 1 and an Up at 1.05.
                e.Phase = PointerPhase::Down;
                Events.push_back(e);
                e.Phase = PointerPhase::Up;
                e.Time = t + TapLength;
                Events.push_back(e);
            }
            else
            {
                e.Phase = cmd == "down"   ? PointerPhase::Down
                          : cmd == "move" ? PointerPhase::Move
                                          : PointerPhase::Up;
                Events.push_back(e);
            }
        }
        else if (cmd == "key" || cmd == "hold")
        {
            std::string_view name = NextWord(rest);
            e.What = ScriptEvent::Kind::Key;
            e.KeyCode = Input::KeyFromName(name);
            // Covers a missing name as well, since an empty word matches no key.
            if (e.KeyCode == Key::None)
            {
                bad("unknown key '" + std::string(name) + "'");
                continue;
            }
            std::string_view arg = NextWord(rest);
            // Only surplus words are caught here; a missing argument is empty and fails the checks
            // below.
            if (!NextWord(rest).empty())
            {
                bad("too many words for " + std::string(cmd));
                continue;
            }
            if (cmd == "key")
            {
                if (arg != "down" && arg != "up")
                {
                    bad("key needs 'down' or 'up' after the key name");
                    continue;
                }
                e.bDown = arg == "down";
                Events.push_back(e);
            }
            else
            {
                double seconds = 0;
                if (!ParseNumber(arg, seconds) || seconds < 0 || seconds > MaxHold)
                {
                    bad("hold needs a key and a number of seconds in 0.." + std::to_string(int(MaxHold)));
                    continue;
                }
                // A hold is one press and one later release, with no auto-repeats between them. "2
                // hold A 3" presses at 2 and releases at 5.
                e.bDown = true;
                Events.push_back(e);
                e.bDown = false;
                e.Time = t + seconds;
                Events.push_back(e);
            }
        }
        else if (cmd == "text")
        {
            // Takes the rest of the line, so inner spaces and # characters are typed; blanks at
            // either end are lost.
            std::string_view s = Trim(rest);
            if (s.empty() || s.size() > MaxText)
            {
                bad("text needs something to type, at most " + std::to_string(MaxText) + " bytes");
                continue;
            }
            e.What = ScriptEvent::Kind::Text;
            e.Text = std::string(s);
            Events.push_back(std::move(e));
        }
        else if (cmd == "wheel")
        {
            double dy = 0;
            if (!ParseNumber(NextWord(rest), dy) || !NextWord(rest).empty() || std::fabs(dy) > MaxWheel)
            {
                bad("wheel needs one number in -" + std::to_string(int(MaxWheel)) + ".." +
                    std::to_string(int(MaxWheel)));
                continue;
            }
            e.What = ScriptEvent::Kind::Wheel;
            // The wheel amount travels in Y, and Play passes it on as vertical movement.
            e.Y = static_cast<float>(dy);
            Events.push_back(e);
        }
        else
        {
            bad(cmd.empty() ? std::string("missing command") : "unknown command '" + std::string(cmd) + "'");
            continue;
        }
        // Reached only by accepted lines, so a skipped line does not shift later relative times.
        // It stores the start, so "+1" after a hold counts from the press, not the release.
        previous = t;
    }
    if (badLines > MaxReportedBadLines)
        Log::Warning(std::string(source) + ": " + std::to_string(badLines - MaxReportedBadLines) +
                     " more lines could not be read and were skipped");
    // Releases from tap and hold can lie beyond the lines that follow, and Play needs rising
    // times. Being stable, the sort keeps script order for events at the same time.
    std::stable_sort(Events.begin(), Events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.Time < b.Time; });
    return static_cast<int>(Events.size());
}

bool InputScript::LoadFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    if (!f)
    {
        Log::Error("Cannot read the input script " + path);
        // A failed load also empties the list, so events from an earlier file cannot be played by
        // mistake.
        Events.clear();
        Next = 0;
        return false;
    }
    std::error_code ec;
    // Checked before the contents are read into memory. If the size cannot be determined, loading
    // goes on.
    if (const auto size = std::filesystem::file_size(path, ec); !ec && size > MaxFileBytes)
    {
        Log::Error("The input script " + path + " has " + std::to_string(size) + " bytes; at most " +
                   std::to_string(MaxFileBytes) + " are read");
        Events.clear();
        Next = 0;
        return false;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    Parse(ss.str(), path);
    return true;
}

int InputScript::Play(double now)
{
    int played = 0;
    // Plays everything overdue in one call, so a long frame skips nothing. The small margin
    // absorbs rounding: ten steps of 0.1 add up to slightly less than 1 and would otherwise miss
    // an event at 1.
    while (Next < Events.size() && Events[Next].Time <= now + 1e-9)
    {
        const ScriptEvent& e = Events[Next++];
        ++played;
        switch (e.What)
        {
        case ScriptEvent::Kind::Pointer:
            // Fractions are resolved at play time, so they follow the screen size of that moment.
            Input::InjectPointer(e.Phase, e.Resolve(Input::ScreenSize()), e.PointerId);
            break;
        case ScriptEvent::Kind::Key:
            Input::InjectKey(e.KeyCode, e.bDown);
            break;
        case ScriptEvent::Kind::Text:
            Input::InjectText(e.Text);
            break;
        case ScriptEvent::Kind::Wheel:
            Input::InjectWheel({0, e.Y});
            break;
        }
    }
    return played;
}

bool InputScript::Load(const std::string& path)
{
    auto s = std::make_unique<InputScript>();
    if (!s->LoadFile(path)) return false;
    Log::Info("Input script " + path + ": " + std::to_string(s->Events.size()) + " events");
    // Installed only after a successful load, so a failure leaves the running script in place. The
    // log line above has to come first, because the move empties s.
    RunScript() = std::move(s);
    return true;
}

void InputScript::Update(double time)
{
    if (auto& s = RunScript()) s->Play(time);
}

// The pointer is not owning; it dangles after Unload or the next successful Load.
InputScript* InputScript::Active()
{
    return RunScript().get();
}
void InputScript::Unload()
{
    RunScript().reset();
}

} // namespace Engine
