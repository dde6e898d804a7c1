// Automatic layout: groups that arrange their children in a row, a column or a grid; elements that
// state their own min/preferred/flexible sizes; a fitter that sizes a rect to its content.
//
// The UI pass lays out every canvas each frame, before input and before drawing: horizontal sizes and
// positions first (top down), then vertical ones (text heights depend on the widths found first).
// Children are taken in sibling order; inactive children and those whose LayoutElement says
// bIgnoreLayout are left alone. A controlled child is anchored to its group's upper-left corner.
//
// A child's sizes come from, in order: its own layout group (the space its children need), else its
// graphic (a text's measured size, an image's sprite size), then any LayoutElement values >= 0
// override them. Preferred is never below min.
#pragma once

#include <cstdint>

#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTypes.h"

namespace Engine
{

/// Overrides the sizes a layout group sees for this object. Negative values mean "not set".
class LayoutElement final : public ComponentT<LayoutElement>
{
public:
    LayoutElement() { bReceivesUpdate = false; }
    LayoutElement(const LayoutElement&) = default;

    bool bIgnoreLayout = false;
    float MinWidth = -1, MinHeight = -1;
    float PreferredWidth = -1, PreferredHeight = -1;
    /// Share of the surplus space this child takes (relative to its siblings').
    float FlexibleWidth = -1, FlexibleHeight = -1;

    void OnEnable() override;
    void OnDisable() override;
};

/// Base of the layout groups.
class LayoutGroup : public Component
{
public:
    LayoutGroup() { bReceivesUpdate = false; }
    LayoutGroup(const LayoutGroup&) = default;

    Padding Pad;
    TextAnchor ChildAlignment = TextAnchor::UpperLeft;

    void OnEnable() override;
    void OnDisable() override;

    // internal, called by the layout pass
    /// The space the children need along `axis`, padding included.
    virtual LayoutSizes Calculate(int axis, RectTransform& self) = 0;
    /// Places and sizes the children along `axis` inside `self`'s current size.
    virtual void Arrange(int axis, RectTransform& self) = 0;

protected:
    float StartOffset(int axis, RectTransform& self, float requiredWithoutPadding) const;
    /// Anchors `child` to the upper-left corner and sets its position (and size when >= 0) on `axis`.
    static void SetChildAlongAxis(RectTransform& self, RectTransform& child, int axis, float pos, float size = -1);
};

/// Children side by side (HorizontalLayoutGroup) or stacked from the top (VerticalLayoutGroup).
class HorizontalOrVerticalLayoutGroup : public LayoutGroup
{
public:
    HorizontalOrVerticalLayoutGroup() = default;
    HorizontalOrVerticalLayoutGroup(const HorizontalOrVerticalLayoutGroup&) = default;

    float Spacing = 0;
    /// The group sets its children's sizes (from their min/preferred/flexible sizes) on that axis;
    /// otherwise children keep their own size and are only placed.
    bool bControlChildWidth = false;
    bool bControlChildHeight = false;
    /// Children share the surplus space (as if each had a flexible size of at least 1).
    bool bChildForceExpandWidth = true;
    bool bChildForceExpandHeight = true;
    /// Last child first.
    bool bReverseArrangement = false;

    LayoutSizes Calculate(int axis, RectTransform& self) override;
    void Arrange(int axis, RectTransform& self) override;

protected:
    void ChildSizes(RectTransform& child, int axis, float& min, float& pref, float& flex) const;
    bool bVertical = false;
};

class HorizontalLayoutGroup final : public ComponentT<HorizontalLayoutGroup, HorizontalOrVerticalLayoutGroup>
{
public:
    HorizontalLayoutGroup() { bVertical = false; }
    HorizontalLayoutGroup(const HorizontalLayoutGroup&) = default;
};

class VerticalLayoutGroup final : public ComponentT<VerticalLayoutGroup, HorizontalOrVerticalLayoutGroup>
{
public:
    VerticalLayoutGroup() { bVertical = true; }
    VerticalLayoutGroup(const VerticalLayoutGroup&) = default;
};

/// Children in cells of CellSize, filled row by row (or column by column) from StartCorner.
class GridLayoutGroup final : public ComponentT<GridLayoutGroup, LayoutGroup>
{
public:
    GridLayoutGroup() = default;
    GridLayoutGroup(const GridLayoutGroup&) = default;

    enum class Corner : uint8_t
    {
        UpperLeft,
        UpperRight,
        LowerLeft,
        LowerRight
    };
    enum class Constraint : uint8_t
    {
        Flexible,         ///< as many columns as fit the width
        FixedColumnCount,
        FixedRowCount
    };

    Vec2 CellSize{100.0f, 100.0f};
    Vec2 Spacing;
    Corner StartCorner = Corner::UpperLeft;
    /// Fill along rows (Horizontal) or columns (Vertical) first.
    bool bStartVertical = false;
    Constraint ConstraintMode = Constraint::Flexible;
    int ConstraintCount = 2;

    LayoutSizes Calculate(int axis, RectTransform& self) override;
    void Arrange(int axis, RectTransform& self) override;

private:
    int CountChildren(RectTransform& self) const;
};

/// Sizes its own rect to its content's min or preferred size (lists in scroll views, labels).
class ContentSizeFitter final : public ComponentT<ContentSizeFitter>
{
public:
    ContentSizeFitter() { bReceivesUpdate = false; }
    ContentSizeFitter(const ContentSizeFitter&) = default;

    enum class FitMode : uint8_t
    {
        Unconstrained,
        MinSize,
        PreferredSize
    };
    FitMode HorizontalFit = FitMode::Unconstrained;
    FitMode VerticalFit = FitMode::Unconstrained;

    void OnEnable() override;
    void OnDisable() override;
};

namespace LayoutRebuilder
{
/// Lays out `rect` and everything under it now (after adding, removing or reordering children), so
/// positions and sizes can be read at once instead of after the next UI pass.
void ForceRebuildImmediate(RectTransform& rect);
} // namespace LayoutRebuilder

namespace LayoutUtility
{
/// The sizes a layout group would see for `rect` now.
LayoutSizes GetSizes(RectTransform& rect, RectAxis axis);
} // namespace LayoutUtility

} // namespace Engine
