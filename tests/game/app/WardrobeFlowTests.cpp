// The wardrobe and the shop in the running game: the lobby shows both buttons, a skin bought with
// coins is worn by the lobby worm and by the player's worm in the next match, the purchase is still
// there after a restart, and the autopilot buys the cheapest skin it can afford before it plays.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "engine/components/Rendering.h"
#include "engine/net/Http.h"
#include "framework/core/FrameworkSettings.h"
#include "game/app/LobbyGameMode.h"
#include "game/control/Autopilot.h"
#include "game/services/ads/AdsManager.h"
#include "game/services/ads/AdsSettings.h"
#include "game/services/ads/StandInAdService.h"
#include "game/services/ads/UIAdCard.h"
#include "game/ui/UIPlayground.h"
#include "game/ui/UIUserBoosts.h"
#include "game/ui/lobby/UILobby.h"
#include "game/ui/shop/ShopReport.h"
#include "game/ui/shop/UIShop.h"
#include "game/ui/wardrobe/UIBuySkinButton.h"
#include "game/ui/wardrobe/WardrobePanel.h"
#include "game/worm/LobbyWorm.h"
#include "tests/engine/net/TestHttpServer.h"
#include "tests/game/app/AppTestSupport.h"

using namespace Engine;
using namespace Tarsel;

namespace
{
// Plays the whole application by tapping its buttons. Three ways of waiting are used and are not
// interchangeable: game time for panels, unscaled time for advertisements, and real time for the
// network check.
class WardrobeFlow : public TarselTest::AppTest
{
protected:
    UILobby& Lobby() { return *LobbyGameMode::I().UILobby; }
    // Goes through the loading scene, so it serves for the first start as well as after Restart. A
    // failed ASSERT in here leaves this helper only, and the calling test goes on.
    void ToLobby()
    {
        Scenes::LoadNow("Loading");
        ASSERT_TRUE(StepUntilScene("Lobby"));
        StepSeconds(0.8f);
    }
    // Dereferences the item without a check, so SOFT must be in the inventory; a new profile
    // starts with 250.
    int Soft() { return RootUser().Inv->GetUserItem("Resource", "SOFT")->Amount; }
    /// Advertisements that load in 0.2 s and reward after 2 s, with the reachability check refused at
    /// once by a port nobody listens on; TearDown puts both settings back.
    void UseQuickAdsOffline()
    {
        AdsSettings ads;
        ads.LoadDelaySeconds = 0.2f;
        ads.RewardedSeconds = 2;
        AdsSettings::Set(ads);
        // Taken before the change. The filled optional is also what tells TearDown that there are
        // settings to put back.
        SavedFramework = Pelorin::FrameworkSettings::Get();
        Pelorin::FrameworkSettings fs = *SavedFramework;
        fs.PingUrl = "http://127.0.0.1:" + std::to_string(TestNet::UnusedPort()) + "/";
        Pelorin::FrameworkSettings::Set(fs);
    }
    void TearDown() override
    {
        if (SavedFramework)
        {
            // Requests still under way are dropped before the settings change back, and the
            // fixture's own TearDown comes last, after the shared settings are restored.
            Http::AbortAll();
            AdsSettings::Set(AdsSettings{});
            Pelorin::FrameworkSettings::Set(*SavedFramework);
        }
        TarselTest::AppTest::TearDown();
    }
    std::optional<Pelorin::FrameworkSettings> SavedFramework;
    /// The rewarded card opens once the reachability check has answered (in real time).
    void WaitForCard(const UIAdCard& card)
    {
        // The limit is real time, because the answer to the request does not depend on game
        // frames. On a timeout the loop just ends, so callers must assert that the card is open.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!card.IsOpen() && std::chrono::steady_clock::now() < end)
        {
            Http::Poll();
            Step();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    void StepUnscaled(float seconds)
    {
        // The small slack keeps rounding in the summed frame times from costing one extra frame.
        const double end = Time::UnscaledTimeSinceStart() + seconds - 1e-6;
        while (Time::UnscaledTimeSinceStart() < end)
            Step();
    }
};
} // namespace

TEST_F(WardrobeFlow, BoughtSkinIsWornInTheLobbyAndTheNextMatchAndSurvivesARestart)
{
    ToLobby();
    ASSERT_TRUE(Lobby().WardrobeButton->ActiveSelf());
    ASSERT_TRUE(Lobby().ShopButton->ActiveSelf());
    // 250 from the start and 350 here make 600; skin 2 costs 500, which leaves the 100 checked
    // after the purchase and again after the restart.
    RootUser().Inv->Add(Pelorin::Item("Resource", "SOFT", 350), true);
    ASSERT_EQ(Soft(), 600);

    Tap(*Lobby().WardrobeButton);
    StepSeconds(0.5f);
    WardrobePanel& w = *Lobby().WardrobePanel;
    ASSERT_TRUE(w.IsPanelShown);
    ASSERT_TRUE(w.ShopItemData);
    EXPECT_EQ(w.ShopItemData->UID, "1");
    EXPECT_FALSE(LobbyGameMode::I().LobbyWorm->GetGameObject().ActiveSelf()) << "hidden behind the wardrobe";
    Tap(*Find(w.GetGameObject(), "BottomBand/RightArrow"));
    StepSeconds(0.3f);
    ASSERT_TRUE(w.ShopItemData);
    ASSERT_EQ(w.ShopItemData->UID, "2");
    Tap(w.BuySkinButton->GetGameObject());
    EXPECT_EQ(Soft(), 100);
    EXPECT_EQ(RootUser().Data.ActiveSkin, "2");
    EXPECT_EQ(w.BuySkinButton->View(), UIBuySkinButton::EView::Selected);
    Tap(*Find(w.GetGameObject(), "TopBand/CloseButton"));
    StepSeconds(0.5f);
    LobbyWorm& worm = *LobbyGameMode::I().LobbyWorm;
    ASSERT_TRUE(worm.GetGameObject().ActiveSelf());
    // Texture and rectangle are both compared, since the same texture alone would not prove that
    // the same part of it is drawn.
    EXPECT_EQ(worm.Head->Image.Texture, w.Head->Image.Texture);
    EXPECT_EQ(worm.Head->Image.PixelRect, w.Head->Image.PixelRect) << "the lobby worm wears the new skin";

    Tap(Lobby().PlayButton->GetGameObject());
    ASSERT_TRUE(StepUntilScene("Playground"));
    for (int i = 0; i < 600 && !(Playground::Exist() && Playground::I().TarselState); ++i)
        Step();
    ASSERT_NE(UIPlayground::PlayerWorm(), nullptr);
    EXPECT_EQ(UIPlayground::PlayerWorm()->CurrentSkin.UID, "2");

    // From here on the lobby and its panels are fetched anew, because the references taken above
    // belong to the run that has ended.
    Restart();
    ToLobby();
    EXPECT_EQ(RootUser().Data.ActiveSkin, "2");
    EXPECT_TRUE(RootUser().Inv->HasItem("2", 1, "Skin"));
    EXPECT_EQ(Soft(), 100);
    Tap(*Lobby().WardrobeButton);
    StepSeconds(0.5f);
    EXPECT_EQ(Lobby().WardrobePanel->ShopItemData->UID, "2") << "the wardrobe opens on the worn skin";
    EXPECT_EQ(Lobby().WardrobePanel->BuySkinButton->View(), UIBuySkinButton::EView::Selected);
}

// The same tile is tapped twice. Closing the card early must leave the 250 coins alone, and
// watching to the end must add 150, which gives 400. The tile has to be usable again after both.
TEST_F(WardrobeFlow, ShopTileGrantsItsRewardAfterAWatchedAdvertisementOnly)
{
    UseQuickAdsOffline();
    ToLobby();
    Tap(*Lobby().ShopButton);
    StepSeconds(0.7f);
    UIShop& shop = *Lobby().UIShop;
    ASSERT_TRUE(shop.IsOpened);
    ASSERT_EQ(shop.Instances.size(), 5u) << "the advertisement service runs: every offer is a tile";
    ASSERT_NE(shop.UserBoosts.Get(), nullptr);
    EXPECT_EQ(shop.UserBoosts->Views.size(), 4u) << "the four starting power-ups";
    UIAdCard& card = *TarselGame::I().Ads->GetComponent<StandInAdService>()->Card();
    GameObject& coins = *shop.Instances[0];

    // Closed before the reward: nothing.
    Tap(coins);
    WaitForCard(card);
    ASSERT_TRUE(card.IsOpen());
    // Clicked as soon as the card is open, with no wait for the 2 seconds that earn the reward.
    card.CloseButton->Click();
    Step(2);
    EXPECT_EQ(Soft(), 250);
    EXPECT_TRUE(coins.GetComponent<Button>()->IsInteractable());

    // Watched to the end: the coins, and the tile can be taken again.
    StepUnscaled(1.0f);
    Tap(coins);
    WaitForCard(card);
    ASSERT_TRUE(card.IsOpen());
    // 2.5 seconds are longer than the 2 seconds set for a rewarded advertisement, so the reward is
    // due before the card is closed.
    StepUnscaled(2.5f);
    card.CloseButton->Click();
    Step(2);
    EXPECT_EQ(Soft(), 400);
    EXPECT_TRUE(coins.GetComponent<Button>()->IsInteractable());
    EXPECT_EQ(ShopReport::Get().AdOffersGranted.back(), "shop_coins");
}

TEST_F(WardrobeFlow, AutopilotBuysTheCheapestAffordableSkinThenPlays)
{
    ToLobby();
    RootUser().Inv->Add(Pelorin::Item("Resource", "SOFT", 1400),
                        true); // 1650: one 1500 skin or three 500 ones
    // Get gives access to one shared report, so it is emptied here to keep earlier purchases out
    // of the comparison below.
    ShopReport::Get() = {};
    Ref<Autopilot> pilot(Autopilot::Install());
    // As in an autoplay run, the advertisement card closes itself once watched.
    if (StandInAdService* ads = TarselGame::I().Ads->GetComponent<StandInAdService>())
        if (UIAdCard* card = ads->Card()) card->bAutoplay = true;
    WardrobePanel& w = *Lobby().WardrobePanel;
    bool bClosedBeforePlay = true;
    // Stops when the autopilot is gone, or after 1800 frames at the latest. After the first
    // purchase 1150 coins remain, enough for another skin, so the single entry checked below shows
    // restraint and not a lack of money.
    for (int i = 0; i < 60 * 30 && pilot; ++i)
    {
        pilot->Drive();
        // The flag sticks at false after a single frame in which the lobby is being left with the
        // panel still shown. The panel belongs to the lobby, so it is read only while the lobby's
        // game mode exists.
        if (LobbyGameMode::Exist() && LobbyGameMode::I().IsLeaving()) bClosedBeforePlay &= !w.IsPanelShown;
        Step();
        Input::BeginFrame();
    }
    EXPECT_EQ(ShopReport::Get().SkinsBought, (std::vector<std::string>{"2 for 500 SOFT"}))
        << "one skin a lobby visit, the cheapest first";
    EXPECT_EQ(RootUser().Data.ActiveSkin, "2");
    EXPECT_NE(Scenes::ActiveName(), "Lobby") << "then it plays";
    EXPECT_TRUE(bClosedBeforePlay) << "the wardrobe was closed before the match";
}

// The start of 250 and the 100 added make 350. The coin offer pays 150, which gives exactly the
// 500 that skin 2 costs, so one advertisement must be enough.
TEST_F(WardrobeFlow, AutopilotShortOfCoinsTakesTheCoinOfferThenBuys)
{
    UseQuickAdsOffline();
    ToLobby();
    RootUser().Inv->Add(Pelorin::Item("Resource", "SOFT", 100), true); // 350: short of the 500 of skin 2
    ShopReport::Get() = {};
    TarselGame::I().Ads->GetComponent<StandInAdService>()->Card()->bAutoplay = true;
    Ref<Autopilot> pilot(Autopilot::Install());
    // Limited by real time and not by frames, because the offer waits for the reachability check,
    // whose answer arrives only through Http::Poll.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (pilot && std::chrono::steady_clock::now() < end)
    {
        Http::Poll();
        pilot->Drive();
        Step();
        Input::BeginFrame();
    }
    EXPECT_EQ(ShopReport::Get().AdOffersGranted, (std::vector<std::string>{"shop_coins"}));
    EXPECT_EQ(ShopReport::Get().SkinsBought, (std::vector<std::string>{"2 for 500 SOFT"}));
    EXPECT_NE(Scenes::ActiveName(), "Lobby") << "then it plays";
}
