// Duration texts for timers and statistics. A duration in seconds is rounded to the nearest
// millisecond, then its fraction of a second is dropped; every number has at least two digits and
// each postfix follows its number directly.
//
//   ShortTime: "01d 02h" | "01h 02m" | "01m 05s"
//   LongTime:  "01d 02h 03m 04s" | "01h 02m 05s" (also with 0 hours: "00h 01m 05s")
//   TimeWithoutLocale: "01:02:03:04" | "01:02:05" | "01:05"
#pragma once

#include <string>
#include <vector>

#include "engine/core/DateTime.h"

namespace Pelorin
{

class TimerFormat
{
public:
    /// Postfixes for days, hours, minutes and seconds; "d", "h", "m", "s" until localization sets them.
    static const std::vector<std::string>& TimeIds();
    /// Replaces the postfixes only when at least 4 are given (entries after the fourth are ignored).
    static void SetTimePostfixes(const std::vector<std::string>& newTimeIds);

    static std::string ShortTime(double seconds);
    static std::string LongTime(double seconds);
    static std::string TimeWithoutLocale(double seconds);
    /// With a given postfix array; a missing entry falls back to the initial postfix.
    static std::string ShortTime(Engine::TimeSpan sec, const std::vector<std::string>& timePostfixes);
    static std::string LongTime(Engine::TimeSpan sec, const std::vector<std::string>& timePostfixes);

    /// The duration of `seconds` rounded to the millisecond; non-finite values give 0 and values
    /// beyond the representable range are clamped.
    static Engine::TimeSpan ToSpan(double seconds);
};

/// A cubic polynomial A·x³ + B·x² + C·x + D.
struct CubicFunction
{
    float A = 0, B = 0, C = 0, D = 0;
    float Value(float X) const { return A * X * X * X + B * X * X + C * X + D; }
};

} // namespace Pelorin
