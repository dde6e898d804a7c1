/*
 * Joins scene colliders to the physics server through one shared state that holds the server and
 * the slot tables. A collider takes a slot and a server record in OnCreate, then joins the list of
 * synced colliders in OnEnable. Once a frame, StepAndDeliver pushes changed transforms and layers,
 * steps the server and drains its contact events. Each event carries slot numbers, which lead back
 * to the components and their trigger handlers. Switching a collider off, or changing what may
 * touch, drains the events at once instead of waiting for the next step.
 */
#include "engine/components/Collider2D.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace Engine
{

struct Physics2DState
{
    // OnReset replaces this object, so a reference to it must not be kept across a world reset.
    std::unique_ptr<PhysicsServer> Server = std::make_unique<PhysicsServer>();
    /// Every collider with a handle, by Slot. Slots are reused; the server's user data of a collider
    /// is its slot and the slot's generation, so events find their collider without a hash look-up.
    std::vector<Collider2D*> All;
    std::vector<uint32_t> Generations; ///< by slot; bumped when a slot is given back
    std::vector<uint32_t> FreeSlots;
    std::vector<Collider2D*> Enabled; ///< colliders switched on, by EnabledSlot; only these are synced
    bool bDelivering = false;
    std::vector<Ref<Component>> Receivers; ///< reused while delivering
    std::vector<ColliderId> Query;

    static Physics2DState& Get()
    {
        static Physics2DState s;
        return s;
    }
    // The tables are cleared together with the server: a free slot left over would index past the
    // end of the emptied All. Colliders that outlive this keep stale slot numbers, which
    // RemoveEnabled and OnDestroy check before use.
    static void OnReset()
    {
        auto& s = Get();
        s.Server = std::make_unique<PhysicsServer>();
        s.All.clear();
        s.Generations.clear();
        s.FreeSlots.clear();
        s.Enabled.clear();
    }
    static void HookStep() { Physics2D::StepAndDeliver(); }
    // The flag keeps later colliders from adding HookStep again, which would step the physics more
    // than once a frame.
    static void EnsureHooks()
    {
        static bool done = false;
        if (done) return;
        done = true;
        World::Get().AddHook(World::Phase::BeforeUpdate, &HookStep);
        World::Get().AddHook(World::Phase::Reset, &OnReset);
    }

    // Tells one side only, the components on the Self collider's object. If either collider has
    // given its slot back, the event is dropped.
    void Deliver(const ContactEvent& e)
    {
        Collider2D* a = FromUser(e.SelfUser);
        Collider2D* o = FromUser(e.OtherUser);
        if (!a || !o) return;
        Ref<Collider2D> b(o);
        GameObject& g = a->GetGameObject();
        size_t base = Receivers.size(); // deliveries nest when a handler switches a collider off
        // The components are copied as Refs first, because a handler may add or remove components
        // and so change the list being walked.
        for (auto& c : g.GetComponents())
            Receivers.emplace_back(c.get());
        for (size_t i = base; i < Receivers.size(); ++i)
        {
            Component* c = Receivers[i].Get();
            // Checked again before each call, since an earlier handler may have destroyed this
            // component or the other collider.
            if (!c || !b || c->bDestroyCalled) continue;
            if (e.Kind == ContactKind::Begin)
                c->OnTriggerBegin(*b);
            else
                c->OnTriggerEnd(*b);
        }
        Receivers.resize(base);
    }

    // Slot 5 of generation 2 becomes 0x0000000200000005. Once that slot is given back its
    // generation is 3, so FromUser finds a mismatch and returns null for the old value.
    static uint64_t UserOf(uint32_t slot, uint32_t generation) { return (uint64_t(generation) << 32) | slot; }
    Collider2D* FromUser(uint64_t user) const
    {
        const uint32_t slot = static_cast<uint32_t>(user & 0xFFFFFFFFu);
        if (slot >= All.size() || Generations[slot] != static_cast<uint32_t>(user >> 32)) return nullptr;
        return All[slot];
    }

    // Keeps the rule that Enabled[c->EnabledSlot] is c, with no duplicates. Colliders pushed by
    // their owner stay out.
    void AddEnabled(Collider2D* c)
    {
        if (c->EnabledSlot >= 0 || c->bPushedByOwner) return;
        c->EnabledSlot = static_cast<int>(Enabled.size());
        Enabled.push_back(c);
    }
    // Removes in constant time by moving the last entry into the gap: taking B from [A, B, C, D]
    // leaves [A, D, C]. The check makes a repeated call, or one after a reset, do nothing.
    void RemoveEnabled(Collider2D* c)
    {
        const int at = c->EnabledSlot;
        if (at < 0 || at >= static_cast<int>(Enabled.size()) || Enabled[static_cast<std::size_t>(at)] != c)
            return;
        Collider2D* last = Enabled.back();
        Enabled[static_cast<std::size_t>(at)] = last;
        last->EnabledSlot = at;
        Enabled.pop_back();
        // Must come after the move: when c is itself the last entry, the line that updates
        // last->EnabledSlot has just written its old place back.
        c->EnabledSlot = -1;
    }

    /// Pushes every enabled collider's changes. The colliders' components, objects and server
    /// records are scattered over the heap; loading those of colliders a few places ahead lets the
    /// waits for memory overlap.
    void SyncAll()
    {
        // The component is requested first because the later stage reads its object pointer and
        // Handle. Entry 16 is requested at i = 0 and its records at i = 10, by when the component
        // should have arrived.
        constexpr std::size_t AheadComponent = 16, AheadRecords = 6;
        Collider2D* const* list = Enabled.data();
        const std::size_t n = Enabled.size();
        const PhysicsServer& srv = *Server;
        for (std::size_t i = 0; i < n; ++i)
        {
            if (i + AheadComponent < n)
            {
                const Collider2D* later = list[i + AheadComponent];
                __builtin_prefetch(later);
                __builtin_prefetch(&later->Handle);
            }
            if (i + AheadRecords < n)
            {
                const Collider2D* next = list[i + AheadRecords];
                const char* object = reinterpret_cast<const char*>(&next->GetGameObject().GetTransform());
                // The object's layer sits just before its transform; the parent link, stamp, position
                // and scale fill the transform's first 64 bytes. Three lines at most.
                __builtin_prefetch(object - 8);
                __builtin_prefetch(object + 28);
                __builtin_prefetch(object + 63);
                srv.Prefetch(next->Handle);
            }
            list[i]->SyncIfChanged();
        }
    }

    void DrainNow()
    {
        if (bDelivering) return; // the running delivery picks the new events up
        bDelivering = true;
        Server->DeliverEvents([this](const ContactEvent& e) { Deliver(e); });
        bDelivering = false;
    }
};

namespace
{
Vec2 ScaleXY(const Transform& t)
{
    Vec3 s = t.LossyScale();
    return {s.X, s.Y};
}
} // namespace

Collider2D::Collider2D()
{
    bReceivesUpdate = false;
}
// The handle, slots and stamp keep their defaults, so the copy gets its own server record in
// OnCreate. Sharing a Handle would let one collider destroy the other's record.
Collider2D::Collider2D(const Collider2D& o) : Component(o), OffsetValue(o.OffsetValue) {}
Collider2D::~Collider2D() = default;

// Describe is virtual, so the record is made here and not in the constructor. The slot is chosen
// before Create because the description carries it as user data.
void Collider2D::OnCreate()
{
    Physics2DState::EnsureHooks();
    auto& s = Physics2DState::Get();
    ColliderDesc d = Describe();
    d.Offset = OffsetValue;
    d.Layer = GetGameObject().Layer();
    uint32_t slot;
    if (s.FreeSlots.empty())
    {
        slot = static_cast<uint32_t>(s.All.size());
        s.All.push_back(nullptr);
        s.Generations.push_back(1);
    }
    else
    {
        slot = s.FreeSlots.back();
        s.FreeSlots.pop_back();
    }
    s.All[slot] = this;
    Slot = static_cast<int>(slot);
    d.UserData = Physics2DState::UserOf(slot, s.Generations[slot]);
    // No transform has been pushed yet; OnEnable pushes one and then switches the record on.
    d.Enabled = false;
    Handle = s.Server->Create(d);
    PushedLayer = d.Layer;
}

// The object may have moved while the collider was off and out of SyncAll, so its transform goes
// first. Otherwise the record would be switched on at its old place.
void Collider2D::OnEnable()
{
    auto& s = Physics2DState::Get();
    SyncTransform();
    s.Server->SetEnabled(Handle, true);
    s.AddEnabled(this);
}

void Collider2D::OnDisable()
{
    auto& s = Physics2DState::Get();
    // Done before the validity check, so the collider leaves the list even if the server no longer
    // knows its handle.
    s.RemoveEnabled(this);
    if (!s.Server->IsValid(Handle)) return;
    s.Server->SetEnabled(Handle, false);
    s.DrainNow();
}

void Collider2D::OnDestroy()
{
    auto& s = Physics2DState::Get();
    s.RemoveEnabled(this);
    if (s.Server->IsValid(Handle))
    {
        s.Server->Destroy(Handle);
        // Drained while the slot still points here, so that the end events can find this collider.
        s.DrainNow();
    }
    // After a reset the slot may be gone or belong to another collider, which must not lose it.
    if (Slot >= 0 && Slot < static_cast<int>(s.All.size()) && s.All[Slot] == this)
    {
        s.All[Slot] = nullptr;
        // Events still queued for this collider carry the old generation and find nothing.
        if (++s.Generations[Slot] == 0) s.Generations[Slot] = 1;
        s.FreeSlots.push_back(static_cast<uint32_t>(Slot));
    }
    Slot = -1;
    Handle = {};
}

void Collider2D::SetOffset(Vec2 offset)
{
    OffsetValue = offset;
    // A Generation of 0 means there is no server record yet; OnCreate will read the stored value.
    // SetRadius and SetSize work the same way.
    if (Handle.Generation) Physics2DState::Get().Server->SetOffset(Handle, offset);
}

Vec2 Collider2D::WorldCenter() const
{
    return Physics2DState::Get().Server->WorldCenter(Handle);
}
float Collider2D::WorldRadius() const
{
    return Physics2DState::Get().Server->WorldRadius(Handle);
}

void Collider2D::SyncTransform()
{
    if (!Handle.Generation) return;
    auto& srv = *Physics2DState::Get().Server;
    const Transform& t = GetTransform();
    PushedStamp = t.WorldChangeStamp();
    srv.SetTransform(Handle, t.Position().XY(), TurnsWithObject() ? t.ZAngle() : 0.0f, ScaleXY(t));
    PushLayer();
}

void Collider2D::PushLayer()
{
    const int layer = GetGameObject().Layer();
    if (layer == PushedLayer || !Handle.Generation) return;
    Physics2DState::Get().Server->SetLayer(Handle, layer);
    PushedLayer = layer;
}

// Turning it off lists the collider again only if its record is enabled; otherwise OnEnable does
// so later. The flag is set first because AddEnabled refuses colliders pushed by their owner.
void Collider2D::SetPushedByOwner(bool pushed)
{
    if (bPushedByOwner == pushed) return;
    bPushedByOwner = pushed;
    auto& s = Physics2DState::Get();
    if (pushed)
        s.RemoveEnabled(this);
    else if (s.Server->IsValid(Handle) && s.Server->IsEnabled(Handle))
        s.AddEnabled(this);
}

void Collider2D::PrefetchPushRecord() const
{
    if (Handle.Generation) Physics2DState::Get().Server->Prefetch(Handle);
}

// The stamp covers the transform, so the layer is compared separately even when nothing moved.
void Collider2D::SyncIfChanged()
{
    if (GetGameObject().GetTransform().WorldChangeStamp() != PushedStamp)
        SyncTransform();
    else
        PushLayer();
}

void CircleCollider2D::SetRadius(float r)
{
    RadiusValue = r;
    if (Handle.Generation) Physics2DState::Get().Server->SetRadius(Handle, r);
}

// Gives just the shape; OnCreate fills in offset, layer, user data and the enabled flag.
ColliderDesc CircleCollider2D::Describe() const
{
    return ColliderDesc{.Shape = ShapeKind::Circle, .Radius = RadiusValue};
}

void BoxCollider2D::SetSize(Vec2 s)
{
    SizeValue = s;
    if (Handle.Generation) Physics2DState::Get().Server->SetBoxSize(Handle, s);
}

ColliderDesc BoxCollider2D::Describe() const
{
    return ColliderDesc{.Shape = ShapeKind::Box, .Size = SizeValue};
}

namespace Physics2D
{
PhysicsServer& Server()
{
    return *Physics2DState::Get().Server;
}

int NameToLayer(std::string_view name)
{
    return Server().LayerIndex(name);
}

// Layers with indices 3 and 5 give 8 | 32 = 40. If no name is known the mask is 0.
uint32_t LayerMask(std::initializer_list<std::string_view> names)
{
    uint32_t m = 0;
    for (auto n : names)
    {
        int i = NameToLayer(n);
        if (i < 0)
            Log::Error("Unknown physics layer '" + std::string(n) + "'");
        else
            m |= 1u << i;
    }
    return m;
}

void SetLayersCollide(std::string_view a, std::string_view b, bool collide)
{
    int ia = NameToLayer(a), ib = NameToLayer(b);
    if (ia < 0 || ib < 0)
    {
        Log::Error("Unknown physics layer in SetLayersCollide");
        return;
    }
    Server().SetLayersCollide(ia, ib, collide);
    // Delivers contact changes caused by the new rule before returning, unless a delivery is
    // already running.
    Physics2DState::Get().DrainNow();
}

void IgnoreCollision(const Collider2D* a, const Collider2D* b, bool ignore)
{
    if (!a || !b) return;
    Server().IgnorePair(a->Id(), b->Id(), ignore);
    Physics2DState::Get().DrainNow();
}

void ReserveIgnores(const Collider2D* c, std::size_t count)
{
    if (c && Server().IsValid(c->Id())) Server().ReserveIgnores(c->Id(), count);
}

void ReservePartners(const Collider2D* c, std::size_t count)
{
    if (c && Server().IsValid(c->Id())) Server().ReservePartners(c->Id(), count);
}

void Reserve(std::size_t colliders)
{
    auto& s = Physics2DState::Get();
    s.Server->Reserve(colliders);
    s.All.reserve(colliders);
    s.Generations.reserve(colliders);
    s.Enabled.reserve(colliders);
    s.Query.reserve(std::max<std::size_t>(s.Query.capacity(), 1024));
}

bool IsIgnored(const Collider2D* a, const Collider2D* b)
{
    return a && b && Server().IsPairIgnored(a->Id(), b->Id());
}

// Query is shared scratch space, overwritten by the next call, so the results are copied to out as
// components. Whatever out held before is lost.
void OverlapCircle(Vec2 center, float radius, uint32_t layerMask, std::vector<Collider2D*>& out)
{
    auto& s = Physics2DState::Get();
    out.clear();
    s.Server->OverlapCircle(center, radius, layerMask, s.Query);
    for (ColliderId id : s.Query)
        if (Collider2D* c = s.FromUser(s.Server->UserData(id))) out.push_back(c);
}

Collider2D* FromId(ColliderId id)
{
    auto& s = Physics2DState::Get();
    if (!s.Server->IsValid(id)) return nullptr;
    return s.FromUser(s.Server->UserData(id));
}

// The sync must come first so that the step tests this frame's positions. Owner-pushed colliders
// are skipped by it and must be up to date already.
void StepAndDeliver()
{
    auto& s = Physics2DState::Get();
    s.SyncAll();
    s.Server->Step();
    s.DrainNow();
}
} // namespace Physics2D

} // namespace Engine
