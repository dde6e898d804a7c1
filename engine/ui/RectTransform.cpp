/*
 * Converts anchors, pivot, size delta and anchored position into a Transform's local position and
 * back. Pull adopts a position that was written straight to the Transform, and Push writes the
 * computed one and remembers it in WrittenLocal, which is how the next Pull detects an outside
 * move. Setters that affect the position pull, change their fields and push, in that order and
 * with one parent rect. Sizes are derived on demand up the chain of parents, while child and
 * parent lookups are cached and checked against Generation.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"

namespace Engine
{
namespace
{
float& At(Vec2& v, int axis) { return axis == 0 ? v.X : v.Y; }
float ScreenHeight() { return Input::ScreenSize().Y; }
} // namespace

RectTransform::RectTransform(const RectTransform& o)
    : ComponentT<RectTransform>(o), bClipChildren(o.bClipChildren), AMin(o.AMin), AMax(o.AMax), Piv(o.Piv),
      Delta(o.Delta), Anchored(o.Anchored), WrittenLocal(o.WrittenLocal), bSynced(o.bSynced)
{
    bReceivesUpdate = false;
    // The copy does not take over the cached child and parent lookups, and the new Generation
    // makes lookups cached under the old one be redone.
    ++Generation;
}

std::span<const RectTransform::Kid> RectTransform::ChildRects()
{
    const std::vector<Transform*>& kids = GetTransform().GetChildren();
    Kid* kept = KidCount <= InlineKids ? KidsInline.data() : KidsHeap.data();
    // Within one walk a list that was already checked is returned as it is, so the children must
    // not change until the walk ends.
    if (bInWalk && KidsWalk == Walk && KidsGeneration == Generation) return {kept, KidCount};
    KidsWalk = bInWalk ? Walk : 0;
    // Compared in order, so a reordered child list is noticed as well as an added or removed
    // child.
    bool fresh = KidsGeneration == Generation && KidCount == kids.size();
    for (size_t i = 0; fresh && i < KidCount; ++i)
        // A rect being destroyed: a second one on the same object would be found instead.
        fresh = kept[i].T == kids[i] && !(kept[i].Rect && kept[i].Rect->bDestroyCalled);
    if (fresh) return {kept, KidCount};
    KidCount = kids.size();
    if (KidCount > InlineKids) KidsHeap.resize(KidCount);
    // Chosen again because the new count may switch between inline and heap storage, and resize
    // may have moved the heap block.
    kept = KidCount <= InlineKids ? KidsInline.data() : KidsHeap.data();
    for (size_t i = 0; i < KidCount; ++i)
        kept[i] = {kids[i], kids[i]->GetGameObject().GetComponent<RectTransform>()};
    KidsGeneration = Generation;
    return {kept, KidCount};
}

RectTransform* RectTransform::Of(GameObject& object)
{
    if (auto* r = object.GetComponent<RectTransform>()) return r;
    return object.AddComponent<RectTransform>();
}

// Places the Transform where the anchors say and sets bSynced, from which point Pull reacts to
// outside moves.
void RectTransform::OnCreate() { Push(ParentRectNow()); }

RectTransform* RectTransform::ParentRect() const
{
    Transform* p = GetTransform().Parent();
    if (!p) return nullptr;
    // A null result is cached too, so a parent without a RectTransform is not searched again until
    // Generation or the parent changes.
    if (p != ParentSeen || ParentGeneration != Generation || (ParentRt && ParentRt->bDestroyCalled))
    {
        ParentSeen = p;
        ParentRt = p->GetGameObject().GetComponent<RectTransform>();
        ParentGeneration = Generation;
    }
    return ParentRt;
}

Canvas* RectTransform::RootCanvas() const
{
    Canvas* found = nullptr;
    // Goes on past the first hit, so the topmost of several nested canvases wins.
    for (const Transform* t = &GetTransform(); t; t = t->Parent())
        if (auto* c = t->GetGameObject().GetComponent<Canvas>()) found = c;
    return found;
}

Engine::Rect RectTransform::ParentRectNow() const
{
    if (RectTransform* p = ParentRect()) return p->Rect();
    return {};
}

Vec2 RectTransform::AnchorReference(const Engine::Rect& parent) const
{
    // The point between the anchors at the pivot's fraction: parent X -200, width 400, anchors
    // 0.25 to 0.75 and pivot 0.5 give 0.
    return {parent.X + parent.W * (AMin.X + (AMax.X - AMin.X) * Piv.X),
            parent.Y + parent.H * (AMin.Y + (AMax.Y - AMin.Y) * Piv.Y)};
}

void RectTransform::Pull(const Engine::Rect& parent) const
{
    // Before the first Push, WrittenLocal describes nothing that could be compared.
    if (!bSynced || !Owner) return;
    Vec2 lp = GetTransform().LocalPosition().XY();
    if (lp == WrittenLocal) return;
    // Uses the current anchors and pivot, so Pull must run before either is changed.
    Anchored = lp - AnchorReference(parent);
    WrittenLocal = lp;
}

void RectTransform::Push(const Engine::Rect& parent)
{
    if (!Owner) return;
    Vec2 lp = AnchorReference(parent) + Anchored;
    Transform& t = GetTransform();
    Vec3 cur = t.LocalPosition();
    // Writes only on a change and keeps Z, which the layout does not own.
    if (cur.X != lp.X || cur.Y != lp.Y) t.SetLocalPosition({lp.X, lp.Y, cur.Z});
    WrittenLocal = lp;
    bSynced = true;
}

Vec2 RectTransform::AnchoredPosition() const
{
    if (bSynced && Owner && GetTransform().LocalPosition().XY() != WrittenLocal) Pull(ParentRectNow());
    return Anchored;
}

void RectTransform::SetAnchoredPosition(Vec2 v)
{
    Engine::Rect pr = ParentRectNow();
    Pull(pr);
    Anchored = v;
    Push(pr);
}

void RectTransform::SetAnchorMin(Vec2 v) { SetAnchors(v, AMax); }
void RectTransform::SetAnchorMax(Vec2 v) { SetAnchors(AMin, v); }

void RectTransform::SetAnchors(Vec2 min, Vec2 max)
{
    Engine::Rect pr = ParentRectNow();
    Pull(pr);
    AMin = min;
    AMax = max;
    Push(pr);
}

void RectTransform::SetPivot(Vec2 v)
{
    Engine::Rect pr = ParentRectNow();
    Pull(pr);
    // The anchored position stays, so the rect itself shifts: at width 100, going from pivot 0 to
    // 0.5 moves the left edge 50 to the left.
    Piv = v;
    Push(pr);
}

Vec2 RectTransform::OffsetMin() const
{
    Vec2 a = AnchoredPosition();
    return {a.X - Delta.X * Piv.X, a.Y - Delta.Y * Piv.Y};
}

Vec2 RectTransform::OffsetMax() const
{
    Vec2 a = AnchoredPosition();
    return {a.X + Delta.X * (1 - Piv.X), a.Y + Delta.Y * (1 - Piv.Y)};
}

void RectTransform::SetOffsetMin(Vec2 v)
{
    // Moves the lower-left corner and keeps the upper-right one. An offset of 10 shrinks the delta
    // by 10 and, at pivot 0.5, moves the pivot by 5. Reading OffsetMin first also brings Anchored
    // up to date.
    Vec2 offset = v - OffsetMin();
    Delta -= offset;
    SetAnchoredPosition(Anchored + Vec2{offset.X * (1 - Piv.X), offset.Y * (1 - Piv.Y)});
}

void RectTransform::SetOffsetMax(Vec2 v)
{
    Vec2 offset = v - OffsetMax();
    Delta += offset;
    SetAnchoredPosition(Anchored + Vec2{offset.X * Piv.X, offset.Y * Piv.Y});
}

void RectTransform::SetStretch(float left, float bottom, float right, float top)
{
    SetAnchors({0, 0}, {1, 1});
    SetOffsetMin({left, bottom});
    // Margins count inwards while offsets point right and up, hence the minus signs.
    SetOffsetMax({-right, -top});
}

void RectTransform::SetSizeWithCurrentAnchors(RectAxis axis, float size)
{
    const int a = static_cast<int>(axis);
    Engine::Rect pr = ParentRectNow();
    Vec2 parentSize{pr.W, pr.H};
    // Solves the formula in Rect for the delta: size 300 in a stretched parent of 400 stores -100.
    // No Push is needed, as the local position does not depend on the delta.
    At(Delta, a) = size - At(parentSize, a) * (At(AMax, a) - At(AMin, a));
}

void RectTransform::Place(Vec2 anchor, Vec2 anchoredPosition, Vec2 size, Vec2 pivot)
{
    Engine::Rect pr = ParentRectNow();
    Pull(pr);
    AMin = AMax = anchor;
    Piv = pivot;
    Delta = size;
    Anchored = anchoredPosition;
    Push(pr);
}

Engine::Rect RectTransform::Rect() const
{
    Engine::Rect pr = ParentRectNow();
    Vec2 size{pr.W * (AMax.X - AMin.X) + Delta.X, pr.H * (AMax.Y - AMin.Y) + Delta.Y};
    return {-Piv.X * size.X, -Piv.Y * size.Y, size.X, size.Y};
}

Vec2 RectTransform::Size() const
{
    Engine::Rect r = Rect();
    return {r.W, r.H};
}

void RectTransform::GetWorldCorners(Vec3 out[4]) const
{
    Engine::Rect r = Rect();
    const Transform& t = GetTransform();
    // Order: lower left, upper left, upper right, lower right.
    out[0] = t.TransformPoint({r.X, r.Y, 0});
    out[1] = t.TransformPoint({r.X, r.Y + r.H, 0});
    out[2] = t.TransformPoint({r.X + r.W, r.Y + r.H, 0});
    out[3] = t.TransformPoint({r.X + r.W, r.Y, 0});
}

Engine::Rect RectTransform::ScreenRect() const
{
    Vec3 c[4];
    GetWorldCorners(c);
    const float h = ScreenHeight();
    // World Y points up and screen Y down: on a screen 1080 high, 100 becomes 980. A rotated rect
    // yields its enclosing box.
    float x0 = c[0].X, x1 = c[0].X, y0 = h - c[0].Y, y1 = y0;
    for (int i = 1; i < 4; ++i)
    {
        x0 = std::fmin(x0, c[i].X);
        x1 = std::fmax(x1, c[i].X);
        y0 = std::fmin(y0, h - c[i].Y);
        y1 = std::fmax(y1, h - c[i].Y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool RectTransform::ScreenPointToLocal(Vec2 screen, Vec2& local) const
{
    Vec3 s = GetTransform().LossyScale();
    // A zero scale cannot be inverted; local is then left untouched.
    if (s.X == 0 || s.Y == 0) return false;
    local = GetTransform().InverseTransformPoint({screen.X, ScreenHeight() - screen.Y, 0}).XY();
    return true;
}

Vec2 RectTransform::LocalToScreen(Vec2 local) const
{
    Vec3 w = GetTransform().TransformPoint({local.X, local.Y, 0});
    return {w.X, ScreenHeight() - w.Y};
}

bool RectTransform::ContainsScreenPoint(Vec2 screen) const
{
    Vec2 local;
    if (!ScreenPointToLocal(screen, local)) return false;
    // Tested in local space, so a rotated rect is matched by its real shape, not by the box from
    // ScreenRect.
    return Rect().Contains(local);
}

} // namespace Engine
