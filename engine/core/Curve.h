// Keyframed curves from a float (time, score...) to a float value, as configuration assets store them.
//
// Between two keys the curve is a cubic Hermite spline that leaves the left key with its out tangent and
// reaches the right key with its in tangent (tangents are slopes: value per unit of time). Before the
// first key and after the last the value stays constant. An infinite tangent on either side of a
// segment makes it a step that holds the left key's value up to the right key.
#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Json.h"

namespace Engine
{

struct Keyframe
{
    float Time = 0;
    float Value = 0;
    float InTangent = 0;
    float OutTangent = 0;
    bool operator==(const Keyframe&) const = default;
};

class Curve
{
public:
    /// Sorted by Time (equal times keep their order). Code that edits Keys directly calls Sort after.
    std::vector<Keyframe> Keys;

    /// The value at `t`. No keys give 0; a single key gives its value everywhere; NaN gives the
    /// first key's value.
    float Evaluate(float t) const;

    /// Inserts `key` after any key with the same time, keeping Keys sorted.
    void AddKey(Keyframe key);
    /// Restores time order after direct edits of Keys (stable).
    void Sort();

    /// A straight line through (t0, v0) and (t1, v1), constant beyond both ends. Equal times give the
    /// constant v1.
    static Curve Linear(float t0, float v0, float t1, float v1);
    /// `v` everywhere.
    static Curve Constant(float v);

    bool operator==(const Curve&) const = default;
};

/// {"keys":[[time,value,inTangent,outTangent],...]}.
Json ToJson(const Curve& c);
/// Reads {"keys":[...]} or a bare array of keys; each key is [time,value] or [time,value,in,out], or
/// {"time":..,"value":..,"in":..,"out":..} with the tangents optional. A tangent may be the string
/// "Infinity" or "-Infinity". Keys are sorted by time. On bad input returns false, leaves `out`
/// unchanged and, when `error` is given, says what was wrong there.
bool FromJson(const Json& j, Curve& out, std::string* error = nullptr);

namespace JsonDetail
{
void WarnBadCurve(const std::string& reason);
} // namespace JsonDetail

template <typename BasicJsonType> void to_json(BasicJsonType& j, const Curve& c)
{
    j = ToJson(c);
}
/// Bad input logs a warning and gives an empty curve (which evaluates to 0).
template <typename BasicJsonType> void from_json(const BasicJsonType& j, Curve& c)
{
    std::string reason;
    Curve parsed;
    bool ok = false;
    if constexpr (std::is_same_v<BasicJsonType, Json>)
        ok = FromJson(j, parsed, &reason);
    else
        ok = FromJson(Json(j), parsed, &reason);
    if (ok)
        c = std::move(parsed);
    else
    {
        JsonDetail::WarnBadCurve(reason);
        c = Curve{};
    }
}

} // namespace Engine
