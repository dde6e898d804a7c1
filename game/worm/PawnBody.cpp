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

Quat PawnBody::FacingUpUnit(Vec2 UnitDir)
{
    // The rotation about z by -Angle(Dir) degrees, built from the direction itself: the half-way
    // vector between up and Dir gives the half angle without any trigonometry.
    const Vec2 d = UnitDir;
    if (d.IsZero()) return Quat::Identity(); // Angle(0, 0) is 0: facing up
    const float w = 1.0f + d.Y, z = -d.X;
    const float n = std::sqrt(w * w + z * z);
    if (n < 1e-6f) return Quat{0, 0, 1, 0}; // straight down: half a turn
    return Quat{0, 0, z / n, w / n};
}

void PawnBody::OnDestroy()
{
    if (Pawn* worm = OwnerWorm.Get()) worm->InvalidateFollowChain();
}

} // namespace Tarsel
