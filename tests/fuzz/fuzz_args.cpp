// Fuzzes the command line reader: the input is split at NUL bytes into arguments. Whatever it accepts
// must lie inside the documented ranges of the options.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/app/App.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> args{"tarsel"};
    std::string current;
    for (size_t i = 0; i < size && args.size() < 64; ++i)
    {
        if (data[i] == 0)
        {
            args.push_back(current);
            current.clear();
        }
        else
            current += static_cast<char>(data[i]);
    }
    if (!current.empty()) args.push_back(current);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    Engine::AppOptions o;
    std::string error;
    if (!Engine::App::ParseArgs(static_cast<int>(args.size()), argv.data(), o, error))
    {
        if (error.empty()) __builtin_trap(); // a refusal always says why
        return 0;
    }
    namespace A = Engine::App;
    const bool ok =
        (o.Frames == -1 || (o.Frames >= 0 && o.Frames <= A::MaxFrames)) &&
        (o.Seconds == -1 || (std::isfinite(o.Seconds) && o.Seconds >= 0 && o.Seconds <= A::MaxSeconds)) &&
        (o.FixedDt == -1 || (o.FixedDt >= A::MinDt && o.FixedDt <= 1)) && o.Seed >= -1 && o.Width >= 160 &&
        o.Width <= 8192 && o.Height >= 160 && o.Height <= 8192 &&
        o.ScreenshotFrames.size() <= A::MaxScreenshots;
    if (!ok) __builtin_trap();
    return 0;
}
