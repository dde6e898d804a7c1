// The game's flow: the loading scene starts the application root in its fixed order and moves on to
// the lobby; the lobby's play button starts a match; game over records the statistics, reports the
// match to analytics and goes back to the lobby; settings and names survive a restart.
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/ui/Ui.h"
#include "framework/ui/UILoaderBetween.h"
#include "game/app/LobbyGameMode.h"
#include "game/match/MatchReport.h"
#include "game/ui/RevivePanel.h"
#include "game/ui/UIGameOverPanel.h"
#include "game/ui/UIPlayground.h"
#include "game/ui/lobby/SettingsPanel.h"
#include "game/ui/lobby/UILobby.h"
#include "game/ui/lobby/UIUserStatsPanel.h"
#include "game/worm/LobbyWorm.h"
#include "tests/game/app/AppTestSupport.h"

using namespace Engine;
using namespace Tarsel;

namespace
{
class Flow : public TarselTest::AppTest
{
protected:
    UILobby& Lobby() { return *LobbyGameMode::I().UILobby; }
    GameObject& LobbyScreen() { return Lobby().GetGameObject(); }
    void ToLobby()
    {
        Scenes::LoadNow("Loading");
        ASSERT_TRUE(StepUntilScene("Lobby"));
        StepSeconds(0.8f); // the overlay has gone, the texts are in
    }
    /// The errors logged so far, one per line.
    static std::string Errors()
    {
        std::string all;
        for (const LogEntry& e : Log::Captured())
            if (e.Level == LogLevel::Error) all += e.Message + "\n";
        return all;
    }
};
} // namespace

TEST_F(Flow, LoadingStartsTheRootInOrderThenTheLobby)
{
    std::vector<std::string> steps;
    TarselGame::StartUpObserver = [&](std::string_view s)
    {
        // Each step finds the earlier ones done.
        if (s == "Analytics")
        {
            EXPECT_TRUE(TarselGame::I().User->IsLoaded());
        }
        steps.emplace_back(s);
    };
    Scenes::LoadNow("Loading");
    Step();
    EXPECT_EQ(steps, (std::vector<std::string>{"User", "Analytics", "LootBoxes", "Locale", "Ads", "Haptics",
                                               "Save"}));
    Ref<TarselGame> root(&TarselGame::I());
    StepSeconds(1.4f);
    EXPECT_EQ(Scenes::ActiveName(), "Loading") << "the loading scene stays up for 1.5 s";
    ASSERT_TRUE(StepUntilScene("Lobby", 120));
    EXPECT_EQ(root.Get(), &TarselGame::I()) << "the root survives the scene change";
    StepSeconds(0.8f);
    EXPECT_FALSE(LobbyGameMode::I().UILoaderBetween->GetGameObject().ActiveSelf())
        << "the lobby uncovers itself";
    EXPECT_EQ(steps.size(), 7u) << "start-up runs once";
    EXPECT_EQ(Errors(), "");

    // A lobby started on its own makes its root on the spot; no loading scene is missed.
    Restart();
    Log::ClearCapture();
    Scenes::LoadNow("Lobby");
    Step(3);
    ASSERT_TRUE(TarselGame::Exist());
    EXPECT_TRUE(TarselGame::I().IsStarted());
    EXPECT_EQ(Errors(), "");
    EXPECT_EQ(TextAt(LobbyScreen(), "SafeArea/NameField/Text"), "My Worm");
}

TEST_F(Flow, FirstMatchFromTheLobbyAndBack)
{
    const std::string dir = ::testing::TempDir() + "tarsel_flow_" + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    Prefs::Open(dir);
    MatchReport::Reset();
    ToLobby();
    EXPECT_EQ(TextAt(LobbyScreen(), "SafeArea/SoftCounter/Amount"), "250");
    Tap(Lobby().PlayButton->GetGameObject());
    ASSERT_TRUE(StepUntilScene("Playground"));
    for (int i = 0; i < 600 && !(Playground::Exist() && Playground::I().TarselState); ++i)
        Step();
    ASSERT_TRUE(Playground::Exist() && Playground::I().TarselState);
    EXPECT_EQ(UIPlayground::PlayerWorm()->CurrentSkin.UID, "1")
        << "the player's worm wears the profile's skin";

    // The player's worm dies, declines the revive and goes back to the lobby.
    StepSeconds(2);
    Pawn* worm = UIPlayground::PlayerWorm();
    worm->Head->bInvulnerability = false;
    MakeBox("Borders", worm->POS(), {1, 1});
    StepSeconds(1.2f);
    UIPlayground& hud = *Playground::I().PlaygroundUI;
    for (int i = 0; i < 120 && !hud.RevivePanel->IsPanelShown; ++i)
        Step();
    hud.RevivePanel->NoButton->Click();
    for (int i = 0; i < 120 && !(hud.UIGameOverPanel->IsPanelShown && !hud.UIGameOverPanel->IsShowingAnim);
         ++i)
        Step();
    const int score = Playground::I().TarselState->PController->CummulativeWormScore;
    hud.UIGameOverPanel->LobbyButton->Click();
    ASSERT_TRUE(StepUntilScene("Lobby"));
    StepSeconds(0.8f);

    User& u = RootUser();
    EXPECT_EQ(u.GetStat("Games"), 1);
    EXPECT_EQ(u.GetStat("BestScore"), score);
    EXPECT_GE(u.GetStat("TotalPlayTime"), 3) << "at least the 3.2 seconds played above";
    Tap(Lobby().StatsButton->GetGameObject());
    StepSeconds(0.6f);
    EXPECT_TRUE(Lobby().UIUserStatsPanel->IsPanelShown);
    GameObject& stats = Lobby().UIUserStatsPanel->GetGameObject();
    EXPECT_EQ(TextAt(stats, "Dialog/Row_Games/Games/Value"), "1");
    EXPECT_EQ(TextAt(stats, "Dialog/Row_BestScore/BestScore/Value"), std::to_string(score));
    EXPECT_EQ(TextAt(stats, "Dialog/Username"), "My Worm");

    // Analytics: one start and one finish, both counting the matches finished before this one.
    std::ifstream in(dir + "/analytics.jsonl");
    std::vector<Json> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(Json::parse(line));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "level_start");
    EXPECT_EQ(lines[0]["service"], "events");
    EXPECT_EQ(lines[0]["params"], Json({{"level_count", 0}}));
    EXPECT_EQ(lines[1]["event"], "level_finish");
    EXPECT_EQ(lines[1]["params"]["level_count"], 0);
    EXPECT_EQ(lines[1]["params"]["score"], score);
    EXPECT_EQ(lines[1]["time"], "2026-12-24T18:30:00Z");
    EXPECT_EQ(Errors(), "");
}

TEST_F(Flow, LengthOfferLastsUntilTheNextLobby)
{
    MakeConfigs([](Configs& c) { c.GeneralConfig.SizeCoeff = 2; });
    Scenes::LoadNow("Lobby");
    Step(3);
    LobbyWorm& worm = *LobbyGameMode::I().LobbyWorm;
    const std::size_t parts = worm.Body.size();
    LobbyGameMode::I().IncreaseLength();
    EXPECT_EQ(PlayerController::InitialSizeCoef(), 2.0f);
    EXPECT_GT(worm.Body.size(), parts) << "the lobby worm grows with the offer";
    // Playing again from game over keeps the offer; it ends when the lobby is loaded.
    Scenes::LoadNow("Playground");
    Step(3);
    EXPECT_EQ(PlayerController::InitialSizeCoef(), 2.0f);
    TarselGame::I().LoadLobby();
    Step(2);
    EXPECT_EQ(Scenes::ActiveName(), "Lobby");
    EXPECT_EQ(PlayerController::InitialSizeCoef(), 1.0f);
}
