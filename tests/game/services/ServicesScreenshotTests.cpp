// The advertisement card and the review prompt drawn offscreen over a running match, in English and
// Russian: each covers the match screen, reads its own texts, and is saved as a screenshot
// (TARSEL_DOCS_SHOTS=DIR also writes them there, for the README).
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/assets/Assets.h"
#include "engine/components/Rendering.h"
#include "engine/render/RenderServer.h"
#include "engine/ui/Ui.h"
#include "framework/locale/Locale.h"
#include "game/match/MatchReport.h"
#include "game/services/review/StandInReview.h"
#include "game/services/review/TarselUtils.h"
#include "tests/game/services/AdsTestSupport.h"

using namespace Engine;
using namespace Tarsel;

namespace
{
class ServicesScreens : public TarselTest::AdsTest
{
protected:
    void SetUp() override
    {
        AdsTest::SetUp();
        Input::SetScreenSizeOverride({540, 960});
        ASSERT_TRUE(Server.Init(RenderConfig{.Headless = true, .Width = 540, .Height = 960}));
        // Atlases loaded for an earlier test's render server are loaded again for this one.
        Assets::SetContentRoot(Assets::ContentRoot());
        Render::SetServer(&Server);
        MatchReport::Reset();
        MakeHudConfigs();
        ASSERT_NE(LoadArena(), nullptr);
        StepSeconds(1.6); // the overlay is gone and the texts are loaded
        ASSERT_TRUE(Pelorin::Locale::I());
    }
    void TearDown() override
    {
        AdsTest::TearDown();
        Render::SetServer(nullptr);
        Server.Shutdown();
    }
    void Language(Pelorin::Constants::Lang lang)
    {
        Pelorin::Locale::I()->ChangeLanguage(lang);
        Frames(0.2f);
        ASSERT_EQ(Pelorin::Locale::I()->CurrentLanguage(), lang);
    }
    /// Draws the frame as the main loop does and saves it; returns the file's size.
    std::uintmax_t Shot(const std::string& name)
    {
        const std::string path = ::testing::TempDir() + name;
        EXPECT_TRUE(TarselTest::DrawAndSave(Server, path));
        if (const char* dir = std::getenv("TARSEL_DOCS_SHOTS"))
            Server.SaveScreenshot(std::string(dir) + "/" + name);
        std::error_code ec;
        return std::filesystem::file_size(path, ec);
    }
    RenderServer Server;
};
} // namespace

TEST_F(ServicesScreens, AdvertisementCardInBothLanguages)
{
    StartAds();
    for (auto lang : {Pelorin::Constants::Lang::en, Pelorin::Constants::Lang::ru})
    {
        const std::string code = Pelorin::Constants::LangCode(lang);
        SCOPED_TRACE(code);
        Language(lang);
        ASSERT_TRUE(Ads->TryShowAd(&User, "revive", true));
        ASSERT_TRUE(WaitForCard());
        Frames(1.0f);
        UIAdCard& card = *Card();
        EXPECT_TRUE(card.Creative->IsActiveAndEnabled()) << "the creative's picture was found";
        EXPECT_EQ(card.BadgeLabel->GetText(), Pelorin::Locale::GetText("SID_AD_BADGE"));
        std::string countdown = Pelorin::Locale::GetText("SID_AD_REWARD_IN");
        countdown.replace(countdown.find("{0}"), 3, std::to_string(card.SecondsLeft()));
        EXPECT_EQ(card.CountdownLabel->GetText(), countdown);
        EXPECT_GT(Shot("adcard_" + code + ".png"), 50000u);
        CloseCard();
        Frames(Settings.LoadDelaySeconds + 0.2f);
    }
}

TEST_F(ServicesScreens, ReviewPromptOverTheMatch)
{
    GameObject* go = GameObject::Create("Root");
    auto* utils = go->AddComponent<TarselUtils>();
    utils->Init({.RootExists = [] { return true; }, .GamesPlayed = [] { return 2; }});
    utils->RateGame();
    Frames(0.1f);
    UIReviewPrompt* prompt = go->GetComponent<StandInReview>()->Prompt();
    ASSERT_TRUE(prompt && prompt->IsOpen());
    EXPECT_EQ(TextAt(prompt->GetGameObject(), "Content/Dialog/Ribbon/Title"),
              Pelorin::Locale::GetText("SID_RATE_TITLE"));
    EXPECT_EQ(TextAt(prompt->GetGameObject(), "Content/Dialog/DislikeButton/Label"),
              Pelorin::Locale::GetText("SID_RATE_DISLIKE"));
    EXPECT_GT(Shot("review_prompt.png"), 20000u);
    prompt->LaterButton->Click();
}
