/*
 * Evaluates a worm's growth curves at its score and reads those curves from JSON. The getters
 * clamp what a curve yields, so a steep tangent between two keys cannot push a result out of
 * range. Loading checks the keys themselves and collects problems in a RangeCheck; the overload
 * with an error string wraps that and passes on the first one.
 */
#include "game/worm/WormPointsSO.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Ranges.h"
#include "engine/math/Math.h"

namespace Tarsel
{

namespace
{
/// NaN (a broken curve) reads as the lower end.
float Within(float v, float lo, float hi)
{
    // NaN needs its own test: its comparisons are all false, so std::clamp would return it
    // unchanged.
    return std::isnan(v) ? lo : std::clamp(v, lo, hi);
}
} // namespace

int WormPointsSO::GetLength(int Points) const
{
    // Clamping comes before rounding, so a huge curve value such as 1e12 becomes 1000 while still
    // a float and cannot overflow the int.
    const float v = Within(Length.Evaluate(static_cast<float>(Points)), 0.0f, static_cast<float>(MaxLength));
    return Engine::Mathf::RoundToInt(v);
}
float WormPointsSO::GetScale(int Points) const
{
    return Within(Scale.Evaluate(static_cast<float>(Points)), MinScale, MaxScale);
}
float WormPointsSO::GetRotationSpeed(int Points) const
{
    return Within(RotationSpeed.Evaluate(static_cast<float>(Points)), MinRotationSpeed, MaxRotationSpeed);
}
float WormPointsSO::GetCamOrtho(int Points) const
{
    return Within(CameraOrtho.Evaluate(static_cast<float>(Points)), MinCameraOrtho, MaxCameraOrtho);
}

bool FromJson(const Pelorin::Json& j, WormPointsSO& out, Engine::RangeCheck& check, std::string_view prefix)
{
    struct CurveField
    {
        const char* Name;
        Engine::Curve* Curve;
        float Lo, Hi;
    };
    const CurveField fields[] = {
        {"Length", &out.Length, 1.0f, static_cast<float>(WormPointsSO::MaxLength)},
        {"Scale", &out.Scale, WormPointsSO::MinScale, WormPointsSO::MaxScale},
        {"RotationSpeed", &out.RotationSpeed, WormPointsSO::MinRotationSpeed, WormPointsSO::MaxRotationSpeed},
        {"CameraOrtho", &out.CameraOrtho, WormPointsSO::MinCameraOrtho, WormPointsSO::MaxCameraOrtho},
    };
    bool ok = true;
    for (const CurveField& f : fields)
    {
        const std::string field = std::string(prefix) + f.Name;
        auto it = j.is_object() ? j.find(f.Name) : j.end();
        std::string why;
        // Parsed into a local and moved to its slot only when good, so a bad curve leaves that
        // slot in out as it was. The loop still goes on to the remaining curves, and one pass
        // reports on all four.
        Engine::Curve curve;
        if (!j.is_object() || it == j.end())
        {
            check.Problem("the curve \"" + field + "\" is missing");
            ok = false;
            continue;
        }
        if (!Engine::FromJson(Engine::Json(*it), curve, &why))
        {
            check.Problem("the curve \"" + field + "\" is malformed: " + why);
            ok = false;
            continue;
        }
        bool good = check.Count(field + ".keys", curve.Keys.size(), 1, WormPointsSO::MaxKeys);
        // The first bad key ends the checks for this curve, so it does not add a problem for each
        // later key.
        for (std::size_t k = 0; good && k < curve.Keys.size(); ++k)
        {
            const Engine::Keyframe& key = curve.Keys[k];
            const std::string at = field + ".keys[" + std::to_string(k) + "]";
            good = check.Number(at + ".time", key.Time, -1e9, 1e9) &&
                   check.Number(at + ".value", key.Value, f.Lo, f.Hi);
            // An infinite tangent marks a step and skips the range check; NaN is not infinite and
            // still goes through it.
            for (float tangent : {key.InTangent, key.OutTangent})
                if (good && !std::isinf(tangent))
                    good = check.Number(at + ".tangent", tangent, -WormPointsSO::MaxTangent,
                                        WormPointsSO::MaxTangent);
        }
        if (good)
            *f.Curve = std::move(curve);
        else
            ok = false;
    }
    return ok;
}

bool FromJson(const Pelorin::Json& j, WormPointsSO& out, std::string* error)
{
    std::vector<std::string> problems;
    Engine::RangeCheck check("", problems);
    const bool ok = FromJson(j, out, check);
    // On success the caller's string is not touched.
    if (!ok && error && !problems.empty()) *error = problems.front();
    return ok;
}

} // namespace Tarsel
