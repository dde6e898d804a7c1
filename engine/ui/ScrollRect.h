// ScrollRect: a viewport that clips and scrolls a larger content rect by dragging (with inertia and an
// elastic edge) and by the mouse wheel. Lists in the lobby: a VerticalLayoutGroup with a vertical
// ContentSizeFitter on Content, Content a child of Viewport, anchored to its top.
#pragma once

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"

namespace Engine
{

class ScrollRect final : public ComponentT<ScrollRect>,
                         public IInitializePotentialDragHandler,
                         public IBeginDragHandler,
                         public IDragHandler,
                         public IEndDragHandler,
                         public IScrollHandler
{
public:
    ScrollRect() = default;
    ScrollRect(const ScrollRect& o);

    enum class Movement : uint8_t
    {
        Unrestricted, ///< content may leave the viewport
        Elastic,      ///< content may be pulled past an edge and springs back
        Clamped       ///< content stops at the edges
    };

    Ref<RectTransform> Content;
    /// The visible area; this object's rect when empty.
    Ref<RectTransform> Viewport;
    bool bHorizontal = false;
    bool bVertical = true;
    Movement MovementType = Movement::Elastic;
    /// Seconds the elastic spring takes to bring content back.
    float Elasticity = 0.1f;
    bool bInertia = true;
    /// Share of the velocity kept after one second of coasting.
    float DecelerationRate = 0.135f;
    /// Canvas units per wheel step.
    float ScrollSensitivity = 40.0f;
    /// The viewport clips its children (drawing and hit-testing).
    bool bClipViewport = true;

    /// Raised with NormalizedPosition whenever the content moved.
    Event<Vec2> EventOnValueChanged;

    /// 0..1 per axis: 0 = left/bottom edge of the content shown, 1 = right/top.
    Vec2 NormalizedPosition();
    void SetNormalizedPosition(Vec2 p);
    /// 1 shows the top of the content.
    float VerticalNormalizedPosition() { return NormalizedPosition().Y; }
    void SetVerticalNormalizedPosition(float v);
    Vec2 Velocity() const { return Vel; }
    void StopMovement() { Vel = {}; }
    bool IsDragging() const { return bDragging; }

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnLateUpdate() override;

private:
    RectTransform* View() const;
    void UpdateBounds();
    Vec2 CalculateOffset(Vec2 delta) const;
    void SetContentAnchoredPosition(Vec2 p);
    void SetNormalized(float value, int axis);

    Rect ViewBounds, ContentBounds; ///< in the viewport's local units
    Vec2 Vel, PrevPosition, PointerStart, ContentStart;
    bool bDragging = false;
    bool bHasPrev = false;
};

} // namespace Engine
