// Desktop controls in the real arena: the stick answers a press anywhere free on the screen, the arrow
// keys steer, and Escape answers the revive offer (no) and the game-over panel (back).
#include "tests/game/pickups/PickupTestSupport.h"

#include "game/control/PlayerInput.h"
#include "game/match/MatchReport.h"
#include "game/ui/RevivePanel.h"

using namespace Engine;
using namespace Tarsel;

namespace
{
// Fixture that plays a match of three worms in the loaded arena. Input is injected into the
// engine, so the path from key or pointer to worm is the one under test.
class DesktopControls : public TarselTest::PickupTest
{
protected:
    void SetUp() override
    {
        PickupTest::SetUp();
        MatchReport::Reset();
        // The configs have to be in place before LoadArena, which builds the match from them.
        MakeConfigs(
            [](Configs& c)
            {
                UseTestEffects(c, true);
                c.PlayConfig.TarselAmount = 3;
                c.ShopSettings.ShopItems = {SkinItem("1")};
            });
        ASSERT_NE(LoadArena(), nullptr);
        Step(90); // the loading overlay is gone
        Pc = Playground::I().TarselState->PController.Get();
    }
    // Pairs each Step with Input::BeginFrame, in that order, so an injected event is still fresh
    // when the step reads it.
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            Step();
            Input::BeginFrame();
        }
    }
    PlayerController* Pc = nullptr;
};
} // namespace

TEST_F(DesktopControls, TheStickAnswersAPressAnywhereFree)
{
    const Vec2 screen = Input::ScreenSize();
    // Positions are shares of the screen: on one 1280 wide, 0.85 presses at x = 1088.
    for (Vec2 at : {Vec2{0.85f, 0.45f}, Vec2{0.2f, 0.3f}, Vec2{0.5f, 0.5f}})
    {
        const Vec2 press{screen.X * at.X, screen.Y * at.Y};
        Input::InjectPointer(PointerPhase::Down, press);
        Frames(1);
        // The drag is relative to the press. A stick fixed at one spot could not read "left" for
        // presses on both the right and the left of the screen.
        Input::InjectPointer(PointerPhase::Move, press + Vec2{-60, 0});
        Frames(2);
        const Vec2 axes = PlayerInput::JoystickAxes(Pc->JInput);
        EXPECT_LT(axes.X, -0.3f) << "press at " << at.X << ", " << at.Y;
        // Letting go must bring the axes back to zero, or the next press would start from a
        // leftover direction.
        Input::InjectPointer(PointerPhase::Up, press + Vec2{-60, 0});
        Frames(1);
        EXPECT_TRUE(PlayerInput::JoystickAxes(Pc->JInput).IsZero());
    }
}

TEST_F(DesktopControls, ArrowKeysSteerLikeTheLetters)
{
    struct Case
    {
        Key K;
        Vec2 Direction;
    } cases[] = {{Key::Left, {-1, 0}}, {Key::Right, {1, 0}}, {Key::Up, {0, 1}}, {Key::Down, {0, -1}}};
    for (const Case& c : cases)
    {
        Input::InjectKey(c.K, true);
        Frames(1);
        EXPECT_EQ(Pc->MyPawn->Move->CurrentDirection, c.Direction);
        // Released before the next case, so that its direction comes from one key alone.
        Input::InjectKey(c.K, false);
        Frames(1);
    }
    // Added up, the two keys would give -2; the expected direction stays at length 1.
    Input::InjectKey(Key::Left, true);
    Input::InjectKey(Key::A, true);
    Frames(1);
    EXPECT_EQ(Pc->MyPawn->Move->CurrentDirection, (Vec2{-1, 0})) << "a letter and its arrow count once";
}

TEST_F(DesktopControls, EscapeDeclinesTheReviveThenGoesBackFromGameOver)
{
    EscapeKey* escape = FindObjectOfType<EscapeKey>();
    ASSERT_NE(escape, nullptr);
    EXPECT_FALSE(escape->AnswerOpenPopup()) << "nothing is open during play";
    Playground::I().PController_EventOnWormDead(Pc);
    Frames(60 * 3);
    RevivePanel* revive = FindObjectOfType<RevivePanel>();
    ASSERT_NE(revive, nullptr);
    ASSERT_FALSE(revive->HasAnswered());
    Input::InjectKey(Key::Escape, true);
    Frames(1);
    // The release makes the later press of Escape a new one.
    Input::InjectKey(Key::Escape, false);
    EXPECT_TRUE(revive->HasAnswered());
    EXPECT_EQ(MatchReport::Get().PlayerRevives, 0);
    Frames(60 * 2);
    EXPECT_EQ(MatchReport::Get().GameOvers, 1);
    Input::InjectKey(Key::Escape, true);
    Frames(1);
    Input::InjectKey(Key::Escape, false);
    // Waits at most 600 frames, so a match that does not restart fails the check below instead of
    // hanging. The count was reset before the arena loaded, which makes the first match 1 and the
    // replay 2.
    for (int i = 0; i < 600 && MatchReport::Get().Matches < 2; ++i)
        Frames(1);
    EXPECT_EQ(MatchReport::Get().Matches, 2) << "the arena on its own plays again";
}
