/*
 * Runs an AI worm through two routines and a per-frame update that share the blackboard and
 * CurrentState. A decision refreshes the blackboard, lets the tree write a target into it and
 * restarts the chosen state, whose ticks then steer the worm. BeginPlay and Revive start the
 * routines and the lifetime clock; EndPlay stops both.
 */
#include "game/control/AIController.h"

#include "engine/components/Collider2D.h"
#include "game/control/AIPerception.h"
#include "game/control/PlayerController.h"
#include "game/match/Playground.h"
#include "game/pickups/PickupReport.h"
#include "game/worm/Move2D.h"
#include "game/worm/Pawn.h"
#include "game/worm/PawnHead.h"

namespace Tarsel
{
using namespace Engine;

// Only the settings are copied; the tree, perception and states are set up again in OnCreate. A
// new setting must be added here, or instances of the template fall back to its default.
AIController::AIController(const AIController& o)
    : Engine::ComponentT<AIController, PawnController>(o), BehaviourUpdateCooldown(o.BehaviourUpdateCooldown),
      StateUpdatePeriod(o.StateUpdatePeriod), NewWormChance(o.NewWormChance)
{
}

void AIController::BuildTemplate(GameObject& root)
{
    root.AddComponent<AIController>();
    auto* tree = root.AddComponent<AIBehaviourTree>();
    tree->MaxSqrDistanceToPlayer = TemplateMaxDistanceToPlayer * TemplateMaxDistanceToPlayer;
    GameObject* sight = GameObject::Create("Perception", &root.GetTransform());
    const int layer = AIPerception::ConfigureLayer();
    if (layer >= 0) sight->SetLayer(layer);
    // The circle goes on before the perception, whose OnCreate looks it up on the same object.
    sight->AddComponent<CircleCollider2D>()->SetRadius(TemplateSightRadius);
    sight->AddComponent<AIPerception>();
}

void AIController::OnCreate()
{
    BTree = GetComponent<AIBehaviourTree>();
    Perception = GetComponentInChildren<AIPerception>(true);
    if (!BTree)
        Log::Error("Unable to find the behaviour tree of the AI controller!", GetGameObject().GetName());
    if (!Perception)
        Log::Error("Unable to find the perception of the AI controller!", GetGameObject().GetName());
    // GetState picks by index, so idle must stay first and move-to second.
    AIStates.clear();
    AIStates.push_back(std::make_unique<AIStateIdle>());
    AIStates.push_back(std::make_unique<AIStateMoveTo>());
}

// ---- life cycle ---------------------------------------------------------------------------------

void AIController::BeginPlay(Pawn* NewPawn)
{
    // The perception drops colliders its circle ignores, which keeps the worm from fleeing its own
    // body.
    if (AIPerception* sight = Perception.Get(); sight && NewPawn)
        NewPawn->UpdateIgnoreColliders(sight->MyCollider.Get(), true);
    PawnController::BeginPlay(NewPawn);
    if (AIBehaviourTree* tree = BTree.Get()) tree->BeginPlay(this);
    // A whole new blackboard also resets MoveDirection and FireDistancePercent, which Clear leaves
    // alone.
    BB = AIBlackBoard{};
    CurrentState = nullptr;
    // Reads MyPawn from this controller, hence its place after the base call.
    if (AIPerception* sight = Perception.Get()) sight->BeginPlay(this);
    LifeStart = Time::TimeSinceStart();
    StartRoutines();
}

void AIController::Revive(Vec3 RevivePos)
{
    PawnController::Revive(RevivePos);
    Pawn* p = MyPawn.Get();
    if (!p) return;
    if (Random::Range(0, 100) < NewWormChance)
    {
        CummulativeWormScore = 0;
        if (Playground::Exist()) p->SetSkin(Playground::I().GetCachedSkinForAI());
    }
    if (AIPerception* sight = Perception.Get()) sight->BeginPlay(this);
    LifeStart = Time::TimeSinceStart();
    StartRoutines();
    // The total was zeroed above only for a new worm. With a total of 120 and a CurrentScore of
    // 10, a new worm ends at 10 and a continued one at 130.
    MyWorm_EventOnScoreChange(p, 0, p->CurrentScore, p->CurrentScore);
}

void AIController::EndPlay(int LeaveScore)
{
    const Pawn* p = MyPawn.Get();
    // Measured before the base call ends the worm. LifeStart is -1 while no life is being timed,
    // so a second EndPlay in a row records nothing.
    if (p && p->bAlive && LifeStart >= 0)
        PickupReport::RecordAILifetime(static_cast<float>(Time::TimeSinceStart() - LifeStart));
    LifeStart = -1;
    PawnController::EndPlay(LeaveScore);
    StopAllRoutines();
}

void AIController::StartRoutines()
{
    // A revive without an end before it must not leave two of each routine running.
    StopAllRoutines();
    StartRoutine(StateRoutine());
    StartRoutine(DecisionRoutine());
}

// ---- decisions ----------------------------------------------------------------------------------

Routine AIController::DecisionRoutine()
{
    co_await Wait::NextFrame();
    // A dead or inactive worm only skips decisions; the loop ends when the pawn itself is gone.
    while (MyPawn)
    {
        if (MyPawn->bAlive && bActive) Decide();
        co_await Wait::Seconds(BehaviourUpdateCooldown);
    }
}

Routine AIController::StateRoutine()
{
    // Has no end of its own: it runs until StopAllRoutines.
    for (;;)
    {
        if (bActive && CurrentState) CurrentState->SlowTick();
        co_await Wait::Seconds(StateUpdatePeriod);
    }
}

void AIController::Decide()
{
    UpdateBlackBoard();
    AIBehaviourTree* tree = BTree.Get();
    EState = tree ? tree->UpdateState() : EAIState::IDLE;
    SwitchState(EState);
}

void AIController::UpdateBlackBoard()
{
    if (!Playground::Exist()) return;
    const auto& state = Playground::I().TarselState;
    // Outside a running match the blackboard keeps its last contents, and the tree still decides
    // on them.
    if (!state || !state->bRunning) return;
    BB.Clear();
    if (PlayerController* pc = state->PController.Get())
        if (Pawn* player = pc->MyPawn.Get())
            if (PawnHead* head = player->Head.Get()) BB.PlayerTransform = &head->GetGameObject();
    if (AIPerception* sight = Perception.Get())
    {
        BB.NearestBody = sight->GetNearestBody();
        BB.NearestBorder = sight->GetNearestBorder();
    }
    BB.TargetObj = nullptr;
    BB.TargetPos = {};
}

AIStateBase* AIController::GetState(EAIState State) const
{
    if (AIStates.size() < 2) return nullptr;
    return State == EAIState::MOVE_TO ? AIStates[1].get() : AIStates[0].get();
}

void AIController::SwitchState(EAIState NewState)
{
    AIStateBase* next = GetState(NewState);
    // The old state ends before the new one begins because both are the same object when the
    // choice repeats. CurrentState is set before BeginPlay, so the state is already current when
    // it starts.
    if (CurrentState) CurrentState->EndPlay();
    CurrentState = next;
    if (next) next->BeginPlay(this);
}

// ---- steering -----------------------------------------------------------------------------------

void AIController::ControllerUpdate()
{
    PawnController::ControllerUpdate();
    // Ticked after the base update, so a direction set here is handed over in the next frame.
    if (bActive && CurrentState) CurrentState->Tick(Time::DeltaTime());
}

Vec2 AIController::GetMoveDirection()
{
    // A finished state stays current until the next decision, up to 0.75 seconds by default; its
    // last direction must not go on steering meanwhile.
    if (!CurrentState || CurrentState->bDone) CurrentMoveDir = {};
    return CurrentMoveDir;
}

} // namespace Tarsel
