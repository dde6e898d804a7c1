/*
 * Scrolls a content rect inside a view by changing its anchored position, driven by drags, wheel
 * steps, direct requests and a per-frame coast or spring. UpdateBounds stores both rects in the
 * view's local units, and CalculateOffset works from those stored boxes, so they must be refreshed
 * first. A drag places the content relative to its start points, while OnLateUpdate samples the
 * velocity that carries it on after release.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"

namespace Engine
{
namespace
{
float& At(Vec2& v, int axis) { return axis == 0 ? v.X : v.Y; }
float At(const Vec2& v, int axis) { return axis == 0 ? v.X : v.Y; }
Vec2 MinOf(const Rect& r) { return {r.X, r.Y}; }
Vec2 MaxOf(const Rect& r) { return {r.X + r.W, r.Y + r.H}; }
Vec2 SizeOf(const Rect& r) { return {r.W, r.H}; }

// Turns the distance past an edge into a smaller one that levels off towards viewSize, keeping the
// sign. With viewSize 400, over = 100 gives (1 - 1 / 1.1375) * 400, about 48.
float RubberDelta(float over, float viewSize)
{
    if (viewSize <= 0) return 0;
    return (1 - (1 / ((std::fabs(over) * 0.55f / viewSize) + 1))) * viewSize * (over < 0 ? -1.0f : 1.0f);
}

// Moves current towards target as a critically damped spring, with e approximating exp(-x). The
// caller keeps velocity from one frame to the next.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt)
{
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2 / smoothTime;
    const float x = omega * dt;
    const float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // A step that would pass the target ends on it with no velocity left, so the spring can't
    // swing to the other side.
    if ((target - current > 0) == (out > target))
    {
        out = target;
        velocity = dt > 0 ? (out - target) / dt : 0;
    }
    return out;
}
} // namespace

ScrollRect::ScrollRect(const ScrollRect& o)
    : ComponentT<ScrollRect>(o), Content(o.Content), Viewport(o.Viewport), bHorizontal(o.bHorizontal),
      bVertical(o.bVertical), MovementType(o.MovementType), Elasticity(o.Elasticity), bInertia(o.bInertia),
      DecelerationRate(o.DecelerationRate), ScrollSensitivity(o.ScrollSensitivity), bClipViewport(o.bClipViewport)
{
}

RectTransform* ScrollRect::View() const
{
    if (RectTransform* v = Viewport.Get()) return v;
    return GetComponent<RectTransform>();
}

void ScrollRect::UpdateBounds()
{
    RectTransform* view = View();
    RectTransform* content = Content.Get();
    if (!view || !content)
    {
        ViewBounds = ContentBounds = {};
        return;
    }
    ViewBounds = view->Rect();
    Vec3 c[4];
    content->GetWorldCorners(c);
    Vec2 mn{1e30f, 1e30f}, mx{-1e30f, -1e30f};
    for (const Vec3& w : c)
    {
        Vec2 p = view->GetTransform().InverseTransformPoint(w).XY();
        mn = {std::min(mn.X, p.X), std::min(mn.Y, p.Y)};
        mx = {std::max(mx.X, p.X), std::max(mx.Y, p.Y)};
    }
    // Content smaller than the view counts as view-sized, growing around the content's pivot.
    Vec2 size = mx - mn;
    Vec2 center = (mn + mx) * 0.5f;
    const Vec2 piv = content->Pivot();
    for (int a = 0; a < 2; ++a)
    {
        // With view height 400, content height 100 and pivot Y 1, excess is 300 and the center
        // drops by 150, so the top edge stays put while the box grows downwards to 400.
        const float excess = At(SizeOf(ViewBounds), a) - At(size, a);
        if (excess > 0)
        {
            At(center, a) -= excess * (At(piv, a) - 0.5f);
            At(size, a) = At(SizeOf(ViewBounds), a);
        }
    }
    ContentBounds = {center.X - size.X * 0.5f, center.Y - size.Y * 0.5f, size.X, size.Y};
}

// Returns the shift that brings the content back to the view's edge after a further move by delta,
// or zero when no edge is passed. With the view at X 0..400 and content at 0..1000, a delta of 50
// gives -50.
Vec2 ScrollRect::CalculateOffset(Vec2 delta) const
{
    Vec2 offset;
    if (MovementType == Movement::Unrestricted) return offset;
    Vec2 mn = MinOf(ContentBounds), mx = MaxOf(ContentBounds);
    const Vec2 vmn = MinOf(ViewBounds), vmx = MaxOf(ViewBounds);
    if (bHorizontal)
    {
        mn.X += delta.X;
        mx.X += delta.X;
        if (mn.X > vmn.X) offset.X = vmn.X - mn.X;
        else if (mx.X < vmx.X) offset.X = vmx.X - mx.X;
    }
    if (bVertical)
    {
        mn.Y += delta.Y;
        mx.Y += delta.Y;
        if (mx.Y < vmx.Y) offset.Y = vmx.Y - mx.Y;
        else if (mn.Y > vmn.Y) offset.Y = vmn.Y - mn.Y;
    }
    return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vec2 p)
{
    RectTransform* content = Content.Get();
    if (!content) return;
    Vec2 cur = content->AnchoredPosition();
    if (!bHorizontal) p.X = cur.X;
    if (!bVertical) p.Y = cur.Y;
    if (p == cur) return;
    content->SetAnchoredPosition(p);
    UpdateBounds();
    EventOnValueChanged.Raise(NormalizedPosition());
}

Vec2 ScrollRect::NormalizedPosition()
{
    UpdateBounds();
    Vec2 out;
    for (int a = 0; a < 2; ++a)
    {
        const float hidden = At(SizeOf(ContentBounds), a) - At(SizeOf(ViewBounds), a);
        // Nothing is hidden on this axis, so the division is avoided and the answer is one end or
        // the other.
        if (hidden <= 0.001f) At(out, a) = At(MinOf(ViewBounds), a) > At(MinOf(ContentBounds), a) ? 1.0f : 0.0f;
        else At(out, a) = (At(MinOf(ViewBounds), a) - At(MinOf(ContentBounds), a)) / hidden;
    }
    return out;
}

void ScrollRect::SetNormalized(float value, int axis)
{
    RectTransform* content = Content.Get();
    if (!content) return;
    UpdateBounds();
    const float hidden = At(SizeOf(ContentBounds), axis) - At(SizeOf(ViewBounds), axis);
    // The inverse of NormalizedPosition: with 600 hidden, view minimum 0 and value 0.5, the
    // content's minimum belongs at -300. If it is at -600 now, the shift is +300.
    const float wantMin = At(MinOf(ViewBounds), axis) - value * hidden;
    const float shift = wantMin - At(MinOf(ContentBounds), axis);
    if (std::fabs(shift) < 0.01f) return;
    Vec2 p = content->AnchoredPosition();
    At(p, axis) += shift;
    content->SetAnchoredPosition(p);
    At(Vel, axis) = 0;
    UpdateBounds();
}

void ScrollRect::SetNormalizedPosition(Vec2 p)
{
    SetNormalized(p.X, 0);
    SetNormalized(p.Y, 1);
}

void ScrollRect::SetVerticalNormalizedPosition(float v) { SetNormalized(v, 1); }

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) { Vel = {}; }

void ScrollRect::OnBeginDrag(PointerEventData& e)
{
    RectTransform* view = View();
    RectTransform* content = Content.Get();
    if (!view || !content) return;
    UpdateBounds();
    // From the press, so the content stays under the finger (the threshold's travel is not lost).
    if (!view->ScreenPointToLocal(e.PressPosition, PointerStart)) return;
    ContentStart = content->AnchoredPosition();
    bDragging = true;
}

void ScrollRect::OnDrag(PointerEventData& e)
{
    RectTransform* view = View();
    RectTransform* content = Content.Get();
    if (!bDragging || !view || !content) return;
    Vec2 local;
    if (!view->ScreenPointToLocal(e.Position, local)) return;
    UpdateBounds();
    // Measured from the drag's start instead of the last event, so elastic resistance isn't
    // applied again to an already reduced position.
    Vec2 pos = ContentStart + (local - PointerStart);
    Vec2 offset = CalculateOffset(pos - content->AnchoredPosition());
    pos += offset;
    // pos is at the edge by now, and taking away the reduced overshoot puts it partly past again.
    // An offset of -100 in a 400 view leaves the content about 48 beyond the edge.
    if (MovementType == Movement::Elastic)
    {
        if (offset.X != 0) pos.X -= RubberDelta(offset.X, ViewBounds.W);
        if (offset.Y != 0) pos.Y -= RubberDelta(offset.Y, ViewBounds.H);
    }
    SetContentAnchoredPosition(pos);
}

void ScrollRect::OnEndDrag(PointerEventData&) { bDragging = false; }

void ScrollRect::OnScroll(PointerEventData& e)
{
    RectTransform* content = Content.Get();
    if (!content) return;
    UpdateBounds();
    Vec2 delta = e.ScrollDelta;
    delta.Y *= -1;
    if (bVertical && !bHorizontal)
    {
        // With one scroll axis, the stronger wheel direction drives it, so a sideways wheel still
        // scrolls a vertical list.
        if (std::fabs(delta.X) > std::fabs(delta.Y)) delta.Y = delta.X;
        delta.X = 0;
    }
    if (bHorizontal && !bVertical)
    {
        if (std::fabs(delta.Y) > std::fabs(delta.X)) delta.X = delta.Y;
        delta.Y = 0;
    }
    Vec2 pos = content->AnchoredPosition() + delta * ScrollSensitivity;
    if (MovementType == Movement::Clamped) pos += CalculateOffset(pos - content->AnchoredPosition());
    SetContentAnchoredPosition(pos);
}

void ScrollRect::OnEnable()
{
    if (bClipViewport)
        if (RectTransform* v = View()) v->bClipChildren = true;
    // Forgets the old sample, so movement while disabled isn't read as drag velocity.
    bHasPrev = false;
}

void ScrollRect::OnDisable()
{
    bDragging = false;
    Vel = {};
}

void ScrollRect::OnLateUpdate()
{
    RectTransform* content = Content.Get();
    if (!content) return;
    UpdateBounds();
    const float dt = Time::UnscaledDeltaTime();
    const Vec2 cur = content->AnchoredPosition();
    const Vec2 offset = CalculateOffset({});
    if (!bDragging && (offset != Vec2{} || Vel != Vec2{}) && dt > 0)
    {
        Vec2 pos = cur;
        for (int a = 0; a < 2; ++a)
        {
            if (MovementType == Movement::Elastic && At(offset, a) != 0)
            {
                float speed = At(Vel, a);
                At(pos, a) = SmoothDamp(At(cur, a), At(cur, a) + At(offset, a), speed, Elasticity, dt);
                if (std::fabs(speed) < 1) speed = 0;
                At(Vel, a) = speed;
            }
            else if (bInertia)
            {
                // Raising to the power dt makes the decay independent of frame rate: at 0.135, a
                // speed of 1000 falls to about 367 after half a second and 135 after one.
                At(Vel, a) *= std::pow(DecelerationRate, dt);
                if (std::fabs(At(Vel, a)) < 1) At(Vel, a) = 0;
                At(pos, a) += At(Vel, a) * dt;
            }
            else
                At(Vel, a) = 0;
        }
        if (MovementType == Movement::Clamped) pos += CalculateOffset(pos - cur);
        SetContentAnchoredPosition(pos);
    }
    const Vec2 now = content->AnchoredPosition();
    if (bDragging && bInertia && dt > 0 && bHasPrev)
    {
        // Taken from how far the content really moved, so elastic resistance lowers the release
        // speed too.
        const Vec2 v = (now - PrevPosition) / dt;
        // Smooths uneven frames: a 0.02 s frame counts for 0.2, and one of 0.1 s or longer
        // replaces the old velocity. Holding still lets it fade before release.
        Vel = Vec2::Lerp(Vel, v, std::min(1.0f, dt * 10));
    }
    PrevPosition = now;
    bHasPrev = true;
}

} // namespace Engine
