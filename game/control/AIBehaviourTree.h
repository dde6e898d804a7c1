// AIBehaviourTree: the decision of an AI worm, asked by its controller every 0.75 seconds after the
// blackboard has been refreshed. In priority order: flee the nearest border in sight, else flee the
// nearest foreign body segment in sight, else close in on the player's worm when farther than
// √MaxSqrDistanceToPlayer, else go for the nearest pickup in sight, else wander around the worm's
// first spawn point. Every branch writes TargetObj, TargetPos and StopDistance and answers MOVE_TO.
#pragma once

#include "engine/Engine.h"
#include "game/control/AIBlackBoard.h"

namespace Tarsel
{

class AIController;

class AIBehaviourTree : public Engine::ComponentT<AIBehaviourTree>
{
public:
    enum class EAIState
    {
        NONE = 0,
        IDLE = 1,
        MOVE_TO = 2
    };

    AIBehaviourTree() { bReceivesUpdate = false; }
    AIBehaviourTree(const AIBehaviourTree& o)
        : Engine::ComponentT<AIBehaviourTree>(o), MaxSqrDistanceToPlayer(o.MaxSqrDistanceToPlayer),
          WanderRadius(o.WanderRadius)
    {
    }

    /// Squared distance to the player's head beyond which the worm closes in on it.
    float MaxSqrDistanceToPlayer = 100;
    /// Radius of the disc around the worm's root object that wandering picks points from.
    float WanderRadius = 15;
    Engine::Ref<AIController> AIC;

    /// The owning controller's blackboard (null before BeginPlay or once the controller has gone).
    AIBlackBoard* BB() const;
    void BeginPlay(AIController* Controller);
    /// One decision: NormalBranch().
    EAIState UpdateState();
    void EndPlay() {}

    /// OriginalPos + Direction turned counter-clockwise by a whole number of degrees drawn from
    /// -AngleDelta inclusive to AngleDelta exclusive (z kept).
    static Engine::Vec3 TargetPosInDirection(Engine::Vec3 OriginalPos, Engine::Vec2 Direction,
                                             int AngleDelta);

private:
    EAIState NormalBranch();
    bool MoveToPlayerIfTooFar();
    void MoveSomewhere();
};

} // namespace Tarsel
