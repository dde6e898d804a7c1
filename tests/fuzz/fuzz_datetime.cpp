// Date-time text readers on arbitrary bytes: they must reject or accept without crashing, and what
// they accept must write back to text that reads as the same moment.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/DateTime.h"
#include "engine/core/Log.h"

using namespace Engine;

namespace
{
void Check(bool ok)
{
    if (!ok) __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Log::SetConsoleEnabled(false);
    // A fixed zone keeps offsets and local readings reproducible from run to run.
    Clock::SetLocalOffset(TimeSpan::FromHours(3));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);

    if (auto t = DateTime::ParseIso(text))
    {
        Check(t->Ticks >= 0 && t->Ticks <= DateTime::MaxTicks);
        std::string iso = t->ToIso();
        auto back = DateTime::ParseIso(iso);
        Check(back && back->Ticks == t->Ticks && back->Kind == t->Kind);
        Check(back->ToIso() == iso);
    }

    for (auto parse : {&DateTime::ParseShortText, &DateTime::ParseShortTextExact})
    {
        if (auto t = parse(text))
        {
            Check(t->Kind == DateTimeKind::Unspecified);
            std::string shortText = t->ToShortText();
            auto back = DateTime::ParseShortTextExact(shortText);
            // The short form keeps minutes only.
            Check(back && back->Ticks == t->Ticks - t->Ticks % TimeSpan::TicksPerMinute);
            Check(back->Year() == t->Year() && back->Month() == t->Month() && back->Day() == t->Day());
        }
    }
    return 0;
}
