// Pickups lying in the arena: food (score) and boosts (an effect). Each is a component on a pooled
// object carrying one circle trigger on the "Pickups" layer.
//
// Life of a pickup: the spawner takes it from its pool, places it and calls Show (visible, trigger on,
// bPickudUp false). When a worm's PickupCatcher touches the trigger the pickup is collected at once:
// bPickudUp true and the trigger off (nothing can collect it twice), the catcher raises
// EventOnItemCatch (the worm applies the score or the effect during that call), then the pickup flies
// to the catcher for 0.2 seconds and goes back to its pool (Disable).
#pragma once

#include <string>

#include "engine/Engine.h"
#include "engine/components/Collider2D.h"
#include "framework/pool/PoolObject.h"

namespace Tarsel
{

class PickupCatcher;
class PickupSpawner;

class PickupItem : public Engine::ComponentT<PickupItem>, public Pelorin::IPoolObject
{
public:
    enum class EType
    {
        FOOD = 0,
        POWERUP = 1,
        OTHER = 2
    };

    PickupItem() { bReceivesUpdate = false; }
    PickupItem(const PickupItem& o)
        : Engine::ComponentT<PickupItem>(o), Pelorin::IPoolObject(o), Scale(o.Scale), bPickudUp(o.bPickudUp)
    {
    }

    /// Declared for listeners that want to know of collection; nothing raises it.
    Engine::Event<PickupItem*> EventOnPickup;
    /// Raised when the collected pickup has finished its flight, just before it returns to its pool.
    Engine::Event<PickupItem*> EventOnDisable;
    /// The pickup's own trigger, found on the same object at creation.
    Engine::Ref<Engine::CircleCollider2D> MyCollider;
    /// Uniform local scale when shown.
    float Scale = 2;
    /// True from the moment of collection until the item is shown again. Set only by the item.
    bool bPickudUp = false;

    virtual EType Type() const { return EType::OTHER; }
    /// Makes a placed pickup visible and collectable: scale (a 0.3-second grow with a short overshoot
    /// when bAnimate), trigger on, bPickudUp false.
    virtual void Show(bool bAnimate);

    /// Seconds of the flight to the catcher and of the grow animation.
    static constexpr float FlightSeconds = 0.2f;
    static constexpr float ShowSeconds = 0.3f;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnTriggerBegin(Engine::Collider2D& other) override;

    // Taken back by the pool (also by force): no animation may outlive the hand-out.
    void PoolBeginPlay() override {}
    void PoolEndPlay() override;

protected:
    /// Stops the pickup's animations, scale zero, EventOnDisable, back to the pool.
    virtual void Disable();
    void ShowAsItem(bool bAnimate);

private:
    void PickMeUp(PickupCatcher& Catcher);
    bool bCountedAlive = false;
};

class PickupFood : public Engine::ComponentT<PickupFood, PickupItem>
{
public:
    /// The score a worm gains by eating it.
    int ScoreAmount = 10;

    EType Type() const override { return EType::FOOD; }
    /// A food placed outside the spawner's circle goes back to the pool at once and is not shown
    /// (skipped for a food shown before its first frame, when the spawner is not known yet).
    void Show(bool bAnimate) override;
    void OnStart() override;

private:
    Engine::Ref<Tarsel::PickupSpawner> Spawner;
};

class PickupBoost : public Engine::ComponentT<PickupBoost, PickupItem>
{
public:
    /// The effect record the collecting worm receives.
    std::string EffectUID;

    EType Type() const override { return EType::POWERUP; }
};

} // namespace Tarsel
