// WormPointsSO: the growth curves that turn a worm's score into its length, scale, turning speed and
// (for the player) the camera size.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Curve.h"
#include "framework/core/Json.h"

namespace Engine
{
class RangeCheck;
}

namespace Tarsel
{

/// Ranges of the curves' values (a key outside is a configuration problem; the getters also keep
/// whatever a curve gives between its keys inside them):
///   Length 1..MaxLength body segments, Scale MinScale..MaxScale, RotationSpeed
///   MinRotationSpeed..MaxRotationSpeed, CameraOrtho MinCameraOrtho..MaxCameraOrtho (half the view's
///   height in world units). Every curve has 1..MaxKeys keys; tangents are finite within
///   +-MaxTangent, or +-Infinity for a step.
struct WormPointsSO
{
    static constexpr int MaxLength = 1000;
    static constexpr float MinScale = 0.05f, MaxScale = 20.0f;
    static constexpr float MinRotationSpeed = 0.1f, MaxRotationSpeed = 50.0f;
    static constexpr float MinCameraOrtho = 1.0f, MaxCameraOrtho = 500.0f;
    static constexpr std::size_t MaxKeys = 256;
    static constexpr float MaxTangent = 1e6f;

    Engine::Curve Length;
    Engine::Curve Scale;
    Engine::Curve RotationSpeed;
    Engine::Curve CameraOrtho;

    /// Length at Points, rounded to the nearest integer (exact halves to the even one), in 0..MaxLength.
    int GetLength(int Points) const;
    float GetScale(int Points) const;
    float GetRotationSpeed(int Points) const;
    float GetCamOrtho(int Points) const;
};

/// Reads {"Length":curve,"Scale":curve,"RotationSpeed":curve,"CameraOrtho":curve}. A missing or bad
/// curve is reported in `error` (first problem only) and left empty; returns false then.
bool FromJson(const Pelorin::Json& j, WormPointsSO& out, std::string* error);
/// As above, with every problem (shape and ranges) added to `check`, fields named with `prefix`.
bool FromJson(const Pelorin::Json& j, WormPointsSO& out, Engine::RangeCheck& check,
              std::string_view prefix = {});

} // namespace Tarsel
