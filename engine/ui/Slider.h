// Slider: a value between MinValue and MaxValue shown by a fill rect (and an optional handle), set by
// code (progress bars, countdowns) or by pressing and dragging.
#pragma once

#include "engine/core/Event.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace Engine
{

class Slider final : public ComponentT<Slider, Selectable>,
                     public IDragHandler,
                     public IInitializePotentialDragHandler
{
public:
    Slider() = default;
    Slider(const Slider&) = default;

    enum class Direction : uint8_t
    {
        LeftToRight,
        RightToLeft,
        BottomToTop,
        TopToBottom
    };

    /// Stretched over its parent by the slider: it covers the share NormalizedValue() of the parent,
    /// from the start side. Give it zero offsets to its anchors.
    Ref<RectTransform> FillRect;
    /// Anchored at the value's position along the slider.
    Ref<RectTransform> HandleRect;
    Direction Dir = Direction::LeftToRight;
    float MinValue = 0.0f;
    float MaxValue = 1.0f;
    bool bWholeNumbers = false;
    /// The pointer sets the value. A display-only bar should also turn off bRaycastTarget on its
    /// images, so it does not take drags meant for a scroll view around it.
    bool bDraggable = true;

    Event<float> EventOnValueChanged;

    float Value() const { return Val; }
    /// Clamped (and rounded when bWholeNumbers); raises EventOnValueChanged when it changed.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float NormalizedValue() const;
    void SetNormalizedValue(float t);

    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnEnable() override;

private:
    void Set(float v, bool notify);
    void UpdateVisuals();
    void SetFromPointer(const PointerEventData& e);
    float Val = 0.0f;
};

} // namespace Engine
