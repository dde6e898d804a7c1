/*
 * Converts seconds to ticks, splits them into days, hours, minutes and seconds, and joins the
 * padded numbers into text. The overloads taking seconds use a shared postfix list that
 * SetTimePostfixes can replace, while those taking a span use the caller's list. The colon form
 * uses no postfixes.
 */
#include "framework/core/TimerFormat.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace Pelorin
{
namespace
{
const std::vector<std::string> InitialIds = {"d", "h", "m", "s"};

// Holds a copy, so replacing the postfixes leaves InitialIds intact as the fallback.
std::vector<std::string>& Ids()
{
    static std::vector<std::string> ids = InitialIds;
    return ids;
}

// The sign is set aside before padding so that zeros land after it: -5 gives "-05", 7 gives "07"
// and 123 stays "123".
std::string Two(long long v)
{
    std::string digits = std::to_string(v < 0 ? -v : v);
    if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
    return v < 0 ? "-" + digits : digits;
}

// The index must be 0 to 3, since the fallback is not bounds-checked. With a list of two entries,
// index 2 yields "m".
const std::string& Postfix(const std::vector<std::string>& ids, std::size_t i)
{
    return i < ids.size() ? ids[i] : InitialIds[i];
}

struct Parts
{
    long long Days;
    int Hours, Minutes, Seconds;
};

Parts Split(Engine::TimeSpan t)
{
    return {t.Ticks / Engine::TimeSpan::TicksPerDay, t.Hours(), t.Minutes(), t.Seconds()};
}
} // namespace

const std::vector<std::string>& TimerFormat::TimeIds() { return Ids(); }

void TimerFormat::SetTimePostfixes(const std::vector<std::string>& newTimeIds)
{
    if (newTimeIds.size() > 3) Ids() = newTimeIds;
}

Engine::TimeSpan TimerFormat::ToSpan(double seconds)
{
    if (!std::isfinite(seconds)) return {};
    // Rounding can carry into the next unit: 59.9996 becomes 60000 ms and shows as one minute,
    // while 59.9994 becomes 59999 ms and shows as 59 seconds.
    const double ms = std::round(seconds * 1000.0);
    constexpr double MaxMs = double(INT64_MAX / Engine::TimeSpan::TicksPerMillisecond);
    // Both limits are tested as doubles before the cast below, because converting an out-of-range
    // double to int64_t is undefined. The clamped result remains a whole number of milliseconds.
    if (ms >= MaxMs) return {INT64_MAX / Engine::TimeSpan::TicksPerMillisecond * Engine::TimeSpan::TicksPerMillisecond};
    if (ms <= -MaxMs) return {-(INT64_MAX / Engine::TimeSpan::TicksPerMillisecond) * Engine::TimeSpan::TicksPerMillisecond};
    return {static_cast<int64_t>(ms) * Engine::TimeSpan::TicksPerMillisecond};
}

std::string TimerFormat::ShortTime(Engine::TimeSpan sec, const std::vector<std::string>& p)
{
    const Parts t = Split(sec);
    // The largest non-zero unit picks the pair shown and smaller units are dropped, not rounded:
    // 3725 seconds is 1 h 2 min 5 s and gives "01h 02m".
    if (t.Days > 0) return Two(t.Days) + Postfix(p, 0) + " " + Two(t.Hours) + Postfix(p, 1);
    if (t.Hours > 0) return Two(t.Hours) + Postfix(p, 1) + " " + Two(t.Minutes) + Postfix(p, 2);
    return Two(t.Minutes) + Postfix(p, 2) + " " + Two(t.Seconds) + Postfix(p, 3);
}

std::string TimerFormat::LongTime(Engine::TimeSpan sec, const std::vector<std::string>& p)
{
    const Parts t = Split(sec);
    std::string hms = Two(t.Hours) + Postfix(p, 1) + " " + Two(t.Minutes) + Postfix(p, 2) + " " + Two(t.Seconds) +
                      Postfix(p, 3);
    if (t.Days > 0) return Two(t.Days) + Postfix(p, 0) + " " + hms;
    return hms;
}

std::string TimerFormat::ShortTime(double seconds) { return ShortTime(ToSpan(seconds), Ids()); }
std::string TimerFormat::LongTime(double seconds) { return LongTime(ToSpan(seconds), Ids()); }

std::string TimerFormat::TimeWithoutLocale(double seconds)
{
    const Parts t = Split(ToSpan(seconds));
    if (t.Days > 0) return Two(t.Days) + ":" + Two(t.Hours) + ":" + Two(t.Minutes) + ":" + Two(t.Seconds);
    if (t.Hours > 0) return Two(t.Hours) + ":" + Two(t.Minutes) + ":" + Two(t.Seconds);
    return Two(t.Minutes) + ":" + Two(t.Seconds);
}

} // namespace Pelorin
