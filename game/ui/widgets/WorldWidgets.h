// Small helpers of world objects: a billboard that faces the camera, a constant spin, an object that
// exists only under its own camera, and an effect that goes away once it has played.
#pragma once

#include "engine/Engine.h"

namespace Engine
{
class Camera;
}

namespace Tarsel
{

/// After every frame's updates, turns its object to the main camera's orientation.
class FaceToCamera : public Engine::ComponentT<FaceToCamera>
{
public:
    FaceToCamera() = default;
    FaceToCamera(const FaceToCamera&) = default;

    Engine::Ref<Engine::Camera> FaceToMe;

    void OnEnable() override;
    void OnLateUpdate() override;
};

/// Spins by RotateSpeed degrees per second about each axis; a zero speed switches it off at start.
class Rotate : public Engine::ComponentT<Rotate>
{
public:
    enum class ESpace
    {
        Self,
        World
    };

    Rotate() = default;
    Rotate(const Rotate&) = default;

    Engine::Vec3 RotateSpeed{};
    ESpace Space = ESpace::Self;

    void OnStart() override;
    void OnUpdate() override;
};

/// Keeps its object only when the main camera is the camera on this object.
class CameraToggle : public Engine::ComponentT<CameraToggle>
{
public:
    CameraToggle() { bReceivesUpdate = false; }
    CameraToggle(const CameraToggle&) = default;

    Engine::Ref<Engine::Camera> CamComp;

    void OnStart() override;
};

/// A one-shot effect that lasts PlaySeconds (at SimulationSpeed) plus Delay, then goes back to its pool
/// (bDestroy) or is deactivated. Disabling it first cancels that.
class DisableAfterPlay : public Engine::ComponentT<DisableAfterPlay>
{
public:
    DisableAfterPlay() { bReceivesUpdate = false; }
    DisableAfterPlay(const DisableAfterPlay&) = default;

    /// How long the effect plays at normal speed.
    float PlaySeconds = 1;
    float SimulationSpeed = 1;
    bool bDestroy = false;
    float Delay = 0;

    void OnEnable() override;
    void OnDisable() override;
    void AfterPlay();
};

} // namespace Tarsel
