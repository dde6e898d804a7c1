// AIPerception: the sight of one AI worm, a circle that travels with the worm's head and keeps, per
// physics layer, the objects inside it (in the order they came into sight). Sight is the overlap
// alone, without any line-of-sight test. The worm's own head and body stay out of sight because the
// controller puts this collider on the worm's ignore list before the worm starts.
//
// The circle does not track contacts every step: each question (GetNearestOnLayer, InSight) asks the
// physics server which enabled colliders of that layer overlap the circle now and brings the layer's
// list up to date, keeping the order of what was already in sight. So a pickup eaten or a wall left
// behind is gone from the next answer, and a crowd of worms costs nothing between decisions. The
// sight collider stays switched off for contacts; it keeps the radius and the ignore pairs.
//
// The component sits on its own object below the AI controller, on the layer "Perception", which
// touches only borders, worm bodies, worm heads and pickups (ConfigureLayer).
#pragma once

#include <array>
#include <vector>

#include "engine/Engine.h"
#include "engine/components/Collider2D.h"

namespace Tarsel
{

class AIController;
class Pawn;

class AIPerception : public Engine::ComponentT<AIPerception>
{
public:
    AIPerception() = default;
    /// A copy keeps the layer numbers only; sight is never copied.
    AIPerception(const AIPerception& o);

    /// The sight circle, found on the same object at creation; its radius is template data.
    Engine::Ref<Engine::CircleCollider2D> MyCollider;
    int BorderLayer = -1;
    int WormBodyLayer = -1;
    int WormHeadLayer = -1;
    int PickupLayerIndex = -1;
    Engine::Ref<Pawn> MyWorm;

    /// The name of the perception's own physics layer.
    static constexpr std::string_view LayerName = "Perception";
    /// Names the layer "Perception" (on the highest unnamed layer) and makes it touch only borders,
    /// worm bodies, worm heads and pickups. Idempotent; returns the layer, or -1 when none is free.
    static int ConfigureLayer();

    /// The worm is the controller's worm (set again after each revive).
    void BeginPlay(AIController* Controller);
    /// Room for `Objects` worm segments in sight (rounded up to a power of two, at most MaxCrowdRoom),
    /// made now rather than when a crowd first fills the list; worms made later start with as much.
    void ReserveCrowd(std::size_t Objects);
    /// The sight circle's radius in world units (its collider's radius times the larger scale), or 0
    /// without a collider.
    float Radius() const;

    /// The nearest object of the layer in sight now (squared 3D distance from this object; ties go to
    /// the one that came into sight first; nothing 10,000 units or more away), or null.
    Engine::GameObject* GetNearestOnLayer(int Layer) const;
    Engine::GameObject* GetNearestBorder() const { return GetNearestOnLayer(BorderLayer); }
    Engine::GameObject* GetNearestBody() const { return GetNearestOnLayer(WormBodyLayer); }
    Engine::GameObject* GetNearestWorm() const { return GetNearestOnLayer(WormHeadLayer); }
    Engine::GameObject* GetNearestPickup() const { return GetNearestOnLayer(PickupLayerIndex); }
    /// The layer's list as of now, oldest entry first; null when nothing of that layer was ever seen.
    const std::vector<Engine::Ref<Engine::GameObject>>* InSight(int Layer) const;

    void OnCreate() override;
    void OnUpdate() override;
    void OnTriggerBegin(Engine::Collider2D& other) override;
    void OnTriggerEnd(Engine::Collider2D& other) override;

private:
    void AddItemInSight(Engine::GameObject& Obj);
    void RemoveItemInSight(Engine::GameObject& Obj);
    /// Brings the layer's list up to what overlaps the circle now.
    void Look(int Layer) const;

    /// Per layer, what is in sight; a layer counts as seen from its first object on (InSight is null
    /// before). The lists of the four layers the worm asks about get their room at creation.
    mutable std::array<std::vector<Engine::Ref<Engine::GameObject>>, Engine::LayerCount> ObjectsInSight;
    mutable std::array<bool, Engine::LayerCount> bLayerSeen{};
    /// Objects the lists have room for from creation on: SightRoom for borders and heads, CrowdRoom
    /// for body segments and pickups (a crowd or a field of pickups in sight).
    static constexpr std::size_t SightRoom = 128, CrowdRoom = 256, MaxCrowdRoom = 16384;
};

} // namespace Tarsel
