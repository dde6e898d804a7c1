// Running-boost indicators (fill, the unique-boost rule, slots), the boost buttons from the
// inventory and the held speed-up button.
#include <string>

#include "engine/ui/Ui.h"
#include "game/ui/UIActivatedBoostIndication.h"
#include "game/ui/UIActivatedBoosts.h"
#include "game/ui/UIBoostView.h"
#include "game/ui/UISpeedUpButton.h"
#include "game/ui/UIUserBoosts.h"
#include "tests/game/ui/HudTestSupport.h"

using namespace Engine;
using namespace Tarsel;

namespace
{
// No arena is loaded here. A controller, a worm and a screen are built by hand, and the worm's new
// effects reach the screen through the listener that SetUp adds.
class BoostIndicators : public TarselTest::HudTest
{
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        MakeHudConfigs();
        MakePools();
        Player = MakeController<PlayerController>("BP_PlayerController");
        Worm = MakeWorm(Player, {0, 0, 0}, 0);
        Screen = UIPlayground::Build();
        // As the player's controller forwards them during a match.
        Worm->Effects->EventOnNewEffect.Add(Token,
                                            [this](Pawn*, EffectBase* e) { Screen->OnNewPlayerEffect(e); });
        StepSeconds(3.1); // the spawn's invulnerability runs out
        Step();
    }
    UIActivatedBoosts& Row() { return *Screen->EffectsIndications; }
    UIActivatedBoostIndication& Slot(int i) { return *Row().UIIndications[static_cast<std::size_t>(i)]; }
    // Counts slots by their active object and not by bActive, because a slot whose icon failed to
    // load is taken but stays hidden.
    int ShownCount()
    {
        int n = 0;
        for (const auto& r : Row().UIIndications)
            n += r->GetGameObject().ActiveSelf();
        return n;
    }
    // The fill is the time left divided by the whole time: 1 when the boost starts, falling
    // towards 0.
    float Fill(int i) { return Slot(i).LoaderImage->FillAmount; }

    EventToken Token = EventToken::Make();
    PlayerController* Player = nullptr;
    Pawn* Worm = nullptr;
    UIPlayground* Screen = nullptr;
};
} // namespace

TEST_F(BoostIndicators, UniqueBoostShowsOnceAndItsFillJumpsWhenExtended)
{
    Worm->ApplyEffect("SpeedUp");
    Step(2);
    ASSERT_EQ(ShownCount(), 1);
    EXPECT_EQ(Slot(0).BoostUID(), "SpeedUp");
    EXPECT_TRUE(Slot(0).BoostImage->HasSprite()) << "the boost's icon";
    StepSeconds(3.0);
    // The slack of 0.02 is 0.12 s of a 6 s boost, which covers the few frames stepped around the
    // wait.
    EXPECT_NEAR(Fill(0), 0.5f, 0.02f);
    Worm->ApplyEffect("SpeedUp");
    Step();
    EXPECT_EQ(ShownCount(), 1);
    // Extending adds to the time left and to the whole time alike, so the fill rises from 0.5 to
    // 0.75 and not to 1.
    EXPECT_NEAR(Fill(0), 9.0f / 12.0f, 0.02f) << "3 s left of 6, extended by 6: 9 of 12";
}

TEST_F(BoostIndicators, OtherBoostsShowOncePerApplicationUpToTheSlotsAndTheHeldSpeedUpNever)
{
    // Applied first on purpose: if the held speed-up took a slot, it would be slot 0 and the
    // checks on both slots would fail.
    Worm->ApplyEffect("SpeedUpButton");
    Worm->ApplyEffect("CameraFOVInc");
    Worm->ApplyEffect("CameraFOVInc");
    Step(2);
    EXPECT_EQ(ShownCount(), 2);
    EXPECT_EQ(Slot(0).BoostUID(), "CameraFOVInc");
    EXPECT_EQ(Slot(1).BoostUID(), "CameraFOVInc");

    // With the two already running this makes five boosts, more than the row shows. The row stays
    // full, and the effects themselves must still run.
    for (int i = 0; i < 3; ++i)
        Worm->ApplyEffect("PickupRadiusInc");
    Step(2);
    EXPECT_EQ(ShownCount(), static_cast<int>(Row().UIIndications.size())) << "extra boosts run unseen";
    int running = 0;
    // Adds 1 for each effect other than the held speed-up, so two CameraFOVInc and three
    // PickupRadiusInc give 5.
    for (const auto& e : Worm->Effects->AllEffects)
        running += e->Data.UID != "SpeedUpButton";
    EXPECT_EQ(running, 5);
}

TEST_F(BoostIndicators, SlotIsFreedWhenItsBoostRunsOutAndAllAreClearedWhenThePlayerEndsPlay)
{
    Worm->ApplyEffect("PickupRadiusInc");
    Step(2);
    // The two waits bracket the end of the boost: shown at 9.8 s, freed by 10.1 s.
    StepSeconds(9.8);
    EXPECT_TRUE(Slot(0).GetGameObject().ActiveSelf());
    StepSeconds(0.3);
    EXPECT_FALSE(Slot(0).GetGameObject().ActiveSelf());
    EXPECT_FALSE(Slot(0).bActive);

    Worm->ApplyEffect("SpeedUp");
    Worm->ApplyEffect("CameraFOVInc");
    Step(2);
    ASSERT_EQ(ShownCount(), 2);
    Screen->OnPlayerEndPlay();
    EXPECT_EQ(ShownCount(), 0);
    // Hiding alone is not enough: bActive must drop too, or the slot would still count as taken.
    for (const auto& r : Row().UIIndications)
        EXPECT_FALSE(r->bActive);
}

TEST_F(BoostIndicators, FailedIconLoadKeepsTheSlotTakenAndHiddenAndAShownSlotRefusesAnother)
{
    FEffect odd{.UID = "Odd", .ImplUID = "NO_SUCH_ICON", .Duration = 30};
    EffectBase effect(odd);
    // The slot is started directly, without the worm, using an effect whose icon name matches
    // nothing.
    Slot(0).BeginPlay(&effect);
    Step(3);
    // Taken and shown are separate states. The slot keeps its boost though nothing can be drawn,
    // so the next boost goes to slot 1.
    EXPECT_TRUE(Slot(0).bActive);
    EXPECT_FALSE(Slot(0).GetGameObject().ActiveSelf());
    Worm->ApplyEffect("SpeedUp");
    Step(2);
    EXPECT_TRUE(Slot(1).GetGameObject().ActiveSelf()) << "the next boost takes the next slot";

    // Cleared so that the count below covers this one refused call.
    Log::ClearCapture();
    Slot(1).BeginPlay(&effect);
    EXPECT_EQ(Log::CountExact("Activated Boost element is already active!"), 1u);
    EXPECT_EQ(Slot(1).BoostUID(), "SpeedUp");

    // The effect is a local passed by address, so the row is cleared before it goes out of scope.
    Row().DisableAll();
    EXPECT_FALSE(Slot(0).bActive);
}

namespace
{
// Root is filled in SetUp but not installed there. A test that wants boost buttons calls
// Root.Install() before Arena(), and the others run without an inventory.
class BoostButtons : public TarselTest::HudTest
{
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        MakeHudConfigs();
        Root.Inv.AllItems->Add(Pelorin::Item("Powerup", "SpeedUp", 2), true);
        // A boost held at zero still gets a button, though a disabled one. The "Resource" entry
        // below gets none, so three items make two buttons.
        Root.Inv.AllItems->Add(Pelorin::Item("Powerup", "PickupRadiusInc", 0), true);
        Root.Inv.AllItems->Add(Pelorin::Item("Resource", "SOFT", 10), true);
    }
    Playground* Arena()
    {
        Playground* m = LoadArena();
        // A failed load is returned as null for the caller's ASSERT_NE to stop on, since a fatal
        // assertion cannot be used in a function that returns a value.
        if (m)
        {
            EXPECT_TRUE(m->TarselState) << m->FailureReason;
        }
        Step(2);
        return m;
    }
    UIPlayground& Screen() { return *Playground::I().PlaygroundUI; }
    // The entry must exist, because the result of Get() is used without a check. It stays in the
    // inventory at zero, so this also works after the last boost is spent.
    int Held(const char* uid) { return Root.Inv.AllItems->Get("Powerup", uid)->Amount; }
    TarselTest::FakeRoot Root;
};
} // namespace

TEST_F(BoostButtons, OneButtonPerHeldBoostThatSpendsOneAndAppliesIt)
{
    Root.Install();
    ASSERT_NE(Arena(), nullptr);
    const auto& views = Screen().UserBoosts->Views;
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[0]->UID(), "SpeedUp");
    EXPECT_EQ(views[0]->AmountLabel->GetText(), "2");
    EXPECT_EQ(views[1]->AmountLabel->GetText(), "0");
    EXPECT_FALSE(views[1]->MainButton->IsInteractable());
    EXPECT_TRUE(views[0]->MainImage->HasSprite());

    Pawn* worm = UIPlayground::PlayerWorm();
    ASSERT_NE(worm, nullptr);
    views[0]->MainButton->Click();
    EXPECT_EQ(Held("SpeedUp"), 1);
    EXPECT_EQ(views[0]->AmountLabel->GetText(), "1");
    EXPECT_NE(worm->Effects->Find("SpeedUp"), nullptr);
    views[0]->MainButton->Click();
    EXPECT_EQ(Held("SpeedUp"), 0) << "the entry is kept at zero";
    EXPECT_FALSE(views[0]->MainButton->IsInteractable());
    // Calls the handler past the disabled button: with none left the amount must stay 0 and not
    // drop to -1.
    views[0]->OnBoostClick();
    EXPECT_EQ(Held("SpeedUp"), 0);
}

TEST_F(BoostButtons, WithoutAnInventoryThereAreNoBoostButtons)
{
    ASSERT_NE(Arena(), nullptr);
    EXPECT_TRUE(Screen().UserBoosts->Views.empty());
}

TEST_F(BoostButtons, HeldSpeedUpLastsWhileTheThumbStaysDown)
{
    ASSERT_NE(Arena(), nullptr);
    StepSeconds(0.6); // the overlay is gone
    Pawn* worm = UIPlayground::PlayerWorm();
    ASSERT_NE(worm, nullptr);
    RectTransform& button = *Screen().SpeedUpButton->GetComponent<RectTransform>();
    const Vec2 at = button.ScreenRect().Center();
    Input::InjectPointer(PointerPhase::Down, at, Input::MousePointerId);
    Step();
    Input::BeginFrame();
    EXPECT_TRUE(Screen().SpeedUpButton->IsHeld());
    EXPECT_NE(worm->Effects->Find("SpeedUpButton"), nullptr);
    StepSeconds(1.0);
    // One second later the effect must still be there, which shows that it follows the hold and
    // not only the press.
    EXPECT_NE(worm->Effects->Find("SpeedUpButton"), nullptr) << "renewed while held";
    for (const auto& r : Screen().EffectsIndications->UIIndications)
        EXPECT_NE(r->BoostUID(), "SpeedUpButton");

    // The same pointer id as the press, so this release ends that hold. The effect must be gone
    // two frames later.
    Input::InjectPointer(PointerPhase::Up, at, Input::MousePointerId);
    Step(2);
    EXPECT_FALSE(Screen().SpeedUpButton->IsHeld());
    EXPECT_EQ(worm->Effects->Find("SpeedUpButton"), nullptr);
}
