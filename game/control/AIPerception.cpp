#include "game/control/AIPerception.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>

#include "game/control/AIController.h"
#include "game/worm/Pawn.h"

namespace Tarsel
{
using namespace Engine;

namespace
{
/// What one look works with. Looks never overlap (one runs at a time, and nothing they call
/// looks again), so every worm's perception shares one set, with room for a crowd in sight.
struct LookScratch
{
    static constexpr std::size_t Room = 4096;
    std::vector<Collider2D*> Seen;
    std::vector<GameObject*> Fresh;
    std::vector<GameObject*> Kept; ///< what is in sight now, sorted, each object once
    std::vector<uint8_t> Taken;    ///< by Kept's index: already placed in Next
    std::vector<Ref<GameObject>> Next;
    /// The longest list a look has made so far, or the room set-up made for a crowd if larger:
    /// lists that must grow grow to it at once.
    std::size_t Longest = 0;

    LookScratch() { Reserve(Room); }
    /// Room for a look that finds `n` objects.
    void Reserve(std::size_t n)
    {
        Seen.reserve(n);
        Fresh.reserve(n);
        Kept.reserve(n);
        Taken.reserve(n);
        Next.reserve(n);
    }
    static LookScratch& Get()
    {
        static LookScratch s;
        return s;
    }
};
} // namespace

AIPerception::AIPerception(const AIPerception& o)
    : Engine::ComponentT<AIPerception>(o), BorderLayer(o.BorderLayer), WormBodyLayer(o.WormBodyLayer),
      WormHeadLayer(o.WormHeadLayer), PickupLayerIndex(o.PickupLayerIndex)
{
}

int AIPerception::ConfigureLayer()
{
    PhysicsServer& s = Physics2D::Server();
    int layer = s.LayerIndex(LayerName);
    if (layer < 0)
    {
        // From the top, away from the layers scenes name for themselves.
        for (int i = LayerCount - 1; i > 0 && layer < 0; --i)
            if (s.LayerName(i).empty()) layer = i;
        if (layer < 0)
        {
            Log::Error("[ERROR] No free physics layer for AI perception");
            return -1;
        }
        s.SetLayerName(layer, LayerName);
    }
    const int seen[4] = {s.LayerIndex("Borders"), s.LayerIndex("WormBody"), s.LayerIndex("WormHead"),
                         s.LayerIndex("Pickups")};
    for (int other = 0; other < LayerCount; ++other)
    {
        const bool collide = std::find(std::begin(seen), std::end(seen), other) != std::end(seen);
        if (s.LayersCollide(layer, other) != collide) s.SetLayersCollide(layer, other, collide);
    }
    return layer;
}

void AIPerception::OnCreate()
{
    MyCollider = GetComponent<CircleCollider2D>();
    if (!MyCollider) Log::Error("Unable to find perception collider!", GetGameObject().GetName());
    // Sight is asked for, not tracked: the circle takes part in no contacts.
    if (CircleCollider2D* c = MyCollider.Get()) c->SetEnabled(false);
    // Room for a crowded sight up front, so that looking never allocates in play.
    BorderLayer = Physics2D::NameToLayer("Borders");
    WormBodyLayer = Physics2D::NameToLayer("WormBody");
    WormHeadLayer = Physics2D::NameToLayer("WormHead");
    PickupLayerIndex = Physics2D::NameToLayer("Pickups");
    for (int layer : {BorderLayer, WormHeadLayer})
        if (layer >= 0 && layer < LayerCount)
            ObjectsInSight[static_cast<std::size_t>(layer)].reserve(SightRoom);
    // A worm made after a crowd was seen starts with room for one.
    const std::size_t crowd = std::max(CrowdRoom, std::bit_ceil(LookScratch::Get().Longest));
    for (int layer : {WormBodyLayer, PickupLayerIndex})
        if (layer >= 0 && layer < LayerCount) ObjectsInSight[static_cast<std::size_t>(layer)].reserve(crowd);
}

void AIPerception::BeginPlay(AIController* Controller)
{
    MyWorm = Controller ? Controller->MyPawn.Get() : nullptr;
}

void AIPerception::ReserveCrowd(std::size_t Objects)
{
    const std::size_t room = std::bit_ceil(std::clamp(Objects, CrowdRoom, MaxCrowdRoom));
    LookScratch& x = LookScratch::Get();
    // The shared lists make a look's whole crowd; the longest look decides what later worms start with.
    x.Reserve(room);
    x.Longest = std::max(x.Longest, room);
    if (WormBodyLayer >= 0 && WormBodyLayer < LayerCount)
        ObjectsInSight[static_cast<std::size_t>(WormBodyLayer)].reserve(room);
}

float AIPerception::Radius() const
{
    const CircleCollider2D* circle = MyCollider.Get();
    if (!circle) return 0.0f;
    const Vec3 scale = GetTransform().LossyScale();
    return circle->Radius() * std::max(std::fabs(scale.X), std::fabs(scale.Y));
}

void AIPerception::OnUpdate()
{
    if (const Pawn* worm = MyWorm.Get()) GetTransform().SetPosition(worm->POS());
}

void AIPerception::OnTriggerBegin(Collider2D& other)
{
    AddItemInSight(other.GetGameObject());
}

void AIPerception::OnTriggerEnd(Collider2D& other)
{
    RemoveItemInSight(other.GetGameObject());
}

void AIPerception::AddItemInSight(GameObject& Obj)
{
    const int layer = Obj.Layer();
    if (layer < 0 || layer >= LayerCount) return;
    bLayerSeen[static_cast<std::size_t>(layer)] = true;
    ObjectsInSight[static_cast<std::size_t>(layer)].emplace_back(&Obj);
}

void AIPerception::RemoveItemInSight(GameObject& Obj)
{
    const int layer = Obj.Layer();
    if (layer < 0 || layer >= LayerCount || !bLayerSeen[static_cast<std::size_t>(layer)])
    {
        Log::Error("Something went wrong here! Object in sight! ", GetGameObject().GetName());
        return;
    }
    auto& v = ObjectsInSight[static_cast<std::size_t>(layer)];
    auto it = std::find_if(v.begin(), v.end(), [&Obj](const Ref<GameObject>& r) { return r.Get() == &Obj; });
    if (it != v.end()) v.erase(it);
}

void AIPerception::Look(int Layer) const
{
    const CircleCollider2D* circle = MyCollider.Get();
    if (!circle) return;
    const float radius = Radius();
    const Vec2 centre = GetTransform().Position().XY() + circle->Offset();
    LookScratch& x = LookScratch::Get();
    Physics2D::OverlapCircle(centre, radius, 1u << Layer, x.Seen);
    x.Fresh.clear();
    for (Collider2D* c : x.Seen)
        if (!Physics2D::IsIgnored(circle, c)) x.Fresh.push_back(&c->GetGameObject());
    auto& list = ObjectsInSight[static_cast<std::size_t>(Layer)];
    if (!bLayerSeen[static_cast<std::size_t>(Layer)])
    {
        if (x.Fresh.empty()) return;
        bLayerSeen[static_cast<std::size_t>(Layer)] = true;
    }
    // What stays in sight keeps its place; what came into sight since the last look follows, in
    // the order the server found it. Each object is placed once.
    x.Kept.assign(x.Fresh.begin(), x.Fresh.end());
    std::sort(x.Kept.begin(), x.Kept.end());
    x.Kept.erase(std::unique(x.Kept.begin(), x.Kept.end()), x.Kept.end());
    x.Taken.assign(x.Kept.size(), 0);
    auto take = [&x](GameObject* g)
    {
        auto it = std::lower_bound(x.Kept.begin(), x.Kept.end(), g);
        if (it == x.Kept.end() || *it != g) return false;
        uint8_t& taken = x.Taken[static_cast<std::size_t>(it - x.Kept.begin())];
        if (taken) return false;
        taken = 1;
        return true;
    };
    x.Next.clear();
    for (const Ref<GameObject>& r : list)
        if (GameObject* g = r.Get(); g && take(g)) x.Next.push_back(r);
    for (GameObject* g : x.Fresh)
        if (take(g)) x.Next.emplace_back(g);
    // Moved over rather than swapped, so that each layer's list keeps its own room. A list that
    // must grow grows to the longest any look has made, so that a crowd costs each worm one
    // allocation at most.
    x.Longest = std::max(x.Longest, x.Next.size());
    if (x.Next.size() > list.capacity()) list.reserve(std::bit_ceil(x.Longest));
    list.clear();
    list.insert(list.end(), std::make_move_iterator(x.Next.begin()), std::make_move_iterator(x.Next.end()));
    x.Next.clear();
}

const std::vector<Ref<GameObject>>* AIPerception::InSight(int Layer) const
{
    if (Layer < 0 || Layer >= LayerCount) return nullptr;
    Look(Layer);
    return bLayerSeen[static_cast<std::size_t>(Layer)] ? &ObjectsInSight[static_cast<std::size_t>(Layer)]
                                                       : nullptr;
}

GameObject* AIPerception::GetNearestOnLayer(int Layer) const
{
    const auto* list = InSight(Layer);
    if (!list) return nullptr;
    const Vec3 me = GetTransform().Position();
    float best = 100000000.0f;
    GameObject* result = nullptr;
    for (const Ref<GameObject>& r : *list)
    {
        GameObject* g = r.Get();
        if (!g) continue;
        const float d = (g->GetTransform().Position() - me).SqrLength();
        if (best > d)
        {
            best = d;
            result = g;
        }
    }
    return result;
}

} // namespace Tarsel
