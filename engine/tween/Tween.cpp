// Index
//   1. pooled storage and handles
//   2. start values and applying a value
//   3. loops, sequences and the frame pass
//   4. handle operations
//   5. makers (Tweens::...)
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "engine/components/Rendering.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace Engine
{
namespace
{
// ------------------------------------------------------------------ 1. pooled storage and handles

enum class Kind : uint8_t
{
    // Raw is a Transform for the kinds from here to LocalPath, and a RectTransform for AnchorPos
    // and SizeDelta. Capture and Apply both switch on the kind, so a new one needs a case in each.
    Position,
    LocalPosition,
    LocalScale,
    RotationZ,
    LocalRotationZ,
    RotateBy,
    PunchScale,
    PunchPosition,
    PunchRotation,
    Path,
    LocalPath,
    AnchorPos,
    SizeDelta,
    Field,  ///< N floats at a raw address inside the target component
    Getter, ///< getter/setter pair
    Call,   ///< nothing to animate (delayed calls)
    Sequence
};

// One entry on a sequence's timeline: a child tween held by index and generation, or a callback
// when Child is 0. Length is worked out once, when the child is adopted, and bFired matters to
// callbacks only.
struct SeqItem
{
    float Start = 0;
    float Length = 0;
    uint32_t Child = 0; ///< slot index + 1; 0 for a callback
    uint32_t ChildGen = 0;
    std::function<void()> Fn;
    bool bFired = false;
};

// State of one tween, reused through the pool. Makers fill it, Capture reads the start value,
// GotoTime and Apply drive it, and Release puts most fields back to their defaults. From and To
// are not cleared, so components a kind does not use may hold leftovers.
struct Slot
{
    // Release raises this, so handles and Running entries that carry the old number stop matching
    // once the slot is reused.
    uint32_t Gen = 1;
    bool bUsed = false;
    Kind K = Kind::Call;
    uint8_t N = 0; ///< animated components

    // Watches the target's lifetime. bHasTarget is kept beside it to tell a target that has gone
    // from a tween that never had one.
    Ref<Object> Alive;
    bool bHasTarget = false;
    // Identity for KillTarget and IsTweening, only compared and not dereferenced. For transform
    // tweens it is the Transform's address, while Alive refers to the GameObject.
    const void* Key = nullptr;
    void* Raw = nullptr;

    // To is an end value for most kinds but an offset for punches. The rotation kinds keep the
    // requested angle in To[1], and Capture derives the end angle in To[0] from it.
    float From[4] = {}, To[4] = {};
    // Elapsed includes the delay. It stays 0 for a tween inside a sequence, which is placed by the
    // sequence's position instead.
    float Duration = 0, Delay = 0, Elapsed = 0;
    int Loops = 1; ///< -1 forever
    LoopType Loop = LoopType::Restart;
    int CurLoop = 0;
    Ease E = Ease::OutQuad;
    bool bCurve = false;
    Curve EaseCurve;
    bool bUnscaled = false, bPaused = false, bStarted = false, bTicked = false;
    bool bSequenced = false, bCompletedInSeq = false;
    double CreatedGame = 0, CreatedReal = 0;
    // Position last given by the owning sequence, delay included. Above 0 it means the child has
    // been played and must be put back when the sequence goes before its start.
    float LastLocal = 0;

    int Vibrato = 10;
    float Elasticity = 1;
    PathOptions PathOpt;
    std::vector<Vec3> Points; ///< as given; the path starts at the start value
    std::vector<Vec3> Knots;  ///< start value + points
    std::vector<float> Lengths;

    std::function<void(float*)> Get;
    std::function<void(const float*)> Set;
    std::function<void()> OnComplete, OnKill, OnUpdate;

    std::vector<SeqItem> Items;
    // SeqCursor is where the next Append goes, and SeqLastStart is where a Join goes.
    float SeqCursor = 0, SeqLastStart = 0;
    // Eased position of the previous pass, compared with the new one to tell whether the sequence
    // is moving backwards.
    float SeqPos = 0;
};

struct Pool
{
    // A deque, because growing it at the end leaves existing slots where they are. A callback may
    // make new tweens while a Slot reference is held further up the call stack.
    std::deque<Slot> Slots;
    // Holds slot index + 1, as handles do, so that 0 can mean no slot.
    std::vector<uint32_t> FreeList;
    struct Entry
    {
        uint32_t Index, Gen;
    };
    std::vector<Entry> Running; ///< top-level tweens in creation order
    bool bHooked = false;
};

Pool& P()
{
    static Pool p = []
    {
        // Slots for a busy screen made up front and listed free so that the lowest is handed out
        // first, as new ones would be: starting a tween in play allocates nothing until more run
        // at once.
        constexpr uint32_t Prepared = 256;
        Pool made;
        made.FreeList.reserve(2 * Prepared);
        for (uint32_t i = 0; i < Prepared; ++i)
            made.Slots.emplace_back();
        // Pushes 256 down to 1, so back() yields 1 first.
        for (uint32_t i = Prepared; i >= 1; --i)
            made.FreeList.push_back(i);
        return made;
    }();
    return p;
}

void ResetHook();
void FrameHook();

// Called by every Make, but registers the hooks once, since bHooked is not cleared again, not even
// by ResetHook.
void EnsureHooks()
{
    Pool& p = P();
    if (p.bHooked) return;
    p.bHooked = true;
    p.Running.reserve(256);
    World::Get().AddHook(World::Phase::AfterRoutines, &FrameHook);
    World::Get().AddHook(World::Phase::Reset, &ResetHook);
}

/// The slot behind a handle, or null when the handle is stale.
Slot* Lookup(uint32_t index, uint32_t gen)
{
    Pool& p = P();
    // Index 0 is the empty handle, and it is also what a callback item passes as its child, so
    // both come back as null here.
    if (index == 0 || index > p.Slots.size()) return nullptr;
    Slot& s = p.Slots[index - 1];
    return s.bUsed && s.Gen == gen ? &s : nullptr;
}
Slot* Lookup(const Tween& t)
{
    return Lookup(t.Index, t.Generation);
}

// Takes a free slot or grows the pool, then lists the tween in Running. It sets the kind,
// duration, ease and creation times each time, which is why Release does not reset those.
Tween Make(Kind k, float duration)
{
    EnsureHooks();
    Pool& p = P();
    uint32_t index;
    if (!p.FreeList.empty())
    {
        index = p.FreeList.back();
        p.FreeList.pop_back();
    }
    else
    {
        p.Slots.emplace_back();
        index = static_cast<uint32_t>(p.Slots.size());
    }
    Slot& s = p.Slots[index - 1];
    s.bUsed = true;
    s.K = k;
    // A negative, infinite or NaN duration becomes 0, and Apply then goes straight to the end
    // value.
    s.Duration = std::max(0.0f, std::isfinite(duration) ? duration : 0.0f);
    // A sequence's ease bends its whole timeline, so it defaults to Linear to let the children run
    // at their own pace.
    s.E = k == Kind::Sequence || k == Kind::Call ? Ease::Linear : Ease::OutQuad;
    s.CreatedGame = Time::TimeSinceStart();
    s.CreatedReal = Time::UnscaledTimeSinceStart();
    p.Running.push_back({index, s.Gen});
    Tween h;
    h.Index = index;
    h.Generation = s.Gen;
    return h;
}

/// Returns a slot to the pool (children of a sequence too). Keeps vector capacity for reuse.
void Release(uint32_t index)
{
    Pool& p = P();
    Slot& s = p.Slots[index - 1];
    if (!s.bUsed) return;
    // Taken out before the slot is reset so the children can still be released below. The emptied
    // vector is handed back afterwards with its storage.
    std::vector<SeqItem> items = std::move(s.Items);
    s.bUsed = false;
    // From here on every handle to this tween is stale, including copies held by callbacks.
    ++s.Gen;
    s.Alive = nullptr;
    s.bHasTarget = false;
    s.Key = s.Raw = nullptr;
    s.N = 0;
    s.Delay = s.Elapsed = 0;
    s.Loops = 1;
    s.Loop = LoopType::Restart;
    s.CurLoop = 0;
    s.bCurve = false;
    s.EaseCurve.Keys.clear();
    s.bUnscaled = s.bPaused = s.bStarted = s.bTicked = false;
    s.bSequenced = s.bCompletedInSeq = false;
    s.LastLocal = 0;
    s.Vibrato = 10;
    s.Elasticity = 1;
    s.PathOpt = {};
    s.Points.clear();
    s.Knots.clear();
    s.Lengths.clear();
    s.Get = nullptr;
    s.Set = nullptr;
    s.OnComplete = s.OnKill = s.OnUpdate = nullptr;
    s.SeqCursor = s.SeqLastStart = s.SeqPos = 0;
    for (SeqItem& it : items)
        if (it.Child) Release(it.Child);
    items.clear();
    s.Items = std::move(items);
    p.FreeList.push_back(index);
}

// A tween without a target, such as a delayed call or a getter tween, does not count as gone.
bool TargetGone(const Slot& s)
{
    return s.bHasTarget && !s.Alive;
}

// ------------------------------------------------------------------ 2. start values and applying a value

Transform& T(const Slot& s)
{
    // Valid only for the transform kinds, and only after TargetGone has been ruled out, because
    // Raw itself does not notice that its object was destroyed.
    return *static_cast<Transform*>(s.Raw);
}

void Store(float* dst, Vec3 v)
{
    dst[0] = v.X;
    dst[1] = v.Y;
    dst[2] = v.Z;
}

/// Point at `u` (0..1) of Catmull-Rom segment `seg` through `knots`; the ends repeat their knot.
Vec3 CatmullRom(const std::vector<Vec3>& knots, size_t seg, float u)
{
    const Vec3& p1 = knots[seg];
    const Vec3& p2 = knots[seg + 1];
    const Vec3& p0 = seg > 0 ? knots[seg - 1] : p1;
    const Vec3& p3 = seg + 2 < knots.size() ? knots[seg + 2] : p2;
    float u2 = u * u, u3 = u2 * u;
    // At u = 0 only p1 * 2 is left and at u = 1 the terms add up to p2 * 2, so after halving the
    // curve passes exactly through both knots. The caller must keep seg + 1 inside the knots.
    return (p1 * 2.0f + (p2 - p0) * u + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * u2 +
            (p1 * 3.0f - p0 - p2 * 3.0f + p3) * u3) *
           0.5f;
}

Vec3 Load3(const float* v)
{
    return {v[0], v[1], v[2]};
}

// Needs From to be captured already, because the start value is the first knot. With bFlat every
// point takes the Z of the start.
void BuildPath(Slot& s)
{
    s.Knots.clear();
    s.Knots.push_back(Load3(s.From));
    for (Vec3 p : s.Points)
        s.Knots.push_back(s.PathOpt.bFlat ? Vec3{p.X, p.Y, s.From[2]} : p);
    // Cumulative lengths over Resolution samples per segment, for constant speed along the path.
    const int res = std::max(1, s.PathOpt.Resolution);
    const size_t segs = s.Knots.size() - 1;
    // Ends up with segs * res + 1 entries beginning at 0, so entry i belongs to segment i / res.
    // Three knots at resolution 10 give 21 entries.
    s.Lengths.clear();
    s.Lengths.push_back(0);
    float total = 0;
    for (size_t seg = 0; seg < segs; ++seg)
    {
        Vec3 prev = s.Knots[seg];
        for (int i = 1; i <= res; ++i)
        {
            Vec3 cur = CatmullRom(s.Knots, seg, static_cast<float>(i) / res);
            total += Vec3::Distance(prev, cur);
            s.Lengths.push_back(total);
            prev = cur;
        }
    }
}

// Turns eased progress into a distance along the path, finds the samples around that distance and
// evaluates the curve there. Equal steps of e therefore cover nearly equal distances, however
// unevenly the knots are spaced.
Vec3 PathPoint(const Slot& s, float e)
{
    const size_t segs = s.Knots.size() - 1;
    // A path without points has the start value as its only knot and stays there.
    if (segs == 0) return s.Knots.front();
    const int res = std::max(1, s.PathOpt.Resolution);
    const float total = s.Lengths.back();
    // Eases may overshoot; the path then holds its end points.
    e = std::clamp(e, 0.0f, 1.0f);
    float sample = 0;
    // With all knots in one place there is no distance to divide by, so the else branch spreads
    // progress evenly over the samples.
    if (total > 1e-6f)
    {
        float want = e * total;
        auto it = std::lower_bound(s.Lengths.begin(), s.Lengths.end(), want);
        // At e = 0 the search returns entry 0. Raising it to 1 keeps i - 1 valid.
        size_t i = static_cast<size_t>(std::max<std::ptrdiff_t>(1, it - s.Lengths.begin()));
        i = std::min(i, s.Lengths.size() - 1);
        float a = s.Lengths[i - 1], b = s.Lengths[i];
        // With lengths 0, 1, 4 and e = 0.5 the wanted distance is 2. It lies a third of the way
        // from entry 1 to entry 2, so sample is 1.33, and at resolution 2 that is u = 0.67 in
        // segment 0.
        sample = static_cast<float>(i - 1) + (b > a ? (want - a) / (b - a) : 0.0f);
    }
    else
        sample = e * static_cast<float>(segs * res);
    float segF = sample / res;
    // At the end of a two-segment path segF is 2, which is no segment. Limiting seg to 1 leaves u
    // = 1, the last knot.
    size_t seg = std::min(static_cast<size_t>(segF), segs - 1);
    float u = std::clamp(segF - static_cast<float>(seg), 0.0f, 1.0f);
    return CatmullRom(s.Knots, seg, u);
}

/// Reads the start value. Called once, when the tween starts (after its delay).
void Capture(Slot& s)
{
    s.bStarted = true;
    switch (s.K)
    {
    case Kind::Position:
    case Kind::Path:
        Store(s.From, T(s).Position());
        break;
    case Kind::LocalPosition:
    case Kind::LocalPath:
    case Kind::PunchPosition:
        Store(s.From, T(s).LocalPosition());
        break;
    case Kind::LocalScale:
    case Kind::PunchScale:
        Store(s.From, T(s).LocalScale());
        break;
    case Kind::RotationZ:
        s.From[0] = T(s).ZAngle();
        // The end angle is built from the captured start, so it can only be known now. To[1] keeps
        // the angle that was asked for.
        s.To[0] = s.From[0] + Mathf::DeltaAngle(s.From[0], s.To[1]);
        break;
    case Kind::LocalRotationZ:
        s.From[0] = T(s).LocalRotation().ZDegrees();
        s.To[0] = s.From[0] + Mathf::DeltaAngle(s.From[0], s.To[1]);
        break;
    case Kind::RotateBy:
    case Kind::PunchRotation:
        s.From[0] = T(s).LocalRotation().ZDegrees();
        // The sum is not wrapped: from 30 degrees, a turn by 720 ends at 750. Apply interpolates
        // the plain number and so makes both full turns.
        if (s.K == Kind::RotateBy) s.To[0] = s.From[0] + s.To[1];
        break;
    case Kind::AnchorPos:
    {
        Vec2 v = static_cast<RectTransform*>(s.Raw)->AnchoredPosition();
        s.From[0] = v.X, s.From[1] = v.Y;
        break;
    }
    case Kind::SizeDelta:
    {
        Vec2 v = static_cast<RectTransform*>(s.Raw)->SizeDelta();
        s.From[0] = v.X, s.From[1] = v.Y;
        break;
    }
    case Kind::Field:
        std::copy_n(static_cast<const float*>(s.Raw), s.N, s.From);
        break;
    case Kind::Getter:
        if (s.Get) s.Get(s.From);
        break;
    case Kind::Call:
    case Kind::Sequence:
        break;
    }
    // Has to follow the switch, since the path begins at the From just stored.
    if (s.K == Kind::Path || s.K == Kind::LocalPath) BuildPath(s);
}

// A custom curve wins over the named ease until SetEase(Ease) clears bCurve.
float EaseOf(const Slot& s, float p)
{
    return s.bCurve ? s.EaseCurve.Evaluate(p) : Easing::Evaluate(s.E, p);
}

/// Offset of a punch at progress p (0..1), as a fraction of the punch: swings of shrinking size, every
/// other one to the far side scaled by the elasticity, ending exactly at 0. Later swings take longer.
float PunchAt(const Slot& s, float p)
{
    // At least one swing, which also keeps the division in key() away from zero. One more segment
    // than swings is needed for the return to rest.
    const int swings = std::max(1, s.Vibrato);
    const int segs = swings + 1;
    const float totalWeight = segs * (segs + 1) * 0.5f;
    // Offset at the k-th turning point. Two swings with elasticity 1 give 0, 1, -0.5, 0, and
    // elasticity 0 turns the far-side swings into a return to rest.
    auto key = [&](int k) -> float
    {
        if (k <= 0 || k > swings) return 0.0f;
        float amp = static_cast<float>(swings - (k - 1)) / swings;
        return (k % 2 == 1) ? amp : -amp * std::clamp(s.Elasticity, 0.0f, 1.0f);
    };
    float acc = 0;
    for (int i = 0; i < segs; ++i)
    {
        // Weights grow 1, 2, 3 and so on. With two swings the three segments take 1/6, 2/6 and 3/6
        // of the duration, so the turns fall at p = 1/6 and 1/2.
        float w = (i + 1) / totalWeight;
        // The last segment takes whatever is left, in case the summed weights round to just under
        // 1.
        if (p <= acc + w || i == segs - 1)
        {
            float u = w > 0 ? std::clamp((p - acc) / w, 0.0f, 1.0f) : 1.0f;
            float a = key(i), b = key(i + 1);
            // The ease shapes each segment on its own, not the punch as a whole.
            return a + (b - a) * EaseOf(s, u);
        }
        acc += w;
    }
    return 0.0f;
}

/// Applies the value at local time `lt` (0..Duration) of loop `loop`.
void Apply(Slot& s, float lt, int loop)
{
    // A duration of 0 counts as finished progress, which avoids the division and lands on the end
    // value.
    const float p = s.Duration > 0 ? std::clamp(lt / s.Duration, 0.0f, 1.0f) : 1.0f;
    float v[4];
    if (s.K == Kind::PunchScale || s.K == Kind::PunchPosition || s.K == Kind::PunchRotation)
    {
        float f = PunchAt(s, p);
        for (int i = 0; i < 3; ++i)
            v[i] = s.From[i] + s.To[i] * f;
    }
    else if (s.K == Kind::Path || s.K == Kind::LocalPath)
        Store(v, PathPoint(s, EaseOf(s, p)));
    else
    {
        const float e = EaseOf(s, p);
        // Incremental loops carry on from where the last one ended: from 0 to 10, halfway through
        // loop 2 with a linear ease, gives 0 + 10 * 2.5 = 25. Punches and paths take the branches
        // above and ignore the loop number.
        const float inc = s.Loop == LoopType::Incremental ? static_cast<float>(loop) : 0.0f;
        // All four components are computed whatever the kind. Those a kind does not use may come
        // from leftovers in the slot, and the switch below does not pass them on.
        for (int i = 0; i < 4; ++i)
            v[i] = s.From[i] + (s.To[i] - s.From[i]) * (e + inc);
    }

    switch (s.K)
    {
    case Kind::Position:
    case Kind::Path:
        T(s).SetPosition(Load3(v));
        break;
    case Kind::LocalPosition:
    case Kind::LocalPath:
    case Kind::PunchPosition:
        T(s).SetLocalPosition(Load3(v));
        break;
    case Kind::LocalScale:
    case Kind::PunchScale:
        T(s).SetLocalScale(Load3(v));
        break;
    case Kind::RotationZ:
        T(s).SetRotation(Quat::FromZ(v[0]));
        break;
    case Kind::LocalRotationZ:
    case Kind::RotateBy:
    case Kind::PunchRotation:
        T(s).SetLocalRotation(Quat::FromZ(v[0]));
        break;
    case Kind::AnchorPos:
        static_cast<RectTransform*>(s.Raw)->SetAnchoredPosition({v[0], v[1]});
        break;
    case Kind::SizeDelta:
        static_cast<RectTransform*>(s.Raw)->SetSizeDelta({v[0], v[1]});
        break;
    case Kind::Field:
        // Writes straight into the component's memory, N floats from Raw, without going through a
        // setter.
        std::copy_n(v, s.N, static_cast<float*>(s.Raw));
        break;
    case Kind::Getter:
        if (s.Set) s.Set(v);
        break;
    case Kind::Call:
    case Kind::Sequence:
        break;
    }
}

// ------------------------------------------------------------------ 3. loops, sequences and the frame pass

float SequenceLength(const Slot& s)
{
    // Adopt moves the cursor past each tween, but a callback leaves it alone. A callback inserted
    // at 5 s into a 3 s sequence is found by the loop and makes the length 5.
    float len = s.SeqCursor;
    for (const SeqItem& it : s.Items)
        len = std::max(len, it.Start + it.Length);
    return len;
}

float LoopLength(const Slot& s)
{
    return s.K == Kind::Sequence ? SequenceLength(s) : s.Duration;
}

/// Seconds a tween takes inside a sequence: its delay plus all its loops (one for an endless tween).
float PlayLength(const Slot& s)
{
    // A delay of 0.5 with three loops of 2 s gives 6.5.
    return s.Delay + LoopLength(s) * static_cast<float>(std::max(1, s.Loops));
}

bool GotoTime(uint32_t index, float t);

/// Plays a sequence's items at position `pos` of the current loop. Returns false when the sequence was
/// freed by one of its callbacks.
bool SequenceGoto(uint32_t index, float pos, bool backwards)
{
    Pool& p = P();
    // Remembered so that each round can tell whether a callback has freed this sequence, or freed
    // it and let the slot be reused.
    const uint32_t gen = p.Slots[index - 1].Gen;
    // Items that callbacks add during this pass are not played until the next one.
    const size_t n = p.Slots[index - 1].Items.size();
    for (size_t k = 0; k < n; ++k)
    {
        Slot& seq = p.Slots[index - 1];
        if (!seq.bUsed || seq.Gen != gen) return false;
        // Going back, the latest items are handled first, so children are undone in the reverse of
        // the order they were added.
        const size_t i = backwards ? n - 1 - k : k;
        if (i >= seq.Items.size()) continue;
        SeqItem& it = seq.Items[i];
        if (!it.Child)
        {
            if (!it.bFired && pos >= it.Start && !backwards)
            {
                // Marked before the call, and the function is copied, because the callback may add
                // items to this sequence or kill it and leave the reference invalid.
                it.bFired = true;
                std::function<void()> fn = it.Fn;
                if (fn) fn();
            }
            continue;
        }
        Slot* child = Lookup(it.Child, it.ChildGen);
        // A child killed on its own is skipped, but its time remains part of the sequence.
        if (!child) continue;
        if (pos < it.Start)
        {
            // Going back before a played child puts it back at its start.
            if (child->bStarted && child->LastLocal > 0 && !TargetGone(*child))
            {
                child->LastLocal = 0;
                if (child->K != Kind::Sequence)
                    Apply(*child, 0, 0);
                else
                    SequenceGoto(it.Child, 0, true);
                child->bCompletedInSeq = false;
            }
            continue;
        }
        // After its end a child is held at Length and applied again on each pass. Moving forward,
        // a later item that animates the same property therefore overwrites an earlier one.
        float local = std::min(pos - it.Start, it.Length);
        if (TargetGone(*child)) continue;
        if (local < child->Delay && !child->bStarted) continue;
        // Captured when the child's turn comes and not when it was added, so it starts from
        // wherever the earlier items have left the target.
        if (!child->bStarted) Capture(*child);
        child->LastLocal = local;
        bool finished = GotoTime(it.Child, std::max(0.0f, local - child->Delay));
        // Looked up again after anything that can run outside code, here a setter or a nested
        // callback, since that may have killed the child.
        child = Lookup(it.Child, it.ChildGen);
        if (!child) continue;
        if (child->OnUpdate)
        {
            // Called through a copy, so a callback that kills its own tween does not destroy the
            // function that is running.
            auto fn = child->OnUpdate;
            fn();
        }
        child = Lookup(it.Child, it.ChildGen);
        // The end value is applied again on later passes, so the flag keeps OnComplete to one call
        // until the child is rewound.
        if (finished && child && !child->bCompletedInSeq)
        {
            child->bCompletedInSeq = true;
            auto fn = child->OnComplete;
            if (fn) fn();
        }
    }
    return true;
}

/// Applies a started tween at time `t` since its start (delay excluded), loops included.
/// Returns true when a finite tween has reached its end.
bool GotoTime(uint32_t index, float t)
{
    Pool& p = P();
    Slot& s = p.Slots[index - 1];
    const float len = LoopLength(s);
    int loop = 0;
    float lt = 0;
    bool finished = false;
    const bool finite = s.Loops >= 0;
    const int loops = std::max(1, s.Loops);
    // Nothing to divide by. A finite tween finishes at once, while an endless one stays at loop 0
    // and does not finish.
    if (len <= 0)
    {
        lt = 0;
        loop = finite ? loops - 1 : 0;
        finished = finite;
    }
    else if (finite && t >= len * loops)
    {
        // The end belongs to the last loop and not to the start of the next: three loops of 2 s at
        // t = 6 give loop 2 at time 2, where the division below would give loop 3 at time 0.
        loop = loops - 1;
        lt = len;
        finished = true;
    }
    else
    {
        // With loops of 2 s, t = 5 gives loop 2 at time 1.
        loop = static_cast<int>(std::floor(t / len));
        lt = t - static_cast<float>(loop) * len;
    }
    // Odd loops of a Yoyo run from the end to the start. Time is mirrored before easing, so the
    // way back retraces the way out, and two loops finish on the start value.
    const bool backwards = s.Loop == LoopType::Yoyo && (loop % 2 == 1);
    if (backwards) lt = len - lt;

    if (s.K == Kind::Sequence)
    {
        // A Yoyo sequence needs no rewind, because its position runs back through the items by
        // itself.
        if (loop != s.CurLoop && s.Loop != LoopType::Yoyo)
        {
            // A new loop of a restarting sequence: rewind its tweens (latest first) and re-arm callbacks.
            s.CurLoop = loop;
            uint32_t gen = s.Gen;
            for (size_t k = s.Items.size(); k-- > 0;)
            {
                SeqItem& it = p.Slots[index - 1].Items[k];
                it.bFired = false;
                if (Slot* c = Lookup(it.Child, it.ChildGen); c && c->bStarted && !TargetGone(*c))
                {
                    c->LastLocal = 0;
                    c->bCompletedInSeq = false;
                    if (c->K != Kind::Sequence) Apply(*c, 0, 0);
                }
            }
            // Putting a child back can run a getter tween's setter, which may have killed this
            // sequence, so its slot is checked before it is used again.
            if (!p.Slots[index - 1].bUsed || p.Slots[index - 1].Gen != gen) return false;
        }
        Slot& sq = p.Slots[index - 1];
        sq.CurLoop = loop;
        // The sequence's own ease is applied to its position as a whole, on top of each child's
        // ease.
        float pos = len > 0 ? EaseOf(sq, lt / len) * len : 0.0f;
        bool wentBack = pos < sq.SeqPos;
        // Stored before the items are played, because afterwards the slot may already have been
        // freed by a callback.
        sq.SeqPos = pos;
        if (!SequenceGoto(index, pos, wentBack)) return false;
        return finished;
    }
    s.CurLoop = loop;
    // An outside setter may free the slot here, so callers look the tween up again before they use
    // it.
    if (!TargetGone(s)) Apply(s, lt, loop);
    return finished;
}

/// Ends a tween: frees its slot first (so the handle reads as done inside callbacks), then runs
/// OnComplete (when completed) and OnKill.
void Finish(uint32_t index, bool completed)
{
    Slot& s = P().Slots[index - 1];
    auto onComplete = std::move(s.OnComplete);
    auto onKill = std::move(s.OnKill);
    // Must be read before Release, which clears the target. When the target has gone, neither
    // callback runs.
    const bool silent = TargetGone(s);
    Release(index);
    if (silent) return;
    if (completed && onComplete) onComplete();
    if (onKill) onKill();
}

// One frame of a top-level tween: step the clock, wait out the delay, capture once, apply, then
// report. Every call that can run outside code is followed by a new Lookup.
void AdvanceOne(uint32_t index, float dt, float udt)
{
    Pool& p = P();
    Slot& s = p.Slots[index - 1];
    if (TargetGone(s))
    {
        Release(index);
        return;
    }
    float step;
    if (!s.bTicked)
    {
        // Count from the moment the tween was made, on its own clock.
        s.bTicked = true;
        // This covers the time between creation and the first pass, so a tween made in the middle
        // of a frame loses none. The dt and udt passed in are used only from the second pass on.
        step = static_cast<float>(s.bUnscaled ? Time::UnscaledTimeSinceStart() - s.CreatedReal
                                              : Time::TimeSinceStart() - s.CreatedGame);
        step = std::max(0.0f, step);
    }
    else
        step = s.bUnscaled ? udt : dt;
    // Comes after bTicked is set, so a tween that is paused on its first pass drops the time since
    // its creation and starts from 0 when played.
    if (s.bPaused) return;
    s.Elapsed += step;
    if (s.Elapsed < s.Delay) return;
    if (!s.bStarted) Capture(s);
    const uint32_t gen = s.Gen;
    bool finished = GotoTime(index, s.Elapsed - s.Delay);
    Slot* live = Lookup(index, gen);
    if (!live) return;
    if (live->OnUpdate)
    {
        auto fn = live->OnUpdate;
        fn();
        live = Lookup(index, gen);
        if (!live) return;
    }
    // OnUpdate or a setter may have destroyed the target. The tween is then dropped without
    // OnComplete or OnKill.
    if (TargetGone(*live))
    {
        Release(index);
        return;
    }
    if (finished) Finish(index, true);
}

void FrameHook()
{
    Tweens::Advance(Time::DeltaTime(), Time::UnscaledDeltaTime());
}

// Frees everything without running callbacks. Slots stay in the pool with a raised generation, so
// handles from before the reset are stale.
void ResetHook()
{
    Pool& p = P();
    // Top-level tweens go first, and sequences release their children with them. The second loop
    // picks up any sequenced slot still in use.
    for (uint32_t i = 1; i <= p.Slots.size(); ++i)
        if (p.Slots[i - 1].bUsed && !p.Slots[i - 1].bSequenced) Release(i);
    for (uint32_t i = 1; i <= p.Slots.size(); ++i)
        if (p.Slots[i - 1].bUsed) Release(i);
    p.Running.clear();
}

void KillIndex(uint32_t index, bool complete)
{
    Slot& s = P().Slots[index - 1];
    if (TargetGone(s))
    {
        Release(index);
        return;
    }
    if (!complete)
    {
        Finish(index, false);
        return;
    }
    const uint32_t gen = s.Gen;
    // Completing a tween that has not started yet still needs its start value, for rotations,
    // paths and punches above all.
    if (!s.bStarted) Capture(s);
    float end = s.Loops >= 0 ? LoopLength(s) * std::max(1, s.Loops)
                             : LoopLength(s) * static_cast<float>(s.CurLoop + 1);
    // GotoTime is no use here: the end of the current loop is a whole multiple of the length,
    // which it reads as the start of the next loop. An odd Yoyo loop ends at time 0.
    if (s.Loops < 0 && s.K != Kind::Sequence)
    {
        // An endless tween completes at the end of its current loop.
        if (!TargetGone(s))
            Apply(s, s.Loop == LoopType::Yoyo && s.CurLoop % 2 ? 0.0f : s.Duration, s.CurLoop);
    }
    else
        GotoTime(index, end);
    // Applying the end may have run callbacks that already killed this tween.
    if (Lookup(index, gen)) Finish(index, true);
}

} // namespace

// ------------------------------------------------------------------ 4. handle operations

Tween& Tween::SetEase(Ease ease)
{
    // Like the other setters, this does nothing on a stale handle and still returns it, so a chain
    // of calls stays valid after the tween has ended.
    if (Slot* s = Lookup(*this))
    {
        s->E = ease;
        s->bCurve = false;
    }
    return *this;
}

Tween& Tween::SetEase(const Curve& curve)
{
    if (Slot* s = Lookup(*this))
    {
        s->EaseCurve.Keys.assign(curve.Keys.begin(), curve.Keys.end());
        s->bCurve = true;
    }
    return *this;
}

Tween& Tween::SetDelay(float seconds)
{
    // Set this before adding the tween to a sequence, which fixes the child's length, delay
    // included, at that moment.
    if (Slot* s = Lookup(*this)) s->Delay = std::max(0.0f, seconds);
    return *this;
}

Tween& Tween::SetLoops(int count, LoopType type)
{
    if (Slot* s = Lookup(*this))
    {
        // Any negative count means endless and is stored as -1, while 0 is raised to one loop.
        s->Loops = count < 0 ? -1 : std::max(1, count);
        s->Loop = type;
    }
    return *this;
}

Tween& Tween::SetUpdate(bool unscaledTime)
{
    // AdvanceOne reads this flag, so it chooses the clock of top-level tweens. Children follow the
    // clock of their sequence.
    if (Slot* s = Lookup(*this)) s->bUnscaled = unscaledTime;
    return *this;
}

Tween& Tween::SetTarget(const Object* target)
{
    if (Slot* s = Lookup(*this))
    {
        // Changes which object the tween is found by and whose end stops it, not what it animates.
        // Null removes the tie.
        s->Key = target;
        s->Alive = const_cast<Object*>(target);
        s->bHasTarget = target != nullptr;
    }
    return *this;
}

Tween& Tween::SetTarget(const Transform& target)
{
    if (Slot* s = Lookup(*this))
    {
        s->Key = &target;
        s->Alive = &target.GetGameObject();
        s->bHasTarget = true;
    }
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn)
{
    if (Slot* s = Lookup(*this)) s->OnComplete = std::move(fn);
    return *this;
}

Tween& Tween::OnKill(std::function<void()> fn)
{
    if (Slot* s = Lookup(*this)) s->OnKill = std::move(fn);
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> fn)
{
    if (Slot* s = Lookup(*this)) s->OnUpdate = std::move(fn);
    return *this;
}

void Tween::Kill(bool complete)
{
    if (Lookup(*this)) KillIndex(Index, complete);
}

void Tween::Pause()
{
    // Holds top-level tweens, because AdvanceOne checks it. Children of a sequence are placed by
    // the sequence, so pause that instead.
    if (Slot* s = Lookup(*this)) s->bPaused = true;
}

void Tween::Play()
{
    if (Slot* s = Lookup(*this)) s->bPaused = false;
}

bool Tween::IsActive() const
{
    Slot* s = Lookup(*this);
    return s && !TargetGone(*s);
}

bool Tween::IsPlaying() const
{
    Slot* s = Lookup(*this);
    return s && !TargetGone(*s) && !s->bPaused;
}

float Tween::Duration() const
{
    Slot* s = Lookup(*this);
    // Length of a single loop, without the delay. For a sequence it grows as items are added.
    return s ? LoopLength(*s) : 0.0f;
}

float Tween::Elapsed() const
{
    Slot* s = Lookup(*this);
    // Runs on across loops and reads 0 during the delay.
    return s ? std::max(0.0f, s->Elapsed - s->Delay) : 0.0f;
}

namespace
{
/// Takes `t` into sequence `seq` at `start`. False (with a warning) when `t` cannot join.
bool Adopt(const Tween& seq, const Tween& t, float start)
{
    Slot* sq = Lookup(seq);
    Slot* child = Lookup(t);
    if (!sq || sq->K != Kind::Sequence) return false;
    if (!child || child == sq)
    {
        Log::Warning("A finished, killed or invalid tween cannot be added to a sequence");
        return false;
    }
    // A tween that has moved has already used part of its time and may have captured its start, so
    // it cannot be placed on a new timeline.
    if (child->bSequenced || child->bStarted || child->Elapsed > 0)
    {
        Log::Warning("A tween that is already playing or in a sequence cannot be added to another");
        return false;
    }
    if (child->Loops < 0)
    {
        Log::Warning("An endless tween plays one loop inside a sequence");
        child->Loops = 1;
    }
    // From now on Advance skips the child and drops its Running entry, leaving the sequence alone
    // to drive it.
    child->bSequenced = true;
    child->bTicked = true;
    SeqItem it;
    it.Start = start;
    // Fixed here, so a delay or loop count set on the child later does not change its place in the
    // sequence.
    it.Length = PlayLength(*child);
    it.Child = t.Index;
    it.ChildGen = t.Generation;
    sq = Lookup(seq);
    sq->Items.push_back(std::move(it));
    sq->SeqLastStart = start;
    // The cursor only moves forward. With the cursor at 3, a tween inserted at 1 that lasts 1.5
    // ends at 2.5 and leaves it at 3.
    sq->SeqCursor = std::max(sq->SeqCursor, start + sq->Items.back().Length);
    return true;
}
} // namespace

Sequence& Sequence::Append(Tween t)
{
    if (Slot* s = Lookup(*this)) Adopt(*this, t, s->SeqCursor);
    return *this;
}

Sequence& Sequence::Join(Tween t)
{
    if (Slot* s = Lookup(*this)) Adopt(*this, t, s->SeqLastStart);
    return *this;
}

Sequence& Sequence::Insert(float seconds, Tween t)
{
    if (Lookup(*this)) Adopt(*this, t, std::max(0.0f, seconds));
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds)
{
    // Leaves SeqLastStart alone, so a Join after an interval still starts together with the last
    // added tween.
    if (Slot* s = Lookup(*this)) s->SeqCursor += std::max(0.0f, seconds);
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn)
{
    if (Slot* s = Lookup(*this)) InsertCallback(s->SeqCursor, std::move(fn));
    return *this;
}

Sequence& Sequence::InsertCallback(float seconds, std::function<void()> fn)
{
    // A callback moves neither the cursor nor SeqLastStart, so an Append that follows starts at
    // the same moment as an appended callback.
    if (Slot* s = Lookup(*this))
    {
        SeqItem it;
        it.Start = std::max(0.0f, seconds);
        it.Fn = std::move(fn);
        s->Items.push_back(std::move(it));
    }
    return *this;
}

// ------------------------------------------------------------------ 5. makers

namespace Tweens
{
namespace
{
// Lookup cannot fail right after Make, so the result is used unchecked. Lifetime is watched
// through the GameObject, while Raw and Key are the Transform itself.
Tween OnTransform(Kind k, Transform& t, float duration)
{
    Tween h = Make(k, duration);
    Slot& s = *Lookup(h);
    s.Raw = &t;
    s.Key = &t;
    s.Alive = &t.GetGameObject();
    s.bHasTarget = true;
    s.N = 3;
    return h;
}

// raw must point into target, or to target itself, because the tween stops touching it only when
// target has gone.
Tween OnComponent(Kind k, Object& target, void* raw, int n, float duration)
{
    Tween h = Make(k, duration);
    Slot& s = *Lookup(h);
    s.Raw = raw;
    s.Key = &target;
    s.Alive = &target;
    s.bHasTarget = true;
    s.N = static_cast<uint8_t>(n);
    return h;
}

void SetTo(Tween h, Vec3 v)
{
    Store(Lookup(h)->To, v);
}

Tween PathTween(Kind k, Transform& t, std::span<const Vec3> points, float duration, PathOptions o)
{
    Tween h = OnTransform(k, t, duration);
    Slot& s = *Lookup(h);
    // Copied, since the span belongs to the caller and the path is not built until the tween
    // starts.
    s.Points.assign(points.begin(), points.end());
    s.PathOpt = o;
    return h;
}

Tween Punch(Kind k, Transform& t, Vec3 punch, float duration, int vibrato, float elasticity)
{
    Tween h = OnTransform(k, t, duration);
    Slot& s = *Lookup(h);
    // An offset from the start value and not an end value. The punch returns to where it began.
    Store(s.To, punch);
    s.Vibrato = vibrato;
    s.Elasticity = elasticity;
    return h;
}

// Holds at most four components, the size of To. It has no target, so if the functions refer to an
// object, SetTarget is needed for the tween to end with it.
Tween Getter(int n, std::function<void(float*)> get, std::function<void(const float*)> set, const float* to,
             float duration)
{
    Tween h = Make(Kind::Getter, duration);
    Slot& s = *Lookup(h);
    s.N = static_cast<uint8_t>(n);
    s.Get = std::move(get);
    s.Set = std::move(set);
    std::copy_n(to, n, s.To);
    return h;
}
} // namespace

Tween Move(Transform& t, Vec3 to, float duration)
{
    Tween h = OnTransform(Kind::Position, t, duration);
    SetTo(h, to);
    return h;
}

Tween LocalMove(Transform& t, Vec3 to, float duration)
{
    Tween h = OnTransform(Kind::LocalPosition, t, duration);
    SetTo(h, to);
    return h;
}

Tween Scale(Transform& t, Vec3 to, float duration)
{
    Tween h = OnTransform(Kind::LocalScale, t, duration);
    SetTo(h, to);
    return h;
}

Tween Scale(Transform& t, float to, float duration)
{
    return Scale(t, Vec3{to, to, to}, duration);
}

Tween Rotate(Transform& t, float zDegrees, float duration)
{
    Tween h = OnTransform(Kind::RotationZ, t, duration);
    // Goes into To[1] because Capture overwrites To[0] with the end angle.
    Lookup(h)->To[1] = zDegrees;
    return h;
}

Tween LocalRotate(Transform& t, float zDegrees, float duration)
{
    Tween h = OnTransform(Kind::LocalRotationZ, t, duration);
    Lookup(h)->To[1] = zDegrees;
    return h;
}

Tween RotateBy(Transform& t, float deltaDegrees, float duration)
{
    Tween h = OnTransform(Kind::RotateBy, t, duration);
    Lookup(h)->To[1] = deltaDegrees;
    return h;
}

Tween Path(Transform& t, std::span<const Vec3> points, float duration, PathOptions options)
{
    return PathTween(Kind::Path, t, points, duration, options);
}

Tween LocalPath(Transform& t, std::span<const Vec3> points, float duration, PathOptions options)
{
    return PathTween(Kind::LocalPath, t, points, duration, options);
}

Tween PunchScale(Transform& t, Vec3 punch, float duration, int vibrato, float elasticity)
{
    return Punch(Kind::PunchScale, t, punch, duration, vibrato, elasticity);
}

Tween PunchPosition(Transform& t, Vec3 punch, float duration, int vibrato, float elasticity)
{
    return Punch(Kind::PunchPosition, t, punch, duration, vibrato, elasticity);
}

Tween PunchRotation(Transform& t, float punchDegrees, float duration, int vibrato, float elasticity)
{
    // The angle travels in X, as rotation kinds read only the first component.
    return Punch(Kind::PunchRotation, t, {punchDegrees, 0, 0}, duration, vibrato, elasticity);
}

Tween AnchorPos(RectTransform& r, Vec2 to, float duration)
{
    Tween h = OnComponent(Kind::AnchorPos, r, &r, 2, duration);
    // Widened to a Vec3 for Store. The third component is not read for this kind.
    Store(Lookup(h)->To, Vec3{to});
    return h;
}

Tween SizeDelta(RectTransform& r, Vec2 to, float duration)
{
    Tween h = OnComponent(Kind::SizeDelta, r, &r, 2, duration);
    Store(Lookup(h)->To, Vec3{to});
    return h;
}

namespace
{
Tween FadeField(Object& target, Color& c, float alpha, float duration)
{
    Tween h = OnComponent(Kind::Field, target, &c.A, 1, duration);
    Lookup(h)->To[0] = alpha;
    return h;
}
Tween ColorField(Object& target, Color& c, Color to, float duration)
{
    // Starts at R and covers four floats, which relies on the layout asserted below.
    Tween h = OnComponent(Kind::Field, target, &c.R, 4, duration);
    float* d = Lookup(h)->To;
    d[0] = to.R, d[1] = to.G, d[2] = to.B, d[3] = to.A;
    return h;
}
// Colour tweens write R, G, B, A as four consecutive floats.
static_assert(sizeof(Color) == 4 * sizeof(float) && offsetof(Color, A) == 3 * sizeof(float));
} // namespace

Tween Fade(Graphic& g, float alpha, float duration)
{
    return FadeField(g, g.Tint, alpha, duration);
}
Tween Fade(SpriteRenderer& r, float alpha, float duration)
{
    return FadeField(r, r.Tint, alpha, duration);
}
Tween Fade(TextMesh& t, float alpha, float duration)
{
    return FadeField(t, t.Style.Tint, alpha, duration);
}
Tween Fade(CanvasGroup& g, float alpha, float duration)
{
    Tween h = OnComponent(Kind::Field, g, &g.Alpha, 1, duration);
    Lookup(h)->To[0] = alpha;
    return h;
}
Tween ColorTo(Graphic& g, Color to, float duration)
{
    return ColorField(g, g.Tint, to, duration);
}
Tween ColorTo(SpriteRenderer& r, Color to, float duration)
{
    return ColorField(r, r.Tint, to, duration);
}
Tween ColorTo(TextMesh& t, Color to, float duration)
{
    return ColorField(t, t.Style.Tint, to, duration);
}

Tween FillAmount(Image& image, float to, float duration)
{
    Tween h = OnComponent(Kind::Field, image, &image.FillAmount, 1, duration);
    Lookup(h)->To[0] = to;
    return h;
}

Tween ToFloat(std::function<float()> get, std::function<void(float)> set, float to, float duration)
{
    // An empty getter reads as 0 and an empty setter is skipped. Passing the address of the
    // parameter is fine, since Getter copies the value before it returns.
    return Getter(
        1, [get = std::move(get)](float* o) { o[0] = get ? get() : 0.0f; },
        [set = std::move(set)](const float* v)
        {
            if (set) set(v[0]);
        },
        &to, duration);
}

Tween ToVec2(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 to, float duration)
{
    const float t[2] = {to.X, to.Y};
    return Getter(
        2,
        [get = std::move(get)](float* o)
        {
            Vec2 v = get ? get() : Vec2{};
            o[0] = v.X, o[1] = v.Y;
        },
        [set = std::move(set)](const float* v)
        {
            if (set) set({v[0], v[1]});
        },
        t, duration);
}

Tween ToVec3(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 to, float duration)
{
    const float t[3] = {to.X, to.Y, to.Z};
    return Getter(
        3, [get = std::move(get)](float* o) { Store(o, get ? get() : Vec3{}); },
        [set = std::move(set)](const float* v)
        {
            if (set) set(Load3(v));
        },
        t, duration);
}

Tween ToColor(std::function<Color()> get, std::function<void(Color)> set, Color to, float duration)
{
    const float t[4] = {to.R, to.G, to.B, to.A};
    return Getter(
        4,
        [get = std::move(get)](float* o)
        {
            Color c = get ? get() : Color{};
            o[0] = c.R, o[1] = c.G, o[2] = c.B, o[3] = c.A;
        },
        [set = std::move(set)](const float* v)
        {
            if (set) set({v[0], v[1], v[2], v[3]});
        },
        t, duration);
}

Tween DelayedCall(float seconds, std::function<void()> fn, bool unscaledTime)
{
    // The wait is the duration and not a delay, and fn runs as OnComplete. Killing the tween
    // cancels the call, while killing it with complete runs it at once.
    Tween h = Make(Kind::Call, seconds);
    Slot& s = *Lookup(h);
    s.OnComplete = std::move(fn);
    s.bUnscaled = unscaledTime;
    return h;
}

Sequence NewSequence()
{
    // The duration stays 0, as a sequence takes its length from its items.
    return Sequence(Make(Kind::Sequence, 0));
}

namespace
{
template <typename Match> int KillWhere(Match match, bool complete)
{
    Pool& p = P();
    int killed = 0;
    // The size is read anew each round and the entry is copied, because callbacks may add tweens
    // while this runs. Those are tested as well.
    for (size_t i = 0; i < p.Running.size(); ++i)
    {
        Pool::Entry e = p.Running[i];
        Slot* s = Lookup(e.Index, e.Gen);
        // Children are passed over and not counted. They end with their sequence.
        if (!s || s->bSequenced || !match(*s)) continue;
        ++killed;
        KillIndex(e.Index, complete);
    }
    return killed;
}
} // namespace

int KillTarget(const Object* target, bool complete)
{
    if (!target) return 0;
    return KillWhere([target](const Slot& s) { return s.Key == target; }, complete);
}

int KillTarget(const Transform& target, bool complete)
{
    return KillWhere([&target](const Slot& s) { return s.Key == &target; }, complete);
}

int KillAll(bool complete)
{
    return KillWhere([](const Slot&) { return true; }, complete);
}

namespace
{
bool IsTweeningKey(const void* key)
{
    // Looks at top-level tweens only, so an object animated just by a sequence's child reads as
    // not tweening. Paused and delayed tweens do count.
    for (const Pool::Entry& e : P().Running)
        if (Slot* s = Lookup(e.Index, e.Gen); s && !s->bSequenced && s->Key == key && !TargetGone(*s))
            return true;
    return false;
}
} // namespace

bool IsTweening(const Object* target)
{
    return target && IsTweeningKey(target);
}
bool IsTweening(const Transform& target)
{
    return IsTweeningKey(&target);
}

int ActiveCount()
{
    int n = 0;
    // Unlike IsTweening, this counts children of sequences too, each beside its sequence.
    for (const Slot& s : P().Slots)
        n += s.bUsed && !TargetGone(s);
    return n;
}

int PoolCapacity()
{
    // Starts at 256 and does not shrink, so a higher number shows the most slots ever needed at
    // once.
    return static_cast<int>(P().Slots.size());
}

void Advance(float dt, float udt)
{
    Pool& p = P();
    // Tweens made by callbacks during this pass wait for the next one, where their first step
    // makes up the time since creation.
    const size_t n = p.Running.size();
    for (size_t i = 0; i < n; ++i)
    {
        // Copied and reached by index, because a callback that makes a tween can reallocate
        // Running.
        Pool::Entry e = p.Running[i];
        Slot* s = Lookup(e.Index, e.Gen);
        if (!s || s->bSequenced) continue;
        AdvanceOne(e.Index, dt, udt);
    }
    // Done after the loop so that entries do not shift while it runs. Ended tweens and those taken
    // into a sequence are dropped, and the rest keep their order.
    std::erase_if(p.Running,
                  [](const Pool::Entry& e)
                  {
                      Slot* s = Lookup(e.Index, e.Gen);
                      return !s || s->bSequenced;
                  });
}

} // namespace Tweens

} // namespace Engine
