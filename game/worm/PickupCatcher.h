// PickupCatcher: the circular trigger around a worm's head that collects pickups. The pickup calls
// OnPickup when this catcher collects it; the worm listens to EventOnItemCatch while alive.
#pragma once

#include "engine/Engine.h"
#include "engine/components/Collider2D.h"

namespace Tarsel
{

class PickupItem;

class PickupCatcher : public Engine::ComponentT<PickupCatcher>
{
public:
    PickupCatcher() { bReceivesUpdate = false; }
    PickupCatcher(const PickupCatcher&) = default;

    /// Raised for every pickup this catcher collects; the item is valid during the call.
    Engine::Event<PickupItem*> EventOnItemCatch;
    /// The catcher's trigger, found on the same object at creation.
    Engine::Ref<Engine::CircleCollider2D> MyCollider;

    void OnPickup(PickupItem* Item) { EventOnItemCatch.Raise(Item); }
    /// Multiplies the trigger's current radius (effects call it with a factor and then its inverse).
    void MfColliderRadius(float MFCoef);

    void OnCreate() override;
};

/// Makes every pair of the listed colliders ignore each other when it is created.
class IgnoreCollisions2D : public Engine::ComponentT<IgnoreCollisions2D>
{
public:
    IgnoreCollisions2D() { bReceivesUpdate = false; }
    IgnoreCollisions2D(const IgnoreCollisions2D&) = default;

    std::vector<Engine::Ref<Engine::Collider2D>> IgnoreUs;
    void OnCreate() override;
};

} // namespace Tarsel
