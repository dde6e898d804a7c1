// The shop: which offers become tiles, an advertisement tile completed and closed early, an
// advertisement that is not ready, and the shipped offers agreeing with the shop pictures.
#include <filesystem>
#include <set>

#include "engine/assets/Assets.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/ui/shop/ShopServices.h"
#include "game/ui/shop/ShopTemplates.h"
#include "game/ui/shop/UIShop.h"
#include "game/ui/shop/UIShopItem.h"
#include "tests/game/ui/HudTestSupport.h"

using namespace Engine;
using namespace Tarsel;

namespace
{
// Runs shop offers from configuration to tile, through an advertisement and into the inventory.
// The fixture configures six offers of different kinds, of which two qualify as tiles, and
// replaces the outside services with Root and hooks that record calls. A test calls Preload to
// create the tiles, starts a purchase with OnBuyButtonClick and then delivers the advertisement's
// outcome itself. The last two tests use the shipped configuration and a small JSON text instead.
ShopItemData Offer(const char* uid, const char* sku, const char* type, const char* itemUid, int amount)
{
    ShopItemData d;
    d.UID = uid;
    d.SKU = sku;
    d.ItemWithPrice = Pelorin::ItemWithPrice(type, itemUid, amount);
    return d;
}

// Panel is built without the rest of the shop screen, so only its tile handling is exercised.
class Shop : public TarselTest::HudTest
{
protected:
    TarselTest::FakeRoot Root;
    // Item ID and amount of every resource effect asked for, in order; an empty list shows that
    // nothing was celebrated.
    std::vector<std::pair<std::string, int>> Effects;
    UIShop* Panel = nullptr;

    void SetUp() override
    {
        HudTest::SetUp();
        ShopTemplates::Register();
        MakeConfigs(
            [](Configs& c)
            {
                // One offer for each reason to be left out: a skin, a real-money SKU, an empty SKU
                // and a loot box. The coins and the shield are the two that remain.
                c.ShopSettings.ShopItems = {
                    Offer("1", "", "Skin", "1", 1),
                    Offer("shop_coins", "ads", "Resource", "SOFT", 150),
                    Offer("paid_pack", "com.tarsel.coins", "Resource", "SOFT", 5000),
                    Offer("swap", "", "Resource", "SOFT", 1000),
                    Offer("shop_boost_shield", "ads", "Powerup", "Invulnerability", 1),
                    Offer("box", "ads", "LootBox", "Common", 1),
                };
            });
        // The starting balance of 100 is what the sums below build on.
        Root.Inv.AllItems->Add(Pelorin::Item("Resource", "SOFT", 100), true);
        Root.Install();
        UIServices::Hooks().LobbyExists = [] { return true; };
        ShopServices::Hooks().ResourceEffect = [this](Vec3, const Pelorin::Item& i) {
            Effects.push_back({i.UID, i.Amount});
        };
        CreationScope scope;
        GameObject* go = GameObject::Create("Shop");
        Panel = go->AddComponent<UIShop>();
        Panel->Softs = GameObject::Create("Softs", &go->GetTransform());
    }
    void TearDown() override
    {
        // The effect hook captures the fixture, so it must not outlive it.
        ShopServices::Hooks() = {};
        HudTest::TearDown();
    }
    // Indexes the tiles, not the configured offers: tile 0 is offer 1 and tile 1 is offer 4. An
    // index past the end throws.
    UIShopItem& Tile(std::size_t i) { return *Panel->Instances.at(i)->GetComponent<UIShopItem>(); }
};
} // namespace

TEST_F(Shop, ListsOnlyAdvertisementOffersOfResourcesAndPowerUps)
{
    Panel->Preload();
    // The second call must add nothing; otherwise there would be four tiles.
    Panel->Preload();
    ASSERT_EQ(Panel->Instances.size(), 2u)
        << "made once; paid, skin, empty-marker and box offers are not tiles";
    EXPECT_EQ(Tile(0).SIData->UID, "shop_coins");
    EXPECT_EQ(Tile(1).SIData->UID, "shop_boost_shield");
    EXPECT_TRUE(Tile(0).bForAds);
    EXPECT_TRUE(Tile(0).AdView->ActiveSelf());
    EXPECT_FALSE(Tile(0).PayView->ActiveSelf());
    EXPECT_EQ(Tile(0).AmountText->Value, "150");
    // The picture loads over several frames, so up to five are allowed before the check.
    for (int i = 0; i < 5 && !Tile(0).MainImage->HasSprite(); ++i)
        Step();
    EXPECT_TRUE(Tile(0).MainImage->HasSprite()) << "its picture ShopResources/shop_coins.png";
}

TEST_F(Shop, WithoutAnAdvertisementServiceNoTileIsShown)
{
    // Removed before Preload, which is where offers are turned into tiles.
    UIServices::Hooks().TryShowAd = nullptr;
    Panel->Preload();
    EXPECT_TRUE(Panel->Instances.empty());
}

TEST_F(Shop, CompletedAdvertisementGrantsAClosedOneDoesNot)
{
    Panel->Preload();
    UIShopItem& coins = Tile(0);
    coins.OnBuyButtonClick();
    EXPECT_EQ(Root.AdUser, &coins);
    EXPECT_FALSE(coins.MainButton->IsInteractable()) << "no second request while one runs";
    // The outcome is given to the tile directly, in place of a real advertisement ending.
    coins.OnFinishAds(false); // closed before the reward
    EXPECT_EQ(Root.Soft(), 100);
    EXPECT_TRUE(Effects.empty());
    // The callback must be released after a failure too, or a later advertisement could answer to
    // this tile.
    EXPECT_EQ(Root.Subscriptions, 0);
    EXPECT_TRUE(coins.MainButton->IsInteractable());

    coins.OnBuyButtonClick();
    coins.OnFinishAds(true);
    // 100 + 150 = 250.
    EXPECT_EQ(Root.Soft(), 250);
    EXPECT_EQ(Effects, (std::vector<std::pair<std::string, int>>{{"SOFT", 150}}));
    EXPECT_EQ(Root.Subscriptions, 0);
    EXPECT_TRUE(coins.MainButton->IsInteractable());
    // Offer 1 is the one behind tile 0. Granting must work on a copy: merging the inventory's item
    // with the configured one would change 150 for every later purchase.
    EXPECT_EQ(Configs::GetShopData()->at(1).ItemWithPrice.Data.Amount, 150)
        << "the configured offer is untouched";

    coins.OnBuyButtonClick();
    coins.OnFinishAds(true);
    EXPECT_EQ(Root.Soft(), 400) << "an advertisement offer can be taken again";

    Tile(1).OnBuyButtonClick();
    // A dismissal without an outcome has to free the button just as an early close does, so the
    // next click can succeed.
    Tile(1).OnAdDismissed(); // failed to show
    EXPECT_FALSE(Root.Inv.HasItem("Invulnerability", 1, "Powerup"));
    EXPECT_TRUE(Tile(1).MainButton->IsInteractable());
    Tile(1).OnBuyButtonClick();
    Tile(1).OnFinishAds(true);
    EXPECT_TRUE(Root.Inv.HasItem("Invulnerability", 1, "Powerup"));
}

TEST_F(Shop, AdvertisementNotReadyGivesTheButtonBackAtOnce)
{
    Panel->Preload();
    Root.bAdLoaded = false;
    Tile(0).OnBuyButtonClick();
    // The request was really made; it is the refusal that returns the button, with no callback to
    // wait for.
    EXPECT_EQ(Root.AdRequests, 1);
    EXPECT_TRUE(Tile(0).MainButton->IsInteractable());
    EXPECT_EQ(Root.Soft(), 100);
}

TEST_F(Shop, ShippedOffersAndPicturesAgree)
{
    GameObject* holder = Templates::Instantiate("Configs");
    ASSERT_NE(holder, nullptr);
    // Sets, because the comparison at the end works both ways: an offer without a picture fails,
    // and so does a picture without an offer.
    std::set<std::string> tiles;
    for (const ShopItemData& offer : holder->GetComponent<Configs>()->ShopSettings.ShopItems)
    {
        const std::string& type = offer.ItemWithPrice.Data.Type;
        // Skins are left out of the comparison, as they do not become shop tiles.
        if (type == "Skin") continue;
        EXPECT_TRUE(ShopServices::IsShopTile(offer)) << offer.UID << ": every non-skin offer can be obtained";
        EXPECT_FALSE(offer.SKU.empty()) << offer.UID;
        tiles.insert(offer.UID);
    }
    std::set<std::string> pictures;
    for (const auto& f : std::filesystem::directory_iterator(Assets::ContentRoot() + "/ShopResources"))
        pictures.insert(f.path().stem().string());
    EXPECT_EQ(tiles, pictures);
}

TEST_F(Shop, OfferWithAnUnknownRarityIsNamedAndSkipped)
{
    ShopConfigSO so;
    std::vector<std::string> problems;
    // Rarity 7 is out of range and 3 is the highest allowed, so the text tests a rejected entry
    // followed by a valid one at the limit.
    FromJson(*Pelorin::JsonRead::Parse(R"({"ShopItems":[
        {"UID":"2","Rarity":7,"ItemWithPrice":{"Data":{"Type":"Skin","UID":"2","Amount":1}}},
        {"UID":"3","Rarity":3,"ItemWithPrice":{"Data":{"Type":"Skin","UID":"3","Amount":1}}}]})"),
             so, problems);
    ASSERT_EQ(problems.size(), 1u);
    // The number is the entry's position in the JSON list, counted from 0.
    EXPECT_EQ(problems[0], "shop item 0 has \"Rarity\" 7 outside 0 .. 3; skipped");
    ASSERT_EQ(so.ShopItems.size(), 1u);
    // The valid entry moved up to index 0: a bad offer is dropped without leaving a gap or
    // stopping the reading.
    EXPECT_EQ(so.ShopItems[0].Rarity, ShopItemData::RARITY::VIP);
}
