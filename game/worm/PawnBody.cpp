#include "game/worm/PawnBody.h"

#include <cmath>

#include "game/worm/Pawn.h"

namespace Tarsel
{
using namespace Engine;

void PawnBody::UpdateBody(float LerpCoef)
{
    GameObject* leader = Parent.Get();
    if (!leader) return;
    Transform& t = GetTransform();
    Quat facing;
    t.SetPosition(Follow(t.Position(), leader->GetTransform().Position(), ParentOffset,
                         Mathf::Clamp01(LerpCoef), facing));
    // FacingUp is already unit length; a segment at the scene's root (as a worm keeps them) takes it
    // as its own rotation without another normalisation.
    if (t.Parent())
        t.SetRotation(facing);
    else
        t.SetLocalRotation(facing);
}

Quat PawnBody::FacingUp(Vec2 Dir)
{
    return FacingUpUnit(Dir.Normalized());
}

void PawnBody::OnDestroy()
{
    if (Pawn* worm = OwnerWorm.Get()) worm->InvalidateFollowChain();
}

} // namespace Tarsel
