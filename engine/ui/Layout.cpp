/*
 * Sizes and places UI rects one axis at a time. Wanted sizes are gathered upwards through Props
 * and the groups' Calculate, then SetAxis walks down, fixing each rect's size before its group's
 * Arrange places the children. The horizontal walk has to run first: it starts a new layout pass,
 * and text and flexible grids derive their height from the width it leaves in Pass.Size. Groups,
 * elements and fitters register on their RectTransform while enabled, which is how the walks find
 * them. Results stay in anchors, size deltas and Pass until PushTree moves them into the
 * Transforms.
 */
#include "engine/ui/Layout.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/internal/UiPass.h"

namespace Engine
{
namespace
{
float& At(Vec2& v, int axis) { return axis == 0 ? v.X : v.Y; }
float At(const Vec2& v, int axis) { return axis == 0 ? v.X : v.Y; }

template <typename F> void ForLayoutChildren(RectTransform& self, bool reverse, F&& f)
{
    // The list is a view into the rect's own child cache, so f must not add, remove or reorder
    // children while the loop runs.
    const auto kids = self.ChildRects();
    const size_t n = kids.size();
    for (size_t k = 0; k < n; ++k)
    {
        // With three children and reverse set, k = 0 picks index 2. Rect is null for a child
        // without a RectTransform, and such a child is skipped.
        RectTransform* rt = kids[reverse ? n - 1 - k : k].Rect;
        if (rt && UiDetail::IsLayoutChild(*rt)) f(*rt);
    }
}

// The rect in its own space, with the pivot as origin: 200 x 100 with pivot (0.5, 0.5) gives
// (-100, -50, 200, 100). It reads the size found by the layout walk instead of deriving it again
// from the parents.
Engine::Rect LocalRectOf(const RectTransform& rt)
{
    Vec2 s = rt.Pass.Size, p = rt.Pivot();
    return {-p.X * s.X, -p.Y * s.Y, s.X, s.Y};
}

/// The size this rect gets along `axis` inside a parent of `parentSize`, fitter included; its layout
/// group then places its children along that axis. Returns the size.
float SetAxisSelf(RectTransform& rt, int axis, float parentSize)
{
    Vec2 amin = rt.AnchorMin(), amax = rt.AnchorMax(), delta = rt.SizeDelta();
    // The anchors claim a share of the parent and the delta is added to it: parent 400, anchors
    // 0.25 to 0.75 and delta 20 give 200 + 20 = 220.
    const float span = parentSize * (At(amax, axis) - At(amin, axis));
    float size = span + At(delta, axis);
    if (ContentSizeFitter* f = rt.FitterComp)
    {
        auto mode = axis == 0 ? f->HorizontalFit : f->VerticalFit;
        if (mode != ContentSizeFitter::FitMode::Unconstrained)
        {
            LayoutSizes p = UiDetail::Props(rt, axis);
            size = mode == ContentSizeFitter::FitMode::MinSize ? p.Min : p.Preferred;
            // The fitted size is stored as a delta so that span + delta yields it again later: a
            // wanted 150 over a span of 200 stores -50.
            At(delta, axis) = size - span;
            rt.SetSizeDelta(delta);
        }
    }
    // Must be stored before Arrange, because the groups read their own extent from Pass.Size.
    At(rt.Pass.Size, axis) = size;
    if (rt.LayoutComp) rt.LayoutComp->Arrange(axis, rt);
    return size;
}

/// SetAxisSelf for the rect and then for its sub-tree, parents before children.
void SetAxis(RectTransform& rt, int axis, float parentSize)
{
    const float size = SetAxisSelf(rt, axis, parentSize);
    // Arrange has already written the deltas of the children it controls, so each child now
    // resolves to its final size. Children with bIgnoreLayout are visited too: their group skips
    // them, but they still follow their own anchors.
    for (const RectTransform::Kid& k : rt.ChildRects())
        if (k.Rect && k.T->GetGameObject().ActiveSelf()) SetAxis(*k.Rect, axis, size);
}

/// Writes the laid-out positions into the Transforms of a sub-tree.
void PushTree(RectTransform& rt, const Engine::Rect& parent)
{
    // Pull comes first so that a position written straight to the Transform becomes the anchored
    // position instead of being overwritten by Push.
    rt.Pull(parent);
    rt.Push(parent);
    Engine::Rect mine = LocalRectOf(rt);
    for (const RectTransform::Kid& k : rt.ChildRects())
        if (k.Rect && k.T->GetGameObject().ActiveSelf()) PushTree(*k.Rect, mine);
}
} // namespace

namespace UiDetail
{
bool IsLayoutChild(RectTransform& child)
{
    if (!child.GetGameObject().ActiveSelf()) return false;
    // A disabled LayoutElement has unregistered itself, so its bIgnoreLayout no longer counts.
    return !(child.ElementComp && child.ElementComp->bIgnoreLayout);
}

// Sizes are cached per axis for one layout pass, since a fitter, a parent's Calculate and its
// Arrange may all ask for the same child. A change to the content during a pass shows only after
// LayoutPass has moved on.
LayoutSizes Props(RectTransform& rt, int axis)
{
    auto& pd = rt.Pass;
    const uint64_t pass = S().LayoutPass;
    if (pd.PropsPass[axis] == pass) return {pd.Min[axis], pd.Pref[axis], pd.Flex[axis]};
    LayoutSizes r;
    // The graphic is handed the rect's width even for axis 1, where it is the width the horizontal
    // walk has just settled.
    if (rt.LayoutComp) r = rt.LayoutComp->Calculate(axis, rt);
    else if (rt.GraphicComp) r = rt.GraphicComp->LayoutInput(axis, pd.Size.X);
    if (const LayoutElement* e = rt.ElementComp)
    {
        float mn = axis == 0 ? e->MinWidth : e->MinHeight;
        float pf = axis == 0 ? e->PreferredWidth : e->PreferredHeight;
        float fx = axis == 0 ? e->FlexibleWidth : e->FlexibleHeight;
        // Each value overrides on its own, and 0 counts as set: an element with only
        // PreferredWidth = 120 keeps the measured minimum.
        if (mn >= 0) r.Min = mn;
        if (pf >= 0) r.Preferred = pf;
        if (fx >= 0) r.Flexible = fx;
    }
    // Done after the overrides, which can raise the minimum above the preferred size: min 80 with
    // preferred 50 becomes 80 and 80.
    r.Preferred = std::max(r.Min, r.Preferred);
    pd.Min[axis] = r.Min;
    pd.Pref[axis] = r.Preferred;
    pd.Flex[axis] = r.Flexible;
    pd.PropsPass[axis] = pass;
    return r;
}

void LayoutTree(RectTransform& root, Vec2 parentSize)
{
    // Opens the pass that the vertical walk then shares. Neither walk writes the Transforms of the
    // laid-out tree's root; PushTree does that afterwards.
    LayoutHorizontal(root, parentSize.X);
    SetAxis(root, 1, parentSize.Y);
}

void LayoutHorizontal(RectTransform& root, float parentWidth)
{
    ++S().LayoutPass;
    SetAxis(root, 0, parentWidth);
}

// Sizes this one rect and lets its group place the children, without descending. The returned
// height is the parentHeight for the children's own calls.
float LayoutVerticalSelf(RectTransform& rt, float parentHeight)
{
    return SetAxisSelf(rt, 1, parentHeight);
}
} // namespace UiDetail

// ------------------------------------------------------------------ registration

void LayoutElement::OnEnable() { RectTransform::Of(GetGameObject())->ElementComp = this; }
void LayoutElement::OnDisable()
{
    // The slot is cleared only if it still holds this component, so another one enabled later
    // keeps its registration. GetComponent is used instead of Of so that disabling never adds a
    // RectTransform.
    if (auto* rt = GetGameObject().GetComponent<RectTransform>(); rt && rt->ElementComp == this) rt->ElementComp = nullptr;
}

// Of adds a RectTransform if the object has none. The slot holds one group, and the last one
// enabled takes it.
void LayoutGroup::OnEnable() { RectTransform::Of(GetGameObject())->LayoutComp = this; }
void LayoutGroup::OnDisable()
{
    if (auto* rt = GetGameObject().GetComponent<RectTransform>(); rt && rt->LayoutComp == this) rt->LayoutComp = nullptr;
}

void ContentSizeFitter::OnEnable() { RectTransform::Of(GetGameObject())->FitterComp = this; }
void ContentSizeFitter::OnDisable()
{
    if (auto* rt = GetGameObject().GetComponent<RectTransform>(); rt && rt->FitterComp == this) rt->FitterComp = nullptr;
}

// ------------------------------------------------------------------ groups

float LayoutGroup::StartOffset(int axis, RectTransform& self, float requiredWithoutPadding) const
{
    // Distance from the left or top edge to the first child. Size 300, padding 10 on both sides
    // and content 200 leave a surplus of 80; centred, the start is 10 + 40 = 50. A negative
    // surplus moves a centred start back past the padding, so the content overflows on both sides.
    const float required = requiredWithoutPadding + (axis == 0 ? Pad.Left + Pad.Right : Pad.Top + Pad.Bottom);
    const float surplus = At(self.Pass.Size, axis) - required;
    const int a = static_cast<int>(ChildAlignment);
    // Alignment is read as row * 3 + column: value 5 is column 2, row 1, giving 1 horizontally and
    // 0.5 vertically.
    const float align = axis == 0 ? (a % 3) * 0.5f : (a / 3) * 0.5f;
    return (axis == 0 ? Pad.Left : Pad.Top) + surplus * align;
}

void LayoutGroup::SetChildAlongAxis(RectTransform& self, RectTransform& child, int axis, float pos, float size)
{
    // Has to happen before the anchors change, because a position taken from the Transform is
    // converted with the old ones.
    child.Pull(LocalRectOf(self));
    // With both anchors on one point the size delta is the whole size, and positions count from
    // the parent's upper-left corner.
    child.SetAnchorsRaw({0, 1}, {0, 1});
    Vec2 d = child.SizeDelta();
    if (size >= 0)
    {
        At(d, axis) = size;
        child.SetSizeDelta(d);
    }
    Vec2 a = child.AnchoredRaw();
    Vec2 piv = child.Pivot();
    // pos runs right or down from the corner to the child's near edge, while the anchored position
    // is that of the pivot with Y up. At pos 20 and pivot 0.5, a width of 100 gives x = 70 and a
    // height of 40 gives y = -40.
    At(a, axis) = axis == 0 ? pos + d.X * piv.X : -pos - d.Y * (1 - piv.Y);
    child.SetAnchoredRaw(a);
}

void HorizontalOrVerticalLayoutGroup::ChildSizes(RectTransform& child, int axis, float& min, float& pref,
                                                 float& flex) const
{
    const bool control = axis == 0 ? bControlChildWidth : bControlChildHeight;
    const bool expand = axis == 0 ? bChildForceExpandWidth : bChildForceExpandHeight;
    if (!control)
    {
        // An uncontrolled child reports its present size as both min and preferred, so it is never
        // squeezed in the sums.
        min = pref = At(child.SizeDelta(), axis);
        flex = 0;
    }
    else
    {
        LayoutSizes s = UiDetail::Props(child, axis);
        min = s.Min;
        pref = s.Preferred;
        flex = s.Flexible;
    }
    // Also applies to uncontrolled children: their cell grows while they keep their own size. A
    // flexible size of 3 stays 3.
    if (expand) flex = std::max(flex, 1.0f);
}

LayoutSizes HorizontalOrVerticalLayoutGroup::Calculate(int axis, RectTransform& self)
{
    const float padding = axis == 0 ? Pad.Left + Pad.Right : Pad.Top + Pad.Bottom;
    // True on the axis across the group's direction: for a row that is axis 1, for a column axis
    // 0. There the largest child decides; along the direction the children add up.
    const bool alongOther = bVertical != (axis == 1);
    float totalMin = padding, totalPref = padding, totalFlex = 0;
    int count = 0;
    ForLayoutChildren(self, false, [&](RectTransform& c) {
        float mn, pf, fx;
        ChildSizes(c, axis, mn, pf, fx);
        if (alongOther)
        {
            totalMin = std::max(mn + padding, totalMin);
            totalPref = std::max(pf + padding, totalPref);
            totalFlex = std::max(fx, totalFlex);
        }
        else
        {
            totalMin += mn + Spacing;
            totalPref += pf + Spacing;
            totalFlex += fx;
        }
        ++count;
    });
    // The loop adds a gap after every child, so the last one is taken back: three children of 50
    // with spacing 10 make 180, then 170. An empty group has none to remove.
    if (!alongOther && count > 0)
    {
        totalMin -= Spacing;
        totalPref -= Spacing;
    }
    return {totalMin, std::max(totalMin, totalPref), totalFlex};
}

void HorizontalOrVerticalLayoutGroup::Arrange(int axis, RectTransform& self)
{
    const float size = At(self.Pass.Size, axis);
    const bool control = axis == 0 ? bControlChildWidth : bControlChildHeight;
    const int a = static_cast<int>(ChildAlignment);
    const float align = axis == 0 ? (a % 3) * 0.5f : (a / 3) * 0.5f;
    const bool alongOther = bVertical != (axis == 1);
    const float padding = axis == 0 ? Pad.Left + Pad.Right : Pad.Top + Pad.Bottom;

    if (alongOther)
    {
        const float inner = size - padding;
        ForLayoutChildren(self, false, [&](RectTransform& c) {
            float mn, pf, fx;
            ChildSizes(c, axis, mn, pf, fx);
            // A flexible child fills the inner space, others stop at their preferred size. With
            // inner 200, min 50 and preferred 120 the result is 200 or 120.
            const float required = std::clamp(inner, mn, fx > 0 ? size : pf);
            const float start = StartOffset(axis, self, required);
            if (control) SetChildAlongAxis(self, c, axis, start, required);
            else
            {
                // The child keeps its size and is aligned within its cell: a child of 80 in a cell
                // of 200, centred, moves by 60.
                float offsetInCell = (required - At(c.SizeDelta(), axis)) * align;
                SetChildAlongAxis(self, c, axis, start + offsetInCell);
            }
        });
        return;
    }

    const LayoutSizes total = Calculate(axis, self);
    float pos = axis == 0 ? Pad.Left : Pad.Top;
    float flexMultiplier = 0;
    const float surplus = size - total.Preferred;
    if (surplus > 0)
    {
        // Without flexible children the whole block is shifted by the alignment. StartOffset adds
        // the padding itself, so it is taken out of the total here. Otherwise the surplus is
        // shared by weight: 90 over a total of 3 gives 30 per unit.
        if (total.Flexible == 0) pos = StartOffset(axis, self, total.Preferred - padding);
        else flexMultiplier = surplus / total.Flexible;
    }
    float minMaxLerp = 0;
    // Below the preferred total all children shrink by the same fraction of their range: min 100,
    // preferred 300 and size 200 give 0.5. Below the minimum it stays 0, and the children run past
    // the edge. The test avoids dividing by zero.
    if (total.Min != total.Preferred)
        minMaxLerp = std::clamp((size - total.Min) / (total.Preferred - total.Min), 0.0f, 1.0f);

    ForLayoutChildren(self, bReverseArrangement, [&](RectTransform& c) {
        float mn, pf, fx;
        ChildSizes(c, axis, mn, pf, fx);
        const float childSize = mn + (pf - mn) * minMaxLerp + fx * flexMultiplier;
        if (control) SetChildAlongAxis(self, c, axis, pos, childSize);
        else
        {
            float offsetInCell = (childSize - At(c.SizeDelta(), axis)) * align;
            SetChildAlongAxis(self, c, axis, pos + offsetInCell);
        }
        // Advances by the cell, not by the child's own size, so uncontrolled children keep the
        // shared spacing.
        pos += childSize + Spacing;
    });
}

int GridLayoutGroup::CountChildren(RectTransform& self) const
{
    int n = 0;
    ForLayoutChildren(self, false, [&](RectTransform&) { ++n; });
    return n;
}

LayoutSizes GridLayoutGroup::Calculate(int axis, RectTransform& self)
{
    const int n = CountChildren(self);
    // At least 1, since it is used as a divisor.
    const int count = std::max(1, ConstraintCount);
    if (axis == 0)
    {
        // A flexible grid can shrink to one column but prefers a nearly square shape: 10 children
        // give ceil(3.16) = 4 columns. With a fixed row count of 3, 7 children need 3 columns; the
        // 0.001 keeps rounding from adding a column to an exact quotient.
        int minCols = 1, prefCols = 1;
        if (ConstraintMode == Constraint::FixedColumnCount) minCols = prefCols = count;
        else if (ConstraintMode == Constraint::FixedRowCount)
            minCols = prefCols = static_cast<int>(std::ceil(n / static_cast<float>(count) - 0.001f));
        else prefCols = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
        minCols = std::max(minCols, 1);
        prefCols = std::max(prefCols, 1);
        const float pad = Pad.Left + Pad.Right;
        return {pad + (CellSize.X + Spacing.X) * minCols - Spacing.X,
                pad + (CellSize.X + Spacing.X) * prefCols - Spacing.X, 0};
    }
    int rows = 1;
    if (ConstraintMode == Constraint::FixedColumnCount)
        rows = static_cast<int>(std::ceil(n / static_cast<float>(count) - 0.001f));
    else if (ConstraintMode == Constraint::FixedRowCount) rows = count;
    else
    {
        const float width = self.Pass.Size.X;
        // One gap is added to the width because n cells have only n - 1 gaps: width 320, cells of
        // 100 and spacing 10 give 330 / 110 = 3 per row. The 0.001 keeps an exact fit from
        // rounding down.
        int perRow = std::max(1, static_cast<int>(std::floor((width - Pad.Left - Pad.Right + Spacing.X + 0.001f) /
                                                             (CellSize.X + Spacing.X))));
        rows = static_cast<int>(std::ceil(n / static_cast<float>(perRow)));
    }
    rows = std::max(rows, 1);
    const float pad = Pad.Top + Pad.Bottom;
    const float v = pad + (CellSize.Y + Spacing.Y) * rows - Spacing.Y;
    return {v, v, 0};
}

void GridLayoutGroup::Arrange(int axis, RectTransform& self)
{
    if (axis == 0)
    {
        // Sizes first, so the horizontal pass sees the cells' widths; places are set on the vertical pass.
        ForLayoutChildren(self, false, [&](RectTransform& c) {
            SetChildAlongAxis(self, c, 0, 0, CellSize.X);
            SetChildAlongAxis(self, c, 1, 0, CellSize.Y);
        });
        return;
    }
    const int n = CountChildren(self);
    const Vec2 size = self.Pass.Size;
    int cellsX = 1, cellsY = 1;
    const int count = std::max(1, ConstraintCount);
    if (ConstraintMode == Constraint::FixedColumnCount)
    {
        cellsX = count;
        // Integer division rounded up: 7 children in 3 columns take 2 + 1 = 3 rows.
        if (n > cellsX) cellsY = n / cellsX + (n % cellsX > 0 ? 1 : 0);
    }
    else if (ConstraintMode == Constraint::FixedRowCount)
    {
        cellsY = count;
        if (n > cellsY) cellsX = n / cellsY + (n % cellsY > 0 ? 1 : 0);
    }
    else
    {
        // A pitch of zero or less cannot be divided by, so the count is unlimited here and is cut
        // down to the number of children below.
        cellsX = CellSize.X + Spacing.X <= 0
                     ? INT_MAX
                     : std::max(1, static_cast<int>(std::floor((size.X - Pad.Left - Pad.Right + Spacing.X + 0.001f) /
                                                               (CellSize.X + Spacing.X))));
        cellsY = CellSize.Y + Spacing.Y <= 0
                     ? INT_MAX
                     : std::max(1, static_cast<int>(std::floor((size.Y - Pad.Top - Pad.Bottom + Spacing.Y + 0.001f) /
                                                               (CellSize.Y + Spacing.Y))));
    }
    // Splits the corner into its right and lower bits: LowerLeft is 2, giving cornerX 0 and
    // cornerY 1.
    const int cornerX = static_cast<int>(StartCorner) % 2;
    const int cornerY = static_cast<int>(StartCorner) / 2;
    // Keeps the upper bounds of the clamps below at 1 or more when the grid is empty.
    const int nn = std::max(1, n);
    int perMain, actualX, actualY;
    if (!bStartVertical)
    {
        perMain = cellsX;
        // Only the cells in use count for the alignment: 2 children where 5 fit per row make a
        // block of 2 x 1, not 5 wide.
        actualX = std::clamp(cellsX, 1, nn);
        actualY = std::clamp(cellsY, 1, static_cast<int>(std::ceil(nn / static_cast<float>(perMain))));
    }
    else
    {
        perMain = cellsY;
        actualY = std::clamp(cellsY, 1, nn);
        actualX = std::clamp(cellsX, 1, static_cast<int>(std::ceil(nn / static_cast<float>(perMain))));
    }
    const Vec2 required{actualX * CellSize.X + (actualX - 1) * Spacing.X,
                        actualY * CellSize.Y + (actualY - 1) * Spacing.Y};
    const Vec2 start{StartOffset(0, self, required.X), StartOffset(1, self, required.Y)};
    int i = 0;
    ForLayoutChildren(self, false, [&](RectTransform& c) {
        int px, py;
        if (!bStartVertical)
        {
            // With 3 per row, child 5 lands in column 2 of row 1.
            px = i % perMain;
            py = i / perMain;
        }
        else
        {
            px = i / perMain;
            py = i % perMain;
        }
        // Mirrors within the used block, so filling starts at the chosen corner: with 3 columns,
        // column 0 becomes 2.
        if (cornerX == 1) px = actualX - 1 - px;
        if (cornerY == 1) py = actualY - 1 - py;
        SetChildAlongAxis(self, c, 0, start.X + (CellSize.X + Spacing.X) * px, CellSize.X);
        SetChildAlongAxis(self, c, 1, start.Y + (CellSize.Y + Spacing.Y) * py, CellSize.Y);
        ++i;
    });
}

// ------------------------------------------------------------------ immediate rebuilds

namespace LayoutRebuilder
{
void ForceRebuildImmediate(RectTransform& rect)
{
    // The parent is taken at its present size; nothing above rect is laid out again.
    Engine::Rect parent = rect.ParentRectNow();
    UiDetail::LayoutTree(rect, {parent.W, parent.H});
    PushTree(rect, parent);
}
} // namespace LayoutRebuilder

namespace LayoutUtility
{
LayoutSizes GetSizes(RectTransform& rect, RectAxis axis)
{
    // A fresh pass over the rect's sub-tree, so the answer reflects the current children.
    Engine::Rect parent = rect.ParentRectNow();
    UiDetail::LayoutTree(rect, {parent.W, parent.H});
    PushTree(rect, parent);
    // Drops the sizes cached during the walk, so Props measures again with the widths now settled.
    // The call is more than a query: it has also rewritten the layout and Transforms below rect.
    ++UiDetail::S().LayoutPass;
    return UiDetail::Props(rect, static_cast<int>(axis));
}
} // namespace LayoutUtility

} // namespace Engine
