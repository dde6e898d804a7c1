// The states of an AI worm. An AIController owns exactly two for its whole life (index 0 idle,
// index 1 move-to) and restarts one of them at every decision.
#pragma once

#include "engine/Engine.h"
#include "game/control/AIBlackBoard.h"

namespace Tarsel
{

class AIController;

class AIStateBase
{
public:
    virtual ~AIStateBase() = default;

    /// The owning controller, set by BeginPlay.
    Engine::Ref<AIController> Controller;
    bool bActive = false;
    /// The controller's blackboard, set by BeginPlay; valid while the controller lives.
    AIBlackBoard* BB = nullptr;
    /// The state has reached its goal (or cannot go on).
    bool bDone = false;

    /// Controller and blackboard stored, active, not done.
    virtual void BeginPlay(AIController* CtrToSet);
    /// Counts the blackboard's state lifetime down when it is above 0; below 0 the state is done.
    virtual void Tick(float DeltaTime);
    /// Every 0.5 seconds while the controller is active; nothing here.
    virtual void SlowTick() {}
    /// Done and inactive.
    virtual void EndPlay();
};

class AIStateIdle : public AIStateBase
{
};

/// Steers straight at a point copied from the blackboard when the state begins.
class AIStateMoveTo : public AIStateBase
{
public:
    /// The point being approached; kept from one activation to the next.
    Engine::Vec3 CurrentMoveTo{};

    /// The base, then MoveTo().
    void BeginPlay(AIController* CtrToSet) override;
    /// The base lifetime rule; then the controller's direction toward the point, done once on it.
    /// Without a controller or a worm the state is done.
    void Tick(float DeltaTime) override;
    void SlowTick() override {}
    void EndPlay() override;

    /// Squared distance below which the worm is on its point.
    static constexpr float OnPointSqrDistance = 0.2f;

protected:
    /// Takes GetMoveToPos() as the new point, unless it is the zero vector (then the old one stays).
    void MoveTo();
    /// The blackboard's TargetPos.
    virtual Engine::Vec3 GetMoveToPos() const;
    /// True for a zero point, or when the head is within √OnPointSqrDistance of it.
    virtual bool IsOnPoint() const;
};

} // namespace Tarsel
