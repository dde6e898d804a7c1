// Calendar time: TimeSpan and DateTime as 100-nanosecond ticks counted from 0001-01-01 00:00,
// with a kind (local, UTC, unspecified), and the two text forms the game stores:
// "MM/dd/yyyy HH:mm" and the JSON ISO 8601 form ("2024-03-07T09:05:59.25Z").
// The wall clock is injectable so tests can set the date.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Engine
{

struct TimeSpan
{
    static constexpr int64_t TicksPerMillisecond = 10'000;
    static constexpr int64_t TicksPerSecond = 10'000'000;
    static constexpr int64_t TicksPerMinute = 60 * TicksPerSecond;
    static constexpr int64_t TicksPerHour = 60 * TicksPerMinute;
    static constexpr int64_t TicksPerDay = 24 * TicksPerHour;

    int64_t Ticks = 0;

    static constexpr TimeSpan FromTicks(int64_t t) { return {t}; }
    /// Rounded to the nearest millisecond, as durations built from floating seconds are.
    static TimeSpan FromSeconds(double s);
    static TimeSpan FromMilliseconds(double ms);
    static TimeSpan FromMinutes(double m);
    static TimeSpan FromHours(double h);
    static TimeSpan FromDays(double d);

    double TotalSeconds() const { return double(Ticks) / TicksPerSecond; }
    double TotalMilliseconds() const { return double(Ticks) / TicksPerMillisecond; }
    double TotalMinutes() const { return double(Ticks) / TicksPerMinute; }
    double TotalHours() const { return double(Ticks) / TicksPerHour; }
    double TotalDays() const { return double(Ticks) / TicksPerDay; }
    /// Whole components, truncated toward zero (negative spans give negative components).
    int Days() const { return int(Ticks / TicksPerDay); }
    int Hours() const { return int((Ticks / TicksPerHour) % 24); }
    int Minutes() const { return int((Ticks / TicksPerMinute) % 60); }
    int Seconds() const { return int((Ticks / TicksPerSecond) % 60); }
    int Milliseconds() const { return int((Ticks / TicksPerMillisecond) % 1000); }

    constexpr TimeSpan operator+(TimeSpan o) const { return {Ticks + o.Ticks}; }
    constexpr TimeSpan operator-(TimeSpan o) const { return {Ticks - o.Ticks}; }
    constexpr TimeSpan operator-() const { return {-Ticks}; }
    constexpr auto operator<=>(const TimeSpan&) const = default;
};

enum class DateTimeKind : uint8_t
{
    Unspecified,
    Utc,
    Local
};

struct DateTime
{
    int64_t Ticks = 0; ///< 100 ns ticks since 0001-01-01 00:00:00
    DateTimeKind Kind = DateTimeKind::Unspecified;

    /// 0001-01-01 00:00:00, unspecified kind: "never" in saved records.
    static constexpr DateTime Zero() { return {}; }
    static constexpr int64_t MaxTicks = 3'155'378'975'999'999'999LL; ///< 9999-12-31 23:59:59.9999999

    /// Invalid components (month 13, day 31 of April...) give nullopt.
    static std::optional<DateTime> FromParts(int year, int month, int day, int hour = 0, int minute = 0,
                                             int second = 0, int millisecond = 0,
                                             DateTimeKind kind = DateTimeKind::Unspecified);

    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const { return int((Ticks / TimeSpan::TicksPerHour) % 24); }
    int Minute() const { return int((Ticks / TimeSpan::TicksPerMinute) % 60); }
    int Second() const { return int((Ticks / TimeSpan::TicksPerSecond) % 60); }
    int Millisecond() const { return int((Ticks / TimeSpan::TicksPerMillisecond) % 1000); }
    /// 0 = Sunday .. 6 = Saturday.
    int DayOfWeek() const { return int((Ticks / TimeSpan::TicksPerDay + 1) % 7); }
    int DayOfYear() const;
    /// Midnight of the same day, same kind.
    DateTime Date() const { return {Ticks - Ticks % TimeSpan::TicksPerDay, Kind}; }
    TimeSpan TimeOfDay() const { return {Ticks % TimeSpan::TicksPerDay}; }

    /// Clamped to the representable range.
    DateTime operator+(TimeSpan s) const;
    DateTime operator-(TimeSpan s) const { return *this + -s; }
    TimeSpan operator-(const DateTime& o) const { return {Ticks - o.Ticks}; }
    /// Comparison looks at ticks only (kinds are not converted), as stored records expect.
    bool operator==(const DateTime& o) const { return Ticks == o.Ticks; }
    auto operator<=>(const DateTime& o) const { return Ticks <=> o.Ticks; }

    DateTime ToUniversalTime() const; ///< Local -> UTC by the clock's offset; UTC stays; unspecified is taken as local
    DateTime ToLocalTime() const;     ///< UTC -> local; Local stays; unspecified is taken as UTC

    /// "MM/dd/yyyy HH:mm" (seconds dropped).
    std::string ToShortText() const;
    /// Parses "MM/dd/yyyy HH:mm" (also accepts ":ss" and single-digit month/day/hour). Kind unspecified.
    static std::optional<DateTime> ParseShortText(std::string_view text);
    /// Parses exactly "MM/dd/yyyy HH:mm": two-digit fields, no seconds, no extra characters. Kind unspecified.
    static std::optional<DateTime> ParseShortTextExact(std::string_view text);

    /// ISO 8601 as the JSON serialiser writes it: "yyyy-MM-ddTHH:mm:ss" plus up to seven fraction digits
    /// without trailing zeros, then "Z" for UTC, "+hh:mm" for local, nothing for unspecified.
    std::string ToIso() const;
    /// Parses the ISO form above (with "Z", an offset, or none). An offset converts to local kind.
    static std::optional<DateTime> ParseIso(std::string_view text);
};

/// The injectable wall clock. Real time unless a test or the command line sets it.
namespace Clock
{
DateTime UtcNow();
DateTime Now(); ///< local time
/// The local zone's offset from UTC (from the system unless overridden).
TimeSpan LocalOffset();
/// The local zone's offset in effect at the UTC moment `utc` (the override when one is set; otherwise
/// the system zone's rule for that moment, so daylight saving is honoured).
TimeSpan LocalOffsetAt(DateTime utc);
/// Fixes the clock at `utc` (kind UTC); it stays there until changed or cleared.
void SetFixedUtc(DateTime utc);
/// Moves a fixed clock forward (no effect on the real clock).
void Advance(TimeSpan by);
/// Overrides the local zone with a fixed offset (truncated to whole minutes) until Reset.
void SetLocalOffset(TimeSpan offset);
/// Back to the real system clock and zone.
void Reset();
} // namespace Clock

} // namespace Engine
