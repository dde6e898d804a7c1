#include "game/worm/PawnBody.h"

#include "framework/core/ExtensionMethods.h"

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
    t.SetRotation(Quat::FromZ(-Pelorin::ExtensionMethods::Angle(MoveDir.XY())));
}

} // namespace Tarsel
