// AIController: steers a computer worm by a small decision system.
//
// Every 0.75 seconds (decision routine) it refreshes its blackboard from its perception while the
// match runs, asks its behaviour tree which state to be in and where to go, and switches to that
// state; every decision restarts the state, also when the same one is chosen. Every frame the current
// state turns the target into CurrentMoveDir, which the worm gets in the next frame. Every 0.5 seconds
// (state routine) the current state gets a SlowTick.
//
// The template "BP_AIController" (BuildTemplate) carries the tree and, on a child object, the
// perception with its sight circle. AI worms never stop for good: the match ends and at once revives
// them; a revive makes a new worm (score 0, a fresh skin) with a chance of 90 in 100.
#pragma once

#include <memory>
#include <vector>

#include "game/control/AIBehaviourTree.h"
#include "game/control/AIBlackBoard.h"
#include "game/control/AIStates.h"
#include "game/control/PawnController.h"

namespace Tarsel
{

class AIPerception;

class AIController : public Engine::ComponentT<AIController, PawnController>
{
public:
    using EAIState = AIBehaviourTree::EAIState;

    AIController() = default;
    /// A copy (template instantiation) keeps the configuration; states, blackboard and routines are its own.
    AIController(const AIController& o);

    /// Pause between two decisions.
    float BehaviourUpdateCooldown = 0.75f;
    /// Pause between two SlowTicks of the current state.
    float StateUpdatePeriod = 0.5f;
    /// Chance in 100 that a revive makes a new worm (fresh score and skin).
    int NewWormChance = 90;
    /// This controller's blackboard, made anew at each BeginPlay.
    AIBlackBoard BB;
    /// The running state; none before the first decision.
    AIStateBase* CurrentState = nullptr;
    Engine::Ref<AIBehaviourTree> BTree;
    Engine::Ref<AIPerception> Perception;
    /// Index 0 idle, index 1 move-to; made at creation and reused for the controller's life.
    std::vector<std::unique_ptr<AIStateBase>> AIStates;
    /// The state chosen by the last decision.
    EAIState EState = EAIState::NONE;
    /// The direction handed to the worm; written by the current state.
    Engine::Vec2 CurrentMoveDir{};

    /// Puts the sight circle on the worm's ignore list, starts the worm, the tree, a new blackboard,
    /// the perception and both routines (the first decision comes one frame later).
    void BeginPlay(Pawn* NewPawn) override;
    /// The base revive; then a new worm with a chance of NewWormChance in 100; then perception and
    /// routines again, and the worm's score added to CummulativeWormScore as a change from 0.
    void Revive(Engine::Vec3 RevivePos) override;
    /// The base end, then every routine of the controller stops.
    void EndPlay(int LeaveScore) override;

    /// Ends the current state (if any) and begins the state object of NewState (IDLE for anything
    /// but MOVE_TO).
    void SwitchState(EAIState NewState);
    /// One decision now: blackboard, tree, state (what the decision routine does every cooldown).
    void Decide();
    /// The blackboard from the perception, only while the match runs.
    void UpdateBlackBoard();

    /// Builds the template "BP_AIController": the controller and its tree on the root, the perception
    /// on the child "Perception" with a sight circle of `SightRadius`.
    static void BuildTemplate(Engine::GameObject& root);
    /// Sight radius and closing-in distance of the template.
    static constexpr float TemplateSightRadius = 14.0f;
    static constexpr float TemplateMaxDistanceToPlayer = 30.0f;

    void OnCreate() override;

protected:
    void ControllerUpdate() override;
    /// CurrentMoveDir, zeroed first when there is no state or it is done (the worm keeps its heading).
    Engine::Vec2 GetMoveDirection() override;

private:
    AIStateBase* GetState(EAIState State) const;
    void StartRoutines();
    Engine::Routine DecisionRoutine();
    Engine::Routine StateRoutine();
    double LifeStart = -1;
};

} // namespace Tarsel
