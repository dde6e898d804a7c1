/*
 * Turns one pointer's position relative to the base into Input, a vector of length at most 1 with
 * Y up. A press claims the pointer, that press and later drags feed Track, and release or
 * disabling goes through ResetInput, which frees the claim. Horizontal and Vertical read Input,
 * snapped if asked.
 */
#include "engine/ui/Joystick.h"

#include <cmath>

#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"

namespace Engine
{

Joystick::Joystick(const Joystick& o)
    : ComponentT<Joystick>(o), Base(o.Base), Knob(o.Knob), Mode(o.Mode), AxisOptions(o.AxisOptions),
      DeadZone(o.DeadZone), HandleRange(o.HandleRange), MoveThreshold(o.MoveThreshold), bSnapX(o.bSnapX),
      bSnapY(o.bSnapY), BaseRest(o.BaseRest), bHasRest(o.bHasRest)
{
    bReceivesUpdate = false;
}

float Joystick::Snap(float value, bool horizontalAxis) const
{
    if (value == 0) return 0;
    if (AxisOptions == Axes::Both)
    {
        // Eight sectors: near the other axis a value snaps to 0, elsewhere to -1 or 1.
        const float angle = Vec2::Angle(Input, Vec2::Up());
        // Angles are measured from straight up, 0 to 180. Input (0.3, 0.9) lies at about 18
        // degrees, so horizontal gives 0 and vertical gives 1.
        if (horizontalAxis) return angle < 22.5f || angle > 157.5f ? 0.0f : (value > 0 ? 1.0f : -1.0f);
        return angle > 67.5f && angle < 112.5f ? 0.0f : (value > 0 ? 1.0f : -1.0f);
    }
    return value > 0 ? 1.0f : -1.0f;
}

float Joystick::Horizontal() const { return bSnapX ? Snap(Input.X, true) : Input.X; }
float Joystick::Vertical() const { return bSnapY ? Snap(Input.Y, false) : Input.Y; }

void Joystick::Track(Vec2 screen)
{
    RectTransform* b = Base.Get();
    if (!b) return;
    const Rect r = b->Rect();
    const float radiusLocal = r.W * 0.5f;
    // The scaled radius is in screen pixels: a base 200 wide at scale 0.5 has a radius of 50.
    const float radius = radiusLocal * std::fabs(b->GetTransform().LossyScale().X);
    const Vec2 center = b->LocalToScreen({r.X + r.W * 0.5f, r.Y + r.H * 0.5f});
    Vec2 in = radius > 0 ? Vec2{screen.X - center.X, center.Y - screen.Y} / radius : Vec2{};
    if (AxisOptions == Axes::HorizontalOnly) in.Y = 0;
    if (AxisOptions == Axes::VerticalOnly) in.X = 0;
    float mag = in.Length();
    // With MoveThreshold 1 and radius 50, a finger 75 pixels to the right gives 1.5, and the base
    // shifts 25 pixels right.
    if (Mode == Placement::Dynamic && mag > MoveThreshold)
    {
        // Drag the base along so the finger stays MoveThreshold radii from its centre.
        Vec2 shift = in.Normalized() * ((mag - MoveThreshold) * radius);
        Transform& t = b->GetTransform();
        Vec3 p = t.Position();
        t.SetPosition({p.X + shift.X, p.Y + shift.Y, p.Z});
        in = in.Normalized() * MoveThreshold;
        mag = MoveThreshold;
    }
    // Values past the dead zone are not rescaled: with a DeadZone of 0.2, 0.19 becomes 0 and 0.21
    // stays.
    if (mag > 1) in = in / mag;
    else if (mag < DeadZone) in = {};
    Input = in;
    if (RectTransform* k = Knob.Get()) k->SetAnchoredPosition(in * (radiusLocal * HandleRange));
}

void Joystick::ResetInput()
{
    Input = {};
    PointerId = NoPointer;
    if (RectTransform* k = Knob.Get()) k->SetAnchoredPosition({});
    RectTransform* b = Base.Get();
    if (!b || Mode == Placement::Fixed) return;
    if (bHasRest) b->SetAnchoredPosition(BaseRest);
    if (Mode == Placement::Floating && b->GetGameObject().ActiveSelf()) b->GetGameObject().SetActive(false);
}

void Joystick::OnPointerDown(PointerEventData& e)
{
    // The first finger keeps the stick; others are ignored until it is released.
    if (PointerId != NoPointer && PointerId != e.PointerId) return;
    PointerId = e.PointerId;
    // The base is moved before Track runs, so the input is measured from its new place.
    if (RectTransform* b = Base.Get(); b && Mode != Placement::Fixed)
    {
        if (!b->GetGameObject().ActiveSelf()) b->GetGameObject().SetActive(true);
        Transform& t = b->GetTransform();
        // World coordinates of UI are screen pixels with +Y up.
        t.SetPosition({e.Position.X, Engine::Input::ScreenSize().Y - e.Position.Y, t.Position().Z});
    }
    Track(e.Position);
}

void Joystick::OnDrag(PointerEventData& e)
{
    if (e.PointerId == PointerId) Track(e.Position);
}

void Joystick::OnPointerUp(PointerEventData& e)
{
    if (e.PointerId == PointerId) ResetInput();
}

void Joystick::OnInitializePotentialDrag(PointerEventData& e) { e.bUseDragThreshold = false; }

void Joystick::OnEnable()
{
    // Stored once, before ResetInput can move the base, so enabling again does not take a dragged
    // position as the rest.
    if (RectTransform* b = Base.Get(); b && !bHasRest)
    {
        BaseRest = b->AnchoredPosition();
        bHasRest = true;
    }
    ResetInput();
}

void Joystick::OnDisable() { ResetInput(); }

} // namespace Engine
