// World-space drawing components, the scene front of the render server (engine/render/):
// SpriteRenderer, MeshRenderer, TextMesh, the orthographic Camera and a following CameraRig.
// Components register while enabled on an active object; Render::SubmitWorld sends them to the
// server once per rendered frame. Servers never see scene objects, only these submissions.
#pragma once

#include <string>
#include <vector>

#include "engine/render/RenderServer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace Engine
{

class GameObject;

class SpriteRenderer : public ComponentT<SpriteRenderer>
{
public:
    SpriteRenderer() { bReceivesUpdate = false; }
    SpriteRenderer(const SpriteRenderer&) = default;

    Sprite Image;
    Color Tint = Color::White();
    bool FlipX = false, FlipY = false;
    int SortingLayer = 0;
    int SortingOrder = 0;
    DrawMode Mode = DrawMode::Simple;
    BlendMode Blend = BlendMode::Alpha;
    /// Drawn size in world units before the object's scale; zero = the sprite's own size.
    Vec2 Size{};

    void OnEnable() override;
    void OnDisable() override;

    int RegistrySlot = -1;
};

class MeshRenderer : public ComponentT<MeshRenderer>
{
public:
    MeshRenderer() { bReceivesUpdate = false; }
    MeshRenderer(const MeshRenderer&) = default;

    std::vector<MeshVertex> Vertices;
    std::vector<uint32_t> Indices;
    TextureId Texture;
    int SortingLayer = 0;
    int SortingOrder = 0;

    void OnEnable() override;
    void OnDisable() override;
    int RegistrySlot = -1;
};

/// Text placed in the world (score popups). Style sizes are world units.
class TextMesh : public ComponentT<TextMesh>
{
public:
    TextMesh() { bReceivesUpdate = false; }
    TextMesh(const TextMesh&) = default;

    std::string Text;
    TextStyle Style{.Size = 0.5f, .Align = TextAlign::Center, .VAlign = TextVAlign::Middle};
    float MaxWidth = 0;
    int SortingLayer = 0;
    int SortingOrder = 0;

    void OnEnable() override;
    void OnDisable() override;
    int RegistrySlot = -1;
};

/// An orthographic camera looking along +Z from its object's position. The first enabled camera
/// tagged "MainCamera" (else the first enabled camera) is Camera::Main().
class Camera : public ComponentT<Camera>
{
public:
    Camera() { bReceivesUpdate = false; }
    Camera(const Camera&) = default;

    float OrthographicSize = 5.0f; ///< half the visible height in world units
    Color Background = Color::Black();

    static Camera* Main();
    CameraState State() const;
    float Aspect() const;
    Vec2 ScreenSize() const;
    Rect SafeArea() const;
    Vec2 WorldToScreenPoint(Vec3 world) const;
    Vec3 ScreenToWorldPoint(Vec2 screen) const;
    Ray3 ScreenPointToRay(Vec2 screen) const;
    /// World rectangle in view.
    Rect ViewRect() const;

    void OnEnable() override;
    void OnDisable() override;
};

/// Follows a target with a little damping and drives the main camera's orthographic size, which
/// game code may read and set every frame. Runs after every OnLateUpdate.
class CameraRig : public ComponentT<CameraRig>
{
public:
    CameraRig() { bReceivesUpdate = false; }
    CameraRig(const CameraRig&) = default;

    Ref<GameObject> Follow;
    /// Seconds to close most (about 63%) of the gap to the target; 0 snaps.
    float Damping = 0.12f;
    Vec2 Offset{};
    float OrthographicSize = 5.0f;
    /// The camera it drives; the main camera when null.
    Ref<Camera> Target;

    /// Moves the rig onto the target at once (spawn, respawn).
    void SnapToTarget();

    void OnEnable() override;
    void OnDisable() override;
    void Apply(float dt);
};

namespace Render
{
/// The render server of the running game. Without one (tests, tools) a headless asset-only server
/// is made on first use so sprites and atlases still load.
RenderServer& Server();
bool HasServer();
/// The loop installs its server here (null to remove). Not owned.
void SetServer(RenderServer* server);
/// Submits every registered world drawable to the server, inside BeginFrame/EndFrame.
void SubmitWorld(RenderServer& server);
/// Counts for reports and tests.
int SpriteRendererCount();
} // namespace Render

} // namespace Engine
