/*
 * Evaluates keyframed curves and converts them to and from JSON. The binary search in Evaluate
 * needs the keys in time order, which AddKey keeps by where it inserts and FromJson restores by
 * sorting after it has read every key. Infinite tangents pass through JSON as strings, which
 * ToJson writes and ReadNumber turns back into floats.
 */
#include "engine/core/Curve.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"

namespace Engine
{
namespace
{
// JSON has no literal for infinity, hence the accepted strings. Other strings and types return
// false and leave `out` as it was.
bool ReadNumber(const Json& v, float& out)
{
    if (v.is_number())
    {
        out = v.get<float>();
        return true;
    }
    if (v.is_string())
    {
        const std::string& s = v.get_ref<const std::string&>();
        constexpr float Inf = std::numeric_limits<float>::infinity();
        if (s == "Infinity" || s == "+Infinity")
            out = Inf;
        else if (s == "-Infinity")
            out = -Inf;
        else
            return false;
        return true;
    }
    return false;
}

bool ReadKey(const Json& k, size_t index, Keyframe& key, std::string& error)
{
    std::string where = "key " + std::to_string(index) + ": ";
    if (k.is_array())
    {
        if (k.size() != 2 && k.size() != 4)
        {
            error = where + "an array key needs [time, value] or [time, value, in, out]";
            return false;
        }
        bool ok = ReadNumber(k[0], key.Time) && ReadNumber(k[1], key.Value);
        if (ok && k.size() == 4) ok = ReadNumber(k[2], key.InTangent) && ReadNumber(k[3], key.OutTangent);
        if (!ok) error = where + "every entry must be a number";
        return ok;
    }
    if (k.is_object())
    {
        auto time = k.find("time"), value = k.find("value");
        if (time == k.end() || value == k.end() || !ReadNumber(*time, key.Time) ||
            !ReadNumber(*value, key.Value))
        {
            error = where + "needs numeric \"time\" and \"value\"";
            return false;
        }
        // An absent tangent keeps the Keyframe default of 0, a flat slope; one that is present but
        // not numeric fails the key.
        for (auto [name, field] : {std::pair{"in", &key.InTangent}, std::pair{"out", &key.OutTangent}})
        {
            auto it = k.find(name);
            if (it != k.end() && !ReadNumber(*it, *field))
            {
                error = where + "\"" + name + "\" must be a number";
                return false;
            }
        }
        return true;
    }
    error = where + "must be an array or an object";
    return false;
}
} // namespace

float Curve::Evaluate(float t) const
{
    if (Keys.empty()) return 0.0f;
    if (!(t > Keys.front().Time)) return Keys.front().Value; // also NaN
    if (t >= Keys.back().Time) return Keys.back().Value;

    // Finds the first key later than t. The two end checks above guarantee a key on both sides.
    // Among keys of equal time the last becomes k0, so with values 0 and 5 both at time 1 inside a
    // curve, Evaluate(1) gives 5.
    auto right = std::upper_bound(Keys.begin(), Keys.end(), t,
                                  [](float time, const Keyframe& k) { return time < k.Time; });
    const Keyframe& k1 = *right;
    const Keyframe& k0 = *(right - 1);
    float dt = k1.Time - k0.Time;
    if (!(dt > 0.0f)) return k1.Value;
    // Must come before the polynomial: an infinite slope times a zero weight would give NaN.
    if (std::isinf(k0.OutTangent) || std::isinf(k1.InTangent)) return k0.Value;

    float s = (t - k0.Time) / dt;
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1;
    float h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2;
    float h11 = s3 - s2;
    // Slopes are per unit of time while s runs from 0 to 1, so dt scales them. From (0, 0) to (2,
    // 10) with zero tangents, t = 1 gives 5; an out tangent of 4 adds 0.125 * 2 * 4 = 1.
    return h00 * k0.Value + h10 * dt * k0.OutTangent + h01 * k1.Value + h11 * dt * k1.InTangent;
}

void Curve::AddKey(Keyframe key)
{
    auto at = std::upper_bound(Keys.begin(), Keys.end(), key.Time,
                               [](float time, const Keyframe& k) { return time < k.Time; });
    Keys.insert(at, key);
}

void Curve::Sort()
{
    std::stable_sort(Keys.begin(), Keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.Time < b.Time; });
}

Curve Curve::Linear(float t0, float v0, float t1, float v1)
{
    // Also keeps the slope below from dividing by zero.
    if (t0 == t1) return Constant(v1);
    if (t1 < t0)
    {
        std::swap(t0, t1);
        std::swap(v0, v1);
    }
    float slope = (v1 - v0) / (t1 - t0);
    Curve c;
    // With both tangents equal to the slope, the cubic reduces to a straight line. Linear(4, 10,
    // 0, 2) is swapped to (0, 2) and (4, 10) with slope 2.
    c.Keys = {{t0, v0, slope, slope}, {t1, v1, slope, slope}};
    return c;
}

Curve Curve::Constant(float v)
{
    Curve c;
    // One key is enough, since Evaluate holds its value on both sides; its time doesn't matter.
    c.Keys = {{0.0f, v, 0.0f, 0.0f}};
    return c;
}

Json ToJson(const Curve& c)
{
    auto number = [](float f) -> Json
    {
        if (std::isinf(f)) return f > 0 ? "Infinity" : "-Infinity";
        return f;
    };
    Json keys = Json::array();
    for (const Keyframe& k : c.Keys)
        keys.push_back(
            Json::array({number(k.Time), number(k.Value), number(k.InTangent), number(k.OutTangent)}));
    Json j = Json::object();
    j["keys"] = std::move(keys);
    return j;
}

bool FromJson(const Json& j, Curve& out, std::string* error)
{
    std::string reason;
    const Json* keys = &j;
    if (j.is_object())
    {
        auto it = j.find("keys");
        if (it == j.end())
        {
            if (error) *error = "curve: missing \"keys\"";
            return false;
        }
        keys = &*it;
    }
    if (!keys->is_array())
    {
        if (error) *error = "curve: keys must be an array";
        return false;
    }
    Curve parsed;
    parsed.Keys.reserve(keys->size());
    for (size_t i = 0; i < keys->size(); ++i)
    {
        Keyframe key;
        if (!ReadKey((*keys)[i], i, key, reason))
        {
            if (error) *error = "curve: " + reason;
            return false;
        }
        // Only the time has to be finite, as it orders the keys and divides in Evaluate;
        // ReadNumber lets infinity through for the other fields.
        if (std::isnan(key.Time) || std::isinf(key.Time))
        {
            if (error) *error = "curve: key " + std::to_string(i) + ": time must be finite";
            return false;
        }
        parsed.Keys.push_back(key);
    }
    parsed.Sort();
    out = std::move(parsed);
    return true;
}

namespace JsonDetail
{
// Called by the from_json template; being defined here, it keeps Log.h out of the header.
void WarnBadCurve(const std::string& reason)
{
    Log::Warning("JSON: " + reason + "; using an empty curve");
}
} // namespace JsonDetail
} // namespace Engine
