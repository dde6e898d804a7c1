#include "game/control/AIPerception.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "game/control/AIController.h"
#include "game/worm/Pawn.h"

namespace Tarsel
{
using namespace Engine;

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
    for (auto* v : {&Fresh, &Kept})
        v->reserve(CrowdRoom);
    Seen.reserve(CrowdRoom);
    Next.reserve(CrowdRoom);
    BorderLayer = Physics2D::NameToLayer("Borders");
    WormBodyLayer = Physics2D::NameToLayer("WormBody");
    WormHeadLayer = Physics2D::NameToLayer("WormHead");
    PickupLayerIndex = Physics2D::NameToLayer("Pickups");
    for (int layer : {BorderLayer, WormHeadLayer})
        if (layer >= 0 && layer < LayerCount)
            ObjectsInSight[static_cast<std::size_t>(layer)].reserve(SightRoom);
    for (int layer : {WormBodyLayer, PickupLayerIndex})
        if (layer >= 0 && layer < LayerCount)
            ObjectsInSight[static_cast<std::size_t>(layer)].reserve(CrowdRoom);
}

void AIPerception::BeginPlay(AIController* Controller)
{
    MyWorm = Controller ? Controller->MyPawn.Get() : nullptr;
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
    const Transform& t = GetTransform();
    const Vec3 scale = t.LossyScale();
    const float radius = circle->Radius() * std::max(std::fabs(scale.X), std::fabs(scale.Y));
    const Vec2 centre = t.Position().XY() + circle->Offset();
    Physics2D::OverlapCircle(centre, radius, 1u << Layer, Seen);
    Fresh.clear();
    for (Collider2D* c : Seen)
        if (!Physics2D::IsIgnored(circle, c)) Fresh.push_back(&c->GetGameObject());
    auto& list = ObjectsInSight[static_cast<std::size_t>(Layer)];
    if (!bLayerSeen[static_cast<std::size_t>(Layer)])
    {
        if (Fresh.empty()) return;
        bLayerSeen[static_cast<std::size_t>(Layer)] = true;
    }
    // What stays in sight keeps its place; what came into sight since the last look follows, in
    // the order the server found it.
    std::vector<GameObject*>& inside = Fresh;
    Kept.assign(inside.begin(), inside.end());
    std::sort(Kept.begin(), Kept.end());
    Kept.erase(std::unique(Kept.begin(), Kept.end()), Kept.end());
    Next.clear();
    for (const Ref<GameObject>& r : list)
        if (GameObject* g = r.Get(); g && std::binary_search(Kept.begin(), Kept.end(), g))
        {
            Next.push_back(r);
            // Each object once: later copies of it are not kept.
            Kept.erase(std::lower_bound(Kept.begin(), Kept.end(), g));
        }
    for (GameObject* g : inside)
        if (auto it = std::lower_bound(Kept.begin(), Kept.end(), g); it != Kept.end() && *it == g)
        {
            Next.emplace_back(g);
            Kept.erase(it);
        }
    // Moved over rather than swapped, so that each layer's list keeps its own room.
    list.clear();
    list.insert(list.end(), std::make_move_iterator(Next.begin()), std::make_move_iterator(Next.end()));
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
