// Index of this file
//   Shapes          world-space shapes, bounds and overlap tests
//   State           slots, broadphases (trees and grids), pair and ignore maps, event queue
//   Pairs           broadphase pairs, beginning and ending contacts, queueing events
//   Lifetime        Create, Destroy, IsValid
//   Collider state  setters and getters
//   Layers          names, the collision matrix and grid layers
//   Ignores         IgnorePair
//   Step            re-testing changed colliders
//   Delivery        DeliverEvents
//   Queries         OverlapCircle, OverlapPoint, Stats
#include "engine/physics/PhysicsServer.h"

#include "engine/core/Log.h"
#include "engine/physics/internal/CellGrid.h"
#include "engine/physics/internal/PairMap.h"
#include "engine/physics/internal/SmallList.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <string>

namespace Engine
{
namespace
{
using PhysicsInternal::PairMap;

// ---- Shapes -------------------------------------------------------------------------------

/// A collider's shape as placed in the world, refreshed whenever its transform or shape changes.
struct WorldShape
{
    ShapeKind Kind = ShapeKind::Circle;
    Vec2 Center;
    float Radius = 0; ///< circle
    Vec2 Half;        ///< box half extents
    float Cos = 1, Sin = 0;
};

bool Finite(float v)
{
    return std::isfinite(v);
}
bool Finite(Vec2 v)
{
    return std::isfinite(v.X) && std::isfinite(v.Y);
}

b2Vec2 ToB2(Vec2 v)
{
    return {v.X, v.Y};
}

b2AABB Bounds(const WorldShape& w)
{
    float ex = w.Radius, ey = w.Radius;
    if (w.Kind == ShapeKind::Box)
    {
        float c = std::fabs(w.Cos), s = std::fabs(w.Sin);
        ex = c * w.Half.X + s * w.Half.Y;
        ey = s * w.Half.X + c * w.Half.Y;
    }
    b2AABB box;
    box.lowerBound = {w.Center.X - ex, w.Center.Y - ey};
    box.upperBound = {w.Center.X + ex, w.Center.Y + ey};
    return box;
}

/// `p` in the box's own frame, relative to its centre.
Vec2 ToBoxFrame(const WorldShape& box, Vec2 p)
{
    Vec2 d = p - box.Center;
    return {box.Cos * d.X + box.Sin * d.Y, -box.Sin * d.X + box.Cos * d.Y};
}

bool CircleBox(const WorldShape& circle, const WorldShape& box)
{
    Vec2 local = ToBoxFrame(box, circle.Center);
    Vec2 nearest{std::clamp(local.X, -box.Half.X, box.Half.X), std::clamp(local.Y, -box.Half.Y, box.Half.Y)};
    return (local - nearest).SqrLength() < circle.Radius * circle.Radius ||
           (std::fabs(local.X) < box.Half.X && std::fabs(local.Y) < box.Half.Y);
}

bool BoxBox(const WorldShape& a, const WorldShape& b)
{
    b2PolygonShape pa, pb;
    pa.SetAsBox(a.Half.X, a.Half.Y);
    pb.SetAsBox(b.Half.X, b.Half.Y);
    // Triggers have no skin: boxes overlap only where they really do.
    pa.m_radius = 0;
    pb.m_radius = 0;
    b2Transform xa, xb;
    xa.p = ToB2(a.Center);
    xa.q.c = a.Cos;
    xa.q.s = a.Sin;
    xb.p = ToB2(b.Center);
    xb.q.c = b.Cos;
    xb.q.s = b.Sin;
    return b2TestOverlap(&pa, 0, &pb, 0, xa, xb);
}

bool ShapesOverlap(const WorldShape& a, const WorldShape& b)
{
    if (a.Kind == ShapeKind::Circle && b.Kind == ShapeKind::Circle)
    {
        float r = a.Radius + b.Radius;
        return (a.Center - b.Center).SqrLength() < r * r;
    }
    if (a.Kind == ShapeKind::Circle) return CircleBox(a, b);
    if (b.Kind == ShapeKind::Circle) return CircleBox(b, a);
    return BoxBox(a, b);
}

// Fat boxes. The tree pads every box by b2_aabbExtension. A collider that moved gets more: a margin
// on every side that grows with its last move (a turning mover drifts sideways as well) and a
// stretch ahead along that move, so steady motion leaves its box only every dozen steps or so;
// each exit costs a tree search and a re-insertion. A jump longer than MaxPredictedMove (a
// respawn) is not a motion to extrapolate: the box is the shape's own.
constexpr float PredictFactor = 16.0f; ///< steps of the last move the box reaches ahead...
constexpr float MaxStretch = 4.0f;     ///< ...but never further than this
constexpr float MovePad = 0.5f;        ///< margin on every side of a box that moved...
constexpr float PadPerMove = 4.0f;     ///< ...plus this many lengths of the last move...
constexpr float MaxMovePad = 1.0f;     ///< ...up to this
constexpr float MaxPredictedMove = 1.0f;
/// Cell sizes a grid layer accepts, in world units.
constexpr float MinGridCell = 0.25f;
constexpr float MaxGridCell = 1024.0f;
/// A fat box wider than any margin and stretch would make it (the shape shrank, or an old stretch
/// points the wrong way after a jump) is rebuilt so it does not keep pairs alive for nothing.
constexpr float LooseLimit = b2_aabbExtension + MovePad + MaxMovePad + MaxStretch + 0.5f;

b2AABB Stretched(b2AABB box, Vec2 move)
{
    const float length = move.Length();
    if (length > MaxPredictedMove) return box;
    const float pad = MovePad + std::min(PadPerMove * length, MaxMovePad);
    box.lowerBound.x -= pad;
    box.lowerBound.y -= pad;
    box.upperBound.x += pad;
    box.upperBound.y += pad;
    move *= length * PredictFactor > MaxStretch ? MaxStretch / length : PredictFactor;
    (move.X < 0 ? box.lowerBound.x : box.upperBound.x) += move.X;
    (move.Y < 0 ? box.lowerBound.y : box.upperBound.y) += move.Y;
    return box;
}

bool TooLoose(const b2AABB& fat, const b2AABB& tight)
{
    return tight.lowerBound.x - fat.lowerBound.x > LooseLimit ||
           tight.lowerBound.y - fat.lowerBound.y > LooseLimit ||
           fat.upperBound.x - tight.upperBound.x > LooseLimit ||
           fat.upperBound.y - tight.upperBound.y > LooseLimit;
}

bool ContainsPoint(const WorldShape& w, Vec2 p)
{
    if (w.Kind == ShapeKind::Circle) return (p - w.Center).SqrLength() <= w.Radius * w.Radius;
    Vec2 local = ToBoxFrame(w, p);
    return std::fabs(local.X) <= w.Half.X && std::fabs(local.Y) <= w.Half.Y;
}

template <typename F> struct TreeQuery
{
    F Fn;
    bool QueryCallback(int32 proxy)
    {
        Fn(proxy);
        return true;
    }
};
template <typename F> void QueryTree(const b2DynamicTree& tree, const b2AABB& box, F&& fn)
{
    TreeQuery<F&> q{fn};
    tree.Query(&q, box);
}

// ---- State --------------------------------------------------------------------------------

struct Collider
{
    uint32_t Generation = 1;
    bool Alive = false;
    bool Enabled = false;
    bool Dirty = false; ///< listed for re-testing at the next Step
    ShapeKind Shape = ShapeKind::Circle;
    uint8_t Layer = 0;
    float Radius = 0.5f;
    Vec2 Size{1, 1};
    Vec2 Offset;
    Vec2 Position;
    float Angle = 0;
    Vec2 Scale{1, 1};
    bool NeedsQuery = false; ///< its fat box changed or its filters widened: look for new pairs
    int32_t Proxy = b2_nullNode;
    uint32_t EvaluatedStep = 0;
    WorldShape World;
    b2AABB Fat{};                       ///< copy of the proxy's fat box, kept here for locality
    PhysicsInternal::SmallList<6> Near; ///< partners in a broadphase pair with this one
    uint64_t UserData = 0;
    PhysicsInternal::SmallList<4> Ignored; ///< slots this one never touches
};

/// Two enabled colliders whose fat boxes overlapped when last looked at and whose filters let
/// them touch. Only pairs are narrow-phase tested, so a collider moving inside its fat box never
/// searches the tree.
struct Pair
{
    uint32_t Serial = 0;   ///< tells a re-begun contact from the one a queued Begin was for
    uint8_t Delivered = 0; ///< bit 0: the lower slot got its Begin; bit 1: the higher slot
    bool Touching = false;
};

struct QueuedEvent
{
    ContactEvent Event;
    uint32_t Serial = 0;
};

uint8_t SideBit(uint32_t self, uint32_t other)
{
    return self < other ? 1 : 2;
}

template <typename List> void EraseOne(List& v, uint32_t value, PhysicsInternal::BlockStore& store)
{
    for (std::size_t i = 0; i < v.size(); ++i)
        if (v[i] == value)
        {
            v[i] = v.back();
            v.pop_back(store);
            return;
        }
}

std::string IdText(ColliderId id)
{
    return "{index " + std::to_string(id.Index) + ", generation " + std::to_string(id.Generation) + "}";
}

void Warn(const char* fn, const std::string& what)
{
    Log::Warning(std::string("PhysicsServer::") + fn + ": " + what);
}

const char* const DefaultLayerNames[] = {"Default", "Borders", "WormBody", "WormHead", "Pickups", "UI"};

} // namespace

struct PhysicsServer::State
{
    /// Blocks of the partner and ignore lists that outgrow their records; declared first so that it
    /// outlives the records pointing into it.
    PhysicsInternal::BlockStore Blocks;
    std::vector<Collider> Slots;
    std::vector<uint32_t> FreeSlots;
    std::vector<uint32_t> Dirty;
    std::vector<uint64_t> Scratch;
    /// One broadphase per layer, so a collider searches only the layers it may touch: a tree, or a
    /// grid of cells for the layers given one.
    std::array<b2DynamicTree, LayerCount> Trees;
    std::array<std::unique_ptr<PhysicsInternal::CellGrid>, LayerCount> Grids;
    PairMap<Pair> Pairs;
    PairMap<uint8_t> Ignores;
    std::vector<QueuedEvent> Queue;
    std::array<std::string, LayerCount> LayerNames;
    std::array<uint32_t, LayerCount> LayerMasks;
    uint32_t StepCount = 0;
    uint32_t NextSerial = 1;
    uint32_t LiveCount = 0;
    uint32_t TouchingCount = 0;
    uint32_t EnabledCount = 0;
    uint32_t MovedLastStep = 0;
    uint32_t ReinsertedLastStep = 0;
    uint32_t ReinsertedSinceStep = 0;
    bool Delivering = false;

    State()
    {
        for (std::size_t i = 0; i < std::size(DefaultLayerNames); ++i)
            LayerNames[i] = DefaultLayerNames[i];
        LayerMasks.fill(AllLayers);
    }

    Collider* Find(ColliderId id)
    {
        if (id.Index >= Slots.size()) return nullptr;
        Collider& c = Slots[id.Index];
        return c.Alive && c.Generation == id.Generation ? &c : nullptr;
    }
    Collider* Get(ColliderId id, const char* fn)
    {
        Collider* c = Find(id);
        if (!c) Warn(fn, "invalid collider id " + IdText(id));
        return c;
    }
    ColliderId IdOf(uint32_t slot) const { return {slot, Slots[slot].Generation}; }

    /// Starts loading the lines of a record that placing and re-testing it use: the header through
    /// the partner list.
    void PrefetchSlot(uint32_t slot) const
    {
        const char* at = reinterpret_cast<const char*>(&Slots[slot]);
        for (std::size_t line = 0; line < offsetof(Collider, Near) + 64; line += 64)
            __builtin_prefetch(at + line, 1);
    }

    bool LayersAllow(const Collider& a, const Collider& b) const
    {
        return (LayerMasks[a.Layer] >> b.Layer) & 1u;
    }

    void MarkDirty(uint32_t slot, bool needsQuery = false)
    {
        Collider& c = Slots[slot];
        c.NeedsQuery |= needsQuery;
        if (c.Dirty || !c.Enabled) return;
        c.Dirty = true;
        Dirty.push_back(slot);
    }

    /// Refreshes the world shape and the broadphase proxy after a change of transform or shape.
    void Refresh(uint32_t slot)
    {
        Collider& c = Slots[slot];
        Vec2 oldCenter = c.World.Center;
        WorldShape& w = c.World;
        w.Kind = c.Shape;
        Vec2 offset{c.Offset.X * c.Scale.X, c.Offset.Y * c.Scale.Y};
        // Only a box's outline and a shape's offset turn with the collider: a circle on its centre
        // (a worm's segment) needs no sine or cosine.
        if (c.Angle == 0 || (c.Shape != ShapeKind::Box && offset.X == 0 && offset.Y == 0))
        {
            w.Cos = 1;
            w.Sin = 0;
        }
        else
        {
            float rad = c.Angle * Deg2Rad;
            w.Cos = std::cos(rad);
            w.Sin = std::sin(rad);
        }
        w.Center =
            c.Position + Vec2{w.Cos * offset.X - w.Sin * offset.Y, w.Sin * offset.X + w.Cos * offset.Y};
        w.Radius = c.Radius * std::max(std::fabs(c.Scale.X), std::fabs(c.Scale.Y));
        w.Half = {std::fabs(c.Size.X * c.Scale.X) * 0.5f, std::fabs(c.Size.Y * c.Scale.Y) * 0.5f};
        if (c.Shape == ShapeKind::Box) w.Radius = 0;
        bool reinserted = false;
        if (c.Proxy != b2_nullNode)
        {
            const b2AABB tight = Bounds(w);
            if (!c.Fat.Contains(tight) || TooLoose(c.Fat, tight))
            {
                RemoveProxy(slot);
                InsertProxy(slot, c.Layer, Stretched(tight, w.Center - oldCenter));
                ++ReinsertedSinceStep;
                reinserted = true;
            }
        }
        // Without partners and within its fat box, the collider has no contact that could change,
        // and a pair with it can only begin at the tree search of a collider that left its own box
        // (which judges new pairs at once): Step need not look at it.
        if (reinserted || c.NeedsQuery || !c.Near.empty() || c.Proxy == b2_nullNode)
            MarkDirty(slot, reinserted);
    }

    // ---- Pairs --------------------------------------------------------------------------

    void Enqueue(ContactKind kind, uint32_t self, uint32_t other, uint32_t serial)
    {
        const Collider& s = Slots[self];
        const Collider& o = Slots[other];
        Queue.push_back(
            {ContactEvent{kind, IdOf(self), IdOf(other), s.UserData, o.UserData, s.Layer, o.Layer}, serial});
    }

    bool MayPair(uint32_t a, uint32_t b) const
    {
        const Collider& ca = Slots[a];
        const Collider& cb = Slots[b];
        return ca.Enabled && cb.Enabled && LayersAllow(ca, cb) &&
               !Ignores.Contains(PairMap<uint8_t>::Key(a, b));
    }

    Pair& AddPair(uint32_t a, uint32_t b)
    {
        Slots[a].Near.push_back(b, Blocks);
        Slots[b].Near.push_back(a, Blocks);
        return Pairs.Insert(PairMap<Pair>::Key(a, b), Pair{});
    }

    void Begin(Pair& pair, uint32_t a, uint32_t b)
    {
        pair.Serial = NextSerial++;
        if (NextSerial == 0) NextSerial = 1;
        pair.Touching = true;
        pair.Delivered = 0;
        ++TouchingCount;
        Enqueue(ContactKind::Begin, a, b, pair.Serial);
        Enqueue(ContactKind::Begin, b, a, pair.Serial);
    }

    void End(Pair& pair, uint32_t a, uint32_t b)
    {
        if (!pair.Touching) return;
        pair.Touching = false;
        --TouchingCount;
        // A side whose Begin was never delivered hears nothing of the end either.
        if (pair.Delivered & SideBit(a, b)) Enqueue(ContactKind::End, a, b, pair.Serial);
        if (pair.Delivered & SideBit(b, a)) Enqueue(ContactKind::End, b, a, pair.Serial);
        pair.Delivered = 0;
    }

    /// Narrow phase of one pair: begins or ends its contact.
    void Update(Pair& pair, uint32_t a, uint32_t b)
    {
        bool overlap = ShapesOverlap(Slots[a].World, Slots[b].World);
        if (overlap && !pair.Touching)
            Begin(pair, a, b);
        else if (!overlap && pair.Touching)
            End(pair, a, b);
    }

    /// Forgets the pair {a, b}, ending its contact first.
    void RemovePair(uint32_t a, uint32_t b)
    {
        uint64_t key = PairMap<Pair>::Key(a, b);
        Pair* pair = Pairs.Find(key);
        if (!pair) return;
        End(*pair, a, b);
        Pairs.Erase(key);
        EraseOne(Slots[a].Near, b, Blocks);
        EraseOne(Slots[b].Near, a, Blocks);
    }

    void RemoveAllPairs(uint32_t slot)
    {
        while (!Slots[slot].Near.empty())
            RemovePair(slot, Slots[slot].Near.back());
    }

    /// Removes the pairs of `slot` whose partner fails `keep`.
    template <typename Keep> void RemovePairsUnless(uint32_t slot, Keep&& keep)
    {
        auto& near = Slots[slot].Near;
        for (std::size_t n = 0; n < near.size();)
        {
            uint32_t other = near[n];
            if (keep(Slots[other]))
                ++n;
            else
                RemovePair(slot, other); // swaps the last partner into position n
        }
    }

    void SetEnabled(uint32_t slot, bool enabled)
    {
        Collider& c = Slots[slot];
        if (c.Enabled == enabled) return;
        if (enabled)
        {
            c.Enabled = true;
            ++EnabledCount;
            InsertProxy(slot, c.Layer, Bounds(c.World));
            MarkDirty(slot, true);
        }
        else
        {
            RemoveAllPairs(slot);
            RemoveProxy(slot);
            c.Enabled = false;
            c.Dirty = false;
            c.NeedsQuery = false;
            --EnabledCount;
        }
    }

    static void* ProxyData(uint32_t slot) { return reinterpret_cast<void*>(static_cast<uintptr_t>(slot)); }
    static uint32_t SlotOf(const b2DynamicTree& tree, int32 proxy)
    {
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(tree.GetUserData(proxy)));
    }

    /// Places the collider in `layer`'s broadphase with `box` (padded there) and keeps its fat box.
    void InsertProxy(uint32_t slot, std::size_t layer, const b2AABB& box)
    {
        Collider& c = Slots[slot];
        if (PhysicsInternal::CellGrid* grid = Grids[layer].get())
        {
            c.Proxy = grid->CreateProxy(box, slot);
            c.Fat = grid->GetFatAABB(c.Proxy);
            return;
        }
        c.Proxy = Trees[layer].CreateProxy(box, ProxyData(slot));
        c.Fat = Trees[layer].GetFatAABB(c.Proxy);
    }
    /// Takes the collider out of the broadphase of its layer.
    void RemoveProxy(uint32_t slot)
    {
        Collider& c = Slots[slot];
        if (PhysicsInternal::CellGrid* grid = Grids[c.Layer].get())
            grid->DestroyProxy(c.Proxy);
        else
            Trees[c.Layer].DestroyProxy(c.Proxy);
        c.Proxy = b2_nullNode;
    }

    /// Calls fn(slot) for every proxy whose fat box overlaps `box` in the broadphases of `layers`.
    template <typename F> void QueryLayers(uint32_t layers, const b2AABB& box, F&& fn) const
    {
        for (uint32_t m = layers; m; m &= m - 1)
        {
            const std::size_t layer = static_cast<std::size_t>(std::countr_zero(m));
            if (const PhysicsInternal::CellGrid* grid = Grids[layer].get())
            {
                grid->Query(box, fn);
                continue;
            }
            const b2DynamicTree& tree = Trees[layer];
            QueryTree(tree, box, [&](int32 proxy) { fn(SlotOf(tree, proxy)); });
        }
    }
};

// ---- Lifetime -----------------------------------------------------------------------------

PhysicsServer::PhysicsServer() : S(std::make_unique<State>()) {}
PhysicsServer::~PhysicsServer() = default;

void PhysicsServer::Reserve(std::size_t colliders)
{
    S->Slots.reserve(colliders);
    S->Dirty.reserve(colliders);
    S->Pairs.Reserve(colliders);
    S->Ignores.Reserve(colliders);
    S->Queue.reserve(colliders);
    // A grid layer holds a share of all colliders (worm bodies enable one segment in five).
    for (auto& grid : S->Grids)
        if (grid) grid->Reserve(colliders / 4);
    // Room for the partner and ignore lists of the colliders that meet crowds at the same time.
    for (uint32_t capacity = PhysicsInternal::BlockStore::MinCapacity, share = 16; capacity <= 64;
         capacity *= 2, share *= 4)
        S->Blocks.Reserve(capacity, colliders / share);
}

ColliderId PhysicsServer::Create(const ColliderDesc& desc)
{
    int layer = desc.Layer;
    if (layer < 0 || layer >= LayerCount)
    {
        Warn("Create", "layer " + std::to_string(layer) + " is outside 0..31; using layer 0");
        layer = 0;
    }
    float radius = desc.Radius;
    if (!Finite(radius))
    {
        Warn("Create", "radius is not finite; using 0");
        radius = 0;
    }
    else if (radius < 0)
    {
        Warn("Create", "negative radius; using its absolute value");
        radius = -radius;
    }
    Vec2 size = desc.Size;
    if (!Finite(size))
    {
        Warn("Create", "box size is not finite; using 0");
        size = {};
    }
    else if (size.X < 0 || size.Y < 0)
    {
        Warn("Create", "negative box size; using its absolute value");
        size = {std::fabs(size.X), std::fabs(size.Y)};
    }
    Vec2 offset = desc.Offset, position = desc.Position, scale = desc.Scale;
    float angle = desc.AngleDegrees;
    if (!Finite(offset) || !Finite(position) || !Finite(scale) || !Finite(angle))
    {
        Warn("Create", "non-finite offset or transform; using the identity");
        offset = position = {};
        scale = Vec2::One();
        angle = 0;
    }

    uint32_t slot;
    if (!S->FreeSlots.empty())
    {
        slot = S->FreeSlots.back();
        S->FreeSlots.pop_back();
    }
    else
    {
        slot = static_cast<uint32_t>(S->Slots.size());
        S->Slots.emplace_back();
    }
    Collider& c = S->Slots[slot];
    c.Alive = true;
    c.Enabled = false;
    c.Dirty = false;
    c.NeedsQuery = false;
    c.Shape = desc.Shape;
    c.Layer = static_cast<uint8_t>(layer);
    c.Radius = radius;
    c.Size = size;
    c.Offset = offset;
    c.Position = position;
    c.Angle = angle;
    c.Scale = scale;
    c.UserData = desc.UserData;
    c.Proxy = b2_nullNode;
    c.EvaluatedStep = 0;
    ++S->LiveCount;
    S->Refresh(slot);
    if (desc.Enabled) S->SetEnabled(slot, true);
    return S->IdOf(slot);
}

void PhysicsServer::Destroy(ColliderId id)
{
    Collider* c = S->Get(id, "Destroy");
    if (!c) return;
    uint32_t slot = id.Index;
    S->SetEnabled(slot, false);
    Collider& d = S->Slots[slot];
    for (uint32_t other : d.Ignored)
    {
        EraseOne(S->Slots[other].Ignored, slot, S->Blocks);
        S->Ignores.Erase(PairMap<uint8_t>::Key(slot, other));
    }
    d.Ignored.release(S->Blocks);
    d.Near.release(S->Blocks);
    d.Alive = false;
    --S->LiveCount;
    // A slot whose generation would wrap is retired rather than reused, so that no id ever
    // becomes valid again.
    if (++d.Generation != 0) S->FreeSlots.push_back(slot);
}

bool PhysicsServer::IsValid(ColliderId id) const
{
    return S->Find(id) != nullptr;
}

// ---- Collider state -----------------------------------------------------------------------

void PhysicsServer::SetEnabled(ColliderId id, bool enabled)
{
    if (S->Get(id, "SetEnabled")) S->SetEnabled(id.Index, enabled);
}

void PhysicsServer::Prefetch(ColliderId id) const
{
    if (id.Index < S->Slots.size()) S->PrefetchSlot(id.Index);
}

bool PhysicsServer::IsEnabled(ColliderId id) const
{
    Collider* c = S->Get(id, "IsEnabled");
    return c && c->Enabled;
}

void PhysicsServer::SetTransform(ColliderId id, Vec2 position, float angleDegrees, Vec2 scale)
{
    Collider* c = S->Get(id, "SetTransform");
    if (!c) return;
    if (!Finite(position) || !Finite(angleDegrees) || !Finite(scale))
    {
        Warn("SetTransform", "non-finite transform ignored for collider " + IdText(id));
        return;
    }
    if (c->Position == position && c->Angle == angleDegrees && c->Scale == scale) return;
    c->Position = position;
    c->Angle = angleDegrees;
    c->Scale = scale;
    S->Refresh(id.Index);
}

void PhysicsServer::SetRadius(ColliderId id, float radius)
{
    Collider* c = S->Get(id, "SetRadius");
    if (!c) return;
    if (c->Shape != ShapeKind::Circle)
    {
        Warn("SetRadius", "collider " + IdText(id) + " is a box; use SetBoxSize");
        return;
    }
    if (!Finite(radius) || radius < 0)
    {
        Warn("SetRadius", "radius must be finite and not negative; ignored");
        return;
    }
    if (c->Radius == radius) return;
    c->Radius = radius;
    S->Refresh(id.Index);
}

void PhysicsServer::SetBoxSize(ColliderId id, Vec2 size)
{
    Collider* c = S->Get(id, "SetBoxSize");
    if (!c) return;
    if (c->Shape != ShapeKind::Box)
    {
        Warn("SetBoxSize", "collider " + IdText(id) + " is a circle; use SetRadius");
        return;
    }
    if (!Finite(size) || size.X < 0 || size.Y < 0)
    {
        Warn("SetBoxSize", "size must be finite and not negative; ignored");
        return;
    }
    if (c->Size == size) return;
    c->Size = size;
    S->Refresh(id.Index);
}

void PhysicsServer::SetOffset(ColliderId id, Vec2 offset)
{
    Collider* c = S->Get(id, "SetOffset");
    if (!c) return;
    if (!Finite(offset))
    {
        Warn("SetOffset", "offset must be finite; ignored");
        return;
    }
    if (c->Offset == offset) return;
    c->Offset = offset;
    S->Refresh(id.Index);
}

void PhysicsServer::SetLayer(ColliderId id, int layer)
{
    Collider* c = S->Get(id, "SetLayer");
    if (!c) return;
    if (layer < 0 || layer >= LayerCount)
    {
        Warn("SetLayer", "layer " + std::to_string(layer) + " is outside 0..31; ignored");
        return;
    }
    if (c->Layer == layer) return;
    // End events still carry the old layer, so a front that files contacts by layer finds them.
    uint32_t mask = S->LayerMasks[layer];
    S->RemovePairsUnless(id.Index, [mask](const Collider& other) { return (mask >> other.Layer) & 1u; });
    Collider& moved = S->Slots[id.Index];
    if (moved.Proxy != b2_nullNode)
    {
        S->RemoveProxy(id.Index);
        S->InsertProxy(id.Index, static_cast<std::size_t>(layer), Bounds(moved.World));
    }
    moved.Layer = static_cast<uint8_t>(layer);
    S->MarkDirty(id.Index, true);
}

void PhysicsServer::SetUserData(ColliderId id, uint64_t userData)
{
    if (Collider* c = S->Get(id, "SetUserData")) c->UserData = userData;
}

ShapeKind PhysicsServer::Shape(ColliderId id) const
{
    Collider* c = S->Get(id, "Shape");
    return c ? c->Shape : ShapeKind::Circle;
}
float PhysicsServer::Radius(ColliderId id) const
{
    Collider* c = S->Get(id, "Radius");
    return c ? c->Radius : 0.0f;
}
Vec2 PhysicsServer::BoxSize(ColliderId id) const
{
    Collider* c = S->Get(id, "BoxSize");
    return c ? c->Size : Vec2{};
}
Vec2 PhysicsServer::Offset(ColliderId id) const
{
    Collider* c = S->Get(id, "Offset");
    return c ? c->Offset : Vec2{};
}
int PhysicsServer::Layer(ColliderId id) const
{
    Collider* c = S->Get(id, "Layer");
    return c ? c->Layer : 0;
}
uint64_t PhysicsServer::UserData(ColliderId id) const
{
    Collider* c = S->Get(id, "UserData");
    return c ? c->UserData : 0;
}
Vec2 PhysicsServer::Position(ColliderId id) const
{
    Collider* c = S->Get(id, "Position");
    return c ? c->Position : Vec2{};
}
float PhysicsServer::AngleDegrees(ColliderId id) const
{
    Collider* c = S->Get(id, "AngleDegrees");
    return c ? c->Angle : 0.0f;
}
Vec2 PhysicsServer::Scale(ColliderId id) const
{
    Collider* c = S->Get(id, "Scale");
    return c ? c->Scale : Vec2{};
}
Vec2 PhysicsServer::WorldCenter(ColliderId id) const
{
    Collider* c = S->Get(id, "WorldCenter");
    return c ? c->World.Center : Vec2{};
}
float PhysicsServer::WorldRadius(ColliderId id) const
{
    Collider* c = S->Get(id, "WorldRadius");
    if (!c) return 0.0f;
    return c->Shape == ShapeKind::Circle ? c->World.Radius : c->World.Half.Length();
}
Vec2 PhysicsServer::WorldBoxSize(ColliderId id) const
{
    Collider* c = S->Get(id, "WorldBoxSize");
    if (!c) return {};
    return c->Shape == ShapeKind::Box ? c->World.Half * 2.0f : Vec2{c->World.Radius, c->World.Radius} * 2.0f;
}

// ---- Layers -------------------------------------------------------------------------------

void PhysicsServer::SetLayerName(int layer, std::string_view name)
{
    if (layer < 0 || layer >= LayerCount)
    {
        Warn("SetLayerName", "layer " + std::to_string(layer) + " is outside 0..31; ignored");
        return;
    }
    int existing = LayerIndex(name);
    if (existing >= 0 && existing != layer)
    {
        Warn("SetLayerName", "the name \"" + std::string(name) + "\" already belongs to layer " +
                                 std::to_string(existing) + "; ignored");
        return;
    }
    S->LayerNames[layer] = std::string(name);
}

int PhysicsServer::LayerIndex(std::string_view name) const
{
    if (name.empty()) return -1;
    for (int i = 0; i < LayerCount; ++i)
        if (S->LayerNames[i] == name) return i;
    return -1;
}

std::string PhysicsServer::LayerName(int layer) const
{
    if (layer < 0 || layer >= LayerCount)
    {
        Warn("LayerName", "layer " + std::to_string(layer) + " is outside 0..31");
        return {};
    }
    return S->LayerNames[layer];
}

void PhysicsServer::SetLayersCollide(int a, int b, bool collide)
{
    if (a < 0 || a >= LayerCount || b < 0 || b >= LayerCount)
    {
        Warn("SetLayersCollide",
             "layers " + std::to_string(a) + ", " + std::to_string(b) + " must be in 0..31; ignored");
        return;
    }
    if (LayersCollide(a, b) == collide) return;
    if (collide)
    {
        S->LayerMasks[a] |= 1u << b;
        S->LayerMasks[b] |= 1u << a;
        for (uint32_t slot = 0; slot < S->Slots.size(); ++slot)
        {
            const Collider& c = S->Slots[slot];
            if (c.Alive && (c.Layer == a || c.Layer == b)) S->MarkDirty(slot, true);
        }
        return;
    }
    S->LayerMasks[a] &= ~(1u << b);
    S->LayerMasks[b] &= ~(1u << a);
    S->Scratch.clear();
    S->Pairs.ForEach(
        [&](uint64_t key, const Pair&)
        {
            int la = S->Slots[key >> 32].Layer, lb = S->Slots[key & 0xFFFFFFFFu].Layer;
            if ((la == a && lb == b) || (la == b && lb == a)) S->Scratch.push_back(key);
        });
    for (uint64_t key : S->Scratch)
        S->RemovePair(static_cast<uint32_t>(key >> 32), static_cast<uint32_t>(key & 0xFFFFFFFFu));
}

bool PhysicsServer::LayersCollide(int a, int b) const
{
    if (a < 0 || a >= LayerCount || b < 0 || b >= LayerCount)
    {
        Warn("LayersCollide", "layers " + std::to_string(a) + ", " + std::to_string(b) + " must be in 0..31");
        return false;
    }
    return (S->LayerMasks[a] >> b) & 1u;
}

uint32_t PhysicsServer::LayerCollisionMask(int layer) const
{
    if (layer < 0 || layer >= LayerCount)
    {
        Warn("LayerCollisionMask", "layer " + std::to_string(layer) + " is outside 0..31");
        return 0;
    }
    return S->LayerMasks[layer];
}

void PhysicsServer::SetLayerGrid(int layer, float cellSize)
{
    if (layer < 0 || layer >= LayerCount)
    {
        Warn("SetLayerGrid", "layer " + std::to_string(layer) + " is outside 0..31; ignored");
        return;
    }
    if (!(cellSize == 0 || (cellSize >= MinGridCell && cellSize <= MaxGridCell)))
    {
        Warn("SetLayerGrid", "cell size must be 0 (a tree) or within 0.25..1024; ignored");
        return;
    }
    State& s = *S;
    auto& grid = s.Grids[static_cast<std::size_t>(layer)];
    if (cellSize == 0 && !grid) return;
    // The layer's proxies move to the new broadphase with their shapes' own boxes, as a change of
    // layer does, and are looked at again at the next Step.
    std::vector<uint32_t> moved;
    for (uint32_t slot = 0; slot < s.Slots.size(); ++slot)
    {
        Collider& c = s.Slots[slot];
        if (!c.Alive || c.Layer != layer || c.Proxy == b2_nullNode) continue;
        moved.push_back(slot);
        s.RemoveProxy(slot);
    }
    if (cellSize == 0)
        grid.reset();
    else
    {
        grid = std::make_unique<PhysicsInternal::CellGrid>(cellSize);
        grid->Reserve(s.Slots.capacity() / 4);
    }
    for (uint32_t slot : moved)
    {
        s.InsertProxy(slot, static_cast<std::size_t>(layer), Bounds(s.Slots[slot].World));
        s.MarkDirty(slot, true);
    }
}

float PhysicsServer::LayerGridCell(int layer) const
{
    if (layer < 0 || layer >= LayerCount) return 0;
    const auto& grid = S->Grids[static_cast<std::size_t>(layer)];
    return grid ? grid->CellSize() : 0;
}

// ---- Ignores ------------------------------------------------------------------------------

void PhysicsServer::IgnorePair(ColliderId a, ColliderId b, bool ignore)
{
    if (!S->Get(a, "IgnorePair") || !S->Get(b, "IgnorePair")) return;
    if (a.Index == b.Index)
    {
        Warn("IgnorePair", "a collider cannot ignore itself " + IdText(a));
        return;
    }
    uint64_t key = PairMap<uint8_t>::Key(a.Index, b.Index);
    if (ignore)
    {
        if (S->Ignores.Contains(key)) return;
        S->Ignores.Insert(key, 1);
        S->Slots[a.Index].Ignored.push_back(b.Index, S->Blocks);
        S->Slots[b.Index].Ignored.push_back(a.Index, S->Blocks);
        S->RemovePair(a.Index, b.Index);
    }
    else
    {
        if (!S->Ignores.Erase(key)) return;
        EraseOne(S->Slots[a.Index].Ignored, b.Index, S->Blocks);
        EraseOne(S->Slots[b.Index].Ignored, a.Index, S->Blocks);
        // Fat boxes that overlap already would not be found by a tree search: pair them here.
        if (S->MayPair(a.Index, b.Index) && b2TestOverlap(S->Slots[a.Index].Fat, S->Slots[b.Index].Fat))
        {
            S->AddPair(a.Index, b.Index);
            S->MarkDirty(a.Index);
            S->MarkDirty(b.Index);
        }
    }
}

void PhysicsServer::ReserveIgnores(ColliderId id, std::size_t count)
{
    if (Collider* c = S->Get(id, "ReserveIgnores")) c->Ignored.reserve(count, S->Blocks);
}

void PhysicsServer::ReservePartners(ColliderId id, std::size_t count)
{
    if (Collider* c = S->Get(id, "ReservePartners")) c->Near.reserve(count, S->Blocks);
}

bool PhysicsServer::IsPairIgnored(ColliderId a, ColliderId b) const
{
    if (!S->Get(a, "IsPairIgnored") || !S->Get(b, "IsPairIgnored")) return false;
    return S->Ignores.Contains(PairMap<uint8_t>::Key(a.Index, b.Index));
}

// ---- Step ---------------------------------------------------------------------------------

void PhysicsServer::Step()
{
    State& s = *S;
    if (s.Delivering)
    {
        Log::Error("PhysicsServer::Step: called from a contact handler; step after DeliverEvents returns");
        return;
    }
    if (++s.StepCount == 0) s.StepCount = 1;
    const uint32_t step = s.StepCount;
    uint32_t moved = 0;
    constexpr std::size_t Ahead = 6; // records of colliders still to come are loaded meanwhile
    for (std::size_t k = 0; k < s.Dirty.size(); ++k)
    {
        if (k + Ahead < s.Dirty.size() && s.Dirty[k + Ahead] < s.Slots.size())
            s.PrefetchSlot(s.Dirty[k + Ahead]);
        const uint32_t slot = s.Dirty[k];
        Collider& c = s.Slots[slot];
        if (!c.Dirty) continue; // destroyed or disabled since, or listed twice after slot reuse
        c.Dirty = false;
        if (!c.Alive || !c.Enabled) continue;
        c.EvaluatedStep = step;
        ++moved;

        // A partner re-tested earlier in this step has already judged the pair with both
        // shapes as they are now. Pairs whose fat boxes parted are dropped: they would be found
        // again by the tree search of whichever of the two next leaves its fat box.
        auto& near = c.Near;
        for (std::size_t n = 0; n < near.size();)
        {
            const uint32_t o = near[n];
            const Collider& other = s.Slots[o];
            if (other.EvaluatedStep == step)
            {
                ++n;
                continue;
            }
            if (!b2TestOverlap(c.Fat, other.Fat))
            {
                s.RemovePair(slot, o); // swaps the last partner into position n
                continue;
            }
            s.Update(*s.Pairs.Find(PairMap<Pair>::Key(slot, o)), slot, o);
            ++n;
        }

        if (!c.NeedsQuery) continue;
        c.NeedsQuery = false;
        s.QueryLayers(s.LayerMasks[c.Layer], c.Fat,
                      [&](uint32_t o)
                      {
                          if (o == slot) return;
                          const uint64_t key = PairMap<Pair>::Key(slot, o);
                          if (!s.LayersAllow(c, s.Slots[o]) || s.Pairs.Contains(key) ||
                              s.Ignores.Contains(key))
                              return;
                          // New pairs are judged at once, whatever the partner's turn in this step.
                          s.Update(s.AddPair(slot, o), slot, o);
                      });
    }
    s.Dirty.clear();
    s.MovedLastStep = moved;
    s.ReinsertedLastStep = s.ReinsertedSinceStep;
    s.ReinsertedSinceStep = 0;
}

// ---- Delivery -----------------------------------------------------------------------------

std::size_t PhysicsServer::DeliverEvents(ContactHandler fn)
{
    State& s = *S;
    if (s.Delivering)
    {
        Log::Error("PhysicsServer::DeliverEvents: called from a contact handler; events queued meanwhile are "
                   "delivered by the running call");
        return 0;
    }
    if (!fn)
    {
        Log::Error("PhysicsServer::DeliverEvents: no handler; events kept");
        return 0;
    }
    s.Delivering = true;
    std::size_t next = 0, delivered = 0;
    // Keeps the server usable if a handler unwinds: what was handed out is dropped, the rest stays.
    struct Finish
    {
        State& Server;
        std::size_t& Next;
        ~Finish()
        {
            Server.Queue.erase(Server.Queue.begin(),
                               Server.Queue.begin() + static_cast<std::ptrdiff_t>(Next));
            Server.Delivering = false;
        }
    } finish{s, next};
    while (next < s.Queue.size())
    {
        // A copy: the handler may queue more events and move the queue.
        QueuedEvent q = s.Queue[next++];
        if (q.Event.Kind == ContactKind::Begin)
        {
            Pair* pair = s.Pairs.Find(PairMap<Pair>::Key(q.Event.Self.Index, q.Event.Other.Index));
            if (!pair || !pair->Touching || pair->Serial != q.Serial) continue;
            pair->Delivered |= SideBit(q.Event.Self.Index, q.Event.Other.Index);
        }
        fn(q.Event);
        ++delivered;
    }
    return delivered;
}

bool PhysicsServer::IsTouching(ColliderId a, ColliderId b) const
{
    if (!S->Get(a, "IsTouching") || !S->Get(b, "IsTouching")) return false;
    if (a.Index == b.Index) return false;
    const Pair* pair = S->Pairs.Find(PairMap<Pair>::Key(a.Index, b.Index));
    return pair && pair->Touching;
}

// ---- Queries ------------------------------------------------------------------------------

std::size_t PhysicsServer::OverlapCircle(Vec2 center, float radius, uint32_t layerMask,
                                         std::vector<ColliderId>& out) const
{
    out.clear();
    if (!Finite(center) || !Finite(radius) || radius < 0)
    {
        Warn("OverlapCircle", "centre and radius must be finite and the radius not negative");
        return 0;
    }
    WorldShape probe;
    probe.Center = center;
    probe.Radius = radius;
    S->QueryLayers(layerMask, Bounds(probe),
                   [&](uint32_t o)
                   {
                       const Collider& c = S->Slots[o];
                       if (((layerMask >> c.Layer) & 1u) && ShapesOverlap(probe, c.World))
                           out.push_back(S->IdOf(o));
                   });
    return out.size();
}

std::size_t PhysicsServer::OverlapPoint(Vec2 point, uint32_t layerMask, std::vector<ColliderId>& out) const
{
    out.clear();
    if (!Finite(point))
    {
        Warn("OverlapPoint", "point must be finite");
        return 0;
    }
    b2AABB box;
    box.lowerBound = box.upperBound = ToB2(point);
    S->QueryLayers(layerMask, box,
                   [&](uint32_t o)
                   {
                       const Collider& c = S->Slots[o];
                       if (((layerMask >> c.Layer) & 1u) && ContainsPoint(c.World, point))
                           out.push_back(S->IdOf(o));
                   });
    return out.size();
}

PhysicsStats PhysicsServer::Stats() const
{
    PhysicsStats st;
    st.Colliders = S->LiveCount;
    st.Enabled = S->EnabledCount;
    st.Contacts = S->TouchingCount;
    st.Pairs = static_cast<uint32_t>(S->Pairs.Size());
    for (const b2DynamicTree& tree : S->Trees)
        st.TreeHeight = std::max(st.TreeHeight, static_cast<uint32_t>(tree.GetHeight()));
    st.MovedLastStep = S->MovedLastStep;
    st.ReinsertedLastStep = S->ReinsertedLastStep;
    st.PendingEvents = static_cast<uint32_t>(S->Queue.size());
    return st;
}

} // namespace Engine
