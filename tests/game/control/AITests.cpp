// AI worms through the real controller template: the tree's priorities and targets, the move state,
// the decision and state rhythms, the blackboard while the match is not running, and revives.
#include "tests/game/pickups/PickupTestSupport.h"

#include <cmath>

using namespace Engine;
using namespace Tarsel;

namespace
{
// Puts one AI worm and one player's worm into a match, both standing still, so that a test knows
// every distance the decision tree works with. The raw pointers are valid until the next TearDown
// or Rebuild.
class AI : public TarselTest::PickupTest
{
protected:
    void SetUp() override
    {
        PickupTest::SetUp();
        MakeEffectConfigs();
        MakeAllPools();
    }
    /// A still player's worm at `PlayerAt`, a running match, and a still AI worm at `AIAt`.
    void Build(Vec3 PlayerAt, Vec3 AIAt = {})
    {
        Player = StillWorm<PlayerController>("BP_PlayerController", PlayerAt, 0);
        // The match takes the player's controller, so the player's worm has to be built first.
        Match = MakeMatch(dynamic_cast<PlayerController*>(Player->Controller.Get()));
        Worm = StillWorm<AIController>("BP_AIController", AIAt, 1);
        Ctr = AIOf(Worm);
        Step(2);
    }
    // Runs TearDown and SetUp by hand between the cases of a table, so that no box or food of one
    // case is seen by the next. Pointers taken before the call must not be used after it.
    void Rebuild(Vec3 PlayerAt, Vec3 AIAt = {})
    {
        TearDown();
        SetUp();
        Build(PlayerAt, AIAt);
    }
    GameObject* PlayerHead() const { return &Player->Head->GetGameObject(); }

    Pawn* Player = nullptr;
    Playground* Match = nullptr;
    Pawn* Worm = nullptr;
    AIController* Ctr = nullptr;
};

/// Signed angle in degrees from `a` to `b`, counter-clockwise positive.
float SignedAngle(Vec2 a, Vec2 b)
{
    // Cross product over dot product: from (1, 0) to (0, 1) these are 1 and 0, which gives 90
    // degrees. The vectors need not have unit length.
    return std::atan2(a.X * b.Y - a.Y * b.X, Vec2::Dot(a, b)) * 57.29578f;
}
} // namespace

// Each case takes away the strongest reason of the case before it, so the table walks down the
// priorities one by one: border, body, distant player, pickup, wandering.
TEST_F(AI, TreeFleesBordersThenBodiesThenClosesInThenEatsThenWanders)
{
    enum class Want
    {
        Border,
        Body,
        Player,
        Pickup,
        Wander
    };
    struct Case
    {
        const char* Name;
        bool bBorder, bBody, bPickup;
        Vec3 PlayerAt;
        Want Expected;
    } cases[] = {
        {"everything in sight", true, true, true, {60, 60, 0}, Want::Border},
        {"body and pickup", false, true, true, {60, 60, 0}, Want::Body},
        {"player far, pickup in sight", false, false, true, {60, 60, 0}, Want::Player},
        {"player near, pickup in sight", false, false, true, {15, 0, 0}, Want::Pickup},
        {"nothing in sight, player near", false, false, false, {15, 0, 0}, Want::Wander},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        Rebuild(c.PlayerAt);
        // The worm stands at the origin with the border to the east, the body to the west and the
        // food to the north, so that no object lies behind another.
        GameObject* border = c.bBorder ? &MakeBox("Borders", {8, 0, 0}, {2, 20})->GetGameObject() : nullptr;
        GameObject* body = c.bBody ? &MakeBox("WormBody", {-6, 0, 0})->GetGameObject() : nullptr;
        PickupItem* food = c.bPickup ? PlaceFood({0, 6, 0}) : nullptr;
        Step(2);
        Ctr->Decide();
        EXPECT_EQ(Ctr->EState, AIController::EAIState::MOVE_TO);
        // The states are stored in a fixed order: index 0 is the idle state and index 1 the move
        // state.
        EXPECT_EQ(Ctr->CurrentState, Ctr->AIStates[1].get());
        const AIBlackBoard& bb = Ctr->BB;
        switch (c.Expected)
        {
        case Want::Border:
            EXPECT_EQ(bb.TargetObj.Get(), border);
            EXPECT_EQ(bb.NearestBody.Get(), body) << "seen, but the border comes first";
            break;
        case Want::Body:
            EXPECT_EQ(bb.TargetObj.Get(), body);
            break;
        case Want::Player:
            EXPECT_EQ(bb.TargetObj.Get(), PlayerHead());
            EXPECT_EQ(bb.TargetPos, Player->POS());
            // Only the approach to the player stops short of its target, at three quarters of the
            // distance limit; the other choices go all the way, with a stop distance of 0.
            EXPECT_FLOAT_EQ(bb.StopDistance, AIController::TemplateMaxDistanceToPlayer * 0.75f);
            break;
        case Want::Pickup:
            EXPECT_EQ(bb.TargetObj.Get(), &food->GetGameObject());
            EXPECT_EQ(bb.TargetPos, food->GetTransform().Position());
            break;
        case Want::Wander:
            EXPECT_FALSE(bb.TargetObj);
            // A wandering worm has no target object, just a point at most 15 units away.
            EXPECT_LE((bb.TargetPos - Worm->GetTransform().Position()).Length(), 15.0f + 1e-4f);
            break;
        }
        if (c.Expected != Want::Player)
        {
            EXPECT_EQ(bb.StopDistance, 0.0f);
        }
    }
}

TEST_F(AI, ClosesInOnThePlayerOnlyBeyondTheKeptDistance)
{
    struct Case
    {
        float PlayerDistance;
        bool bPickup;
        const char* Expected;
    } cases[] = {{12, false, "player"}, {12, true, "player"}, {9, true, "pickup"}, {9, false, "wander"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.PlayerDistance) + (c.bPickup ? " with a pickup" : ""));
        Rebuild({c.PlayerDistance, 0, 0}, {0, 0, 0});
        // The limit is a squared distance, so 100 means 10 units: a player at 12 (144) is
        // approached even with a pickup in sight, while one at 9 (81) is left alone. With a radius
        // of 4 the pickup 3 units away is still seen.
        Ctr->BTree->MaxSqrDistanceToPlayer = 100;
        Ctr->Perception->MyCollider->SetRadius(4); // the player's own body stays out of sight
        PickupItem* food = c.bPickup ? PlaceFood({0, -3, 0}) : nullptr;
        Step(2);
        Ctr->Decide();
        // The question mark stands for any other target, so a wrong choice fails with a readable
        // text. The food is tested for null first, because some cases place none.
        const std::string got = Ctr->BB.TargetObj.Get() == PlayerHead()                     ? "player"
                                : food && Ctr->BB.TargetObj.Get() == &food->GetGameObject() ? "pickup"
                                : !Ctr->BB.TargetObj                                        ? "wander"
                                                                                            : "?";
        EXPECT_EQ(got, c.Expected);
    }
}

// The turn is random, so the range is checked by sampling. It is half open: for 45 the angles run
// from -45 to 44. For 75 there are 150 possible values, and 4000 even draws make it all but
// certain that both ends turn up.
TEST_F(AI, FlightTargetsKeepTheDistanceAndTurnByWholeDegreesWithinTheirRange)
{
    for (int delta : {45, 75})
    {
        SCOPED_TRACE(delta);
        const Vec3 p{3, 4, 0.5f};
        const Vec2 away{-20, 0};
        int lo = 1000, hi = -1000;
        for (int i = 0; i < 4000; ++i)
        {
            const Vec3 t = AIBehaviourTree::TargetPosInDirection(p, away, delta);
            // The target keeps the length of the flight vector, here 20, and the height of the
            // starting point.
            ASSERT_NEAR((t - p).XY().Length(), 20.0f, 1e-3f);
            ASSERT_EQ(t.Z, p.Z);
            const float a = SignedAngle(away, (t - p).XY());
            ASSERT_NEAR(a, std::round(a), 1e-2f) << "whole degrees";
            lo = std::min(lo, static_cast<int>(std::lround(a)));
            hi = std::max(hi, static_cast<int>(std::lround(a)));
        }
        EXPECT_EQ(lo, -delta);
        EXPECT_EQ(hi, delta - 1);
    }
}

// The flight vector runs from the border's centre to the worm. A centre 20 units to the east
// therefore gives a target 20 units away on the west side, turned by at most 45 degrees.
TEST_F(AI, ABorderTwentyUnitsEastSendsTheWormTwentyUnitsWest)
{
    Build({60, 60, 0});
    MakeBox("Borders", {20, 0, 0}, {22, 60});
    Step(2);
    Ctr->Decide();
    const Vec3 to = Ctr->BB.TargetPos - Worm->POS();
    EXPECT_NEAR(to.XY().Length(), 20.0f, 1e-3f);
    EXPECT_LT(to.X, 0.0f);
    EXPECT_LE(std::fabs(SignedAngle({-1, 0}, to.XY())), 45.0f);
}

// A zero TargetPos counts as having no point, so food lying exactly at the origin looks like no
// target at all. The move state does not take over a zero point: begun fresh it is done on its
// first tick, and begun again it keeps the point it had.
TEST_F(AI, APickupAtTheOriginCannotBeTargeted)
{
    Build({15, 15, 0}, {3, 3, 0});
    auto& moveTo = dynamic_cast<AIStateMoveTo&>(*Ctr->AIStates[1]);
    PlaceFood({0, 0, 0});
    Step(2);
    Ctr->Decide();
    ASSERT_EQ(Ctr->BB.TargetPos, Vec3::Zero());
    EXPECT_EQ(moveTo.CurrentMoveTo, Vec3::Zero());
    Ctr->bActive = true;
    Step();
    EXPECT_TRUE(moveTo.bDone) << "no point to go to: done at once";

    Ctr->BB.TargetPos = {6, 6, 0};
    Ctr->SwitchState(AIController::EAIState::MOVE_TO);
    Ctr->BB.TargetPos = {};
    Ctr->SwitchState(AIController::EAIState::MOVE_TO);
    EXPECT_EQ(moveTo.CurrentMoveTo, (Vec3{6, 6, 0})) << "the previous point stays";
}

TEST_F(AI, TheWormSteersAtItsPointAndGoesStraightOnceThere)
{
    Build({15, 15, 0});
    Ctr->bActive = true;
    // The point is 5 units away, so the unit direction is (4/5, 3/5), the 0.8 and 0.6 checked
    // below.
    Ctr->BB.TargetPos = {4, 3, 0};
    Ctr->SwitchState(AIController::EAIState::MOVE_TO);
    Step(2);
    EXPECT_NEAR(Worm->Move->CurrentDirection.X, 0.8f, 1e-4f);
    EXPECT_NEAR(Worm->Move->CurrentDirection.Y, 0.6f, 1e-4f);
    // The squared distance is 0.09 + 0.09 = 0.18, just under the 0.2 at which the worm counts as
    // having arrived.
    Ctr->BB.TargetPos = Worm->POS() + Vec3{0.3f, 0.3f, 0}; // within √0.2
    Ctr->SwitchState(AIController::EAIState::MOVE_TO);
    Step(2);
    EXPECT_TRUE(Ctr->CurrentState->bDone);
    EXPECT_TRUE(Worm->Move->CurrentDirection.IsZero()) << "a zero direction keeps the heading";
    Ctr->SwitchState(AIController::EAIState::IDLE);
    EXPECT_EQ(Ctr->CurrentState, Ctr->AIStates[0].get());
    // Switching away must finish the old state, so that it no longer steers next to the new one.
    EXPECT_TRUE(Ctr->AIStates[1]->bDone);
    EXPECT_FALSE(Ctr->AIStates[1]->bActive);
}

namespace
{
/// The move state, noting when it is begun and slow-ticked.
class RecordingMoveTo : public AIStateMoveTo
{
public:
    std::vector<double> Begins, SlowTicks;
    void BeginPlay(AIController* c) override
    {
        Begins.push_back(Time::TimeSinceStart());
        AIStateMoveTo::BeginPlay(c);
    }
    // Only records, while BeginPlay passes the call on, so the state still begins as the real one
    // does.
    void SlowTick() override { SlowTicks.push_back(Time::TimeSinceStart()); }
};
} // namespace

TEST_F(AI, DecisionsEveryThreeQuartersOfASecondRestartTheStateAndSlowTicksEveryHalf)
{
    Build({15, 0, 0});
    auto rec = std::make_unique<RecordingMoveTo>();
    // The plain pointer is taken before the move; from then on the controller owns the state and
    // must outlive every use of it.
    RecordingMoveTo* r = rec.get();
    Ctr->AIStates[1] = std::move(rec);
    // The assignment above destroyed the old move state, so a pointer to it must not remain when
    // the controller starts ticking.
    Ctr->CurrentState = nullptr;
    Ctr->bActive = true;
    StepSeconds(4.0f);
    // Four seconds hold five full intervals of 0.75 and eight of 0.5; the lower bounds leave room
    // for when the first ones fall, and the spacing is checked pair by pair.
    ASSERT_GE(r->Begins.size(), 5u) << "the same state chosen again is begun again";
    for (std::size_t i = 1; i < r->Begins.size(); ++i)
        EXPECT_NEAR(r->Begins[i] - r->Begins[i - 1], 0.75, 0.02);
    ASSERT_GE(r->SlowTicks.size(), 6u);
    for (std::size_t i = 1; i < r->SlowTicks.size(); ++i)
        EXPECT_NEAR(r->SlowTicks[i] - r->SlowTicks[i - 1], 0.5, 0.02);
    Ctr->EndPlay(0);
    const std::size_t begun = r->Begins.size();
    StepSeconds(2.0f);
    EXPECT_EQ(r->Begins.size(), begun) << "an ended controller decides nothing";
}

TEST_F(AI, WhileTheMatchIsNotRunningTheBlackboardKeepsItsLastView)
{
    Build({60, 60, 0});
    BoxCollider2D* wall = MakeBox("Borders", {7, 0, 0}, {2, 10});
    Step(2);
    Ctr->Decide();
    ASSERT_EQ(Ctr->BB.NearestBorder.Get(), &wall->GetGameObject());
    Match->TarselState->bRunning = false;
    // The wall moves far out of sight while the match is stopped. A decision must still flee from
    // it until the match runs again and the blackboard is filled anew.
    wall->GetGameObject().GetTransform().SetPosition({200, 0, 0});
    Step(2);
    Ctr->Decide();
    EXPECT_EQ(Ctr->BB.NearestBorder.Get(), &wall->GetGameObject()) << "acting on its last view";
    EXPECT_EQ(Ctr->BB.TargetObj.Get(), &wall->GetGameObject());
    Match->TarselState->bRunning = true;
    Ctr->Decide();
    EXPECT_FALSE(Ctr->BB.NearestBorder);
    EXPECT_EQ(Ctr->BB.PlayerTransform.Get(), PlayerHead());
}

TEST_F(AI, NineRevivesInTenMakeANewWorm)
{
    Build({60, 60, 0});
    int fresh = 0, kept = 0;
    for (int i = 0; i < 400; ++i)
    {
        // Read before EndPlay, so that a kept worm can be recognised by its total growing by 50,
        // while a fresh one has exactly 50. The fresh test comes first, so a total that was 0
        // before counts as fresh.
        const int before = Ctr->CummulativeWormScore;
        Ctr->EndPlay(50);
        Ctr->Revive({5, 5, 0});
        ASSERT_TRUE(Worm->bAlive);
        ASSERT_EQ(Worm->CurrentScore, 50);
        if (Ctr->CummulativeWormScore == 50)
            ++fresh;
        else if (Ctr->CummulativeWormScore == before + 50)
            ++kept;
        else
            FAIL() << "neither a fresh score nor the old one plus the worm's";
    }
    EXPECT_EQ(fresh + kept, 400);
    // Nine in ten of 400 is 360 with a standard deviation of 6, so a margin of 30 is five
    // deviations and chance hardly ever breaks it.
    EXPECT_NEAR(fresh, 360, 30);
    EXPECT_EQ(Ctr->Perception->MyWorm.Get(), Worm);
    EXPECT_GT(PickupReport::Get().AILives, 0);
}

TEST_F(AI, AStateRunsOutOfItsLifetimeOrWithoutItsController)
{
    Build({60, 60, 0});
    AIStateIdle idle;
    idle.BeginPlay(Ctr);
    Ctr->BB.CurrentStatelifetime = 0.5f;
    // The first tick uses 0.3 of the 0.5 seconds; the second brings the sum to 0.6 and ends the
    // state.
    idle.Tick(0.3f);
    EXPECT_FALSE(idle.bDone);
    idle.Tick(0.3f);
    EXPECT_TRUE(idle.bDone);

    AIStateMoveTo orphan;
    // Beginning without a controller is allowed and does not finish the state; the first tick
    // does.
    orphan.BeginPlay(nullptr);
    EXPECT_FALSE(orphan.bDone);
    orphan.Tick(0.1f);
    EXPECT_TRUE(orphan.bDone) << "no controller, no worm: nothing to steer";
}
