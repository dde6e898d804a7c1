/*
 * Maps normalised time to eased progress for a fixed set of curves, and converts between a curve
 * and its text name. Evaluate clamps its input once and then picks a closed formula; the three
 * bounce curves share one helper. Name and FromName both use a single table indexed by the enum
 * value, so a name survives a round trip. Nothing here keeps state between calls.
 */
#include "engine/tween/Ease.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>

#include "engine/math/Math.h"

namespace Engine::Easing
{
namespace
{
// Entries must stand in the same order as the enumerators, because the index is the enum value.
// The assert below checks only the count, so a swapped pair would still compile.
constexpr std::string_view Names[] = {
    "Linear",    "InSine",     "OutSine",      "InOutSine",  "InQuad",    "OutQuad",     "InOutQuad",
    "InCubic",   "OutCubic",   "InOutCubic",   "InQuart",    "OutQuart",  "InOutQuart",  "InExpo",
    "OutExpo",   "InOutExpo",  "InCirc",       "OutCirc",    "InOutCirc", "InBack",      "OutBack",
    "InOutBack", "InElastic",  "OutElastic",   "InOutElastic", "InBounce", "OutBounce",  "InOutBounce"};
static_assert(std::size(Names) == static_cast<size_t>(Ease::Count), "every ease needs a name");

// Four parabolas of equal steepness, each shifted so its low point falls between two bounces.
// Since n equals d squared, neighbouring pieces meet at 1. For t = 0.5 the second piece applies: t
// becomes about -0.045, giving 0.0156 + 0.75 = 0.7656.
float OutBounce(float t)
{
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d)
    {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d)
    {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}
} // namespace

float Evaluate(Ease ease, float t)
{
    // Keeps the square roots in the Circ curves from going negative. The result may still leave
    // 0..1, as Back and Elastic overshoot.
    t = std::clamp(t, 0.0f, 1.0f);
    // c3 - c1 is 1, which makes InBack end exactly at 1.
    constexpr float c1 = BackOvershoot, c2 = c1 * 1.525f, c3 = c1 + 1;
    constexpr float c4 = 2 * Pi / 3, c5 = 2 * Pi / 4.5f;
    switch (ease)
    {
    case Ease::Linear: return t;
    case Ease::InSine: return 1 - std::cos(t * Pi / 2);
    case Ease::OutSine: return std::sin(t * Pi / 2);
    case Ease::InOutSine: return -(std::cos(Pi * t) - 1) / 2;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1 - std::pow(1 - t, 3.0f);
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: return 1 - std::pow(1 - t, 4.0f);
    case Ease::InOutQuart: return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.0f) / 2;
    // The power alone would give 2^-10, about 0.001, at t = 0, so the start is pinned to 0.
    case Ease::InExpo: return t == 0 ? 0 : std::pow(2.0f, 10 * t - 10);
    case Ease::OutExpo: return t == 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo:
        if (t == 0 || t == 1) return t;
        return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
    case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc:
        return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - std::pow(-2 * t + 2, 2.0f)) + 1) / 2;
    case Ease::InBack: return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack: return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
    case Ease::InOutBack:
        return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c2 + 1) * 2 * t - c2)) / 2
                        : (std::pow(2 * t - 2, 2.0f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
    case Ease::InElastic:
        if (t == 0 || t == 1) return t;
        return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * c4);
    case Ease::OutElastic:
        if (t == 0 || t == 1) return t;
        return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * c4) + 1;
    case Ease::InOutElastic:
        if (t == 0 || t == 1) return t;
        return t < 0.5f ? -(std::pow(2.0f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c5)) / 2
                        : (std::pow(2.0f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c5)) / 2 + 1;
    case Ease::InBounce: return 1 - OutBounce(1 - t);
    case Ease::OutBounce: return OutBounce(t);
    // Each half runs a full bounce at double speed and half height; t = 0.25 gives (1 - 0.7656) /
    // 2, about 0.117.
    case Ease::InOutBounce: return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
    case Ease::Count: break;
    }
    return t;
}

std::string_view Name(Ease ease)
{
    size_t i = static_cast<size_t>(ease);
    // Values outside the table, Count included, read as "Linear", matching Evaluate's fallback.
    return i < std::size(Names) ? Names[i] : "Linear";
}

bool FromName(std::string_view name, Ease& out)
{
    for (size_t i = 0; i < std::size(Names); ++i)
    {
        std::string_view n = Names[i];
        // Sizes are compared first because std::equal does not check the end of `name`.
        if (n.size() == name.size() &&
            std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) {
                // tolower is undefined for negative char values, hence the casts.
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            }))
        {
            out = static_cast<Ease>(i);
            return true;
        }
    }
    // `out` is left untouched when no name matches.
    return false;
}

} // namespace Engine::Easing
