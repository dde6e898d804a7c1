// PawnHead: the head's trigger and sprite. Reports every contact of the head to its worm, which
// decides whether it kills. While invulnerable the head swallows contacts with worm bodies (borders
// still reach the worm) and shows a pooled visual ("VFX_INVULNERABILITY") that follows it.
#pragma once

#include "engine/Engine.h"
#include "engine/components/Collider2D.h"
#include "engine/components/Rendering.h"

namespace Tarsel
{

class PawnHead : public Engine::ComponentT<PawnHead>
{
public:
    PawnHead() { bReceivesUpdate = false; }
    PawnHead(const PawnHead&) = default;

    /// Raised when the head's trigger begins to touch another collider (the other one is passed).
    Engine::Event<Engine::Collider2D*> EventOnHeadContact;
    /// The head's trigger; switched on and off by the worm.
    Engine::Ref<Engine::CircleCollider2D> MyCollider;
    /// The head's sprite; set from the skin by the worm.
    Engine::Ref<Engine::SpriteRenderer> SRenderer;
    bool bInvulnerability = false;
    int WormBodyLayerIndex = -1;
    /// The pooled visual shown while invulnerable.
    Engine::Ref<Engine::GameObject> InvulnerabilityVFX;

    /// Called by the invulnerability effect when it starts (true) and when it is removed (false).
    void SetInvulnerability(bool bActive);

    void OnCreate() override;
    void OnTriggerBegin(Engine::Collider2D& other) override;
};

} // namespace Tarsel
