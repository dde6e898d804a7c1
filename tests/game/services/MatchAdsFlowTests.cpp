// Advertisements and the review prompt in the game's real flow (application root, lobby, match): at
// the fourth game over the review prompt opens over the game-over panel; the choice to play again
// leaves behind the loading overlay, the interstitial covers it, and only its close starts the next
// match. "IT_finish" reaches analytics.
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <gtest/gtest.h>

#include "framework/ui/UILoaderBetween.h"
#include "game/app/LobbyGameMode.h"
#include "game/app/User.h"
#include "game/services/ads/AdsManager.h"
#include "game/services/ads/AdsSettings.h"
#include "game/services/ads/StandInAdService.h"
#include "game/services/ads/UIAdCard.h"
#include "game/services/review/StandInReview.h"
#include "game/services/review/TarselUtils.h"
#include "game/ui/RevivePanel.h"
#include "game/ui/UIGameOverPanel.h"
#include "game/ui/UIPlayground.h"
#include "game/ui/lobby/UILobby.h"
#include "tests/game/app/AppTestSupport.h"

using namespace Engine;
using namespace Tarsel;

namespace
{
// Shortens the ad times before the application starts and puts the defaults back afterwards, as
// AdsSettings and the figures are shared by the whole process.
class MatchAds : public TarselTest::AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        AdsSettings s;
        s.LoadDelaySeconds = 0.5f;
        s.InterstitialSeconds = 2;
        s.RewardedSeconds = 3;
        AdsSettings::Set(s);
        AdsManager::Figures().clear();
    }
    void TearDown() override
    {
        AppTest::TearDown();
        AdsSettings::Set(AdsSettings{});
    }
    // Looked up through the application root on each call, so it can be used only once the game
    // has been started.
    UIAdCard& Card() { return *TarselGame::I().Ads->GetComponent<StandInAdService>()->Card(); }
    UIReviewPrompt& Prompt() { return *TarselGame::I().TarselUtils->GetComponent<StandInReview>()->Prompt(); }
    // Goes through the real scenes and the real play button. The ASSERT macros inside need a
    // function that returns void, and a failure leaves this helper alone, not the test that called
    // it.
    void StartMatchFromLobby()
    {
        Scenes::LoadNow("Loading");
        ASSERT_TRUE(StepUntilScene("Lobby"));
        StepSeconds(0.8f);
        Tap(LobbyGameMode::I().UILobby->PlayButton->GetGameObject());
        ASSERT_TRUE(StepUntilScene("Playground"));
        // Exist() is asked before I() because there may be no match yet. TarselState marks the
        // match as set up; the loop gives up after 600 steps and the assertion after it reports
        // that.
        for (int i = 0; i < 600 && !(Playground::Exist() && Playground::I().TarselState); ++i)
            Step();
        ASSERT_TRUE(Playground::Exist() && Playground::I().TarselState);
        StepSeconds(1.0f);
    }
    // Kills the worm by placing a "Borders" box on it, with its invulnerability off so that the
    // contact counts. Then it declines the revive and waits until the game-over panel has finished
    // its opening animation.
    void DieAndDecline()
    {
        Pawn* worm = UIPlayground::PlayerWorm();
        worm->Head->bInvulnerability = false;
        MakeBox("Borders", worm->POS(), {1, 1});
        StepSeconds(1.2f);
        UIPlayground& hud = *Playground::I().PlaygroundUI;
        for (int i = 0; i < 120 && !hud.RevivePanel->IsPanelShown; ++i)
            Step();
        hud.RevivePanel->NoButton->Click();
        for (int i = 0;
             i < 120 && !(hud.UIGameOverPanel->IsPanelShown && !hud.UIGameOverPanel->IsShowingAnim); ++i)
            Step();
    }
};
} // namespace

TEST_F(MatchAds, FourthGameOverAsksForAReviewAndLeavesThroughAnInterstitial)
{
    // The process id keeps parallel runs apart, and removing the directory first drops what an
    // earlier run with the same id left.
    const std::string dir = ::testing::TempDir() + "tarsel_match_ads_" + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    Prefs::Open(dir);
    StartMatchFromLobby();
    // Three earlier matches plus the one that ends below give the 4 checked further down, the
    // lowest count that allows an interstitial.
    RootUser().Data.UpdateStat("Games", 3, true); // three matches finished before this one
    DieAndDecline();
    Step(3);
    ASSERT_TRUE(Prompt().IsOpen()) << "asked at game over from the third match on";
    Prompt().LaterButton->Click();

    // Follows this one match: Get() turns null when it is destroyed. Playground::I() could not
    // tell that, since the next match answers to it too.
    Ref<Playground> match(&Playground::I());
    Playground::I().PlaygroundUI->UIGameOverPanel->RestartButton->Click();
    Pelorin::UILoaderBetween* loader = Playground::I().PlaygroundUI->Loader.Get();
    for (int i = 0; i < 120 && !Card().IsOpen(); ++i)
        Step();
    ASSERT_TRUE(Card().IsOpen()) << "the fourth finished match may show an interstitial";
    EXPECT_EQ(Card().OpenFormat(), EAdFormat::Interstitial);
    EXPECT_TRUE(loader->IsCovering()) << "the card shows above the overlay";
    EXPECT_EQ(RootUser().GetStat("Games"), 4);
    EXPECT_FALSE(Card().CloseButton->GetGameObject().ActiveSelf()) << "close in N first";
    // Just past the 2 s countdown set in SetUp, after which the close button may be used.
    StepSeconds(2.1f);
    EXPECT_TRUE(match.Get()) << "the match waits for the close";
    Card().CloseButton->Click();
    for (int i = 0; i < 60 && match.Get(); ++i)
        Step();
    EXPECT_FALSE(match.Get()) << "the arena was left";
    for (int i = 0; i < 600 && !(Playground::Exist() && Playground::I().TarselState); ++i)
        Step();
    EXPECT_TRUE(Playground::Exist() && Playground::I().TarselState) << "the next match started";

    std::ifstream in(dir + "/analytics.jsonl");
    int interFinished = 0;
    // Adds 0 or 1 per line, so it counts the lines that hold the event.
    for (std::string line; std::getline(in, line);)
        interFinished += line.find("\"IT_finish\"") != std::string::npos;
    EXPECT_EQ(interFinished, 1);
    EXPECT_EQ(AdsManager::Figures().at("inter").Closes, 1);
}
