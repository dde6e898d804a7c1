/*
 * Parses text into a JSON value and reads typed members from objects without converting between
 * kinds. Parse reports failure through its return value, whereas the readers throw RecordError.
 * Member lookups share one helper that tells an absent member from a present one, and integer
 * reads share one range check.
 */
#include "framework/core/Json.h"

#include <cmath>
#include <limits>

namespace Pelorin::JsonRead
{

std::optional<Json> Parse(std::string_view text, std::string* error)
{
    Json j;
    std::string reason;
    if (Engine::ParseJson(text, j, &reason)) return j;
    if (error)
    {
        // The library's reason ends with the bytes it last read; keep saved data out of the log.
        if (auto cut = reason.find("; last read"); cut != std::string::npos) reason.resize(cut);
        *error = reason;
    }
    return std::nullopt;
}

namespace
{
// Null means absent; a member holding JSON null still yields a pointer. The pointer refers into
// the object, so it must not outlive it.
const Json* Member(const Json& object, std::string_view member)
{
    if (!object.is_object()) throw RecordError("Record is not a JSON object");
    auto it = object.find(member);
    return it == object.end() ? nullptr : &*it;
}

long long CheckedInteger(const Json& v, long long lo, long long hi)
{
    // Unsigned values are tested first because one above the signed 64-bit maximum would not
    // survive being read as long long. The lower bound needs no test here since the callers pass
    // negative minimums. For Int, 3000000000 exceeds 2147483647 and throws.
    if (v.is_number_unsigned())
    {
        const auto u = v.get<unsigned long long>();
        if (u > static_cast<unsigned long long>(hi)) throw RecordError("Integer value out of range");
        return static_cast<long long>(u);
    }
    if (v.is_number_integer())
    {
        const auto s = v.get<long long>();
        if (s < lo || s > hi) throw RecordError("Integer value out of range");
        return s;
    }
    throw RecordError("Value is not an integer");
}
} // namespace

std::string String(const Json& object, std::string_view member)
{
    const Json* v = Member(object, member);
    if (!v || v->is_null()) return {};
    if (!v->is_string()) throw RecordError("Value is not a text");
    return v->get<std::string>();
}

int IntValue(const Json& value)
{
    return static_cast<int>(
        CheckedInteger(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int Int(const Json& object, std::string_view member, int def)
{
    const Json* v = Member(object, member);
    // The default covers absence only: an explicit null reaches the integer check and throws,
    // unlike in String.
    return v ? IntValue(*v) : def;
}

long long Int64(const Json& object, std::string_view member, long long def)
{
    const Json* v = Member(object, member);
    if (!v) return def;
    return CheckedInteger(*v, std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max());
}

float Float(const Json& object, std::string_view member, float def)
{
    const Json* v = Member(object, member);
    if (!v) return def;
    if (!v->is_number()) throw RecordError("Value is not a number");
    const double d = v->get<double>();
    // The range is checked as a double because narrowing an out-of-range value to float is
    // undefined. 1e39 throws, while 0.1 is merely rounded to the nearest float.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        throw RecordError("Number out of range");
    return static_cast<float>(d);
}

void RequireObject(const Json& value, std::string_view what)
{
    if (!value.is_object()) throw RecordError(std::string(what) + " is not a JSON object");
}

} // namespace Pelorin::JsonRead
