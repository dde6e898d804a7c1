/*
 * Turns a stored value into anchors for the fill and handle rects, and a pointer position back
 * into a value. Code setters, presses and drags all end in Set, which limits and stores the value,
 * moves the rects and then raises the event. MinValue, MaxValue and Dir are plain fields read at
 * each call, so a change to one shows only after the next Set or enable.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

namespace Engine
{
namespace
{
float& At(Vec2& v, int axis) { return axis == 0 ? v.X : v.Y; }
} // namespace

float Slider::NormalizedValue() const
{
    // An empty range would divide by zero, so it reads as 0.
    if (MaxValue == MinValue) return 0.0f;
    return std::clamp((Val - MinValue) / (MaxValue - MinValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t) { SetValue(MinValue + (MaxValue - MinValue) * std::clamp(t, 0.0f, 1.0f)); }
void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::Set(float v, bool notify)
{
    // The ends may be given in falling order, while std::clamp needs lo <= hi. NormalizedValue
    // copes without this: with MinValue 10, MaxValue 0 and Val 8 it gives -2 / -10 = 0.2.
    const float lo = std::min(MinValue, MaxValue), hi = std::max(MinValue, MaxValue);
    // std::clamp would let NaN through, and NaN would then differ from Val on every call.
    v = std::isfinite(v) ? std::clamp(v, lo, hi) : lo;
    if (bWholeNumbers) v = std::round(v);
    const bool changed = v != Val;
    Val = v;
    // Runs even when the value is the same, so an edited range or direction is picked up. The
    // event comes last, so listeners see the new value and anchors.
    UpdateVisuals();
    if (changed && notify) EventOnValueChanged.Raise(v);
}

void Slider::UpdateVisuals()
{
    const int axis = Dir == Direction::LeftToRight || Dir == Direction::RightToLeft ? 0 : 1;
    const bool reverse = Dir == Direction::RightToLeft || Dir == Direction::TopToBottom;
    const float t = NormalizedValue();
    if (RectTransform* fill = FillRect.Get())
    {
        Vec2 mn{0, 0}, mx{1, 1};
        // RightToLeft at t = 0.3 gives x anchors 0.7 to 1; LeftToRight gives 0 to 0.3.
        if (reverse) At(mn, axis) = 1 - t;
        else At(mx, axis) = t;
        fill->SetAnchors(mn, mx);
    }
    if (RectTransform* handle = HandleRect.Get())
    {
        Vec2 mn{0, 0}, mx{1, 1};
        // Both anchors meet at one point along the slider but still span the parent across it.
        At(mn, axis) = At(mx, axis) = reverse ? 1 - t : t;
        handle->SetAnchors(mn, mx);
    }
}

void Slider::SetFromPointer(const PointerEventData& e)
{
    RectTransform* area = nullptr;
    if (RectTransform* fill = FillRect.Get()) area = fill->ParentRect();
    if (!area)
        if (RectTransform* handle = HandleRect.Get()) area = handle->ParentRect();
    // The pointer is measured against the rect the anchors refer to, the parent of the fill or
    // handle; the slider's own rect is the last resort.
    if (!area) area = GetComponent<RectTransform>();
    if (!area) return;
    Vec2 local;
    if (!area->ScreenPointToLocal(e.Position, local)) return;
    const Rect r = area->Rect();
    const int axis = Dir == Direction::LeftToRight || Dir == Direction::RightToLeft ? 0 : 1;
    const float size = axis == 0 ? r.W : r.H;
    if (size <= 0) return;
    // With r.X = -100 and r.W = 200, local.X = 50 gives 150 / 200 = 0.75, or 0.25 when reversed.
    float t = ((axis == 0 ? local.X - r.X : local.Y - r.Y)) / size;
    if (Dir == Direction::RightToLeft || Dir == Direction::TopToBottom) t = 1 - t;
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEventData& e)
{
    Selectable::OnPointerDown(e);
    if (bDraggable && IsInteractable()) SetFromPointer(e);
}

void Slider::OnDrag(PointerEventData& e)
{
    if (bDraggable && IsInteractable()) SetFromPointer(e);
}

void Slider::OnInitializePotentialDrag(PointerEventData& e) { e.bUseDragThreshold = false; }

void Slider::OnEnable()
{
    Selectable::OnEnable();
    // Brings Val into the current range and places the rects without telling listeners.
    Set(Val, false);
}

} // namespace Engine
