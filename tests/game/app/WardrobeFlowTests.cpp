// The wardrobe and the shop in the running game: the lobby shows both buttons, a skin bought with
// coins is worn by the lobby worm and by the player's worm in the next match, and the purchase is
// still there after a restart.
#include <gtest/gtest.h>

#include "engine/components/Rendering.h"
#include "game/app/LobbyGameMode.h"
#include "game/ui/UIPlayground.h"
#include "game/ui/UIUserBoosts.h"
#include "game/ui/lobby/UILobby.h"
#include "game/ui/shop/UIShop.h"
#include "game/ui/wardrobe/UIBuySkinButton.h"
#include "game/ui/wardrobe/WardrobePanel.h"
#include "game/worm/LobbyWorm.h"
#include "tests/game/app/AppTestSupport.h"

using namespace Engine;
using namespace Tarsel;

namespace
{
class WardrobeFlow : public TarselTest::AppTest
{
protected:
    UILobby& Lobby() { return *LobbyGameMode::I().UILobby; }
    void ToLobby()
    {
        Scenes::LoadNow("Loading");
        ASSERT_TRUE(StepUntilScene("Lobby"));
        StepSeconds(0.8f);
    }
    int Soft() { return RootUser().Inv->GetUserItem("Resource", "SOFT")->Amount; }
};
} // namespace

TEST_F(WardrobeFlow, BoughtSkinIsWornInTheLobbyAndTheNextMatchAndSurvivesARestart)
{
    ToLobby();
    ASSERT_TRUE(Lobby().WardrobeButton->ActiveSelf());
    ASSERT_TRUE(Lobby().ShopButton->ActiveSelf());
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
    EXPECT_EQ(worm.Head->Image.Texture, w.Head->Image.Texture);
    EXPECT_EQ(worm.Head->Image.PixelRect, w.Head->Image.PixelRect) << "the lobby worm wears the new skin";

    Tap(Lobby().PlayButton->GetGameObject());
    ASSERT_TRUE(StepUntilScene("Playground"));
    for (int i = 0; i < 600 && !(Playground::Exist() && Playground::I().TarselState); ++i)
        Step();
    ASSERT_NE(UIPlayground::PlayerWorm(), nullptr);
    EXPECT_EQ(UIPlayground::PlayerWorm()->CurrentSkin.UID, "2");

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

TEST_F(WardrobeFlow, ShopOpensFromTheLobbyWithThePowerUpRow)
{
    ToLobby();
    Tap(*Lobby().ShopButton);
    StepSeconds(0.7f);
    UIShop& shop = *Lobby().UIShop;
    EXPECT_TRUE(shop.IsOpened);
    EXPECT_EQ(shop.Instances.size(), UIServices::Hooks().TryShowAd ? 5u : 0u)
        << "advertisement tiles only with an advertisement service";
    ASSERT_NE(shop.UserBoosts.Get(), nullptr);
    EXPECT_EQ(shop.UserBoosts->Views.size(), 4u) << "the four starting power-ups";
    Tap(*Find(shop.GetGameObject(), "Card/CloseButton"));
    StepSeconds(0.5f);
    EXPECT_FALSE(shop.IsOpened);
}
