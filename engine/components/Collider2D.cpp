#include "engine/components/Collider2D.h"

#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace Engine
{

struct Physics2DState
{
    std::unique_ptr<PhysicsServer> Server = std::make_unique<PhysicsServer>();
    std::vector<Collider2D*> All;     ///< every collider with a handle, by Slot
    std::vector<Collider2D*> Enabled; ///< colliders switched on, by EnabledSlot; only these are synced
    std::unordered_map<uint64_t, Collider2D*> ByUser;
    bool bDelivering = false;
    std::vector<Ref<Component>> Receivers; ///< reused while delivering
    std::vector<ColliderId> Query;

    static Physics2DState& Get()
    {
        static Physics2DState s;
        return s;
    }
    static void OnReset()
    {
        auto& s = Get();
        s.Server = std::make_unique<PhysicsServer>();
        s.All.clear();
        s.Enabled.clear();
        s.ByUser.clear();
    }
    static void HookStep() { Physics2D::StepAndDeliver(); }
    static void EnsureHooks()
    {
        static bool done = false;
        if (done) return;
        done = true;
        World::Get().AddHook(World::Phase::BeforeUpdate, &HookStep);
        World::Get().AddHook(World::Phase::Reset, &OnReset);
    }

    void Deliver(const ContactEvent& e)
    {
        auto self = ByUser.find(e.SelfUser);
        auto other = ByUser.find(e.OtherUser);
        if (self == ByUser.end() || other == ByUser.end()) return;
        Collider2D* a = self->second;
        Ref<Collider2D> b(other->second);
        GameObject& g = a->GetGameObject();
        size_t base = Receivers.size(); // deliveries nest when a handler switches a collider off
        for (auto& c : g.GetComponents())
            Receivers.emplace_back(c.get());
        for (size_t i = base; i < Receivers.size(); ++i)
        {
            Component* c = Receivers[i].Get();
            if (!c || !b || c->bDestroyCalled) continue;
            if (e.Kind == ContactKind::Begin)
                c->OnTriggerBegin(*b);
            else
                c->OnTriggerEnd(*b);
        }
        Receivers.resize(base);
    }

    void AddEnabled(Collider2D* c)
    {
        if (c->EnabledSlot >= 0) return;
        c->EnabledSlot = static_cast<int>(Enabled.size());
        Enabled.push_back(c);
    }
    void RemoveEnabled(Collider2D* c)
    {
        const int at = c->EnabledSlot;
        if (at < 0 || at >= static_cast<int>(Enabled.size()) || Enabled[static_cast<std::size_t>(at)] != c)
            return;
        Collider2D* last = Enabled.back();
        Enabled[static_cast<std::size_t>(at)] = last;
        last->EnabledSlot = at;
        Enabled.pop_back();
        c->EnabledSlot = -1;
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
Collider2D::Collider2D(const Collider2D& o) : Component(o), OffsetValue(o.OffsetValue) {}
Collider2D::~Collider2D() = default;

void Collider2D::OnCreate()
{
    Physics2DState::EnsureHooks();
    auto& s = Physics2DState::Get();
    ColliderDesc d = Describe();
    d.Offset = OffsetValue;
    d.Layer = GetGameObject().Layer();
    d.UserData = InstanceId();
    d.Enabled = false;
    Handle = s.Server->Create(d);
    PushedLayer = d.Layer;
    Slot = static_cast<int>(s.All.size());
    s.All.push_back(this);
    s.ByUser[InstanceId()] = this;
}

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
        s.DrainNow();
    }
    s.ByUser.erase(InstanceId());
    if (Slot >= 0 && Slot < static_cast<int>(s.All.size()) && s.All[Slot] == this)
    {
        Collider2D* last = s.All.back();
        s.All[Slot] = last;
        last->Slot = Slot;
        s.All.pop_back();
    }
    Slot = -1;
    Handle = {};
}

void Collider2D::SetOffset(Vec2 offset)
{
    OffsetValue = offset;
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
    srv.SetTransform(Handle, t.Position().XY(), t.ZAngle(), ScaleXY(t));
    int layer = GetGameObject().Layer();
    if (layer != PushedLayer)
    {
        srv.SetLayer(Handle, layer);
        PushedLayer = layer;
    }
}

void CircleCollider2D::SetRadius(float r)
{
    RadiusValue = r;
    if (Handle.Generation) Physics2DState::Get().Server->SetRadius(Handle, r);
}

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
    Physics2DState::Get().DrainNow();
}

void IgnoreCollision(const Collider2D* a, const Collider2D* b, bool ignore)
{
    if (!a || !b) return;
    Server().IgnorePair(a->Id(), b->Id(), ignore);
    Physics2DState::Get().DrainNow();
}

bool IsIgnored(const Collider2D* a, const Collider2D* b)
{
    return a && b && Server().IsPairIgnored(a->Id(), b->Id());
}

void OverlapCircle(Vec2 center, float radius, uint32_t layerMask, std::vector<Collider2D*>& out)
{
    auto& s = Physics2DState::Get();
    out.clear();
    s.Server->OverlapCircle(center, radius, layerMask, s.Query);
    for (ColliderId id : s.Query)
        if (auto it = s.ByUser.find(s.Server->UserData(id)); it != s.ByUser.end()) out.push_back(it->second);
}

Collider2D* FromId(ColliderId id)
{
    auto& s = Physics2DState::Get();
    if (!s.Server->IsValid(id)) return nullptr;
    auto it = s.ByUser.find(s.Server->UserData(id));
    return it == s.ByUser.end() ? nullptr : it->second;
}

void StepAndDeliver()
{
    auto& s = Physics2DState::Get();
    for (Collider2D* c : s.Enabled)
        c->SyncTransform();
    s.Server->Step();
    s.DrainNow();
}
} // namespace Physics2D

} // namespace Engine
