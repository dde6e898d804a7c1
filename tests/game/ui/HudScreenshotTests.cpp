// The match screen in the real arena, drawn offscreen: the HUD, the revive offer after a death and
// the game-over panel, each saved as a screenshot and checked against the expected layout through
// the UI tree (which elements are shown and what they read). Both game-over choices leave through
// the loading overlay into a new match.
#include <filesystem>
#include <string>

#include "engine/components/Rendering.h"
#include "engine/render/RenderServer.h"
#include "engine/ui/Ui.h"
#include "framework/locale/Locale.h"
#include "framework/ui/UILoaderBetween.h"
#include "game/match/MatchReport.h"
#include "game/ui/RevivePanel.h"
#include "game/ui/UIGameOverPanel.h"
#include "game/ui/UIUserBoosts.h"
#include "game/worm/PawnHead.h"
#include "tests/game/ui/HudTestSupport.h"

using namespace Engine;
using namespace Tarsel;

namespace
{
// Runs the real arena with an offscreen render server and a fake root that holds the player's
// items. Tests call StartMatch() first, because Screen() and Ui() reach the match screen through
// the loaded playground.
class HudScreens : public TarselTest::HudTest
{
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        // The same size as the render target below, so the layout being checked is the one that is
        // drawn.
        Input::SetScreenSizeOverride({540, 960});
        ASSERT_TRUE(Server.Init(RenderConfig{.Headless = true, .Width = 540, .Height = 960}));
        Render::SetServer(&Server);
        MatchReport::Reset();
        // The only task on offer, so the task box texts are known: 300 to collect and a reward of
        // "x50".
        MakeHudConfigs(
            {{.SecondsToLast = 60, .ScoreToGain = 300, .Reward = Pelorin::Item("Resource", "SOFT", 50)}});
        // Enough for one paid revive: 300 less the price of 250 leaves 50.
        Root.Inv.AllItems->Add(Pelorin::Item("Resource", "SOFT", 300), true);
        Root.Inv.AllItems->Add(Pelorin::Item("Powerup", "SpeedUp", 2), true);
        Root.Inv.AllItems->Add(Pelorin::Item("Powerup", "CameraFOVInc", 1), true);
        // Installed before any arena is loaded, so the match screen finds the inventory when it
        // makes its boost buttons.
        Root.Install();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the world goes while the server still works, then the server is
        // taken out of use, and only then is it shut down.
        HudTest::TearDown();
        Render::SetServer(nullptr);
        Server.Shutdown();
    }

    GameObject& Screen() { return Playground::I().PlaygroundUI->GetGameObject(); }
    // Looked up on each call, because leaving a match replaces the arena and its screen. A
    // reference taken before that must not be used after it.
    UIPlayground& Ui() { return *Playground::I().PlaygroundUI; }
    /// Draws the frame as the main loop does and saves it; returns the file's size.
    std::uintmax_t Shot(const std::string& name)
    {
        const std::string path = ::testing::TempDir() + name;
        EXPECT_TRUE(TarselTest::DrawAndSave(Server, path));
        std::error_code ec;
        return std::filesystem::file_size(path, ec);
    }
    void StartMatch()
    {
        ASSERT_NE(LoadArena(), nullptr);
        ASSERT_TRUE(Playground::I().TarselState) << Playground::I().FailureReason;
        StepSeconds(1.6); // the overlay is gone, the ranking has run, the texts are loaded
    }
    // A "Borders" box placed right on the worm kills it on the next step. The spawn's
    // invulnerability has to be switched off first, as StartMatch() waits only 1.6 s and that
    // protection would still hold.
    void KillPlayer()
    {
        Pawn* worm = UIPlayground::PlayerWorm();
        worm->Head->bInvulnerability = false;
        MakeBox("Borders", worm->POS(), {1, 1});
        Step();
    }
    /// The player dies and the revive offer opens.
    void OpenRevive()
    {
        UIPlayground::PlayerWorm()->UpdateScore(40);
        KillPlayer();
        // The delay between the death and the offer is stepped in game time, the panel's opening
        // in unscaled time, so the two waits cannot be merged into one.
        StepSeconds(1.05);
        StepUnscaled(0.6f);
    }
    std::string Loc(const char* sid) { return Pelorin::Locale::GetText(sid); }

    RenderServer Server;
    TarselTest::FakeRoot Root;
};
} // namespace

TEST_F(HudScreens, MatchScreenShowsRankingTaskBoostsAndThumbControls)
{
    StartMatch();
    GameObject& s = Screen();
    EXPECT_FALSE(Shown(s, "LoaderBetween"));
    // Comparing with Loc() alone would also pass if both sides gave back the bare key, so the key
    // itself is ruled out first.
    EXPECT_NE(TextAt(s, "SafeArea/Ranking/Header"), "SID_HUD_TOP") << "texts come from the language file";
    EXPECT_EQ(TextAt(s, "SafeArea/Ranking/Header"), Loc("SID_HUD_TOP"));

    EXPECT_TRUE(Shown(s, "SafeArea/TaskBox"));
    EXPECT_EQ(TextAt(s, "SafeArea/TaskBox/Title"), "Collect 300 in time");
    EXPECT_FALSE(TextAt(s, "SafeArea/TaskBox/Timer").empty());
    EXPECT_EQ(TextAt(s, "SafeArea/TaskBox/RewardAmount"), "x50");

    const int worms = static_cast<int>(Playground::I().TarselState->AllControllers.size());
    int rows = 0;
    // Only active rows count. Three worms would give 3 rows, and eight would still give 5.
    for (Transform* c : Find(s, "SafeArea/Ranking/Rows")->GetTransform().GetChildren())
        rows += c->GetGameObject().ActiveSelf();
    EXPECT_EQ(rows, std::min(worms, 5));
    EXPECT_EQ(TextAt(s, "SafeArea/Ranking/Rows/Row_Player/Name"), "Wormy");

    EXPECT_TRUE(Shown(s, "SafeArea/JoystickZone/Base/Knob"));
    EXPECT_TRUE(Shown(s, "SafeArea/SpeedUpButton"));
    EXPECT_EQ(TextAt(s, "SafeArea/SpeedUpButton/Caption"), Loc("SID_HUD_SPEED"));
    EXPECT_EQ(TextAt(s, "SafeArea/UserBoosts/Boost_SpeedUp/Badge/Amount"), "2");
    EXPECT_EQ(TextAt(s, "SafeArea/UserBoosts/Boost_CameraFOVInc/Badge/Amount"), "1");
    EXPECT_FALSE(Shown(s, "Popups/RevivePanel"));
    EXPECT_FALSE(Shown(s, "Popups/GameOverPanel"));

    Pawn* worm = UIPlayground::PlayerWorm();
    // Applied before the picture is taken, so the saved screen shows a running boost as well.
    worm->ApplyEffect("SpeedUp");
    Step(2);
    EXPECT_TRUE(Shown(s, "SafeArea/ActiveBoosts/Indicator_0"));
    // The size is only a floor against an empty picture. What the screen contains is checked
    // through the UI tree.
    EXPECT_GT(Shot("hud.png"), 10000u);
}

TEST_F(HudScreens, RevivePopupAfterTheDeath)
{
    StartMatch();
    OpenRevive();
    GameObject& s = Screen();
    RevivePanel& p = *Ui().RevivePanel;
    EXPECT_TRUE(Shown(s, "Popups/RevivePanel/Dialog"));
    // This tells whether the panel is still opening, not whether it is visible: the dialog is
    // shown and the opening has ended.
    EXPECT_FALSE(p.IsShowing());
    EXPECT_EQ(TextAt(s, "Popups/RevivePanel/Dialog/Ribbon/Title"), Loc("SID_REVIVE_TITLE"));
    EXPECT_EQ(TextAt(s, "Popups/RevivePanel/Dialog/Description"), Loc("SID_REVIVE_DESC"));
    const std::string left = TextAt(s, "Popups/RevivePanel/Dialog/TimerDial/TimerLabel");
    // The count starts at 8 and has been running while the panel opened, so either second may be
    // on display.
    EXPECT_TRUE(left == "8" || left == "7") << left;
    EXPECT_EQ(TextAt(s, "Popups/RevivePanel/Dialog/PayButton/Price/Amount"), "250");
    EXPECT_TRUE(p.PayHardButton->IsInteractable());
    EXPECT_TRUE(Shown(s, "Popups/RevivePanel/Dialog/AdButton"));
    EXPECT_EQ(TextAt(s, "Popups/RevivePanel/Dialog/AdButton/Label"), Loc("SID_REVIVE_WATCH_AD"));
    EXPECT_EQ(TextAt(s, "Popups/RevivePanel/Dialog/NoButton/Label"), Loc("SID_REVIVE_NO"));
    EXPECT_FALSE(Shown(s, "Popups/GameOverPanel"));
    EXPECT_GT(Shot("revive.png"), 10000u);

    p.PayHardButton->Click();
    // Checked with no frame in between: the click itself must resume the match and take the price.
    EXPECT_TRUE(Playground::I().TarselState->bRunning) << "revived";
    EXPECT_EQ(Root.Soft(), 50);
}

TEST_F(HudScreens, GameOverPopupAfterDeclining)
{
    StartMatch();
    OpenRevive();
    Ui().RevivePanel->NoButton->Click();
    StepUnscaled(0.7f);
    GameObject& s = Screen();
    EXPECT_FALSE(Shown(s, "Popups/RevivePanel"));
    EXPECT_TRUE(Shown(s, "Popups/GameOverPanel/Dialog"));
    EXPECT_EQ(TextAt(s, "Popups/GameOverPanel/Dialog/Ribbon/Title"), Loc("SID_GAMEOVER_TITLE"));
    // The score is read from the controller, not from the worm, which has died by now.
    const int score = Playground::I().TarselState->PController->CummulativeWormScore;
    EXPECT_EQ(TextAt(s, "Popups/GameOverPanel/Dialog/WeightLabel"), std::to_string(score));
    EXPECT_EQ(TextAt(s, "Popups/GameOverPanel/Dialog/RankLabel"), std::to_string(Ui().GetMyPlace()));
    EXPECT_EQ(TextAt(s, "Popups/GameOverPanel/Dialog/RestartButton/Label"), Loc("SID_GAMEOVER_PLAY_AGAIN"));
    EXPECT_EQ(TextAt(s, "Popups/GameOverPanel/Dialog/LobbyButton/Label"), Loc("SID_GAMEOVER_LOBBY"));
    EXPECT_FALSE(Shown(s, "SafeArea/TaskBox")) << "the death failed the task, which slid away";
    EXPECT_GT(Shot("gameover.png"), 10000u);
}

// Each round plays a whole match, declines the revive and leaves by one of the two buttons. Both
// rounds expect the same result.
TEST_F(HudScreens, BothGameOverChoicesLeaveThroughTheOverlayIntoANewMatch)
{
    Root.bAdShows = false; // no interstitial holds the way out
    for (bool bRestart : {true, false})
    {
        SCOPED_TRACE(bRestart ? "play again" : "lobby");
        // Reset before the match starts, so this round's match counts as 1 and the one after the
        // overlay as 2.
        MatchReport::Reset();
        StartMatch();
        OpenRevive();
        Ui().RevivePanel->NoButton->Click();
        StepUnscaled(0.7f);
        UIGameOverPanel& g = *Ui().UIGameOverPanel;
        // A Ref and not a plain pointer, because the overlay is destroyed with its arena: the Ref
        // then tests false, which is how the check below sees that the old arena is gone.
        Ref<Pelorin::UILoaderBetween> loader = Ui().Loader;
        (bRestart ? g.RestartButton : g.LobbyButton)->Click();
        StepSeconds(0.3);
        EXPECT_EQ(MatchReport::Get().Matches, 1) << "the overlay covers the arena first";
        EXPECT_TRUE(loader->GetGameObject().ActiveSelf());
        // Stops as soon as the second match is counted. The limit of 600 frames turns a load that
        // never comes into a failure instead of an endless loop.
        for (int i = 0; i < 600 && MatchReport::Get().Matches < 2; ++i)
            Step();
        EXPECT_FALSE(loader) << "the old arena is gone";
        ASSERT_EQ(MatchReport::Get().Matches, 2) << "with no way to a lobby the arena plays again";
        // Ui() now gives the new arena's screen, so this is a different overlay from the one held
        // in loader.
        EXPECT_TRUE(Ui().Loader->GetGameObject().ActiveSelf()) << "the new arena opens behind the overlay";
        StepSeconds(0.6);
        EXPECT_FALSE(Ui().Loader->GetGameObject().ActiveSelf());
    }
}
