// The revive offer and the game-over panel: the price and its doubling, the countdown, the
// advertisement rules, and one result per offer whichever way it ends.
#include <string>
#include <vector>

#include "engine/ui/Ui.h"
#include "framework/ui/UILoaderBetween.h"
#include "game/ui/RevivePanel.h"
#include "game/ui/UIGameOverPanel.h"
#include "game/ui/UIResView.h"
#include "tests/game/ui/HudTestSupport.h"

using namespace Engine;
using namespace Tarsel;

namespace
{
// Opens revive offers and the game-over panel on a freshly built screen, answers them by button,
// advertisement callback or elapsed time, and checks the answers collected in Results. The fixture
// seeds 300 SOFT but leaves Root uninstalled, so a test that wants payment or advertisements to go
// through it calls Root.Install first. Price and advertisement use carry over between offers on
// one screen, which is why some tests destroy the screen and build another. Results grows over the
// whole test unless it is cleared.
class Revive : public TarselTest::HudTest
{
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        MakeHudConfigs();
        Root.Inv.AllItems->Add(Pelorin::Item("Resource", "SOFT", 300), true);
        Screen = UIPlayground::Build();
        // One frame runs before a test touches the panel, so the new objects have had an update.
        Step();
    }

public: // the outcome table's actions reach these through a fixture reference
    RevivePanel& P() { return *Screen->RevivePanel; }
    /// Opens an offer and waits for its opening to end.
    void Open()
    {
        Screen->ShowRevivePanel([this](bool r) { Results.push_back(r); });
        // Unscaled stepping drives the opening, and the time spent here already counts toward the
        // offer's eight seconds. Tests that measure the countdown therefore call ShowRevivePanel
        // themselves.
        StepUnscaled(0.55f);
    }
    std::string Price() { return P().HardCostView->ResAmount->GetText(); }
    // ActiveInHierarchy also takes in the parents, so this is false whenever the panel itself is
    // closed.
    bool AdOffered() { return P().AdsButton->GetGameObject().ActiveInHierarchy(); }

    TarselTest::FakeRoot Root;
    UIPlayground* Screen = nullptr;
    std::vector<bool> Results;
};
} // namespace

TEST_F(Revive, FirstOfferCosts250AndEveryPaidReviveDoublesThePriceForTheMatch)
{
    Root.Install();
    Open();
    EXPECT_EQ(Price(), "250");
    EXPECT_TRUE(P().PayHardButton->IsInteractable());
    EXPECT_EQ(P().HardCostView->ResAmount->Tint, P().AffordableColor);
    P().PayHardButton->Click();
    EXPECT_EQ(Results, std::vector<bool>{true});
    // 300 - 250 = 50.
    EXPECT_EQ(Root.Soft(), 50);
    // The closing animation has to end before the panel is inactive and the next offer can be
    // opened.
    StepUnscaled(0.7f);
    EXPECT_FALSE(P().GetGameObject().ActiveSelf()) << "closed, the panel waits inactive for the next death";

    Open();
    EXPECT_EQ(Price(), "500");
    EXPECT_FALSE(P().PayHardButton->IsInteractable()) << "50 left cannot pay 500";
    EXPECT_EQ(P().HardCostView->ResAmount->Tint, P().UnaffordableColor);
    P().PayHardButton->Click(); // not clickable: nothing happens
    // Still the single result of the first offer; the second one is open and unanswered.
    EXPECT_EQ(Results, std::vector<bool>{true});

    // 50 + 950 = 1000. The open offer is declined and a new one opened, so the new balance is read
    // afresh.
    Root.Inv.AllItems->Add(Pelorin::Item("Resource", "SOFT", 950), true);
    P().NoButton->Click();
    StepUnscaled(0.7f);
    Open();
    P().PayHardButton->Click();
    // 1000 - 500 = 500: declining in between did not raise the price, which doubles on payment
    // alone.
    EXPECT_EQ(Root.Soft(), 500);
    StepUnscaled(0.7f);
    Open();
    EXPECT_EQ(Price(), "1000");
}

TEST_F(Revive, AnUnaffordablePayButtonIsGreyFromTheFirstFrameOfTheOffer)
{
    std::optional<Pelorin::Item> left;
    const Pelorin::Item all("Resource", "SOFT", 300);
    ASSERT_TRUE(Root.Inv.PayItem(&all, left)); // nothing left for the first offer's 250
    Screen->ShowRevivePanel([this](bool r) { Results.push_back(r); });
    Button* pay = P().PayHardButton.Get();
    // Steps frame by frame instead of using Open, whose 0.55 seconds would hide a button that
    // starts in its normal colour and fades to grey.
    for (int frame = 0; frame < 3; ++frame)
    {
        Step();
        EXPECT_FALSE(pay->IsInteractable());
        EXPECT_EQ(pay->TargetGraphic->TransitionTint, pay->Colors.Disabled) << "frame " << frame;
    }
}

TEST_F(Revive, EveryWayOutOfAnOfferReportsExactlyOneResult)
{
    struct Case
    {
        const char* Name;
        bool bRoot;
        // A captureless action gets the fixture as its argument, so the table can be built once
        // and run against whichever screen is current.
        std::function<void(Revive&)> Act;
        bool Expected;
    };
    const std::vector<Case> cases = {
        {"pay", true, [](Revive& t) { t.P().PayHardButton->Click(); }, true},
        {"decline", true, [](Revive& t) { t.P().NoButton->Click(); }, false},
        {"close control", true, [](Revive& t) { t.P().CloseControl->Click(); }, false},
        {"timeout", true, [](Revive&) {}, false},
        {"ad watched", true,
         [](Revive& t)
         {
             t.P().AdsButton->Click();
             // The test plays the advertisement service: the click registers the panel as AdUser,
             // and the outcome is then delivered to it by hand.
             t.Root.AdUser->OnFinishAds(true);
         },
         true},
        {"ad cut short", true,
         [](Revive& t)
         {
             t.P().AdsButton->Click();
             t.Root.AdUser->OnFinishAds(false);
         },
         false},
        {"ad closed without an outcome", true,
         [](Revive& t)
         {
             t.P().AdsButton->Click();
             t.Root.AdUser->OnAdDismissed();
         },
         false},
        {"ad without the application root", false, [](Revive& t) { t.P().AdsButton->Click(); }, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // Cleared first, so the case without the root does not inherit the hooks installed by the
        // case before it.
        UIServices::Hooks() = {};
        Root.AdUser = nullptr;
        Root.Subscriptions = 0;
        if (c.bRoot) Root.Install();
        // A new screen drops the doubled price and the used advertisement. Without it the pay case
        // would leave the later cases a different offer.
        Destroy(&Screen->GetGameObject());
        Screen = UIPlayground::Build();
        Results.clear();
        Open();
        c.Act(*this);
        // Ten seconds outlast the eight of the countdown. That produces the result of the timeout
        // case, and in the others it would expose a second answer from a countdown still running.
        StepSeconds(10.0);
        EXPECT_EQ(Results, std::vector<bool>{c.Expected});
        EXPECT_FALSE(P().GetGameObject().ActiveSelf());
        EXPECT_EQ(Root.Subscriptions, 0) << "no advertisement callback is left behind";
    }
}

TEST_F(Revive, CountdownReadsEightDownToZeroAndDeclinesAfterEightSeconds)
{
    // Opened directly so that the clock starts at 0 and the first label is read before any frame.
    Screen->ShowRevivePanel([this](bool r) { Results.push_back(r); });
    std::vector<std::string> seen{P().TimerLabel->GetText()};
    for (int s = 1; s <= 7; ++s)
    {
        StepSeconds(1.0);
        seen.push_back(P().TimerLabel->GetText());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"8", "7", "6", "5", "4", "3", "2", "1"}));
    // 7 + 0.65 = 7.65 seconds, just past the 7.6 at which the bar is full; the offer itself stays
    // open until 8.
    StepSeconds(0.65);
    EXPECT_NEAR(P().ReviveSliderImage->FillAmount, 1.0f, 1e-3) << "the bar is full at 7.6 seconds";
    // 7.95 seconds: a full bar and no answer yet. The next step reaches 8.05 and crosses the
    // limit.
    StepSeconds(0.3);
    EXPECT_TRUE(Results.empty());
    StepSeconds(0.1);
    EXPECT_EQ(P().TimerLabel->GetText(), "0");
    EXPECT_EQ(Results, std::vector<bool>{false});
    // The expired countdown must stay stopped and not report again.
    StepSeconds(10.0);
    EXPECT_EQ(Results.size(), 1u);
}

TEST_F(Revive, AnAnswerJustBeforeTheTimeoutIsTheOnlyResult)
{
    // The closing animation outlasts the countdown's end: the countdown must not answer again.
    Root.Install();
    // Both passes use the same screen. Stepping on to 9.8 seconds also lets the first offer close
    // before the second opens.
    for (bool bPay : {false, true})
    {
        SCOPED_TRACE(bPay ? "pay" : "decline");
        Results.clear();
        Screen->ShowRevivePanel([this](bool r) { Results.push_back(r); });
        StepSeconds(7.8);
        (bPay ? P().PayHardButton : P().NoButton)->Click();
        StepSeconds(2.0);
        EXPECT_EQ(Results, std::vector<bool>{bPay});
    }
}

TEST_F(Revive, AdvertisementButtonRules)
{
    Root.Install();
    // Set before Open, because whether the button appears is decided for the offer being opened.
    Root.bAdLoaded = false;
    Open();
    EXPECT_FALSE(AdOffered()) << "no advertisement loaded: none is offered";
    P().NoButton->Click();
    StepUnscaled(0.7f);
    Results.clear();

    // An advertisement that cannot be shown leaves the offer open, the buttons clickable again.
    Destroy(&Screen->GetGameObject());
    Screen = UIPlayground::Build();
    Root.bAdLoaded = true;
    // Loaded but refusing to show: the button is offered and the request fails only on the click.
    Root.bAdShows = false;
    Open();
    ASSERT_TRUE(AdOffered());
    P().AdsButton->Click();
    EXPECT_TRUE(Results.empty());
    EXPECT_TRUE(P().NoButton->IsInteractable());
    EXPECT_TRUE(P().AdsButton->IsInteractable());

    // While an advertisement is on screen the offer's time stands still.
    Root.bAdShows = true;
    P().AdsButton->Click();
    const std::string left = P().TimerLabel->GetText();
    // Twelve seconds would exhaust any offer of eight, so an unchanged label proves that the
    // countdown is paused and not merely slow.
    StepSeconds(12.0);
    EXPECT_TRUE(Results.empty());
    EXPECT_EQ(P().TimerLabel->GetText(), left);
    Root.AdUser->OnFinishAds(true);
    EXPECT_EQ(Results, std::vector<bool>{true});
    StepUnscaled(0.7f);

    // Once used, the advertisement is not offered again in the match.
    Open();
    EXPECT_FALSE(AdOffered());
}

TEST_F(Revive, WithoutTheApplicationRootThePriceCannotBePaidAndTheAdStaysOnOffer)
{
    Open();
    EXPECT_FALSE(P().PayHardButton->IsInteractable());
    EXPECT_EQ(P().HardCostView->ResAmount->Tint, P().UnaffordableColor);
    P().AdsButton->Click();
    EXPECT_EQ(Results, std::vector<bool>{true});
    StepUnscaled(0.7f);
    // Reviving by advertisement without the root neither uses up the advertisement nor raises the
    // price.
    Open();
    EXPECT_TRUE(AdOffered());
    EXPECT_EQ(Price(), "250");
}

TEST_F(Revive, GameOverChoicesAreReportedOnceTheOverlayCoversTheScreen)
{
    struct Case
    {
        bool bRestart;
        bool bRoot;
    };
    // Between them the two cases cover both buttons and both states of the root.
    for (const Case c : {Case{true, false}, Case{false, true}})
    {
        SCOPED_TRACE(c.bRestart ? "play again" : "lobby");
        UIServices::Hooks() = {};
        if (c.bRoot) Root.Install();
        // Root outlives the cases, so the count starts again for each.
        Root.RateRequests = 0;
        Destroy(&Screen->GetGameObject());
        Screen = UIPlayground::Build();
        Screen->Init();
        StepSeconds(0.6); // the arena is revealed
        std::vector<bool> answers;
        Screen->ShowGameOver(1234, [&](bool replay) { answers.push_back(replay); });
        UIGameOverPanel& g = *Screen->UIGameOverPanel;
        EXPECT_EQ(g.WeightLabel->GetText(), "1234");
        EXPECT_EQ(g.RankLabel->GetText(), std::to_string(Screen->GetMyPlace()));
        EXPECT_EQ(Root.RateRequests, c.bRoot ? 1 : 0) << "the review prompt is asked only with the root";
        StepUnscaled(0.55f);

        Button* choice = c.bRestart ? g.RestartButton.Get() : g.LobbyButton.Get();
        choice->Click();
        // A second click during the fade must not queue a second answer; the size check at the end
        // confirms it.
        choice->Click();
        EXPECT_TRUE(answers.empty()) << "the overlay fades in first";
        // The answer arrives when the overlay covers the screen, so the caller can change the
        // scene unseen.
        StepSeconds(0.55);
        EXPECT_EQ(answers, std::vector<bool>{c.bRestart});
        EXPECT_TRUE(Screen->Loader->IsCovering());
        StepUnscaled(0.7f);
        EXPECT_FALSE(g.GetGameObject().ActiveSelf());
        EXPECT_EQ(answers.size(), 1u);
    }
}
