#include "game/ui/widgets/ScreenWidgets.h"

#include <cmath>

#include "engine/components/Rendering.h"
#include "engine/input/Input.h"
#include "engine/render/RenderServer.h"
#include "engine/ui/Ui.h"

namespace Tarsel
{
using namespace Engine;

// ---- UISafeArea ---------------------------------------------------------------------------------

namespace
{
/// Normalised safe rectangles (x, y from the bottom-left, width, height) of the simulated devices.
constexpr Rect SimPortrait[] = {
    {0, 0, 1, 1}, {0, 102.0f / 2436, 1, 2202.0f / 2436}, {0, 102.0f / 2688, 1, 2454.0f / 2688}};
constexpr Rect SimLandscape[] = {{0, 0, 1, 1},
                                 {132.0f / 2436, 63.0f / 1125, 2172.0f / 2436, 1062.0f / 1125},
                                 {132.0f / 2688, 63.0f / 1242, 2424.0f / 2688, 1179.0f / 1242}};
} // namespace

Rect UISafeArea::GetSafeArea()
{
    const Vec2 screen = Ui::ScreenSize();
    if (Sim != SimDevice::None)
    {
        const int i = static_cast<int>(Sim);
        const Rect n = screen.X < screen.Y ? SimPortrait[i] : SimLandscape[i];
        // The tables count from the bottom; the screen's rects from the top.
        return {n.X * screen.X, (1 - n.Y - n.H) * screen.Y, n.W * screen.X, n.H * screen.Y};
    }
    Rect safe = Render::HasServer() ? Render::Server().SafeArea() : Rect{};
    if (safe.W <= 0 || safe.H <= 0) safe = {0, 0, screen.X, screen.Y};
    return safe;
}

void UISafeArea::OnCreate()
{
    if (!Panel) Panel = GetComponent<RectTransform>();
    if (!Panel)
    {
        Log::Error("[ERROR] UISafeArea has no rect to fit: " + GetGameObject().GetName(),
                   GetGameObject().GetName());
        Engine::Destroy(&GetGameObject());
        return;
    }
    Refresh();
}

void UISafeArea::Refresh()
{
    const Rect safe = GetSafeArea();
    if (safe == LastSafeArea) return;
    ApplySafeArea(safe);
    TopCutoutArea = Ui::ScreenSize().Y - safe.H - safe.Y;
}

void UISafeArea::ApplySafeArea(Rect R)
{
    LastSafeArea = R;
    RectTransform* rt = Panel.Get();
    const Vec2 screen = Ui::ScreenSize();
    if (!rt || screen.X <= 0 || screen.Y <= 0) return;
    if (!ConformX)
    {
        R.X = 0;
        R.W = screen.X;
    }
    if (!ConformY)
    {
        R.Y = 0;
        R.H = screen.Y;
    }
    // Anchors count from the bottom of the parent.
    const float bottom = screen.Y - R.Y - R.H;
    rt->SetAnchors({R.X / screen.X, bottom / screen.Y}, {(R.X + R.W) / screen.X, (bottom + R.H) / screen.Y});
    rt->SetOffsetMin({});
    rt->SetOffsetMax({});
}

// ---- FPSDisplay ---------------------------------------------------------------------------------

Color FPSDisplay::ColorOf(int Fps)
{
    if (Fps < 15) return Color::Hex(0xFF5B5F);
    if (Fps < 25) return Color::Hex(0xFFD33D);
    return Color::Hex(0x62D54B);
}

void FPSDisplay::Count(float UnscaledDelta)
{
    ++FramesCount;
    ElapsedTime += UnscaledDelta;
    if (ElapsedTime < MeasureInterval) return;
    const int fps = static_cast<int>(static_cast<float>(FramesCount) / ElapsedTime);
    if (Text* t = TextLabel.Get())
    {
        t->SetText(std::to_string(fps) + " FPS");
        t->Tint = ColorOf(fps);
    }
    FramesCount = 0;
    ElapsedTime = 0;
}

void FPSDisplay::OnUpdate()
{
    Count(Time::UnscaledDeltaTime());
}

// ---- DragRotateTag ------------------------------------------------------------------------------

Vec2 DragRotateTag::WorldPoint(Vec2 Screen) const
{
    const Camera* cam = Cam ? Cam.Get() : Camera::Main();
    if (!cam) return Screen;
    const Vec3 w = cam->ScreenToWorldPoint(Screen);
    return {w.X, w.Y};
}

void DragRotateTag::OnPointerDown(PointerEventData& e)
{
    PointerScreen = e.Position;
    bRaycastHit = false;
    if (GameObject* hero = HeroVisual.Get())
    {
        const Vec2 p = WorldPoint(e.Position);
        if (const auto* r = hero->GetComponentInChildren<SpriteRenderer>())
        {
            const Vec3 c = r->GetTransform().Position();
            const Vec3 s = r->GetTransform().LossyScale();
            const Vec2 half{std::abs(r->Size.X * s.X) * 0.5f, std::abs(r->Size.Y * s.Y) * 0.5f};
            bRaycastHit = std::abs(p.X - c.X) <= half.X && std::abs(p.Y - c.Y) <= half.Y;
        }
    }
    bPointerDown = true;
    PrevMousePos = {};
    DeltaPos = {};
    ClickPos = WorldPoint(e.Position);
}

void DragRotateTag::OnPointerUp(PointerEventData&)
{
    if (bPointerDown && !bMoved && OnPointerUpEvent) OnPointerUpEvent();
    bPointerDown = false;
}

void DragRotateTag::OnUpdate()
{
    if (!bPointerDown)
    {
        bMoved = false;
        DeltaPos.X *= 0.9f;
    }
    else
    {
        if (Input::HasPointerPosition()) PointerScreen = Input::MousePosition();
        const Vec2 p = WorldPoint(PointerScreen);
        if (PrevMousePos.IsZero())
            PrevMousePos = p;
        else
        {
            DeltaPos = (PrevMousePos - p) * (RotationSpeed / 3.0f);
            PrevMousePos = p;
            if (!bMoved)
            {
                const float d = (ClickPos - p).SqrLength();
                const double now = Time::TimeSinceSceneLoad();
                if (now - LastRotationTime > 2.0)
                    CummulativeDeltaPosX = 0;
                else
                {
                    CummulativeDeltaPosX += d;
                    if (CummulativeDeltaPosX >= FastRotationThreshold)
                    {
                        EventOnFastRotation.Raise();
                        CummulativeDeltaPosX = 0;
                    }
                }
                bMoved = d > ROTATE_THRESHOLD;
                if (bMoved)
                    LastRotationTime = now;
                else
                    DeltaPos = {};
            }
        }
    }
    GameObject* hero = HeroVisual.Get();
    if (hero && bRaycastHit && std::abs(DeltaPos.X) > 1e-4f)
    {
        Transform& t = hero->GetTransform();
        t.SetLocalRotation(t.LocalRotation() * Quat::AxisAngle(Vec3::Up(), DeltaPos.X));
    }
    else
        DeltaPos = {};
}

} // namespace Tarsel
