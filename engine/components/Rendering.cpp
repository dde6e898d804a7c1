/*
 * Keeps lists of the enabled sprites, meshes, texts, cameras and rigs, and turns the drawable ones
 * into draw calls when SubmitWorld runs. Components enter their list in OnEnable and leave it in
 * OnDisable. After the late update, each rig eases towards its target and then places its camera.
 * Camera conversions and submission read the transforms as they are at the time of the call, so
 * submitting after the rigs have run shows the frame's final view.
 */
#include "engine/components/Rendering.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/render/CameraMath.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace Engine
{

namespace
{
struct RenderState
{
    // Not owned: whoever calls SetServer keeps the server alive until another, or null, is set.
    RenderServer* Active = nullptr;
    std::unique_ptr<RenderServer> Fallback;
    std::vector<SpriteRenderer*> Sprites;
    std::vector<MeshRenderer*> Meshes;
    std::vector<TextMesh*> Texts;
    std::vector<Camera*> Cameras;
    std::vector<CameraRig*> Rigs;
};
RenderState& S()
{
    // The registries start with room for a full match, so renderers enabled during play (pooled
    // pickups, labels) rarely make a list grow.
    static RenderState s = []
    {
        RenderState r;
        r.Sprites.reserve(8192);
        r.Meshes.reserve(256);
        r.Texts.reserve(1024);
        return r;
    }();
    return s;
}

// Expects c not to be listed yet; a second call would overwrite RegistrySlot and strand the first
// entry.
template <typename T> void AddTo(std::vector<T*>& v, T* c)
{
    c->RegistrySlot = static_cast<int>(v.size());
    v.push_back(c);
}
// Fills the gap with the last entry, so removing A from [A, B, C] leaves [C, B] and the list order
// changes. The check covers components disabled after ResetHook emptied the lists.
template <typename T> void RemoveFrom(std::vector<T*>& v, T* c)
{
    int i = c->RegistrySlot;
    if (i < 0 || i >= static_cast<int>(v.size()) || v[i] != c) return;
    v[i] = v.back();
    v[i]->RegistrySlot = i;
    v.pop_back();
    c->RegistrySlot = -1;
}

void RigHook()
{
    float dt = Time::DeltaTime();
    for (size_t i = 0; i < S().Rigs.size(); ++i) S().Rigs[i]->Apply(dt);
}
void ResetHook()
{
    S().Sprites.clear();
    S().Meshes.clear();
    S().Texts.clear();
    S().Cameras.clear();
    S().Rigs.clear();
}
// Adding RigHook twice would apply the damping twice a frame.
void EnsureHooks()
{
    static bool done = false;
    if (done) return;
    done = true;
    World::Get().AddHook(World::Phase::AfterLateUpdate, &RigHook);
    World::Get().AddHook(World::Phase::Reset, &ResetHook);
}

Vec2 Scale2(const Transform& t)
{
    Vec3 s = t.LossyScale();
    return {s.X, s.Y};
}
} // namespace

void SpriteRenderer::OnEnable()
{
    EnsureHooks();
    AddTo(S().Sprites, this);
}
void SpriteRenderer::OnDisable() { RemoveFrom(S().Sprites, this); }

void MeshRenderer::OnEnable()
{
    EnsureHooks();
    AddTo(S().Meshes, this);
}
void MeshRenderer::OnDisable() { RemoveFrom(S().Meshes, this); }

void TextMesh::OnEnable()
{
    EnsureHooks();
    AddTo(S().Texts, this);
}
void TextMesh::OnDisable() { RemoveFrom(S().Texts, this); }

// ---------------------------------------------------------------- camera

void Camera::OnEnable()
{
    EnsureHooks();
    // Cameras are few and stay in the order they were enabled, which Main relies on when none is
    // tagged.
    S().Cameras.push_back(this);
}
void Camera::OnDisable() { std::erase(S().Cameras, this); }

// Picks the first enabled camera tagged MainCamera, else the one enabled longest, else null.
Camera* Camera::Main()
{
    for (Camera* c : S().Cameras)
        if (c->GetGameObject().CompareTag("MainCamera")) return c;
    return S().Cameras.empty() ? nullptr : S().Cameras.front();
}

// The object's rotation is not passed on, so the conversions below work without it.
CameraState Camera::State() const
{
    CameraState s;
    s.Position = GetTransform().Position();
    s.OrthographicSize = OrthographicSize;
    s.Background = Background;
    return s;
}

Vec2 Camera::ScreenSize() const { return Render::Server().ScreenSize(); }
// A 540 by 960 screen gives 0.5625. A height of 0 gives 1 instead of a division by zero.
float Camera::Aspect() const
{
    Vec2 s = ScreenSize();
    return s.Y > 0 ? s.X / s.Y : 1.0f;
}
Rect Camera::SafeArea() const { return Render::Server().SafeArea(); }
Vec2 Camera::WorldToScreenPoint(Vec3 world) const { return CameraMath::WorldToScreen(State(), ScreenSize(), world); }
Vec3 Camera::ScreenToWorldPoint(Vec2 screen) const { return CameraMath::ScreenToWorld(State(), ScreenSize(), screen); }
Ray3 Camera::ScreenPointToRay(Vec2 screen) const { return CameraMath::ScreenPointToRay(State(), ScreenSize(), screen); }
Rect Camera::ViewRect() const { return CameraMath::ViewRect(State(), ScreenSize()); }

void CameraRig::OnEnable()
{
    EnsureHooks();
    S().Rigs.push_back(this);
}
void CameraRig::OnDisable() { std::erase(S().Rigs, this); }

// Jumps without damping and keeps the rig's own Z. The camera itself moves at the next Apply.
void CameraRig::SnapToTarget()
{
    if (GameObject* f = Follow.Get())
    {
        Vec3 p = f->GetTransform().Position();
        Vec3 mine = GetTransform().Position();
        GetTransform().SetPosition({p.X + Offset.X, p.Y + Offset.Y, mine.Z});
    }
}

void CameraRig::Apply(float dt)
{
    if (GameObject* f = Follow.Get())
    {
        Vec3 p = f->GetTransform().Position();
        Vec3 mine = GetTransform().Position();
        Vec3 aim{p.X + Offset.X, p.Y + Offset.Y, mine.Z};
        // The share of the remaining distance covered this frame: Damping 0.5 and dt 0.1 give 1 -
        // exp(-0.2), about 0.18. For a target at rest, two steps of 0.05 end at the same place, so
        // the easing does not depend on the frame rate. Damping of 0 or less jumps straight there.
        float k = Damping <= 0 ? 1.0f : 1.0f - std::exp(-dt / Damping);
        GetTransform().SetPosition(Vec3::Lerp(mine, aim, k));
    }
    // Runs without a follow target too, so a rig moved by hand still drives its camera.
    Camera* cam = Target ? Target.Get() : Camera::Main();
    if (!cam) return;
    Vec3 mine = GetTransform().Position();
    Vec3 cp = cam->GetTransform().Position();
    // The camera keeps its own Z but takes the rig's size every frame, so a zoom has to be set on
    // the rig.
    cam->GetTransform().SetPosition({mine.X, mine.Y, cp.Z});
    cam->OrthographicSize = OrthographicSize;
}

// ---------------------------------------------------------------- server and submission

namespace Render
{
// Gives a usable server even when none is set: a headless one is built on first need and kept, so
// camera calculations work without a window.
RenderServer& Server()
{
    auto& s = S();
    if (s.Active) return *s.Active;
    if (!s.Fallback)
    {
        s.Fallback = std::make_unique<RenderServer>();
        s.Fallback->Init(RenderConfig{.Headless = true, .Width = 540, .Height = 960, .DrawPixels = false});
    }
    return *s.Fallback;
}
bool HasServer() { return S().Active != nullptr; }
void SetServer(RenderServer* server) { S().Active = server; }
int SpriteRendererCount() { return static_cast<int>(S().Sprites.size()); }

// Submits in list order, which RemoveFrom changes; overlapping items need SortingLayer and
// SortingOrder to set which is in front.
void SubmitWorld(RenderServer& server)
{
    auto& s = S();
    for (SpriteRenderer* r : s.Sprites)
    {
        const Transform& t = r->GetTransform();
        SpriteDraw d;
        d.Image = r->Image;
        d.Position = t.Position();
        d.AngleDegrees = t.ZAngle();
        d.Size = r->Size;
        d.Scale = Scale2(t);
        d.Tint = r->Tint;
        d.FlipX = r->FlipX;
        d.FlipY = r->FlipY;
        d.SortingLayer = r->SortingLayer;
        d.SortingOrder = r->SortingOrder;
        d.Mode = r->Mode;
        d.Blend = r->Blend;
        server.DrawSprite(d);
    }
    for (MeshRenderer* m : s.Meshes)
    {
        const Transform& t = m->GetTransform();
        MeshDraw d;
        d.Vertices = m->Vertices;
        d.Indices = m->Indices;
        d.Texture = m->Texture;
        d.Position = t.Position();
        d.AngleDegrees = t.ZAngle();
        d.Scale = Scale2(t);
        d.SortingLayer = m->SortingLayer;
        d.SortingOrder = m->SortingOrder;
        server.DrawMesh(d);
    }
    for (TextMesh* tm : s.Texts)
    {
        const Transform& t = tm->GetTransform();
        WorldTextDraw d;
        d.Text = tm->Text;
        d.Position = t.Position();
        d.Style = tm->Style;
        Vec3 sc = t.LossyScale();
        // Text takes one factor for both axes, the larger absolute scale: (2, -3) gives 3, so size
        // 10 becomes 30 and mirroring never makes it negative. Outline and MaxWidth grow by the
        // same factor to keep the proportions. The draw's copy of Style is scaled, since scaling
        // the component's own would add up frame after frame.
        float k = std::max(std::fabs(sc.X), std::fabs(sc.Y));
        d.Style.Size *= k;
        d.Style.OutlineWidth *= k;
        d.MaxWidth = tm->MaxWidth * k;
        d.AngleDegrees = t.ZAngle();
        d.SortingLayer = tm->SortingLayer;
        d.SortingOrder = tm->SortingOrder;
        server.DrawWorldText(d);
    }
}
} // namespace Render

} // namespace Engine
