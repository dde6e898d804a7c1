// The autopilot: its brain on a still worm, and the real arena played through the joystick.
#include "tests/game/pickups/PickupTestSupport.h"

#include "engine/ui/Joystick.h"
#include "game/control/Autopilot.h"
#include "game/match/PlaygroundEnvironment.h"

using namespace Engine;
using namespace Tarsel;

namespace
{
// Asks the autopilot for its wish directly instead of driving it, so each test sees one decision
// for a worm whose place and heading are known.
class AutopilotBrain : public TarselTest::PickupTest
{
protected:
    void SetUp() override
    {
        PickupTest::SetUp();
        MakeEffectConfigs();
        MakeAllPools();
        Player = StillWorm<PlayerController>("BP_PlayerController", {0, 0, 0}, 0);
        Playground* m = MakeMatch(dynamic_cast<PlayerController*>(Player->Controller.Get()));
        GameObject* envGo = GameObject::Create("Env");
        auto* env = envGo->AddComponent<PlaygroundEnvironment>();
        env->Size = {100, 100};
        m->Env = env;
        // Created after the match has its environment.
        Pilot = GameObject::Create("Pilot")->AddComponent<Autopilot>(); // the brain only: never driven
        Step();
    }
    Vec2 Wanted(Vec3 at, Vec2 heading)
    {
        Player->SetPOS(at);
        Player->Move->CurrentMoveDirection = heading;
        Step(2);
        // Set a second time because the two steps may have changed it, and the autopilot has to
        // judge exactly the heading the test asked for.
        Player->Move->CurrentMoveDirection = heading;
        return Pilot->WantedDirection(*Player);
    }
    Pawn* Player = nullptr;
    Autopilot* Pilot = nullptr;
};
} // namespace

TEST_F(AutopilotBrain, TurnsAwayFromAWallAhead)
{
    const Vec2 d = Wanted({44, 0, 0}, {1, 0});
    EXPECT_LT(d.X, 0.0f);
    EXPECT_NEAR(d.Length(), 1.0f, 1e-4f);
    // In the corner two walls are close at once, so the wish must point inwards on both axes and
    // not just turn away from the wall ahead.
    const Vec2 corner = Wanted({-44, -44, 0}, {0, -1});
    EXPECT_GT(corner.X, 0.0f);
    EXPECT_GT(corner.Y, 0.0f);
}

TEST_F(AutopilotBrain, GoesForFoodAndPrefersABoost)
{
    PickupItem* food = PlaceFood({-6, 4, 0});
    Vec2 d = Wanted({0, 0, 0}, {0, 1});
    // The wish is a unit vector, so 0.99 allows about 8 degrees beside the straight line to the
    // food.
    EXPECT_GT(Vec2::Dot(d, Vec2{-6, 4}.Normalized()), 0.99f);
    // The boost is about 8.6 units away and the food about 7.2, so it is chosen for its kind and
    // not for being nearer.
    PickupItem* boost = Place(Constants::PickUps::SpeedBoost, {7, 5, 0});
    d = Wanted({0, 0, 0}, {0, 1});
    EXPECT_GT(Vec2::Dot(d, Vec2{7, 5}.Normalized()), 0.99f);
    (void)food;
    (void)boost;
}

TEST_F(AutopilotBrain, SwervesFromAnotherWormsBodyButNotFromItsOwn)
{
    Player->UpdateScore(100); // its own segments lie on the head
    // Asked before the box is placed: the worm goes on upwards here, so the swerve below can come
    // only from the foreign body.
    const Vec2 free = Wanted({0, 0, 0}, {0, 1});
    EXPECT_GT(free.Y, 0.5f) << "its own body is no obstacle";
    // Slightly right of the upward path, which makes left, a negative X, the short way round.
    MakeBox("WormBody", {0.5f, 2.5f, 0}, {1, 1});
    const Vec2 d = Wanted({0, 0, 0}, {0, 1});
    EXPECT_LT(d.X, -0.3f) << "away from a body just ahead on the right";
}

namespace
{
// Runs the real arena with the autopilot holding the stick, in contrast to the brain tests above.
// Two skins and the test effects are enough for its configuration.
class AutopilotMatch : public TarselTest::PickupTest
{
protected:
    void SetUp() override
    {
        PickupTest::SetUp();
        MakeConfigs(
            [](Configs& c)
            {
                UseTestEffects(c, true);
                c.PlayConfig.TarselAmount = 4;
                c.ShopSettings.ShopItems = {SkinItem("1"), SkinItem("12")};
            });
    }
    /// Frames as the main loop runs them: the autopilot acts, the world steps, the frame's input ends.
    void Play(float seconds)
    {
        const double end = Time::TimeSinceStart() + seconds - 1e-6;
        while (Time::TimeSinceStart() < end)
        {
            // Without a pilot the frames still run, so a test must install one after the arena is
            // loaded if the worm is to be steered.
            if (Pilot) Pilot->Drive();
            Step();
            Input::BeginFrame();
        }
    }
    Autopilot* Pilot = nullptr;
};
} // namespace

TEST_F(AutopilotMatch, SteersThePlayersWormThroughTheJoystick)
{
    ASSERT_NE(LoadArena(), nullptr);
    ASSERT_TRUE(Playground::I().TarselState);
    Autopilot* pilot = Pilot = Autopilot::Install();
    EXPECT_EQ(Autopilot::Install(), pilot) << "one per scene";
    Play(2.0f);
    PlayerController* pc = Playground::I().TarselState->PController.Get();
    ASSERT_TRUE(pc && pc->MyPawn);
    // A dead worm has nothing to steer, so the checks below would say nothing about the autopilot.
    if (!pc->MyPawn->bAlive) GTEST_SKIP() << "the worm died during the warm-up";
    ASSERT_TRUE(pc->JInput);
    EXPECT_TRUE(pilot->IsHoldingStick());
    Play(0.05f);
    const Vec2 stick = PlayerInput::JoystickAxes(pc->JInput).Normalized();
    // Both checks follow the chain one link at a time, from wish to stick and from stick to worm,
    // so a failure shows which link broke. 0.95 allows about 18 degrees.
    EXPECT_GT(Vec2::Dot(stick, pilot->LastDirection()), 0.95f) << "the stick reports the autopilot's wish";
    EXPECT_GT(Vec2::Dot(pc->MyPawn->Move->CurrentDirection.Normalized(), stick), 0.95f)
        << "the controller reads the stick";
}

TEST_F(AutopilotMatch, PlaysAMatchByItself)
{
    ASSERT_NE(LoadArena(), nullptr);
    Pilot = Autopilot::Install();
    Play(40.0f);
    const PickupReport::Figures& f = PickupReport::Get();
    // Loose lower bounds for 40 seconds of play: they show that the worm eats and picks up effects
    // without tying the test to one course of the match.
    EXPECT_GT(f.FoodEatenByPlayer, 10);
    EXPECT_GT(f.FoodPlaced, f.FoodEatenByPlayer);
    EXPECT_GT(f.EffectsApplied.count("Invulnerability"), 0u);
}

TEST_F(AutopilotMatch, TheSameSeedPlaysTheSameMatch)
{
    auto play = [this]
    {
        // Also done before the first run, so that both runs start from the same fresh state and
        // not just the second. The seed is set right before the arena loads, so that random draws
        // made during SetUp cannot shift the sequence.
        TearDown();
        SetUp();
        Random::Seed(7);
        EXPECT_NE(LoadArena(), nullptr);
        Pilot = Autopilot::Install();
        Play(20.0f);
        const PickupReport::Figures& f = PickupReport::Get();
        const Pawn* p = Playground::I().TarselState->PController->MyPawn.Get();
        // The tuple copies the figures, because the next run tears down the worm and starts the
        // report again. The position is compared exactly, so even a tiny drift between the runs
        // fails.
        return std::tuple{f.FoodPlaced, f.FoodEatenByPlayer, f.FoodEatenByAI,
                          f.Recycled,   p->CurrentScore,     p->POS()};
    };
    const auto first = play();
    const auto second = play();
    EXPECT_EQ(first, second);
    // Two matches in which nothing happened would also be equal, so at least one piece of food
    // must have been placed.
    EXPECT_GT(std::get<0>(first), 0);
}
