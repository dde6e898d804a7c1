// Index of this file:
//  - calendar arithmetic (days <-> year/month/day, proleptic Gregorian)
//  - TimeSpan factories
//  - DateTime parts, arithmetic and kind conversion
//  - text forms: short text and ISO 8601, both ways
//  - the injectable clock
#include "engine/core/DateTime.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <mutex>

#include "engine/core/Log.h"

namespace Engine
{
namespace
{
constexpr int DaysPer400Years = 146097;
constexpr int DaysPer100Years = 36524;
constexpr int DaysPer4Years = 1461;
constexpr int DaysPerYear = 365;
// 719,162 days from 0001-01-01, which is tick 0, to 1970-01-01, in ticks of 100 ns.
constexpr int64_t UnixEpochTicks = 621'355'968'000'000'000LL; // 1970-01-01 00:00:00
// The largest offset ParseIso accepts, in either direction and inclusive.
constexpr TimeSpan MaxLocalOffset = TimeSpan::FromTicks(14 * TimeSpan::TicksPerHour);

// Row 1 is for leap years. Column m holds the days before month m + 1, so the last column is the
// length of the year and ends the month search in CivilFromTicks.
constexpr int DaysBeforeMonth[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
};

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// `month` must be 1 to 12, as it indexes the table unchecked. February of a leap year gives 60 -
// 31 = 29.
int DaysInMonth(int year, int month)
{
    const int* table = DaysBeforeMonth[IsLeapYear(year)];
    return table[month] - table[month - 1];
}

int64_t ClampTicks(int64_t ticks)
{
    return std::clamp<int64_t>(ticks, 0, DateTime::MaxTicks);
}

/// Ticks plus a span, saturating at the representable range instead of overflowing.
int64_t AddClamped(int64_t ticks, int64_t span)
{
    int64_t sum = 0;
    // A signed sum overflows only when both operands have the same sign, so the sign of the span
    // tells which end was passed.
    if (__builtin_add_overflow(ticks, span, &sum)) return span > 0 ? DateTime::MaxTicks : 0;
    return ClampTicks(sum);
}

struct Civil
{
    int Year, Month, Day, DayOfYear;
};

// Splits the day number into cycles of 400, 100, 4 and 1 years, then looks up the month. Day
// 146,096 gives 4 centuries, cut to 3, leaving 36,524; that is 24 four-year groups with 1,460
// left; 4 years are cut to 3, leaving 365. The year is 300 + 96 + 3 + 1 = 400 and the date
// December 31, day 366. Without the two cuts that day would fall into the next year.
Civil CivilFromTicks(int64_t ticks)
{
    int n = int(ClampTicks(ticks) / TimeSpan::TicksPerDay);
    int y400 = n / DaysPer400Years;
    n -= y400 * DaysPer400Years;
    int y100 = n / DaysPer100Years;
    if (y100 == 4) y100 = 3; // the last day of a 400-year cycle
    n -= y100 * DaysPer100Years;
    int y4 = n / DaysPer4Years;
    n -= y4 * DaysPer4Years;
    int y1 = n / DaysPerYear;
    if (y1 == 4) y1 = 3; // the last day of a leap year
    n -= y1 * DaysPerYear;
    Civil c{};
    c.Year = y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1;
    c.DayOfYear = n + 1;
    const int* table = DaysBeforeMonth[IsLeapYear(c.Year)];
    int m = 1;
    while (n >= table[m])
        m++;
    c.Month = m;
    c.Day = n - table[m - 1] + 1;
    return c;
}

// The inverse of CivilFromTicks, counting from 0001-01-01 as day 0. The divisions count the leap
// days of the years before this one; the table adds this year's own. Arguments must already be
// valid, as FromParts ensures.
int64_t DaysFromCivil(int year, int month, int day)
{
    int64_t y = year - 1;
    return y * 365 + y / 4 - y / 100 + y / 400 + DaysBeforeMonth[IsLeapYear(year)][month - 1] + day - 1;
}

// All the floating-point factories end here, so their spans are whole milliseconds: 0.4 ms becomes
// zero and 1.5 ms becomes 2 ms. NaN and values out of range are caught before the cast to int64_t,
// which would be undefined for them.
TimeSpan SpanFromMilliseconds(double ms)
{
    if (std::isnan(ms))
    {
        Log::Warning("TimeSpan: a duration of NaN was given; using zero");
        return {};
    }
    // About 9.2e14, small enough for a double to hold exactly, so the comparisons below have no
    // rounding error.
    constexpr double Limit = double(std::numeric_limits<int64_t>::max() / TimeSpan::TicksPerMillisecond);
    double rounded = std::round(ms);
    if (rounded >= Limit)
        return {std::numeric_limits<int64_t>::max() / TimeSpan::TicksPerMillisecond *
                TimeSpan::TicksPerMillisecond};
    if (rounded <= -Limit)
        return {-(std::numeric_limits<int64_t>::max() / TimeSpan::TicksPerMillisecond *
                  TimeSpan::TicksPerMillisecond)};
    return {int64_t(rounded) * TimeSpan::TicksPerMillisecond};
}

/// A forward-only reader over text that never reads past its end.
struct Cursor
{
    std::string_view Text;
    size_t Pos = 0;

    bool AtEnd() const { return Pos >= Text.size(); }
    bool IsDigitAt(size_t i) const { return i < Text.size() && Text[i] >= '0' && Text[i] <= '9'; }
    // Moves on only when the character matches, so a failed Eat can be followed by a test for
    // another one.
    bool Eat(char c)
    {
        if (AtEnd() || Text[Pos] != c) return false;
        Pos++;
        return true;
    }
    /// Between minDigits and maxDigits decimal digits (maxDigits <= 9, so no overflow).
    bool Number(int minDigits, int maxDigits, int& out)
    {
        int value = 0, count = 0;
        while (count < maxDigits && IsDigitAt(Pos))
        {
            value = value * 10 + (Text[Pos] - '0');
            Pos++;
            count++;
        }
        // Written even when too few digits were found, and the digits read stay consumed; callers
        // give up on false. It stops at maxDigits, so a surplus digit is left for the next Eat to
        // reject.
        out = value;
        return count >= minDigits;
    }
};

std::string OffsetText(TimeSpan offset)
{
    int64_t minutes = offset.Ticks / TimeSpan::TicksPerMinute;
    // The sign is taken before splitting, because -30 minutes has an hour part of 0 and would lose
    // it; the result is "-00:30".
    char sign = minutes < 0 ? '-' : '+';
    if (minutes < 0) minutes = -minutes;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%c%02d:%02d", sign, int(minutes / 60 % 100), int(minutes % 60));
    return buf;
}

/// The zone offset in effect at a local wall-clock reading. The reading minus the current offset is
/// close enough to pick the right rule except within the hour around a daylight-saving switch.
TimeSpan OffsetForLocal(int64_t localTicks)
{
    // With a current offset of +2 h, a local reading of 12:00 is looked up at 10:00 UTC.
    return Clock::LocalOffsetAt({AddClamped(localTicks, -Clock::LocalOffset().Ticks), DateTimeKind::Utc});
}

// ---- Clock state ----------------------------------------------------------------------------------------

struct ClockState
{
    // Guards the fields below. It isn't recursive, so the Clock functions release it before
    // calling one another.
    std::mutex Mutex;
    bool Fixed = false;
    int64_t FixedTicks = 0;
    bool OffsetOverridden = false;
    TimeSpan Offset{};
};

ClockState& State()
{
    static ClockState s;
    return s;
}

int64_t SystemUtcTicks()
{
    using namespace std::chrono;
    int64_t hundredNs =
        duration_cast<duration<int64_t, std::ratio<1, 10'000'000>>>(system_clock::now().time_since_epoch())
            .count();
    // system_clock counts from the Unix epoch, so adding that epoch's ticks moves the count to
    // year 1.
    return ClampTicks(UnixEpochTicks + hundredNs);
}

TimeSpan SystemOffsetAt(int64_t utcTicks)
{
    int64_t seconds = (utcTicks - UnixEpochTicks) / TimeSpan::TicksPerSecond;
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    // A time the system can't convert gets a zero offset, so local time then equals UTC.
    if (!localtime_r(&t, &local)) return {};
    // Whole minutes, as the ISO form carries them (old zone rules have offsets with seconds).
    return {int64_t(local.tm_gmtoff) / 60 * TimeSpan::TicksPerMinute};
}
} // namespace

// ---- TimeSpan -------------------------------------------------------------------------------------------

TimeSpan TimeSpan::FromSeconds(double s)
{
    return SpanFromMilliseconds(s * 1000.0);
}
TimeSpan TimeSpan::FromMilliseconds(double ms)
{
    return SpanFromMilliseconds(ms);
}
TimeSpan TimeSpan::FromMinutes(double m)
{
    return SpanFromMilliseconds(m * 60'000.0);
}
TimeSpan TimeSpan::FromHours(double h)
{
    return SpanFromMilliseconds(h * 3'600'000.0);
}
TimeSpan TimeSpan::FromDays(double d)
{
    return SpanFromMilliseconds(d * 86'400'000.0);
}

// ---- DateTime -------------------------------------------------------------------------------------------

std::optional<DateTime> DateTime::FromParts(int year, int month, int day, int hour, int minute, int second,
                                            int millisecond, DateTimeKind kind)
{
    // The month is checked before DaysInMonth uses it as a table index. A second of 60 is refused,
    // so leap seconds can't be represented.
    if (year < 1 || year > 9999 || month < 1 || month > 12) return std::nullopt;
    if (day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return std::nullopt;
    if (millisecond < 0 || millisecond > 999) return std::nullopt;
    int64_t ticks = DaysFromCivil(year, month, day) * TimeSpan::TicksPerDay + hour * TimeSpan::TicksPerHour +
                    minute * TimeSpan::TicksPerMinute + second * TimeSpan::TicksPerSecond +
                    millisecond * TimeSpan::TicksPerMillisecond;
    return DateTime{ticks, kind};
}

int DateTime::Year() const
{
    return CivilFromTicks(Ticks).Year;
}
int DateTime::Month() const
{
    return CivilFromTicks(Ticks).Month;
}
int DateTime::Day() const
{
    return CivilFromTicks(Ticks).Day;
}
int DateTime::DayOfYear() const
{
    return CivilFromTicks(Ticks).DayOfYear;
}

DateTime DateTime::operator+(TimeSpan s) const
{
    // Saturates at the first or last representable tick and keeps the kind.
    return {AddClamped(Ticks, s.Ticks), Kind};
}

DateTime DateTime::ToUniversalTime() const
{
    // Only Utc is returned as it is; an Unspecified time is treated as local here.
    if (Kind == DateTimeKind::Utc) return *this;
    return {AddClamped(Ticks, -OffsetForLocal(Ticks).Ticks), DateTimeKind::Utc};
}

DateTime DateTime::ToLocalTime() const
{
    // Here an Unspecified time is treated as UTC, the opposite of ToUniversalTime.
    if (Kind == DateTimeKind::Local) return *this;
    TimeSpan offset = Clock::LocalOffsetAt({Ticks, DateTimeKind::Utc});
    return {AddClamped(Ticks, offset.Ticks), DateTimeKind::Local};
}

std::string DateTime::ToShortText() const
{
    Civil c = CivilFromTicks(Ticks);
    // CivilFromTicks clamps its own input, so the hour and minute must come from clamped ticks
    // too, or they could belong to a different moment than the date.
    DateTime clamped{ClampTicks(Ticks), Kind};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d", c.Month, c.Day, c.Year, clamped.Hour(),
                  clamped.Minute());
    return buf;
}

std::optional<DateTime> DateTime::ParseShortText(std::string_view text)
{
    Cursor in{text};
    int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
    if (!in.Number(1, 2, month) || !in.Eat('/') || !in.Number(1, 2, day) || !in.Eat('/')) return std::nullopt;
    if (!in.Number(4, 4, year) || !in.Eat(' ')) return std::nullopt;
    if (!in.Number(1, 2, hour) || !in.Eat(':') || !in.Number(2, 2, minute)) return std::nullopt;
    // Seconds are optional, but a second colon must be followed by two digits.
    if (in.Eat(':') && !in.Number(2, 2, second)) return std::nullopt;
    if (!in.AtEnd()) return std::nullopt;
    return FromParts(year, month, day, hour, minute, second);
}

std::optional<DateTime> DateTime::ParseShortTextExact(std::string_view text)
{
    // Sixteen is the length of "MM/DD/YYYY HH:MM", the form ToShortText writes. One-digit months
    // and seconds, which ParseShortText takes, fail here.
    if (text.size() != 16) return std::nullopt;
    Cursor in{text};
    int month = 0, day = 0, year = 0, hour = 0, minute = 0;
    if (!in.Number(2, 2, month) || !in.Eat('/') || !in.Number(2, 2, day) || !in.Eat('/')) return std::nullopt;
    if (!in.Number(4, 4, year) || !in.Eat(' ')) return std::nullopt;
    if (!in.Number(2, 2, hour) || !in.Eat(':') || !in.Number(2, 2, minute) || !in.AtEnd())
        return std::nullopt;
    return FromParts(year, month, day, hour, minute);
}

std::string DateTime::ToIso() const
{
    DateTime t{ClampTicks(Ticks), Kind};
    Civil c = CivilFromTicks(t.Ticks);
    char buf[48];
    int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", c.Year, c.Month, c.Day, t.Hour(),
                          t.Minute(), t.Second());
    std::string out(buf, size_t(n));
    int64_t fraction = t.Ticks % TimeSpan::TicksPerSecond;
    if (fraction != 0)
    {
        // Padding to seven digits keeps the place value before trailing zeros are cut: 5,000,000
        // ticks give ".5000000", then ".5", while 50,000 ticks give ".005".
        std::snprintf(buf, sizeof buf, ".%07lld", static_cast<long long>(fraction));
        std::string digits(buf);
        while (digits.back() == '0')
            digits.pop_back();
        out += digits;
    }
    // An Unspecified time gets no suffix, and ParseIso reads a text without one back as
    // Unspecified.
    if (Kind == DateTimeKind::Utc)
        out += 'Z';
    else if (Kind == DateTimeKind::Local)
        out += OffsetText(OffsetForLocal(t.Ticks));
    return out;
}

std::optional<DateTime> DateTime::ParseIso(std::string_view text)
{
    Cursor in{text};
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!in.Number(4, 4, year) || !in.Eat('-') || !in.Number(2, 2, month) || !in.Eat('-'))
        return std::nullopt;
    if (!in.Number(2, 2, day) || !in.Eat('T')) return std::nullopt;
    if (!in.Number(2, 2, hour) || !in.Eat(':') || !in.Number(2, 2, minute) || !in.Eat(':'))
        return std::nullopt;
    if (!in.Number(2, 2, second)) return std::nullopt;
    std::optional<DateTime> base = FromParts(year, month, day, hour, minute, second);
    if (!base) return std::nullopt;

    int64_t fraction = 0;
    if (in.Eat('.'))
    {
        if (!in.IsDigitAt(in.Pos)) return std::nullopt;
        // Seven digits are the resolution of a tick; further digits are read and truncated.
        int64_t scale = TimeSpan::TicksPerSecond;
        while (in.IsDigitAt(in.Pos))
        {
            // The scale drops to 1 at the seventh digit, after which digits no longer count. ".25"
            // adds 2 * 1,000,000 + 5 * 100,000 = 2,500,000 ticks.
            if (scale > 1)
            {
                scale /= 10;
                fraction += (text[in.Pos] - '0') * scale;
            }
            in.Pos++;
        }
    }
    int64_t ticks = base->Ticks + fraction;

    if (in.AtEnd()) return DateTime{ticks, DateTimeKind::Unspecified};
    if (in.Eat('Z'))
        return in.AtEnd() ? std::optional<DateTime>(DateTime{ticks, DateTimeKind::Utc}) : std::nullopt;

    // Any character other than a sign leaves 0 and rejects the text.
    int sign = in.Eat('+') ? 1 : (in.Eat('-') ? -1 : 0);
    if (sign == 0) return std::nullopt;
    int offHours = 0, offMinutes = 0;
    if (!in.Number(2, 2, offHours)) return std::nullopt;
    // Accepts "+02:00", "+0200" and "+02".
    if (in.Eat(':'))
    {
        if (!in.Number(2, 2, offMinutes)) return std::nullopt;
    }
    else if (!in.AtEnd() && !in.Number(2, 2, offMinutes))
        return std::nullopt;
    if (!in.AtEnd() || offMinutes > 59) return std::nullopt;
    TimeSpan offset{sign * (offHours * TimeSpan::TicksPerHour + offMinutes * TimeSpan::TicksPerMinute)};
    if (offset > MaxLocalOffset || offset < -MaxLocalOffset) return std::nullopt;
    // Local time is UTC plus the offset, so 12:00+02:00 is 10:00 UTC. A result outside the range
    // is rejected, not clamped as in the arithmetic operators.
    int64_t utc = ticks - offset.Ticks;
    if (utc < 0 || utc > MaxTicks) return std::nullopt;
    // The instant is kept, but the written offset is not: the result is in this machine's zone, or
    // in the one set by SetLocalOffset.
    return DateTime{utc, DateTimeKind::Utc}.ToLocalTime();
}

// ---- Clock ----------------------------------------------------------------------------------------------

namespace Clock
{
// Now and LocalOffset go through here, so a fixed time reaches them as well.
DateTime UtcNow()
{
    ClockState& s = State();
    {
        std::lock_guard lock(s.Mutex);
        if (s.Fixed) return {s.FixedTicks, DateTimeKind::Utc};
    }
    return {SystemUtcTicks(), DateTimeKind::Utc};
}

DateTime Now()
{
    return UtcNow().ToLocalTime();
}

TimeSpan LocalOffset()
{
    return LocalOffsetAt(UtcNow());
}

TimeSpan LocalOffsetAt(DateTime utc)
{
    ClockState& s = State();
    {
        std::lock_guard lock(s.Mutex);
        // An override applies to every instant, so daylight-saving changes have no effect while it
        // is set.
        if (s.OffsetOverridden) return s.Offset;
    }
    return SystemOffsetAt(ClampTicks(utc.Ticks));
}

// Takes the ticks as UTC whatever the kind of the argument; a local time must be converted first.
void SetFixedUtc(DateTime utc)
{
    ClockState& s = State();
    std::lock_guard lock(s.Mutex);
    s.Fixed = true;
    s.FixedTicks = ClampTicks(utc.Ticks);
}

void Advance(TimeSpan by)
{
    ClockState& s = State();
    std::lock_guard lock(s.Mutex);
    // Does nothing while the system clock is in use. A negative span moves the fixed time back,
    // stopping at tick 0.
    if (s.Fixed) s.FixedTicks = AddClamped(s.FixedTicks, by.Ticks);
}

void SetLocalOffset(TimeSpan offset)
{
    ClockState& s = State();
    std::lock_guard lock(s.Mutex);
    // Whole minutes only: the ISO form cannot carry seconds of offset.
    s.Offset = {offset.Ticks / TimeSpan::TicksPerMinute * TimeSpan::TicksPerMinute};
    s.OffsetOverridden = true;
}

// Returns to the system's time and zone by dropping both the fixed time and the offset override.
void Reset()
{
    ClockState& s = State();
    std::lock_guard lock(s.Mutex);
    s.Fixed = false;
    s.FixedTicks = 0;
    s.OffsetOverridden = false;
    s.Offset = {};
}
} // namespace Clock

} // namespace Engine
