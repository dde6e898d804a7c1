// Controllers: the player's joystick-or-keyboard direction, the running score, the start length,
// death forwarding and the effect subscription across end and revive.
#include "tests/game/GameTestSupport.h"

#include <cmath>

#include "game/control/PlayerInput.h"
#include "game/pickups/Effects.h"

using namespace Engine;
using namespace Tarsel;

namespace
{
// Checks how a player controller turns injected keys and pointer drags into its worm's direction,
// and how it follows the worm's score, death and effects. SetUp builds the configuration, pools,
// stick, controller and worm in that order, since each later one may draw on the earlier ones.
// Input reaches the worm only when a frame is stepped, while scores and events are raised and read
// back at once. The screen size override is static in Input, so TearDown has to withdraw it.
class Controllers : public TarselTest::GameTest
{
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        Input::SetScreenSizeOverride({540, 960});
        MakeConfigs();
        MakePools();
        // Made before the controller, so there is a stick to find whenever the controller looks
        // for one.
        Stick = GameObject::Create("Joystick")->AddComponent<PointerJoystick>();
        Player = MakeController<PlayerController>("BP_PlayerController");
        Worm = MakeWorm(Player, {0, 0, 0}, 0);
        Player->bActive = true;
    }
    void TearDown() override
    {
        Input::SetScreenSizeOverride({});
        GameTest::TearDown();
    }
    Vec2 DirectionAfterFrame()
    {
        Step();
        return Worm->Move->CurrentDirection;
    }
    void Keys(std::initializer_list<Key> held)
    {
        // Injected keys stay down until released, so all four are let go first; otherwise W from
        // one case would still steer in the next.
        for (Key k : {Key::W, Key::A, Key::S, Key::D})
            Input::InjectKey(k, false);
        for (Key k : held)
            Input::InjectKey(k, true);
    }
    PointerJoystick* Stick = nullptr;
    PlayerController* Player = nullptr;
    Pawn* Worm = nullptr;
};
} // namespace

TEST_F(Controllers, KeyboardVectorIsNotNormalised)
{
    struct Case
    {
        // Only a view of the keys; the arrays behind it live as long as `cases`, which is
        // initialised in place.
        std::initializer_list<Key> Held;
        Vec2 Expected;
    };
    // The held keys add up and opposite ones cancel: A, W and S give (-1, 0). W with D has length
    // 1.41, where a normalised vector would give 0.71 on each axis.
    const Case cases[] = {{{Key::W, Key::D}, {1, 1}},
                          {{Key::A, Key::D}, {0, 0}},
                          {{Key::S}, {0, -1}},
                          {{Key::A, Key::W, Key::S}, {-1, 0}},
                          {{}, {0, 0}}};
    for (const Case& c : cases)
    {
        Keys(c.Held);
        EXPECT_EQ(DirectionAfterFrame(), c.Expected) << c.Expected.X << "," << c.Expected.Y;
    }
}

TEST_F(Controllers, JoystickIsNormalisedAndWinsOverTheKeys)
{
    ASSERT_TRUE(Player->JInput) << "the controller finds the scene's joystick";
    // A stays held through the whole test, so a reading of (-1, 0) means that the keys won.
    Keys({Key::A});
    Input::InjectPointer(PointerPhase::Down, {200, 500});
    Input::InjectPointer(PointerPhase::Move, {230, 470}); // half-way up and to the right
    // One more frame than the reading itself takes, so the result does not depend on whether the
    // stick or the controller updates first.
    Step();
    const Vec2 d = DirectionAfterFrame();
    EXPECT_NEAR(d.X, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(d.Y, std::sqrt(0.5f), 1e-5f);
    Input::InjectPointer(PointerPhase::Up, {230, 470});
    Step();
    EXPECT_EQ(DirectionAfterFrame(), (Vec2{-1, 0})) << "with the stick released the keys steer again";
}

TEST_F(Controllers, AnInactiveControllerLeavesTheLastDirection)
{
    Keys({Key::D});
    // Called for its frame alone: it stores (1, 0) in the worm, and the inactive controller must
    // then leave that in place although W is held.
    DirectionAfterFrame();
    Player->bActive = false;
    Keys({Key::W});
    EXPECT_EQ(DirectionAfterFrame(), (Vec2{1, 0}));
}

TEST_F(Controllers, RunningScoreNeverDropsBelowZeroAndIgnoresOtherWorms)
{
    Worm->UpdateScore(30);
    EXPECT_EQ(Player->CummulativeWormScore, 30);
    // 30 - 50 stops at 0 and the missing 20 is not remembered, so the next gain of 10 gives 10 and
    // not -10.
    Worm->UpdateScore(-50);
    EXPECT_EQ(Player->CummulativeWormScore, 0);
    Worm->UpdateScore(10);
    EXPECT_EQ(Player->CummulativeWormScore, 10);
    Pawn* other = MakeWorm(MakeController<AIController>("BP_AIController"), {30, 0, 0}, 1);
    Worm->EventOnScoreChange.Raise(other, 0, 40, 40); // an event about another worm
    EXPECT_EQ(Player->CummulativeWormScore, 10);
    other->UpdateScore(40);
    EXPECT_EQ(Player->CummulativeWormScore, 10);
}

// Ties go to the even neighbour: 12.5 becomes 12, 13.5 becomes 14 and 4.5 becomes 4. A NaN or
// negative product ends at 1, and a huge one at MaxLength.
TEST_F(Controllers, StartLengthIsTheConfiguredOneTimesTheCoefficientRoundedHalfToEven)
{
    struct Case
    {
        int Base;
        float Coef;
        int Expected;
    };
    // A stored coefficient of any value gives a length a worm can have.
    for (Case c : {Case{10, 1.25f, 12}, Case{10, 1.35f, 14}, Case{10, 1.0f, 10}, Case{10, std::nanf(""), 1},
                   Case{10, -2.0f, 1}, Case{10, 1e30f, WormPointsSO::MaxLength}, Case{3, 1.5f, 4}})
    {
        Configs::I().PlayConfig.InitialTarselLength = c.Base;
        PlayerController::SetLengthCoefficientSource([coef = c.Coef] { return coef; });
        EXPECT_EQ(Player->GetInitialSize(), c.Expected) << c.Base << " x " << c.Coef;
    }
    // The source is static and would outlast this test. With none set the coefficient counts as 1,
    // so the last base of 3 comes back unchanged.
    PlayerController::SetLengthCoefficientSource({});
    EXPECT_EQ(Player->GetInitialSize(), 3);
}

TEST_F(Controllers, WithoutConfigurationEveryBaseSizeIsOne)
{
    Configs::Destroy(true);
    EXPECT_EQ(Player->GetInitialSize(), 1);
    EXPECT_EQ(MakeController<AIController>("BP_AIController")->GetInitialSize(), 1);
}

TEST_F(Controllers, DeathIsForwardedOnceWhileAliveAndRefusedOnceDead)
{
    int forwarded = 0;
    EventToken tok = EventToken::Make();
    Player->EventOnWormDead.Add(tok,
                                [&](PawnController* wc)
                                {
                                    EXPECT_EQ(wc, Player);
                                    ++forwarded;
                                });
    Worm->EventOnWormDead.Raise(Worm);
    EXPECT_EQ(forwarded, 1);
    Worm->bAlive = false;
    // Emptied here so that the one message counted below can only come from the second raise.
    Log::ClearCapture();
    Worm->EventOnWormDead.Raise(Worm);
    EXPECT_EQ(forwarded, 1);
    EXPECT_EQ(Log::CountExact("Worm is already dead"), 1u);
}

TEST_F(Controllers, EndAndReviveLeaveExactlyOneEffectSubscription)
{
    EffectsController* fx = Worm->Effects.Get();
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->EventOnNewEffect.ListenerCount(), 1);
    // Two rounds, because a subscription left behind by EndPlay or added twice by Revive would
    // show up as a growing count.
    for (int i = 0; i < 2; ++i)
    {
        Player->EndPlay(Player->CummulativeWormScore);
        EXPECT_EQ(fx->EventOnNewEffect.ListenerCount(), 0);
        Player->Revive({0, 0, 0});
        EXPECT_EQ(fx->EventOnNewEffect.ListenerCount(), 1);
    }
    Player->Revive({0, 0, 0}); // a revive of a living worm is refused by the worm
    EXPECT_EQ(fx->EventOnNewEffect.ListenerCount(), 1);
    EXPECT_EQ(Worm->EventOnScoreChange.ListenerCount(), 2) << "the controller and the popups, once each";
}

TEST_F(Controllers, ReviveKeepsTheScoreAndPlacesTheHead)
{
    Worm->UpdateScore(60);
    Player->EndPlay(Player->CummulativeWormScore);
    const int segments = Worm->BodyCount();
    Player->Revive({12, -7, 0});
    // Read before any frame is stepped, while the head has not yet moved on from the revive point.
    EXPECT_EQ(Worm->POS(), (Vec3{12, -7, 0}));
    EXPECT_EQ(Player->CummulativeWormScore, 60);
    EXPECT_EQ(Worm->CurrentScore, 60);
    EXPECT_EQ(Worm->BodyCount(), segments);
    EXPECT_TRUE(Player->bActive);
}
