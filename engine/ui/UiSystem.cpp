// The UI pass: canvases in draw order, layout, geometry (world affine and screen rects), the flat draw
// list that Submit draws and the event system hit-tests in reverse.
#include <algorithm>
#include <cmath>

#include "engine/input/Input.h"
#include "engine/render/RenderServer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Ui.h"
#include "engine/ui/internal/UiPass.h"

namespace Engine
{
namespace EventSystemDetail
{
void Reset();
} // namespace EventSystemDetail

namespace UiDetail
{
namespace
{
// A 2D transform: (A, B) is where the x axis goes, (C, D) where the y axis goes, and (Tx, Ty) is
// the origin. The defaults are the identity.
struct Affine
{
    float A = 1, B = 0, C = 0, D = 1, Tx = 0, Ty = 0;
    Vec2 Apply(Vec2 p) const { return {A * p.X + C * p.Y + Tx, B * p.X + D * p.Y + Ty}; }
};

// Applies `l` first, then `p`. With a parent scaled by 2 at Tx = 10 and a child at Tx = 5, the
// child's origin lands at 2 * 5 + 10 = 20.
Affine Compose(const Affine& p, const Affine& l)
{
    return {p.A * l.A + p.C * l.B, p.B * l.A + p.D * l.B, p.A * l.C + p.C * l.D,
            p.B * l.C + p.D * l.D, p.A * l.Tx + p.C * l.Ty + p.Tx, p.B * l.Tx + p.D * l.Ty + p.Ty};
}

// Rects that do not meet give a width or height of 0, never a negative one.
Rect Intersect(const Rect& a, const Rect& b)
{
    float x0 = std::max(a.X, b.X), y0 = std::max(a.Y, b.Y);
    float x1 = std::min(a.X + a.W, b.X + b.W), y1 = std::min(a.Y + a.H, b.Y + b.H);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Strict comparisons: rects that only share an edge do not overlap.
bool Overlaps(const Rect& a, const Rect& b)
{
    return a.X < b.X + b.W && b.X < a.X + a.W && a.Y < b.Y + b.H && b.Y < a.Y + a.H;
}

/// Vertical layout and geometry of `rt`, then of its children. The horizontal layout of the whole tree
/// is done; a rect's vertical layout changes only its own size and its children's placement, which
/// nothing drawn before it reads, so both go together in one walk.
void Visit(RectTransform& rt, float parentHeight, const Affine& parentW, const Rect& parentRect, float alpha,
           bool blocks, const Rect& clip, bool hasClip)
{
    State& s = S();
    // Must come before the geometry below, which reads the laid-out size from Pass. The result is
    // also the parent height for the children.
    const float height = LayoutVerticalSelf(rt, parentHeight);
    rt.Pull(parentRect);
    rt.Push(parentRect);

    const Transform& t = rt.GetTransform();
    const Vec3 lp = t.LocalPosition();
    const Vec3 ls = t.LocalScale();
    // Most UI objects are not turned: no angle to take out of the rotation then.
    const Quat q = t.LocalRotation();
    float cs = 1, sn = 0;
    if (q.X != 0 || q.Y != 0 || q.Z != 0 || q.W != 1)
    {
        const float ang = q.ZDegrees() * Deg2Rad;
        cs = std::cos(ang);
        sn = std::sin(ang);
    }
    // Scale first, then rotation about Z, then the move. A 90 degree turn with scale (2, 3) gives
    // A = 0, B = 2, C = -3, D = 0.
    const Affine local{cs * ls.X, sn * ls.X, -sn * ls.Y, cs * ls.Y, lp.X, lp.Y};
    const Affine w = Compose(parentW, local);

    auto& pd = rt.Pass;
    pd.A = w.A, pd.B = w.B, pd.C = w.C, pd.D = w.D, pd.Tx = w.Tx, pd.Ty = w.Ty;
    pd.ScreenHeight = s.Screen.Y;
    pd.GeometryPass = s.GeometryPass;
    const Vec2 piv = rt.Pivot();
    // The local rect has the pivot at its origin: size 200x100 with pivot (0.5, 0) spans x
    // -100..100 and y 0..100.
    const Rect r{-piv.X * pd.Size.X, -piv.Y * pd.Size.Y, pd.Size.X, pd.Size.Y};
    const Vec2 corners[4] = {w.Apply({r.X, r.Y}), w.Apply({r.X, r.Y + r.H}), w.Apply({r.X + r.W, r.Y + r.H}),
                             w.Apply({r.X + r.W, r.Y})};
    // Builds the upright box around the four corners and flips Y, as the affine has Y up and the
    // screen rect Y down: at screen height 1920 a corner at y = 1900 becomes 20. For a turned rect
    // the box is larger than the rect itself.
    float x0 = corners[0].X, x1 = x0, y0 = s.Screen.Y - corners[0].Y, y1 = y0;
    for (int i = 1; i < 4; ++i)
    {
        x0 = std::min(x0, corners[i].X);
        x1 = std::max(x1, corners[i].X);
        y0 = std::min(y0, s.Screen.Y - corners[i].Y);
        y1 = std::max(y1, s.Screen.Y - corners[i].Y);
    }
    pd.Screen = {x0, y0, x1 - x0, y1 - y0};

    // Applied before the graphic is added, so a group also affects the graphic on its own object.
    // Under an inherited alpha of 0.5, a group with Alpha 0.8 gives 0.4, or 0.8 when it ignores
    // its parents.
    if (const CanvasGroup* g = rt.GroupComp)
    {
        if (g->bIgnoreParentGroups)
        {
            alpha = g->Alpha;
            blocks = g->bBlocksRaycasts;
        }
        else
        {
            alpha *= g->Alpha;
            blocks = blocks && g->bBlocksRaycasts;
        }
    }

    // Added ahead of the children, so they draw over it, and with the inherited clip, as
    // bClipChildren does not cut the object's own graphic.
    if (Graphic* g = rt.GraphicComp)
    {
        DrawItem& it = s.Items.emplace_back();
        it.What = DrawItem::Type::Draw;
        it.bBlocks = blocks;
        it.bHasClip = hasClip;
        it.Rt = &rt;
        it.G = g;
        it.Alpha = alpha;
        it.Clip = clip;
    }

    Rect childClip = clip;
    bool childHasClip = hasClip;
    if (rt.bClipChildren)
    {
        // Nested clips are intersected here, so each PushClip carries the complete clip and needs
        // no look at outer ones. The clip is the upright screen box, even for a turned rect.
        childClip = hasClip ? Intersect(clip, pd.Screen) : pd.Screen;
        childHasClip = true;
        DrawItem& it = s.Items.emplace_back();
        it.What = DrawItem::Type::PushClip;
        it.Clip = childClip;
        it.bHasClip = true;
    }
    // ActiveSelf is enough because the walk only comes down through active parents; an inactive
    // child drops its whole subtree.
    for (const RectTransform::Kid& k : rt.ChildRects())
        if (k.Rect && k.T->GetGameObject().ActiveSelf())
            Visit(*k.Rect, height, w, r, alpha, blocks, childClip, childHasClip);
    if (rt.bClipChildren)
    {
        // Takes a new reference: Items may have been reallocated while the children were added.
        // Each push needs this matching pop, or the clip would stay on for later siblings.
        DrawItem& it = s.Items.emplace_back();
        it.What = DrawItem::Type::PopClip;
    }
}

// Items and Sorted hold raw pointers to rects and canvases, so they are emptied when the world
// resets.
void ResetHook()
{
    State& s = S();
    s.Items.clear();
    s.Sorted.clear();
    EventSystemDetail::Reset();
}

void EventHook() { EventSystem::Process(); }
} // namespace

State& S()
{
    static State s;
    return s;
}

void EnsureHooks()
{
    State& s = S();
    if (s.bHooked) return;
    s.bHooked = true;
    s.Items.reserve(512);
    World::Get().AddHook(World::Phase::BeforeUpdate, &EventHook);
    World::Get().AddHook(World::Phase::Reset, &ResetHook);
}

void RunPass()
{
    State& s = S();
    s.Items.clear();
    s.Sorted.clear();
    s.Screen = Input::ScreenSize();
    for (Canvas* c : s.Canvases)
        if (c->IsActiveAndEnabled() && c->IsRootCanvas()) s.Sorted.push_back(c);
    // Insertion sort: a handful of canvases, and unlike std::stable_sort it needs no scratch buffer.
    auto before = [](const Canvas* a, const Canvas* b) {
        // On equal SortOrder the canvas with the higher EnableStamp draws on top. Orders 5, 0, 0
        // with stamps 1, 2, 3 are drawn as stamps 2, 3, 1.
        return a->SortOrder != b->SortOrder ? a->SortOrder < b->SortOrder : a->EnableStamp < b->EnableStamp;
    };
    for (size_t i = 1; i < s.Sorted.size(); ++i)
        for (size_t j = i; j > 0 && before(s.Sorted[j], s.Sorted[j - 1]); --j) std::swap(s.Sorted[j], s.Sorted[j - 1]);
    ++s.GeometryPass;
    RectTransform::BeginWalk();
    for (Canvas* c : s.Sorted)
    {
        c->FitScreen(s.Screen);
        RectTransform& root = c->Rect();
        LayoutHorizontal(root, 0);
        // Each root starts from the identity, full alpha, raycasts allowed and no clip, so nothing
        // carries over from one canvas to the next.
        Visit(root, 0, Affine{}, Rect{}, 1.0f, true, Rect{}, false);
    }
    RectTransform::EndWalk();
}

// Walks the draw list backwards, so the first hit is the one drawn last. It uses the geometry of
// the last pass and does not look at alpha: a fully transparent graphic can still be hit.
GameObject* Raycast(Vec2 screen)
{
    State& s = S();
    const float wx = screen.X, wy = s.Screen.Y - screen.Y;
    for (size_t i = s.Items.size(); i-- > 0;)
    {
        const DrawItem& it = s.Items[i];
        if (it.What != DrawItem::Type::Draw || !it.bBlocks) continue;
        // Checked again because handlers can destroy or disable the graphic after the pass. Rt is
        // a raw pointer and is read only after this test.
        Graphic* g = it.G.Get();
        if (!g || !g->bRaycastTarget || !g->IsActiveAndEnabled()) continue;
        if (it.bHasClip && !it.Clip.Contains(screen)) continue;
        const auto& p = it.Rt->Pass;
        const float det = p.A * p.D - p.B * p.C;
        // A rect scaled to zero along an axis has no inverse and cannot be hit.
        if (std::fabs(det) < 1e-12f) continue;
        const float dx = wx - p.Tx, dy = wy - p.Ty;
        // Inverts the affine to test in local space, so a turned rect is hit by its true shape,
        // not its screen box. With A = D = 2, B = C = 0 and Tx = 10, wx = 30 gives lx = 2 * 20 / 4
        // = 10.
        const float lx = (p.D * dx - p.C * dy) / det;
        const float ly = (-p.B * dx + p.A * dy) / det;
        const Vec2 piv = it.Rt->Pivot();
        const Rect r{-piv.X * p.Size.X, -piv.Y * p.Size.Y, p.Size.X, p.Size.Y};
        if (r.Contains({lx, ly})) return &g->GetGameObject();
    }
    return nullptr;
}
} // namespace UiDetail

namespace Ui
{
void UpdateLayout() { UiDetail::RunPass(); }

Vec2 ScreenSize() { return Input::ScreenSize(); }

void Submit(RenderServer& server)
{
    using namespace UiDetail;
    State& s = S();
    RunPass();
    s.Drawn = s.Culled = 0;
    const Rect screen{0, 0, s.Screen.X, s.Screen.Y};
    for (const DrawItem& it : s.Items)
    {
        switch (it.What)
        {
        // Clip items are sent even if everything between them is culled, which keeps pushes and
        // pops paired.
        case DrawItem::Type::PushClip: server.PushClip(it.Clip); break;
        case DrawItem::Type::PopClip: server.PopClip(); break;
        case DrawItem::Type::Draw:
        {
            Graphic* g = it.G.Get();
            // A destroyed graphic counts as neither drawn nor culled.
            if (!g) break;
            // The graphic's tint, its state tint and the groups multiply: 1 * 0.5 * 0.5 gives
            // 0.25.
            const float a = g->Tint.A * g->TransitionTint.A * it.Alpha;
            const Rect& sr = it.Rt->Pass.Screen;
            if (a <= 0.002f || sr.W <= 0 || sr.H <= 0 || !Overlaps(sr, it.bHasClip ? it.Clip : screen))
            {
                ++s.Culled;
                break;
            }
            g->Draw(server, it);
            ++s.Drawn;
            break;
        }
        }
    }
}

int LastDrawnCount() { return UiDetail::S().Drawn; }
int LastCulledCount() { return UiDetail::S().Culled; }
} // namespace Ui

} // namespace Engine
