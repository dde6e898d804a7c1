// Pointer events of the UI: the data handed to handlers and the handler interfaces.
//
// A component receives pointer events by also deriving from one or more of the interfaces below. The
// event system (engine/ui/EventSystem.h) sends each event to one game object: it starts at the topmost
// raycast target under the pointer and walks up the parents to the first object with an enabled
// component implementing that event's interface; every such component on that object gets the call.
// Enter and exit go to every object from the hovered one up to (not including) the first common
// parent of the old and the new hovered object.
#pragma once

#include "engine/math/Math.h"
#include "engine/scene/Object.h"

namespace Engine
{

class GameObject;

/// What the event system knows about one pointer (the mouse or one finger) during an event.
struct PointerEventData
{
    int PointerId = 0;      ///< Input::MousePointerId for the mouse, 0.. for fingers
    Vec2 Position;          ///< screen pixels, Y down
    Vec2 Delta;             ///< movement since the pointer's previous event
    Vec2 PressPosition;     ///< where the current press began
    Vec2 ScrollDelta;       ///< wheel movement (scroll events only)
    Ref<GameObject> PointerEnter;     ///< the hovered object (the raycast hit)
    Ref<GameObject> PointerPress;     ///< the object that took the press (down or click handler)
    Ref<GameObject> RawPointerPress;  ///< the raycast hit at the press
    Ref<GameObject> PointerDrag;      ///< the object that takes drag events
    Ref<GameObject> CurrentRaycast;   ///< the raycast hit of this event
    int ClickCount = 0;               ///< 2 for a double click (within 0.3 s on the same object)
    double ClickTime = 0;
    bool bEligibleForClick = false;   ///< cleared when a drag takes over the press
    bool bDragging = false;
    /// Set false in OnInitializePotentialDrag to drag at once (joysticks, sliders).
    bool bUseDragThreshold = true;
    bool bPressed = false;            ///< the pointer is held
};

class IPointerEnterHandler
{
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& e) = 0;
};
class IPointerExitHandler
{
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& e) = 0;
};
class IPointerDownHandler
{
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
/// Sent to the object that took the press, wherever the pointer is released.
class IPointerUpHandler
{
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
/// Sent when the pointer is released over the same object that took the press, without a drag.
class IPointerClickHandler
{
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
/// Sent at the press to the object that would take a drag.
class IInitializePotentialDragHandler
{
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
class IBeginDragHandler
{
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
/// An object with a drag handler takes drags that start on it or on its children.
class IDragHandler
{
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler
{
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};
class IScrollHandler
{
public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& e) = 0;
};
/// Selection: a press selects the nearest object with a select handler (or nothing) and deselects the
/// previous one.
class ISelectHandler
{
public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() = 0;
    virtual void OnDeselect() = 0;
};
/// Called once per frame, in the event system's pass, on the selected object (text fields read typing).
class IUpdateSelectedHandler
{
public:
    virtual ~IUpdateSelectedHandler() = default;
    virtual void OnUpdateSelected() = 0;
};

} // namespace Engine
