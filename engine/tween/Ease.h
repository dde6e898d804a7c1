// Named easing functions: progress 0..1 in, eased progress out (0 at 0, 1 at 1; Back and Elastic
// overshoot in between). The usual Penner shapes: "In" accelerates from rest, "Out" decelerates to rest,
// "InOut" does both with the turn at t = 0.5.
#pragma once

#include <cstdint>
#include <string_view>

namespace Engine
{

enum class Ease : uint8_t
{
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
    Count
};

namespace Easing
{
/// Overshoot of the Back eases (about 10% past the end).
constexpr float BackOvershoot = 1.70158f;

/// Eased progress of `t`; t is clamped to 0..1 first.
float Evaluate(Ease ease, float t);
/// "Linear", "OutQuad", ... (the enum's names).
std::string_view Name(Ease ease);
/// Case-insensitive inverse of Name; false (and `out` untouched) for an unknown name.
bool FromName(std::string_view name, Ease& out);
} // namespace Easing

} // namespace Engine
