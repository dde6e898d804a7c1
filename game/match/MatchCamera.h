// The arena camera: VCamOrthoSmoothChange eases the following rig's orthographic size toward the size
// the match asks for; CameraBGPlane hangs a gradient quad behind everything the camera sees.
#pragma once

#include "engine/Engine.h"
#include "engine/components/Rendering.h"

namespace Tarsel
{

class VCamOrthoSmoothChange : public Engine::ComponentT<VCamOrthoSmoothChange>
{
public:
    /// The following rig whose size this component drives.
    Engine::Ref<Engine::CameraRig> VCam;
    /// The wanted orthographic size; written by the match.
    float AimOrthoSize = 0;

    /// One easing step: the size closes the fraction min(dt, 1) of the gap to AimOrthoSize.
    void Step(float dt);

    void OnStart() override;
    void OnUpdate() override { Step(Engine::Time::DeltaTime()); }
};

/// The gradient's look: the colour each corner's channel weight selects (top-left, top-right,
/// bottom-left, bottom-right), and the tiling of its second texture.
struct GradientMaterial
{
    Engine::Color Corners[4] = {Engine::Color::Hex(0x1B2A4A), Engine::Color::Hex(0x243B66),
                                Engine::Color::Hex(0x0E1626), Engine::Color::Hex(0x15203A)};
    Engine::Vec2 SecondTextureUV{1, 1};
};

class CameraBGPlane : public Engine::ComponentT<CameraBGPlane>
{
public:
    CameraBGPlane() { bReceivesUpdate = false; }
    CameraBGPlane(const CameraBGPlane&) = default;

    /// Template of the gradient; the plane gets its own copy.
    GradientMaterial BGPlaneMat;
    bool bOrtho = true;
    /// Uniform scale of the plane when greater than 0.
    float Scale = 0;
    /// Far clip distance of the camera (the plane sits 2 units in front of it).
    float FarClip = 1000;
    /// Vertical field of view in degrees, for a perspective camera.
    float FieldOfView = 60;

    /// The plane made at creation (none when the object has no camera).
    Engine::Ref<Engine::GameObject> Plane;
    /// The plane's own copy of the material.
    GradientMaterial PlaneMat;

    void OnCreate() override;
};

} // namespace Tarsel
