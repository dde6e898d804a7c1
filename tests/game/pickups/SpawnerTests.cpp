// The pickup spawner around a still player's worm: the first scatter, the ahead batches and boosts,
// recycling at the circle's edge, death food, the game area and the radius rule.
#include "tests/game/pickups/PickupTestSupport.h"

#include "framework/core/ExtensionMethods.h"

using namespace Engine;
using namespace Tarsel;

namespace
{
// Surrounds a motionless player worm with a spawner and counts pooled items to follow what it
// places over time. Arena builds pools, worm and spawner but does not begin, so a test can set its
// ranges first; Begin then starts the placing with a camera size and a game area. The initial
// scatter, ahead batches and boosts are off by default, and each test turns on just the source it
// measures. Later checks move the circle itself to make pickups leave it.
class Spawner : public TarselTest::PickupTest
{
protected:
    void SetUp() override
    {
        PickupTest::SetUp();
        MakeEffectConfigs();
    }
    /// Pools, a still player's worm heading +Y at `At`, and a spawner around it (not begun).
    PickupSpawner* Arena(int FoodPool = 200, Vec3 At = {}, float Radius = 60)
    {
        MakeAllPools(FoodPool);
        Player = StillWorm<PlayerController>("BP_PlayerController", At, 0);
        S = MakeSpawner(Radius, At);
        // The upper end of an amount range is excluded: {0, 1} gives 0 items, and {40, 41} in the
        // tests below gives exactly 40.
        S->InitialFoodAmountAround = {0, 1};
        Step();
        return S;
    }
    void Begin(Vec2 Area = {1000, 1000}, float CamSize = 20)
    {
        S->BeginPlay(Player->Move.Get(), CamSize, Area);
    }
    std::vector<PickupItem*> LiveFood() const
    {
        std::vector<PickupItem*> out;
        for (PickupFood* f : FindObjectsOfType<PickupFood>())
            out.push_back(f);
        return out;
    }

    Pawn* Player = nullptr;
    PickupSpawner* S = nullptr;
};
} // namespace

TEST_F(Spawner, FirstScatterPlacesOneItemPerFrameBetweenTheFreeZoneAndTheBaseRadius)
{
    Arena();
    S->InitialFoodAmountAround = {40, 41};
    S->SetNewRadius(40); // the circle's current radius is not the scatter's
    Begin();
    // The first reading is taken before any step, so the first item must be placed within
    // BeginPlay; after 40 items the remaining frames must add none.
    std::vector<int> counts{FoodInUse()};
    for (int i = 0; i < 42; ++i)
    {
        Step();
        counts.push_back(FoodInUse());
    }
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(counts[static_cast<std::size_t>(i)], i + 1) << "frame " << i;
    EXPECT_EQ(counts.back(), 40);
    for (PickupItem* f : LiveFood())
    {
        const float d = (f->GetTransform().Position() - Player->POS()).Length();
        EXPECT_GE(d, 5.0f - 1.0f);
        EXPECT_LE(d, 60.0f + 1.0f);
    }
}

TEST_F(Spawner, FirstScatterSkipsPointsOutsideTheGameArea)
{
    Arena(200, {45, 45, 0});
    S->InitialFoodAmountAround = {40, 41};
    // The walls are at 50 and placing stops 3 short of them, at 47, so a worm at (45, 45) has only
    // a small part of its ring inside.
    Begin({100, 100});
    StepSeconds(1.0f);
    EXPECT_GT(FoodInUse(), 0);
    EXPECT_LT(FoodInUse(), 40) << "most of a corner's ring lies beyond the walls";
    for (PickupItem* f : LiveFood())
    {
        const Vec3 p = f->GetTransform().Position();
        EXPECT_LT(std::fabs(p.X), 47.0f + 1.0f);
        EXPECT_LT(std::fabs(p.Y), 47.0f + 1.0f);
    }
}

TEST_F(Spawner, GameAreaAndCircleFollowTheirRules)
{
    Arena();
    Begin({200, 100}, 20);
    // Half of 200 by 100 less the margin of 3 gives limits of 97 and 47. The limit itself is
    // outside, which is why y 47 fails and 46.9 passes.
    struct Case
    {
        Vec2 P;
        bool bInside;
    } area[] = {{{97.5f, 0}, false}, {{96.9f, 0}, true}, {{-97.5f, 0}, false},
                {{0, 47}, false},    {{0, 46.9f}, true}, {{0, -47.2f}, false}};
    for (const Case& c : area)
        EXPECT_EQ(S->InsideGameArea(c.P), c.bInside) << c.P.X << ", " << c.P.Y;
    EXPECT_FLOAT_EQ(S->CurrentRadius(), 60.0f);
    // Begin recorded a camera size of 20, so 60 x 30 / 20 gives 90.
    S->SetNewRadius(30);
    EXPECT_FLOAT_EQ(S->CurrentRadius(), 90.0f) << "ColliderRadius x AimOrthoSize / StartCamSize";
    EXPECT_TRUE(S->InsideSpawner({0, 89.9f}));
    EXPECT_FALSE(S->InsideSpawner({0, 90.1f}));
    S->SetNewRadius(0); // a broken camera size changes nothing
    EXPECT_FLOAT_EQ(S->CurrentRadius(), 90.0f);
}

TEST_F(Spawner, ADeadWormBecomesTwoFoodPerPointInsideTheCircleOverTheFollowingFrames)
{
    Arena(200);
    Begin();
    std::vector<Vec2> footprint;
    // Gives 31 points inside the circle, from x 10 to 25, and six outside at x 100 to 130, so 31 x
    // 2 = 62 food is expected.
    for (int i = 0; i < 31; ++i)
    {
        footprint.push_back({10.0f + i * 0.5f, 10});
        if (i % 6 == 0) footprint.push_back({100.0f + i, 0}); // outside: skipped without a pause
    }
    S->SpawnFoodOnPoints(footprint);
    EXPECT_EQ(FoodInUse(), 2);
    // The 30 points after the first take about 1.55 seconds, so 1.4 is too early and 1.6 is
    // enough. If the six outside points paused as well, the total would pass 1.8 seconds and the
    // count of 62 would fail.
    StepSeconds(1.4f);
    EXPECT_LT(FoodInUse(), 62);
    StepSeconds(0.2f);
    EXPECT_EQ(FoodInUse(), 62) << "head and 30 segments, two each, over about 1.55 seconds";
    for (PickupItem* f : LiveFood())
        EXPECT_LT(f->GetTransform().Position().X, 26.5f);
    S->SpawnFoodOnPoints({});
    EXPECT_EQ(FoodInUse(), 62);
}

TEST_F(Spawner, ReservedFootprintListsAreHandedOutWithTheirRoomAndKeptWhenGivenBack)
{
    Arena(200);
    Begin();
    S->ReserveFootprints(24, 300);
    // The second round shows that returned lists come back empty with their room intact.
    for (int round = 0; round < 2; ++round)
    {
        std::vector<std::vector<Vec2>> taken;
        for (int i = 0; i < 24; ++i)
        {
            taken.push_back(S->TakePointsList());
            EXPECT_TRUE(taken.back().empty());
            EXPECT_GE(taken.back().capacity(), 300u) << "list " << i << ", round " << round;
        }
        // The move matters: it hands over the list's own storage, whereas a copy need not keep the
        // capacity of 300.
        for (std::vector<Vec2>& list : taken)
            S->SpawnFoodOnPoints(std::move(list)); // empty: given straight back
    }
    S->ReserveFootprints(1u << 30, 1u << 30); // cut to 4,096 lists of 2,048 points, not a runaway
    EXPECT_LE(S->TakePointsList().capacity(), 2048u);
}

TEST_F(Spawner, BatchesComeAheadEveryOneAndAHalfSecondsAndBoostsEveryFive)
{
    Arena(200);
    S->SpawnAheadAmount = {3, 4};
    // Equal ends fix a fractional range to one value: 0.5 of radius 60 along the +Y heading puts
    // the batch around (0, 30).
    S->SpawnAheadRadiusFraction = {0.5f, 0.5f};
    S->BatchScatterRadius = {0.5f, 0.5f};
    S->AvailableBoostPickups = {std::string(Constants::PickUps::SpeedBoost)};
    Begin();
    const int boosts0 = InUse("Pickup_Boost_SpeedUp");
    EXPECT_EQ(FoodInUse(), 3) << "the first pass runs at once";
    EXPECT_EQ(boosts0, 1);
    for (PickupItem* f : LiveFood())
        EXPECT_LT((f->GetTransform().Position() - Vec3{0, 30, 0}).Length(), 0.51f) << "half the radius ahead";
    // Counted from Begin, the checks fall at 1.45, 1.55, 4.55, 4.95 and 5.15 seconds. Food batches
    // at 0, 1.5, 3 and 4.5 make 12, and the second boost is due at 5, between the last two checks.
    StepSeconds(1.45f);
    EXPECT_EQ(FoodInUse(), 3);
    StepSeconds(0.1f);
    EXPECT_EQ(FoodInUse(), 6);
    StepSeconds(3.0f);
    EXPECT_EQ(FoodInUse(), 12);
    StepSeconds(0.4f);
    EXPECT_EQ(InUse("Pickup_Boost_SpeedUp"), 1);
    StepSeconds(0.2f);
    EXPECT_EQ(InUse("Pickup_Boost_SpeedUp"), 2);
    EXPECT_EQ(PickupReport::Get().BoostsPlaced, 2);
}

TEST_F(Spawner, APickupLeavingTheCircleMovesToTheRimAheadOrBackToThePool)
{
    Arena(200, {}, 20);
    S->SpawnAheadScatterAngle = {-30, 31};
    Begin({100, 100}); // game area within 47 of the middle
    // The food starts 15 from the middle, inside the radius of 20, and gets a step there, since it
    // must be in the circle before it can leave it.
    PickupItem* food = PlaceFood({0, -15, 0});
    Step();
    S->GetTransform().SetPosition({0, 10, 0}); // the view moves on; the food is 25 behind
    Step(2);
    ASSERT_TRUE(food->GetGameObject().ActiveSelf());
    const Vec2 moved = food->GetTransform().Position().XY() - Vec2{0, 10};
    EXPECT_NEAR(moved.Length(), 20.0f, 1e-3f) << "on the rim";
    const float angle = Pelorin::ExtensionMethods::Angle(moved);
    // Angle reports a full turn from 0 to 360, so a scatter of -30 to 30 degrees reads as up to 30
    // or from 330, with half a degree of slack.
    EXPECT_TRUE(angle <= 30.5f || angle >= 329.5f) << angle << " degrees from the heading";
    EXPECT_EQ(food->GetTransform().Position().Z, 0.0f);
    EXPECT_EQ(PickupReport::Get().Recycled, 1);

    // Heading for the wall: the rim ahead lies outside the game area.
    S->GetTransform().SetPosition({0, 30, 0});
    // The recycled food, now between about y 27 and 30, is also inside the circle around (0, 30).
    // Both items therefore leave on the next move, which explains the pool count of 2.
    PickupItem* near = PlaceFood({0, 25, 0});
    Step();
    S->GetTransform().SetPosition({0, 60, 0}); // both drop out; the rim ahead (y 80) is beyond 47
    Step(2);
    EXPECT_FALSE(near->GetGameObject().ActiveSelf());
    EXPECT_FALSE(food->GetGameObject().ActiveSelf());
    EXPECT_EQ(PickupReport::Get().RecycledToPool, 2);
}

TEST_F(Spawner, ACollectedPickupIsNotRecycled)
{
    Arena(200, {}, 20);
    Begin();
    Pawn* eater = StillWorm<AIController>("BP_AIController", {5, 5, 0}, 1);
    Step();
    PlaceFood({5, 5, 0});
    Step();
    // Being caught switches the food's collider off inside the circle, and that must not be taken
    // for leaving it.
    StepSeconds(0.3f);
    EXPECT_EQ(PickupReport::Get().Recycled, 0);
    EXPECT_EQ(PickupReport::Get().FoodEatenByAI, 1);
    (void)eater;
}

TEST_F(Spawner, AnUnknownBoostTagPlacesNothingAndTheRoutinesGoOn)
{
    Arena(200);
    S->SpawnAheadAmount = {2, 3};
    S->AvailableBoostPickups = {"Pickup_Boost_Nope"};
    Log::ClearCapture();
    Begin();
    StepSeconds(1.6f);
    // Two batches of two, at 0 and 1.5 seconds: the failed boost must not stop the food routine.
    EXPECT_EQ(FoodInUse(), 4);
    EXPECT_GE(Log::CountContaining("Unable to Find Pool with TAG: Pickup_Boost_Nope"), 1u);
}

TEST_F(Spawner, AnExhaustedFoodPoolPlacesWhatItHasWithoutComplaint)
{
    Arena(10);
    // Asks for 40 from a pool of 10, so most requests come back empty, and none of them may log an
    // error.
    S->InitialFoodAmountAround = {40, 41};
    Log::ClearCapture();
    Begin();
    StepSeconds(1.0f);
    EXPECT_EQ(FoodInUse(), 10);
    for (const LogEntry& e : Log::Captured())
        EXPECT_NE(e.Level, LogLevel::Error) << e.Message;
}

TEST_F(Spawner, ShippedSceneValuesAreReadAndSane)
{
    Arena();
    Log::ClearCapture();
    ASSERT_TRUE(S->LoadValues("Config/PickupSpawner.json"));
    EXPECT_TRUE(Log::Captured().empty());
    // As the upper end is excluded, equal ends would leave nothing to draw from, so the comparison
    // is strict.
    EXPECT_LT(S->InitialFoodAmountAround.X, S->InitialFoodAmountAround.Y);
    EXPECT_LT(S->SpawnAheadAmount.X, S->SpawnAheadAmount.Y);
    EXPECT_LT(S->SpawnAheadScatterAngle.X, S->SpawnAheadScatterAngle.Y);
    EXPECT_GT(S->SpawnAheadRadiusFraction.X, 0.0f);
    EXPECT_LE(S->SpawnAheadRadiusFraction.Y, 1.0f)
        << "batches beyond the circle would be sent back when shown";
    ASSERT_FALSE(S->AvailableBoostPickups.empty());
    for (const std::string& tag : S->AvailableBoostPickups)
        EXPECT_TRUE(Templates::Exists(PickupTemplates::BoostTemplate(tag))) << tag;
    EXPECT_FALSE(S->LoadValues("Config/NoSuchFile.json"));

    // A value out of range is named with its range and none of the file's values are taken.
    const float radius = S->ColliderRadius;
    // The first case pairs a bad radius with a valid amount; if values were taken one by one, the
    // amount's upper end would become 2.
    for (const char* bad :
         {R"({"ColliderRadius":0,"SpawnAheadAmount":{"X":1,"Y":2}})", R"({"ColliderRadius":-5})",
          R"({"SpawnAheadAmount":{"X":1,"Y":100000}})", R"({"SpawnAheadRadiusFraction":{"X":0.9,"Y":0.2}})"})
    {
        Log::ClearCapture();
        EXPECT_FALSE(S->ApplyValues(*Pelorin::JsonRead::Parse(bad), "values.json")) << bad;
        EXPECT_EQ(Log::CountContaining("[ERROR] Configuration: values.json: \""), 1u) << bad;
        EXPECT_EQ(S->ColliderRadius, radius) << bad;
        // The 10 comes from the shipped file loaded above, so changing that value there means
        // changing it here too.
        EXPECT_EQ(S->SpawnAheadAmount.Y, 10) << bad;
    }
}
