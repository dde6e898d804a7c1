/*
 * Turns what an AI controller knows into a target point and a state to run. The first branch that
 * applies writes its target straight into the controller's blackboard. Borders and bodies are read
 * from that blackboard, so it must be refreshed before UpdateState; pickups are asked of the
 * perception only once the more urgent branches have passed.
 */
#include "game/control/AIBehaviourTree.h"

#include <cmath>

#include "framework/core/ExtensionMethods.h"
#include "game/control/AIController.h"
#include "game/control/AIPerception.h"
#include "game/worm/Pawn.h"

namespace Tarsel
{
using namespace Engine;

AIBlackBoard* AIBehaviourTree::BB() const
{
    AIController* c = AIC.Get();
    return c ? &c->BB : nullptr;
}

void AIBehaviourTree::BeginPlay(AIController* Controller)
{
    AIC = Controller;
}

AIBehaviourTree::EAIState AIBehaviourTree::UpdateState()
{
    return NormalBranch();
}

// Direction is not normalised, so the target lies as far from OriginalPos as Direction is long.
// With a worm at (10, 0) and a border object at (13, 4) the direction is (-3, -4), and a draw of 0
// degrees gives (7, -4), 5 units away.
Vec3 AIBehaviourTree::TargetPosInDirection(Vec3 OriginalPos, Vec2 Direction, int AngleDelta)
{
    const int a = Random::Range(-AngleDelta, AngleDelta);
    const Vec2 turned = Pelorin::ExtensionMethods::Rotate(Direction, static_cast<float>(a));
    return {OriginalPos.X + turned.X, OriginalPos.Y + turned.Y, OriginalPos.Z};
}

AIBehaviourTree::EAIState AIBehaviourTree::NormalBranch()
{
    AIController* c = AIC.Get();
    AIBlackBoard* bb = BB();
    const Pawn* worm = c ? c->MyPawn.Get() : nullptr;
    // Past this check c is not null either, since bb points into it.
    if (!bb || !worm) return EAIState::IDLE;
    const Vec3 P = worm->POS();

    if (GameObject* border = bb->NearestBorder.Get())
    {
        bb->TargetObj = border;
        bb->TargetPos = TargetPosInDirection(P, (P - border->GetTransform().Position()).XY(), 45);
        bb->StopDistance = 0;
        return EAIState::MOVE_TO;
    }
    if (GameObject* body = bb->NearestBody.Get())
    {
        bb->TargetObj = body;
        bb->TargetPos = TargetPosInDirection(P, (P - body->GetTransform().Position()).XY(), 75);
        bb->StopDistance = 0;
        return EAIState::MOVE_TO;
    }
    if (MoveToPlayerIfTooFar()) return EAIState::MOVE_TO;
    if (AIPerception* sight = c->Perception.Get())
        if (GameObject* pickup = sight->GetNearestPickup())
        {
            bb->TargetObj = pickup;
            bb->TargetPos = pickup->GetTransform().Position();
            bb->StopDistance = 0;
            return EAIState::MOVE_TO;
        }
    MoveSomewhere();
    return EAIState::MOVE_TO;
}

bool AIBehaviourTree::MoveToPlayerIfTooFar()
{
    AIController* c = AIC.Get();
    AIBlackBoard* bb = BB();
    const Pawn* worm = c ? c->MyPawn.Get() : nullptr;
    GameObject* player = bb ? bb->PlayerTransform.Get() : nullptr;
    if (!worm || !player) return false;
    const Vec3 head = player->GetTransform().Position();
    // With the template's 900, a distance of exactly 30 is not too far yet; beyond it StopDistance
    // becomes 22.5. Returning false leaves the blackboard untouched for the next branch.
    if ((head - worm->POS()).SqrLength() <= MaxSqrDistanceToPlayer) return false;
    bb->TargetObj = player;
    bb->TargetPos = head;
    bb->StopDistance = std::sqrt(MaxSqrDistanceToPlayer) * 0.75f;
    return true;
}

void AIBehaviourTree::MoveSomewhere()
{
    AIController* c = AIC.Get();
    AIBlackBoard* bb = BB();
    const Pawn* worm = c ? c->MyPawn.Get() : nullptr;
    if (!bb || !worm) return;
    bb->TargetObj = nullptr;
    bb->StopDistance = 0;
    // Drawn anew at each decision that gets here, so a wandering worm changes its target even
    // before reaching it.
    const Vec2 spread = Random::InsideUnitCircle() * WanderRadius;
    bb->TargetPos = worm->GetTransform().Position() + Vec3(spread, 0);
}

} // namespace Tarsel
