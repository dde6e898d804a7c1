/*
 * Moves a worm's head one step per frame: turn, advance along the heading held before the turn,
 * then add the distance to both counters.
 */
#include "game/worm/Move2D.h"

#include <cmath>

#include "framework/core/ExtensionMethods.h"

namespace Tarsel
{
using namespace Engine;

void Move2D::Step(float dt)
{
    Transform& t = GetTransform();
    const Vec3 heading = t.Up();
    InputDirAngle = -Pelorin::ExtensionMethods::Angle(CurrentDirection);
    if (!CurrentDirection.IsZero())
        t.SetRotation(Quat::Lerp(t.Rotation(), Quat::FromZ(InputDirAngle), Mathf::Clamp01(dt * RotationSpeed)));
    CurrentMoveDirection = t.Up().XY();
    t.SetPosition(t.Position() + heading * (Speed * dt));
    // The absolute value makes a negative Speed still add distance.
    const double moved = std::fabs(static_cast<double>(Speed) * dt);
    Odometer += moved;
    TotalDistance += moved;
}

void Move2D::OnUpdate() { Step(Time::DeltaTime()); }

} // namespace Tarsel
