#include "game/worm/PawnBody.h"

#include <cmath>

namespace Tarsel
{
using namespace Engine;

void PawnBody::UpdateBody(float LerpCoef)
{
    GameObject* leader = Parent.Get();
    if (!leader) return;
    Transform& t = GetTransform();
    const Vec3 leaderPos = leader->GetTransform().Position();
    const Vec3 pos = t.Position();
    MoveDir = leaderPos - pos;
    AimPos = leaderPos - MoveDir.Normalized() * ParentOffset;
    t.SetPosition(pos + (AimPos - pos) * Mathf::Clamp01(LerpCoef));
    // FacingUp is already unit length; a segment at the scene's root (as a worm keeps them) takes it
    // as its own rotation without another normalisation.
    const Quat facing = FacingUp(MoveDir.XY());
    if (t.Parent())
        t.SetRotation(facing);
    else
        t.SetLocalRotation(facing);
}

Quat PawnBody::FacingUp(Vec2 Dir)
{
    // The rotation about z by -Angle(Dir) degrees, built from the direction itself: the half-way
    // vector between up and Dir gives the half angle without any trigonometry.
    const Vec2 d = Dir.Normalized();
    if (d.IsZero()) return Quat::Identity(); // Angle(0, 0) is 0: facing up
    const float w = 1.0f + d.Y, z = -d.X;
    const float n = std::sqrt(w * w + z * z);
    if (n < 1e-6f) return Quat{0, 0, 1, 0}; // straight down: half a turn
    return Quat{0, 0, z / n, w / n};
}

} // namespace Tarsel
