// RectTransform: the rectangle of a UI object, placed inside its parent's rectangle by anchors.
//
// MODEL. The parent's rect (or, for a canvas, the canvas) is the reference. AnchorMin/AnchorMax are
// fractions of it (equal anchors: a point; different anchors: the rect stretches with the parent).
// SizeDelta is the rect's size minus the distance between the anchors; AnchoredPosition is where the
// pivot sits relative to the anchor point (the point between the anchors, weighted by the pivot).
// Units are canvas units (reference pixels); +Y is up inside the UI, as in the world.
//
// TRANSFORM. The object's Transform holds the real placement: its local position is kept equal to
// anchor point + AnchoredPosition (relative to the parent's pivot), and its scale and Z rotation scale
// and turn the rect about its pivot. Moving the Transform (a move or path tween, SetPosition) moves the
// rect: the change is read back into AnchoredPosition. The canvas sets its own Transform so that world
// coordinates of UI objects are screen pixels with +Y up (origin bottom-left); Transform::Position()
// of a UI object is therefore a meaningful point on the screen.
//
// Before the component is created (inside a CreationScope) its anchored position is the truth; after
// that the two stay in step.
//
// Layout groups and content size fitters (engine/ui/Layout.h) drive anchors, sizes and positions of the
// rects they control; the UI pass applies them every frame before input and before drawing.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/math/Math.h"
#include "engine/scene/Component.h"

namespace Engine
{

class Canvas;
class CanvasGroup;
class Graphic;
class LayoutGroup;
class LayoutElement;
class ContentSizeFitter;
class GameObject;

enum class RectAxis : uint8_t
{
    Horizontal = 0,
    Vertical = 1
};

class RectTransform final : public ComponentT<RectTransform>
{
public:
    RectTransform()
    {
        bReceivesUpdate = false;
        ++Generation;
    }
    /// Copies the layout values; the links to sibling components are rebuilt by the copies themselves.
    RectTransform(const RectTransform& other);
    ~RectTransform() override { ++Generation; }

    /// The object's RectTransform, added (with defaults) when it has none.
    static RectTransform* Of(GameObject& object);

    Vec2 AnchorMin() const { return AMin; }
    Vec2 AnchorMax() const { return AMax; }
    void SetAnchorMin(Vec2 v);
    void SetAnchorMax(Vec2 v);
    void SetAnchors(Vec2 min, Vec2 max);
    /// Fraction of the rect, from its bottom-left corner, that the Transform's position marks.
    Vec2 Pivot() const { return Piv; }
    /// Keeps the anchored position: the rect moves around the new pivot.
    void SetPivot(Vec2 v);
    Vec2 AnchoredPosition() const;
    void SetAnchoredPosition(Vec2 v);
    Vec2 SizeDelta() const { return Delta; }
    void SetSizeDelta(Vec2 v) { Delta = v; }
    /// Lower-left corner relative to the lower-left anchor, and upper-right relative to the upper-right.
    Vec2 OffsetMin() const;
    Vec2 OffsetMax() const;
    void SetOffsetMin(Vec2 v);
    void SetOffsetMax(Vec2 v);
    /// Anchors to the parent's corners with the given insets (canvas units).
    void SetStretch(float left = 0, float bottom = 0, float right = 0, float top = 0);
    /// Makes the rect `size` long along `axis` for the current parent size, keeping the anchors.
    void SetSizeWithCurrentAnchors(RectAxis axis, float size);
    /// Convenience: point anchors at `anchor`, pivot `pivot`, this size and position.
    void Place(Vec2 anchor, Vec2 anchoredPosition, Vec2 size, Vec2 pivot = {0.5f, 0.5f});

    /// The rect in its own local units, relative to the pivot (X, Y = lower-left corner).
    Engine::Rect Rect() const;
    /// Size of Rect().
    Vec2 Size() const;
    /// World corners (screen pixels, +Y up): lower-left, upper-left, upper-right, lower-right.
    void GetWorldCorners(Vec3 out[4]) const;
    /// The smallest screen rectangle (pixels, Y down) holding the rect, scale and rotation included.
    Engine::Rect ScreenRect() const;
    /// A screen point (pixels, Y down) in this rect's local units relative to its pivot. False when
    /// the rect is collapsed to zero size (no inverse).
    bool ScreenPointToLocal(Vec2 screen, Vec2& local) const;
    /// The screen point (pixels, Y down) of a local point.
    Vec2 LocalToScreen(Vec2 local) const;
    bool ContainsScreenPoint(Vec2 screen) const;

    /// The parent's RectTransform, or null.
    RectTransform* ParentRect() const;
    /// The outermost canvas above (or on) this object, or null.
    Canvas* RootCanvas() const;

    /// Children of this rect draw and take input only inside it (scroll views, masks).
    bool bClipChildren = false;

    void OnCreate() override;

    // ---- internal: driven by the UI pass ------------------------------------------------------------
    /// What the last layout and geometry pass found.
    struct PassData
    {
        Vec2 Size;
        float Min[2] = {}, Pref[2] = {}, Flex[2] = {};
        uint64_t PropsPass[2] = {};
        // Local -> world (screen pixels, +Y up) as x' = A x + C y + Tx, y' = B x + D y + Ty.
        float A = 1, B = 0, C = 0, D = 1, Tx = 0, Ty = 0;
        Engine::Rect Screen; ///< AABB in screen pixels, Y down
        float ScreenHeight = 0;
        uint64_t GeometryPass = 0;
    } Pass;
    /// Enabled sibling components, set by those components while they are enabled.
    Graphic* GraphicComp = nullptr;
    CanvasGroup* GroupComp = nullptr;
    LayoutGroup* LayoutComp = nullptr;
    LayoutElement* ElementComp = nullptr;
    ContentSizeFitter* FitterComp = nullptr;
    Canvas* CanvasComp = nullptr;

    /// The parent rect (relative to the parent's pivot) used to place this rect, computed now.
    Engine::Rect ParentRectNow() const;
    /// Reads a Transform move back into the anchored position, for a parent rect `parent`.
    void Pull(const Engine::Rect& parent) const;
    /// Writes anchor point + anchored position into the Transform.
    void Push(const Engine::Rect& parent);
    Vec2 AnchorReference(const Engine::Rect& parent) const;
    /// Raw access for layout controllers (no Transform sync; they Pull first and the pass Pushes).
    void SetAnchorsRaw(Vec2 min, Vec2 max) { AMin = min, AMax = max; }
    void SetAnchoredRaw(Vec2 v) { Anchored = v; }
    void SetPivotRaw(Vec2 v) { Piv = v; }
    Vec2 AnchoredRaw() const { return Anchored; }

    /// A child's Transform and its RectTransform as GetComponent finds it (null when it has none).
    struct Kid
    {
        Transform* T = nullptr;
        RectTransform* Rect = nullptr;
    };
    /// Every child in order, with its rect. Kept between calls and looked up again only when the
    /// children or the set of rects in the world changed; valid until the next call.
    std::span<const Kid> ChildRects();
    /// Between these, nothing changes the hierarchy (the UI pass): children are checked once.
    static void BeginWalk()
    {
        ++Walk;
        bInWalk = true;
    }
    static void EndWalk() { bInWalk = false; }

private:
    /// Counts every rect made or freed, so a kept list of child rects knows when to look again.
    static inline uint64_t Generation = 0;
    /// Most rects have a few children: those are kept inline, more on the heap.
    static constexpr size_t InlineKids = 4;
    std::array<Kid, InlineKids> KidsInline{};
    std::vector<Kid> KidsHeap;
    size_t KidCount = 0;
    uint64_t KidsGeneration = 0;
    static inline uint64_t Walk = 0;
    static inline bool bInWalk = false;
    uint64_t KidsWalk = 0;
    /// The parent's rect as last found, for the same parent and generation.
    mutable const Transform* ParentSeen = nullptr;
    mutable RectTransform* ParentRt = nullptr;
    mutable uint64_t ParentGeneration = 0;

    Vec2 AMin{0.5f, 0.5f}, AMax{0.5f, 0.5f}, Piv{0.5f, 0.5f};
    Vec2 Delta{100.0f, 100.0f};
    mutable Vec2 Anchored;
    mutable Vec2 WrittenLocal;
    bool bSynced = false;
};

} // namespace Engine
