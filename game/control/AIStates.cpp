#include "game/control/AIStates.h"

#include <cmath>

#include "game/control/AIController.h"
#include "game/worm/Pawn.h"

namespace Tarsel
{
using namespace Engine;

namespace
{
/// The zero vector within 1e-5 on every axis: "no point".
bool IsZeroPoint(Vec3 v)
{
    return std::fabs(v.X) < 1e-5f && std::fabs(v.Y) < 1e-5f && std::fabs(v.Z) < 1e-5f;
}

/// The worm of the controller, or null when either has gone.
Pawn* WormOf(const Ref<AIController>& c)
{
    AIController* ctr = c.Get();
    return ctr ? ctr->MyPawn.Get() : nullptr;
}
} // namespace

void AIStateBase::BeginPlay(AIController* CtrToSet)
{
    Controller = CtrToSet;
    bActive = true;
    BB = CtrToSet ? &CtrToSet->BB : nullptr;
    bDone = false;
}

void AIStateBase::Tick(float DeltaTime)
{
    if (!BB || BB->CurrentStatelifetime <= 0) return;
    BB->CurrentStatelifetime -= DeltaTime;
    if (BB->CurrentStatelifetime < 0) bDone = true;
}

void AIStateBase::EndPlay()
{
    bDone = true;
    bActive = false;
}

void AIStateMoveTo::BeginPlay(AIController* CtrToSet)
{
    AIStateBase::BeginPlay(CtrToSet);
    MoveTo();
}

void AIStateMoveTo::MoveTo()
{
    const Vec3 to = GetMoveToPos();
    // A target exactly at the origin reads as "no target": the previous point stays.
    if (!IsZeroPoint(to)) CurrentMoveTo = to;
}

Vec3 AIStateMoveTo::GetMoveToPos() const
{
    return BB ? BB->TargetPos : Vec3{};
}

bool AIStateMoveTo::IsOnPoint() const
{
    if (IsZeroPoint(CurrentMoveTo)) return true;
    const Pawn* worm = WormOf(Controller);
    return worm && (worm->POS() - CurrentMoveTo).SqrLength() < OnPointSqrDistance;
}

void AIStateMoveTo::Tick(float DeltaTime)
{
    AIStateBase::Tick(DeltaTime);
    AIController* ctr = Controller.Get();
    const Pawn* worm = WormOf(Controller);
    if (!ctr || !worm)
    {
        bDone = true;
        return;
    }
    ctr->CurrentMoveDir = (CurrentMoveTo - worm->POS()).XY().Normalized();
    if (IsOnPoint()) bDone = true;
}

void AIStateMoveTo::EndPlay()
{
    bDone = true;
    bActive = false;
}

} // namespace Tarsel
