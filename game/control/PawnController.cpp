/*
 * Ties a controller to one worm: start, revive and end calls go down to it, and its score and
 * death events come back through two subscriptions. Updates pass the steering direction to its
 * mover. BeginPlay sets the link the other calls go through; without a worm they skip that part.
 */
#include "game/control/PawnController.h"

#include <algorithm>

#include "game/app/Configs.h"
#include "game/worm/Move2D.h"
#include "game/worm/Pawn.h"
#include "game/worm/PawnHead.h"

namespace Tarsel
{
using namespace Engine;

void PawnController::BeginPlay(Pawn* MyWormToSet)
{
    MyPawn = MyWormToSet;
    CummulativeWormScore = 0;
    if (Pawn* p = MyPawn.Get()) p->BeginPlay(this);
    // Subscribing after the worm's own start keeps score changes raised during a first start out
    // of the running score.
    SubscribeWorm(true);
}

void PawnController::Revive(Vec3 RevivePos)
{
    bActive = true;
    SubscribeWorm(true);
    SetPawnPos(RevivePos);
    if (Pawn* p = MyPawn.Get()) p->Revive();
}

void PawnController::SetPawnPos(Vec3 Pos)
{
    if (Pawn* p = MyPawn.Get())
        if (PawnHead* h = p->Head.Get()) h->GetTransform().SetPosition(Pos);
}

int PawnController::GetInitialSize() { return Configs::Exist() ? Configs::I().PlayConfig.InitialTarselLength : 1; }

void PawnController::EndPlay(int LeaveScore)
{
    bActive = false;
    // The worm is still subscribed here, so a score change it raises while ending is counted.
    if (Pawn* p = MyPawn.Get()) p->EndPlay(LeaveScore);
    if (MyPawn) SubscribeWorm(false);
}

void PawnController::ControllerUpdate()
{
    if (!bActive) return;
    Pawn* p = MyPawn.Get();
    if (!p) return;
    if (Move2D* m = p->Move.Get()) m->CurrentDirection = GetMoveDirection();
}

void PawnController::MyWorm_EventOnScoreChange(Pawn* Who, int, int, int DeltaScore)
{
    if (!Who || Who != MyPawn.Get()) return;
    // Summed in 64 bits so the addition cannot overflow before the clamp: 5 with a delta of -8
    // gives -3, stored as 0.
    const long long sum = static_cast<long long>(CummulativeWormScore) + DeltaScore;
    CummulativeWormScore = static_cast<int>(std::clamp<long long>(sum, 0, INT32_MAX));
}

void PawnController::MyWorm_EventOnWormDead(Pawn* Who)
{
    if (Who && Who->bAlive)
    {
        EventOnWormDead.Raise(this);
        return;
    }
    Log::Error("Worm is already dead", GetGameObject().GetName());
}

void PawnController::SubscribeWorm(bool bOn)
{
    Pawn* p = MyPawn.Get();
    if (!p) return;
    // Removing first keeps exactly one subscription whatever the order of end and revive.
    p->EventOnWormDead.Remove(this, &PawnController::MyWorm_EventOnWormDead);
    p->EventOnScoreChange.Remove(this, &PawnController::MyWorm_EventOnScoreChange);
    if (!bOn) return;
    p->EventOnWormDead.Add(this, &PawnController::MyWorm_EventOnWormDead);
    p->EventOnScoreChange.Add(this, &PawnController::MyWorm_EventOnScoreChange);
}

} // namespace Tarsel
