// AIPerception: the sight of one AI worm, a circle trigger that travels with the worm's head and keeps,
// per physics layer, the objects currently inside it (in the order they entered). Sight is the overlap
// alone, without any line-of-sight test. The worm's own head and body stay out of sight because the
// controller puts this collider on the worm's ignore list before the worm starts.
//
// The component sits on its own object below the AI controller, on the layer "Perception", which
// touches only borders, worm bodies, worm heads and pickups (ConfigureLayer).
#pragma once

#include <array>
#include <optional>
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

    /// The nearest object of the layer in sight (squared 3D distance from this object; ties go to the
    /// one that entered first; nothing 10,000 units or more away), or null.
    Engine::GameObject* GetNearestOnLayer(int Layer) const;
    Engine::GameObject* GetNearestBorder() const { return GetNearestOnLayer(BorderLayer); }
    Engine::GameObject* GetNearestBody() const { return GetNearestOnLayer(WormBodyLayer); }
    Engine::GameObject* GetNearestWorm() const { return GetNearestOnLayer(WormHeadLayer); }
    Engine::GameObject* GetNearestPickup() const { return GetNearestOnLayer(PickupLayerIndex); }
    /// The layer's list, oldest entry first; null when nothing of that layer ever entered.
    const std::vector<Engine::Ref<Engine::GameObject>>* InSight(int Layer) const;

    void OnCreate() override;
    void OnUpdate() override;
    void OnTriggerBegin(Engine::Collider2D& other) override;
    void OnTriggerEnd(Engine::Collider2D& other) override;

private:
    void AddItemInSight(Engine::GameObject& Obj);
    void RemoveItemInSight(Engine::GameObject& Obj);

    /// Made when a layer's first object enters, never removed (a list may hold one object twice when
    /// two of its colliders are inside; each exit removes one entry).
    std::array<std::optional<std::vector<Engine::Ref<Engine::GameObject>>>, Engine::LayerCount>
        ObjectsInSight;
};

} // namespace Tarsel
