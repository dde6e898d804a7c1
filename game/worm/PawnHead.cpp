#include "game/worm/PawnHead.h"

#include "framework/pool/PoolExtensionMethods.h"
#include "framework/pool/TheObjectPool.h"
#include "game/worm/Follower.h"

namespace Tarsel
{
using namespace Engine;

void PawnHead::OnCreate() { WormBodyLayerIndex = Physics2D::NameToLayer("WormBody"); }

void PawnHead::OnTriggerBegin(Collider2D& other)
{
    if (bInvulnerability && other.GetGameObject().Layer() == WormBodyLayerIndex) return;
    EventOnHeadContact.Raise(&other);
}

void PawnHead::SetInvulnerability(bool bActive)
{
    bInvulnerability = bActive;
    // Overlapping invulnerabilities must not strand a visual: the one held goes back before a new one
    // is taken, and removal forgets it.
    if (InvulnerabilityVFX)
    {
        Pelorin::PoolExtensionMethods::PoolDestroy(InvulnerabilityVFX);
        InvulnerabilityVFX = nullptr;
    }
    if (!bActive) return;
    InvulnerabilityVFX = Pelorin::TheObjectPool::Get("VFX_INVULNERABILITY", false);
    if (GameObject* vfx = InvulnerabilityVFX.Get())
        if (auto* f = vfx->GetComponent<Follower>())
        {
            f->FollowMe = &GetGameObject();
            f->Apply();
        }
}

} // namespace Tarsel
