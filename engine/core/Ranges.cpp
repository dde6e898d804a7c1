/*
 * Takes numbers from JSON members or from the caller, tests them against inclusive bounds and
 * words each failure into a list the caller owns. Int and Float follow the same path: find the
 * member, settle a missing or null one, reject a non-number, then test the range, giving the
 * fallback at the first step that fails. Float leaves its range test to Number, while Int does its
 * own on the stored integer type. Failures end in Problem, which also raises the count behind Ok.
 */
#include "engine/core/Ranges.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Engine
{
namespace
{
std::string NumberText(double v)
{
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    // The shortest text that reads back as the same value (as the same float for values that came
    // from a float), so 0.1f shows as 0.1 and 2147483647 in full.
    char buf[40];
    // Whole values skip the loop below, which would stop at one digit for 100 and show 1e+02.
    // Under 1e15 a double holds every whole number exactly, so no digit is lost.
    if (v == std::floor(v) && std::fabs(v) < 1e15)
    {
        std::snprintf(buf, sizeof buf, "%.0f", v);
        return buf;
    }
    // 0.1f widened to double is 0.10000000149..., which "0.1" does not read back to; comparing as
    // floats lets the loop stop there after one digit.
    const bool fromFloat = static_cast<double>(static_cast<float>(v)) == v;
    // 17 significant digits identify any finite double, so the last pass matches at the latest.
    for (int digits = 1; digits <= 17; ++digits)
    {
        std::snprintf(buf, sizeof buf, "%.*g", digits, v);
        const double back = std::strtod(buf, nullptr);
        if (back == v || (fromFloat && static_cast<float>(back) == static_cast<float>(v))) break;
    }
    return buf;
}

/// How a found value is shown: numbers as numbers, anything else as short JSON.
std::string Shown(const Json& v)
{
    if (v.is_number()) return NumberText(v.get<double>());
    std::string text = DumpJson(v);
    if (text.size() > 40) text = text.substr(0, 40) + "...";
    return text;
}

std::string Quoted(std::string_view field)
{
    return "\"" + std::string(field) + "\"";
}
} // namespace

std::string RangeText(double lo, double hi)
{
    return NumberText(lo) + ".." + NumberText(hi);
}

void RangeCheck::Problem(const std::string& text)
{
    Problems.push_back(File.empty() ? text : File + ": " + text);
    // Counted apart from the list's size, because the shared list may already hold problems from
    // other checks.
    ++Added;
}

bool RangeCheck::Number(std::string_view field, double value, double lo, double hi, bool bWhole)
{
    // The finite test matters when a bound is itself infinite, which an infinite value would
    // otherwise satisfy.
    if (std::isfinite(value) && value >= lo && value <= hi && (!bWhole || value == std::floor(value)))
        return true;
    Problem(Quoted(field) + " is " + NumberText(value) + "; it must be " +
            (bWhole ? "a whole number" : "a number") + " in " + RangeText(lo, hi));
    return false;
}

bool RangeCheck::Count(std::string_view field, std::size_t size, std::size_t lo, std::size_t hi)
{
    if (size >= lo && size <= hi) return true;
    Problem(Quoted(field) + " has " + std::to_string(size) + " entries; it must have " + std::to_string(lo) +
            ".." + std::to_string(hi));
    return false;
}

int RangeCheck::Int(const Json& object, std::string_view field, int lo, int hi, std::optional<int> def)
{
    // The default is returned as given, without a range test, so it must already lie in lo..hi.
    const int fallback = def ? *def : lo;
    auto it = object.is_object() ? object.find(field) : object.end();
    if (!object.is_object() || it == object.end() || it->is_null())
    {
        if (!def) Problem(Quoted(field) + " is missing; it must be a whole number in " + RangeText(lo, hi));
        return fallback;
    }
    if (!it->is_number())
    {
        Problem(Quoted(field) + " is " + Shown(*it) + "; it must be a whole number in " + RangeText(lo, hi));
        return fallback;
    }
    const double v = it->get<double>();
    // Large integers are compared exactly: a double would round 2^63-1 to 2^63.
    bool inside = false;
    // Unsigned is asked first because is_number_integer is true for unsigned values too, and
    // 2^64-1 read as int64_t would become -1 and could pass. The signs of hi and lo are tested
    // before their casts, since a negative bound would turn into a huge one. In the last branch
    // 5.0 passes as 5 and 5.5 fails.
    if (it->is_number_unsigned())
        inside = hi >= 0 && it->get<uint64_t>() <= uint64_t(hi) &&
                 (lo <= 0 || it->get<uint64_t>() >= uint64_t(lo));
    else if (it->is_number_integer())
        inside = it->get<int64_t>() >= lo && it->get<int64_t>() <= hi;
    else
        inside = std::isfinite(v) && v == std::floor(v) && v >= lo && v <= hi;
    if (!inside)
    {
        Problem(Quoted(field) + " is " + Shown(*it) + "; it must be a whole number in " + RangeText(lo, hi));
        return fallback;
    }
    return static_cast<int>(v);
}

float RangeCheck::Float(const Json& object, std::string_view field, float lo, float hi,
                        std::optional<float> def)
{
    const float fallback = def ? *def : lo;
    auto it = object.is_object() ? object.find(field) : object.end();
    if (!object.is_object() || it == object.end() || it->is_null())
    {
        if (!def) Problem(Quoted(field) + " is missing; it must be a number in " + RangeText(lo, hi));
        return fallback;
    }
    if (!it->is_number())
    {
        Problem(Quoted(field) + " is " + Shown(*it) + "; it must be a number in " + RangeText(lo, hi));
        return fallback;
    }
    const double v = it->get<double>();
    // Tested as a double before narrowing; both bounds are floats, so rounding an accepted value
    // cannot carry it past them.
    if (!Number(field, v, lo, hi)) return fallback;
    return static_cast<float>(v);
}

} // namespace Engine
