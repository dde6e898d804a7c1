// WormPointsSO: the growth curves that turn a worm's score into its length, scale, turning speed and
// (for the player) the camera size.
#pragma once

#include "engine/core/Curve.h"
#include "framework/core/Json.h"

namespace Tarsel
{

struct WormPointsSO
{
    Engine::Curve Length;
    Engine::Curve Scale;
    Engine::Curve RotationSpeed;
    Engine::Curve CameraOrtho;

    /// Length at Points, rounded to the nearest integer (exact halves to the even one).
    int GetLength(int Points) const;
    float GetScale(int Points) const { return Scale.Evaluate(static_cast<float>(Points)); }
    float GetRotationSpeed(int Points) const { return RotationSpeed.Evaluate(static_cast<float>(Points)); }
    float GetCamOrtho(int Points) const { return CameraOrtho.Evaluate(static_cast<float>(Points)); }
};

/// Reads {"Length":curve,"Scale":curve,"RotationSpeed":curve,"CameraOrtho":curve}. A missing or bad
/// curve is reported in `error` (first problem only) and left empty; returns false then.
bool FromJson(const Pelorin::Json& j, WormPointsSO& out, std::string* error);

} // namespace Tarsel
