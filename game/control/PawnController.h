// PawnController: who steers a worm. Owns the link to its worm, starts, ends and revives it, keeps
// the running score CummulativeWormScore (never below 0), turns the worm's death into its own
// EventOnWormDead, and once per frame writes GetMoveDirection() into the worm's Move2D while active.
//
// The match sets bActive after it has subscribed its own handlers; BeginPlay does not.
#pragma once

#include "engine/Engine.h"

namespace Tarsel
{

class Pawn;

class PawnController : public Engine::ComponentT<PawnController>
{
public:
    /// Raised once when the controlled worm dies (while it is still alive); the argument is this.
    Engine::Event<PawnController*> EventOnWormDead;
    /// The controlled worm; set by BeginPlay, never cleared.
    Engine::Ref<Pawn> MyPawn;
    /// When false the controller does not steer (the worm keeps its last wanted direction).
    bool bActive = false;
    /// Running score of this controller's worm since BeginPlay, never below 0.
    int CummulativeWormScore = 0;

    virtual void BeginPlay(Pawn* MyWormToSet);
    virtual void Revive(Engine::Vec3 RevivePos);
    virtual void SetPawnPos(Engine::Vec3 Pos);
    /// The match configuration's starting length, or 1 without the configuration holder.
    virtual int GetInitialSize();
    virtual void EndPlay(int LeaveScore);

    void OnUpdate() override { ControllerUpdate(); }

protected:
    virtual void ControllerUpdate();
    virtual Engine::Vec2 GetMoveDirection() { return {}; }

    void MyWorm_EventOnScoreChange(Pawn* Who, int Prev, int Current, int DeltaScore);

private:
    void MyWorm_EventOnWormDead(Pawn* Who);
    void SubscribeWorm(bool bOn);
};

} // namespace Tarsel
