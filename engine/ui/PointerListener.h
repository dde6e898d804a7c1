// PointerListener: pointer events of any UI object as multicast events, for game widgets that react to
// presses without being a control (press animations, tap-to-continue areas, drag-to-rotate tags).
// It takes no drags, so a list it sits in still scrolls. Like every handler it needs a raycast target
// graphic on its object or a child.
#pragma once

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/ui/PointerEvents.h"

namespace Engine
{

class PointerListener final : public ComponentT<PointerListener>,
                              public IPointerDownHandler,
                              public IPointerUpHandler,
                              public IPointerEnterHandler,
                              public IPointerExitHandler,
                              public IPointerClickHandler
{
public:
    PointerListener() { bReceivesUpdate = false; }
    PointerListener(const PointerListener&) = default;

    Event<const PointerEventData&> EventOnPointerDown;
    Event<const PointerEventData&> EventOnPointerUp;
    Event<const PointerEventData&> EventOnPointerEnter;
    Event<const PointerEventData&> EventOnPointerExit;
    Event<const PointerEventData&> EventOnClick;

    void OnPointerDown(PointerEventData& e) override { EventOnPointerDown.Raise(e); }
    void OnPointerUp(PointerEventData& e) override { EventOnPointerUp.Raise(e); }
    void OnPointerEnter(PointerEventData& e) override { EventOnPointerEnter.Raise(e); }
    void OnPointerExit(PointerEventData& e) override { EventOnPointerExit.Raise(e); }
    void OnPointerClick(PointerEventData& e) override { EventOnClick.Raise(e); }
};

} // namespace Engine
