// The wardrobe: first opening on the worn skin, arrows that wrap, tabs that remember their skin, an
// empty tab, buying with enough and too few coins, wearing an owned skin, and the lobby worm taking
// the new skin.
#include "engine/components/Rendering.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/ui/UIResView.h"
#include "game/ui/shop/ShopServices.h"
#include "game/ui/wardrobe/UIBuySkinButton.h"
#include "game/ui/wardrobe/UITabs.h"
#include "game/ui/wardrobe/WardrobePanel.h"
#include "game/worm/LobbyWorm.h"
#include "tests/game/ui/HudTestSupport.h"

using namespace Engine;
using namespace Tarsel;
using View = UIBuySkinButton::EView;

namespace
{
// Makes one offer in which uid serves both as the offer's UID and as the id of the "Skin" item it
// sells. A price of 0 becomes nullopt, not a SOFT item with amount 0, so skin 1 has no price at
// all, while 500 becomes 500 SOFT.
ShopItemData Skin(const char* uid, ShopItemData::RARITY rarity, int price)
{
    ShopItemData d;
    d.UID = uid;
    d.Rarity = rarity;
    d.ItemWithPrice = Pelorin::ItemWithPrice(Pelorin::Item("Skin", uid, 1),
                                             price ? std::optional(Pelorin::Item("Resource", "SOFT", price))
                                                   : std::nullopt);
    return d;
}

// Each test starts with skin 1 owned and worn, 700 SOFT, and a wardrobe that is wired but still
// inactive, so a test calls Panel->Init() before anything else.
class Wardrobe : public TarselTest::HudTest
{
protected:
    TarselTest::FakeRoot Root;
    // Read and written through the hooks set in SetUp, so it is the worn skin as the game code
    // sees it.
    std::string Worn = "1";
    // Goes up on each WearSkin call, even one that passes the uid already worn, which comparing
    // Worn alone would not show.
    int ProfileSaves = 0;
    WardrobePanel* Panel = nullptr;
    UIBuySkinButton* Button = nullptr;
    LobbyWorm* Lobby = nullptr;

    // Configs, inventory and hooks are put in place before Build, so they already exist when the
    // components are created.
    void SetUp() override
    {
        HudTest::SetUp();
        // Basic 1, 2, 3; rare 6; no epic skin; VIP 14. A power-up offer is not a skin.
        MakeConfigs(
            [](Configs& c)
            {
                using R = ShopItemData::RARITY;
                // Skin 3 stands after rare skin 6 on purpose: the basic tab has to gather 1, 2, 3
                // from offers that are not next to each other. The purchase test also relies on
                // skin 2 being at index 1.
                c.ShopSettings.ShopItems = {Skin("1", R::BASIC, 0), Skin("2", R::BASIC, 500),
                                            Skin("6", R::RARE, 1500), Skin("3", R::BASIC, 500),
                                            Skin("14", R::VIP, 6000)};
                ShopItemData boost;
                boost.UID = "shop_boost_speed";
                boost.SKU = "ads";
                boost.ItemWithPrice = Pelorin::ItemWithPrice("Powerup", "SpeedUp", 2);
                c.ShopSettings.ShopItems.push_back(boost);
            });
        // Owned, because skin 1 is also the initial value of Worn.
        Root.Inv.AllItems->Add(Pelorin::Item("Skin", "1", 1), true);
        // 700 lies between the prices: it covers skin 2 at 500 and leaves 200, but not skin 6 at
        // 1500.
        Root.Inv.AllItems->Add(Pelorin::Item("Resource", "SOFT", 700), true);
        Root.Install();
        auto& h = ShopServices::Hooks();
        h.ActiveSkin = [this] { return Worn; };
        h.WearSkin = [this](const std::string& uid)
        {
            Worn = uid;
            ++ProfileSaves;
        };
        Build();
    }
    void TearDown() override
    {
        // The hooks outlive the test and their lambdas hold this fixture's pointer, so they are
        // cleared before the fixture goes away.
        ShopServices::Hooks() = {};
        HudTest::TearDown();
    }

    void Build()
    {
        // Lives until Build returns, so all objects below are created and wired while it is in
        // force.
        CreationScope scope;
        // Created without a parent, so switching the wardrobe object on or off does not carry over
        // to the lobby worm.
        GameObject* lobby = GameObject::Create("LobbyWorm");
        Lobby = lobby->AddComponent<LobbyWorm>();
        Lobby->Head = GameObject::Create("LobbyHead", &lobby->GetTransform())->AddComponent<SpriteRenderer>();

        GameObject* go = GameObject::Create("Wardrobe");
        Panel = go->AddComponent<WardrobePanel>();
        Panel->LobbyWorm = Lobby;
        GameObject* preview = GameObject::Create("Preview", &go->GetTransform());
        Panel->Parent = preview;
        Panel->Head = GameObject::Create("Head", &preview->GetTransform())->AddComponent<SpriteRenderer>();
        GameObject* body = GameObject::Create("BodyPart", &preview->GetTransform());
        body->AddComponent<SpriteRenderer>();
        auto* pb = body->AddComponent<PawnBody>();
        // This Parent is separate from the transform hierarchy: the body part is a sibling of the
        // head under Preview, yet refers to the head here.
        pb->Parent = &Panel->Head->GetGameObject();
        Panel->BodyPart = pb;

        auto* tabs = GameObject::Create("Tabs", &go->GetTransform())->AddComponent<UITabs>();
        for (int i = 0; i < UITabs::TabCount; ++i)
        {
            auto* tab =
                GameObject::Create("Tab" + std::to_string(i), &tabs->GetTransform())->AddComponent<UITab>();
            // The tab index is cast straight to a rarity, so the tab numbers used in the tests (0
            // basic, 1 rare, 2 epic, 3 VIP) depend on the enum's order.
            tab->Rarity = static_cast<ShopItemData::RARITY>(i);
            tab->SelectedOutline = GameObject::Create("Outline", &tab->GetTransform());
            // Starts hidden, so an outline found active later was switched on by selecting the
            // tab.
            tab->SelectedOutline->SetActive(false);
            tab->InnerImage = GameObject::Create("Inner", &tab->GetTransform());
            tabs->Tabs[std::size_t(i)] = tab;
        }
        Panel->UITabs = tabs;

        GameObject* b = GameObject::Create("Buy", &go->GetTransform());
        Button = b->AddComponent<UIBuySkinButton>();
        Button->MainButton = b->AddComponent<Engine::Button>();
        auto* label = GameObject::Create("Label", &b->GetTransform());
        Button->SelectLabel = label->AddComponent<Text>();
        auto* price = GameObject::Create("Price", &b->GetTransform())->AddComponent<UIResView>();
        price->ResAmount = GameObject::Create("Amount", &price->GetTransform())->AddComponent<Text>();
        Button->PriceView = price;
        Panel->BuySkinButton = Button;
        // Left inactive so the first test can tell that Init switches the panel on.
        go->SetActive(false);
    }

    // An empty tab leaves the panel without an offer; "none" stands for that and matches no
    // configured UID.
    std::string Previewed() const { return Panel->ShopItemData ? Panel->ShopItemData->UID : "none"; }
    std::string Label() const { return Button->SelectLabel->Value; }
    bool Clickable() const { return Button->MainButton->IsInteractable(); }
};
} // namespace

TEST_F(Wardrobe, FirstOpeningShowsTheWornSkinSelectedInItsTab)
{
    Panel->Init();
    EXPECT_TRUE(Panel->GetGameObject().ActiveSelf());
    EXPECT_EQ(Panel->UITabs->ActiveTabIdx, 0);
    EXPECT_TRUE(Panel->UITabs->Tabs[0]->IsSelected());
    EXPECT_TRUE(Panel->UITabs->Tabs[0]->SelectedOutline->ActiveSelf());
    EXPECT_FALSE(Panel->UITabs->Tabs[1]->SelectedOutline->ActiveSelf());
    EXPECT_EQ(Previewed(), "1");
    EXPECT_EQ(Button->View(), View::Selected);
    EXPECT_EQ(Label(), "SID_SELECTED");
    EXPECT_FALSE(Clickable());
    ASSERT_EQ(Panel->Bodies.size(), std::size_t(WardrobePanel::Amount));
    EXPECT_EQ(Panel->UITabs->Tabs[0]->Skins.size(), 3u) << "only skins, in shop order";

    // A worn skin of another rarity opens its own tab.
    EXPECT_EQ(Panel->UITabs->Init(Panel->ShopItems, "14")->UID, "14");
    EXPECT_EQ(Panel->UITabs->ActiveTabIdx, 3);
    EXPECT_FALSE(Panel->UITabs->Tabs[0]->IsSelected());
    // Returns the tabs to skin 1 for the steps that follow.
    Panel->UITabs->Init(Panel->ShopItems, "1");

    StepSeconds(0.5);
    EXPECT_FALSE(Lobby->GetGameObject().ActiveSelf()) << "the lobby worm hides while the wardrobe is open";
    Panel->OnCloseClick();
    EXPECT_TRUE(Lobby->GetGameObject().ActiveSelf());
    StepSeconds(0.5);
    EXPECT_FALSE(Panel->GetGameObject().ActiveSelf());
    // Steps away from the worn skin, so the reopening check can tell the last shown skin from the
    // worn one.
    Panel->OnLeftRightClick(true);
    const std::string last = Previewed();
    Panel->Init();
    EXPECT_EQ(Panel->Bodies.size(), std::size_t(WardrobePanel::Amount)) << "built once";
    EXPECT_EQ(Previewed(), last) << "a later opening shows what was last shown";
}

TEST_F(Wardrobe, ArrowsWrapAndEachTabRemembersItsSkin)
{
    Panel->Init();
    // The steps share one panel, so each expected value depends on those before it. In the basic
    // tab, left from 1 wraps to 3, then right gives 1 and 2. The rare tab holds only 6, so an
    // arrow stays there. Returning to tab 0 gives 2 again, and an arrow in the empty tab still
    // gives none.
    const struct
    {
        int Tab; // -1: an arrow
        // Ignored for tab steps, although the failure message still prints a direction for them.
        bool bRight;
        const char* Expected;
    } steps[] = {{-1, false, "3"}, {-1, true, "1"}, {-1, true, "2"},    {1, false, "6"},    {-1, true, "6"},
                 {3, false, "14"}, {0, false, "2"}, {2, false, "none"}, {-1, true, "none"}, {1, false, "6"}};
    for (const auto& s : steps)
    {
        if (s.Tab < 0)
            Panel->OnLeftRightClick(s.bRight);
        else
            Panel->OnTabClick(s.Tab);
        EXPECT_EQ(Previewed(), s.Expected) << "tab " << s.Tab << (s.bRight ? " right" : " left");
    }
}

TEST_F(Wardrobe, EmptyTabBuysNothing)
{
    Panel->Init();
    Panel->OnTabClick(2);
    EXPECT_EQ(Previewed(), "none");
    EXPECT_EQ(Panel->UITabs->ActiveTabIdx, 2);
    Panel->OnBuySkinButtonClick();
    // The button's own click handler is tried as well as the panel's, since either could start a
    // purchase.
    Button->OnButtonClick(nullptr);
    EXPECT_EQ(Root.Soft(), 700);
    EXPECT_EQ(Worn, "1");
    EXPECT_EQ(ProfileSaves, 0);
}

TEST_F(Wardrobe, BuyingPaysAddsWearsAndSavesOnlyWhenAffordable)
{
    Panel->Init();
    Panel->OnTabClick(1); // skin 6 costs 1500, more than the 700 held
    EXPECT_EQ(Button->View(), View::CanBuy);
    EXPECT_EQ(Button->PriceView->ResAmount->Value, "1500");
    Panel->OnBuySkinButtonClick();
    EXPECT_EQ(Root.Soft(), 700);
    EXPECT_FALSE(Root.Inv.HasItem("6", 1, "Skin"));
    EXPECT_EQ(Worn, "1");
    EXPECT_EQ(Button->View(), View::CanBuy) << "a failed purchase leaves the button as it was";

    // Tab 0 comes back on skin 1, so one step right lands on skin 2.
    Panel->OnTabClick(0);
    Panel->OnLeftRightClick(true); // skin 2 costs 500
    Panel->OnBuySkinButtonClick();
    EXPECT_EQ(Root.Soft(), 200);
    EXPECT_TRUE(Root.Inv.HasItem("2", 1, "Skin"));
    EXPECT_EQ(Worn, "2");
    // Counted over the whole test, so 1 also proves that the failed purchase of skin 6 saved
    // nothing.
    EXPECT_EQ(ProfileSaves, 1);
    EXPECT_EQ(Button->View(), View::Selected);
    EXPECT_EQ(Label(), "SID_SELECTED");
    EXPECT_EQ(Panel->ChosenSkin, "2");
    const Pelorin::Item& configured = Configs::GetShopData()->at(1).ItemWithPrice.Data;
    EXPECT_EQ(configured, Pelorin::Item("Skin", "2", 1)) << "the configured offer is not touched";

    // The sprite may take some frames to arrive, so this steps up to 30 times and stops once a
    // texture is set.
    for (int i = 0; i < 30 && !Lobby->Head->Image.Texture; ++i)
        Step();
    // Must stop the test on failure: two missing textures would compare equal on the next line.
    ASSERT_TRUE(Lobby->Head->Image.Texture) << "the lobby worm takes the bought skin";
    EXPECT_EQ(Lobby->Head->Image.Texture, Panel->Head->Image.Texture);
    EXPECT_EQ(Lobby->Head->Image.PixelRect.X, Panel->Head->Image.PixelRect.X);
}

TEST_F(Wardrobe, WearingAnOwnedSkinIsFree)
{
    Root.Inv.AllItems->Add(Pelorin::Item("Skin", "3", 1), true);
    Panel->Init();
    // Left from skin 1 wraps to the end of the basic tab.
    Panel->OnLeftRightClick(false); // skin 3
    EXPECT_EQ(Button->View(), View::CanSelect);
    EXPECT_EQ(Label(), "SID_SELECT");
    EXPECT_TRUE(Clickable());
    Panel->OnBuySkinButtonClick();
    EXPECT_EQ(Worn, "3");
    // Skin 3 is priced at 500, so charging for it would leave 200.
    EXPECT_EQ(Root.Soft(), 700);
    EXPECT_EQ(Button->View(), View::Selected);
    // Right from skin 3 wraps to the start of the tab.
    Panel->OnLeftRightClick(true); // back on skin 1, owned and no longer worn
    EXPECT_EQ(Button->View(), View::CanSelect);
}
