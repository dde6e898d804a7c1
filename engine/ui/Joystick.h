// Joystick: an on-screen stick for touch steering, usable with the mouse on desktop.
//
// The component's own rect is the touch zone (give it a raycast target image, fully transparent if it
// should not show). Base is the stick's ring and Knob the thumb, a child of Base. In Floating mode the
// base appears where the finger lands inside the zone and hides again on release; Fixed keeps it in
// place; Dynamic also drags the base along when the finger pulls past its edge.
//
// The value is the knob's offset from the base centre over the base's radius: each axis in -1..1,
// the pair at most 1 long, zero while untouched and inside DeadZone. Axes can be limited to one
// direction, and each axis can snap to -1, 0 or 1 (eight-way steering).
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"

namespace Engine
{

class Joystick final : public ComponentT<Joystick>,
                       public IPointerDownHandler,
                       public IDragHandler,
                       public IPointerUpHandler,
                       public IInitializePotentialDragHandler
{
public:
    Joystick() { bReceivesUpdate = false; }
    Joystick(const Joystick& o);

    enum class Placement : uint8_t
    {
        Fixed,
        Floating,
        Dynamic
    };
    enum class Axes : uint8_t
    {
        Both,
        HorizontalOnly,
        VerticalOnly
    };

    Ref<RectTransform> Base;
    Ref<RectTransform> Knob;
    Placement Mode = Placement::Floating;
    Axes AxisOptions = Axes::Both;
    /// Values shorter than this read as zero.
    float DeadZone = 0.1f;
    /// How far the knob may travel, in base radii.
    float HandleRange = 1.0f;
    /// Dynamic mode: the base follows once the value would pass this length.
    float MoveThreshold = 1.0f;
    bool bSnapX = false;
    bool bSnapY = false;

    /// (Horizontal(), Vertical()).
    Vec2 Direction() const { return {Horizontal(), Vertical()}; }
    /// -1 (left) .. 1 (right); snapped when bSnapX.
    float Horizontal() const;
    /// -1 (down) .. 1 (up); snapped when bSnapY.
    float Vertical() const;
    /// The value before snapping.
    Vec2 RawInput() const { return Input; }
    bool IsHeld() const { return PointerId != NoPointer; }
    /// Lets go: zero value, knob centred (floating: base hidden).
    void ResetInput();

    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    static constexpr int NoPointer = -10000;
    float Snap(float value, bool horizontalAxis) const;
    void Track(Vec2 screen);
    Vec2 Input;
    int PointerId = NoPointer;
    Vec2 BaseRest;
    bool bHasRest = false;
};

} // namespace Engine
