// Fuzzes the input script reader (`--script FILE`): any text is parsed, then played to its end. The
// events must come out in time order, within the documented ranges, and never more than the ceiling.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool once = []
    {
        Engine::Log::SetConsoleEnabled(false);
        Engine::Input::SetScreenSizeOverride({540, 960});
        return true;
    }();
    (void)once;
    Engine::Log::ClearCapture();
    Engine::InputScript s;
    const int n = s.Parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
    const auto& events = s.GetEvents();
    if (n < 0 || static_cast<std::size_t>(n) != events.size() ||
        events.size() > Engine::InputScript::MaxEvents + 1)
        __builtin_trap();
    double last = 0;
    for (const auto& e : events)
    {
        if (!(e.Time >= last) || e.Time > Engine::InputScript::MaxTime + Engine::InputScript::MaxHold)
            __builtin_trap();
        if (!std::isfinite(e.X) || !std::isfinite(e.Y)) __builtin_trap();
        last = e.Time;
    }
    // Played in two halves, as frames would.
    s.Play(last / 2);
    s.Play(last + 1);
    if (!s.Finished()) __builtin_trap();
    Engine::Input::BeginFrame();
    return 0;
}
