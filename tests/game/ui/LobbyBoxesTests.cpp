/*
 * Drives the lobby's box slots, its hot deals column and their pop-ups against a real loot box
 * controller, with the inventory, the advertisements and the clock under the tests' control.
 * SetUp() prepares the coins, the offer and the fixed time; a test then calls Build(), which fills
 * the controller, connects its reward event and the lobby's hooks to the fixture, and creates the
 * views. Taps travel from a view through a hook to a pop-up under Popups, and rewards of opened
 * boxes go into Root's inventory. Test-specific configuration is set before Build().
 */
#include "engine/ui/Canvas.h"
#include "engine/ui/UiBuild.h"
#include "framework/core/TimerFormat.h"
#include "framework/locale/Locale.h"
#include "framework/meta/lootbox/LootBoxController.h"
#include "framework/ui/UILocale.h"
#include "game/ui/lobby/boxes/BoxPanels.h"
#include "game/ui/lobby/boxes/LobbyBoxes.h"
#include "game/ui/lobby/boxes/LobbyBoxesBuilder.h"
#include "tests/game/ui/HudTestSupport.h"

namespace P = Pelorin;
using namespace Tarsel;
using State = P::FLootBox::EState;

namespace
{
// The fourth argument of the timer item is the full wait and the third the part already served, so
// a box starts at 0 of `seconds`. One opening draws twice from the reward list G; at 25 coins a
// draw that makes 50.
P::FLootBox Def(std::string uid, int seconds)
{
    P::FLootBox b;
    b.UID = uid;
    b.OpenConditions = P::Item("Timer", uid, 0, seconds);
    b.GACHAuid = "G";
    b.RewardAmount = 2;
    return b;
}

class LobbyBoxesTest : public TarselTest::HudTest
{
protected:
    TarselTest::FakeRoot Root;
    P::LootBoxController* Boxes = nullptr;
    Engine::Transform* Popups = nullptr;
    LobbyBoxesViews Views;
    // Filled by the ShowOpenedBoxReward hook alone; rewards of opened boxes reach the screen
    // through the controller's event and are not recorded here. The name hides the inherited
    // Shown(root, path).
    std::vector<std::vector<P::Item>> Shown;
    std::vector<std::pair<int, std::string>> OpenNowAsked;

    void SetUp() override
    {
        HudTest::SetUp();
        // Prefs and the clock are static and outlive a test, so both are put into a known state
        // before anything reads them.
        Engine::Prefs::ResetForTests();
        Engine::Clock::SetLocalOffset({});
        Engine::Clock::SetFixedUtc(
            *Engine::DateTime::FromParts(2024, 3, 7, 10, 0, 0, 0, Engine::DateTimeKind::Utc));
        Root.Install();
        // Exactly one power-up price, so what a purchase leaves over is what the test itself has
        // earned.
        Root.Inv.AllItems->Add(P::Item("Resource", "SOFT", 200), true);
        MakeConfigs(
            [](Configs& c)
            {
                P::BoxData offer;
                offer.BoxUID = "PricedPowerUps";
                offer.RewardsList.emplace_back(P::Item("Powerup", "SpeedUp", 1, 1), 1);
                c.HotDealsSettings.Boxes = {offer};
                c.HotDealsSettings.OnLoaded();
                c.GeneralConfig.PowerupPrice = P::Item("Resource", "SOFT", 200);
            });
    }
    // The lobby hooks capture this fixture, so they are dropped before the base class takes the
    // world down.
    void TearDown() override
    {
        LobbyBoxes::Hooks() = {};
        Engine::Clock::Reset();
        Engine::Prefs::ResetForTests();
        HudTest::TearDown();
    }

    /// The lobby: slot 0 the daily gift, slot 1 the ad-funded crate (unless left out), three slots.
    void Build(bool bShopBox = true)
    {
        P::LootBoxConfigSO cfg;
        P::FLootBox s1, shop;
        s1.UID = "SUPPLY_1";
        shop.UID = "SUPPLY_SHOP";
        // With the crate present, slots 0 and 1 are taken, so the first box a test adds lands in
        // slot 2.
        cfg.StoreSettings.Slots = {s1, std::nullopt, std::nullopt, std::nullopt};
        if (bShopBox) cfg.StoreSettings.Slots[1] = shop;
        cfg.StoreSettings.SimultaneousOpeningBoxesCount = 1;
        cfg.LootBoxes = {Def("SUPPLY_1", 86400), Def("SUPPLY_SHOP", 3600), Def("CommonBox", 1800)};
        P::BoxData g;
        g.BoxUID = "G";
        g.RewardsList.emplace_back(P::Item("Resource", "SOFT", 25, 25), 1);
        cfg.GACHAData.Boxes = {g};
        cfg.GACHAData.OnLoaded();
        Boxes = Engine::GameObject::Create("Boxes")->AddComponent<P::LootBoxController>();
        // BeginPlay() is called by hand, so Data has to be in place before it.
        Boxes->Data = cfg;
        Boxes->BeginPlay();
        // The root's reward handler: into the inventory, then on screen.
        Boxes->EventOnLootBoxOpenReward.Add(Engine::EventToken::Make(),
                                            [this](const P::FLootBox&, int, const auto& r)
                                            {
                                                std::vector<P::Item> items =
                                                    r.value_or(std::vector<P::Item>{});
                                                Root.Inv.Add(items, true);
                                                LobbyBoxes::ShowOpenedBoxReward(*Popups, items);
                                            });
        // Popups is not assigned yet at this point; the hooks read it when they are called, which
        // is after the assignment below.
        auto& h = LobbyBoxes::Hooks();
        h.Controller = [this] { return Boxes; };
        h.ShowOpenNowBoxPanel = [this](int slot, const std::string& t)
        {
            OpenNowAsked.emplace_back(slot, t);
            LobbyBoxes::ShowOpenNowBoxPanel(*Popups, slot, t);
        };
        h.ShowOpenedBoxReward = [this](const std::vector<P::Item>& r)
        {
            Shown.push_back(r);
            LobbyBoxes::ShowOpenedBoxReward(*Popups, r);
        };
        Engine::Canvas* canvas = Engine::Ui::CreateCanvas("Canvas");
        Engine::RectTransform* slots =
            Engine::Ui::CreateRect("BoxSlots", canvas->GetTransform(), {1000, 260});
        Engine::RectTransform* offers = Engine::Ui::CreateRect("Offers", canvas->GetTransform(), {260, 700});
        Popups = &Engine::Ui::CreateStretched("Popups", canvas->GetTransform())->GetTransform();
        Views = BuildLobbyBoxes(slots->GetTransform(), offers->GetTransform());
        Step(2);
    }
    // Counts the views, not the store slots: Slot(0) shows store slot 2.
    UIBoxView* Slot(int i) { return Views.DailyGifts->RewardBoxViews[std::size_t(i)].Get(); }
    // Searched on each call, since the pop-up is created on demand and destroyed on closing; null
    // means none is open.
    UIOpenBoxNowPanel* OpenNow()
    {
        return Popups->GetGameObject().GetComponentInChildren<UIOpenBoxNowPanel>();
    }
    OpenedBoxPanel* Opened() { return Popups->GetGameObject().GetComponentInChildren<OpenedBoxPanel>(); }
    static std::string TextOf(UIBoxView* v) { return v->StateText.Get()->GetText(); }
};
} // namespace

TEST_F(LobbyBoxesTest, SlotsShowTheirBoxesWithCountdownsAndActOnTheirOwnSlot)
{
    Build();
    const int slot = Boxes->AddBox("CommonBox");
    ASSERT_EQ(slot, 2);
    Step();
    UIBoxView* view = Slot(0);
    EXPECT_EQ(view->Index, 2);
    EXPECT_EQ(Boxes->GetMyBox(2)->State, State::OPENING) << "a box that arrives starts at once";
    EXPECT_EQ(TextOf(view), P::TimerFormat::ShortTime(1800));
    EXPECT_TRUE(Slot(1)->GetGameObject().ActiveInHierarchy());
    EXPECT_FALSE(Slot(1)->MyBox.has_value());

    Boxes->ToggleTickRoutine(true);
    // The clock is moved by hand, so 1800 - 600 = 1200 s remain; the real time stepped afterwards
    // gives the tick routine a chance to refresh the text.
    Engine::Clock::Advance(Engine::TimeSpan::FromSeconds(600));
    StepUnscaled(2.1f);
    EXPECT_EQ(TextOf(view), P::TimerFormat::ShortTime(1200));

    // The daily gift is ready from the first start; tapping it opens slot 0, not the tapped box's.
    UIBoxView* gift = Views.DailyGifts->SupplyBoxView.Get();
    EXPECT_TRUE(gift->ReadyAnimation.Get()->ActiveSelf());
    // The view's position 0 differs from its store slot 2. A handler that mixed them up would act
    // on the gift, which is why slot 0 is checked to be still ready afterwards.
    view->MainButton.Get()->Click();
    Step();
    ASSERT_NE(OpenNow(), nullptr);
    EXPECT_EQ(OpenNow()->SlotIdx, 2);
    EXPECT_EQ(OpenNowAsked, (std::vector<std::pair<int, std::string>>{{2, P::TimerFormat::ShortTime(1200)}}));
    EXPECT_EQ(Boxes->GetMyBox(0)->State, State::READY_TO_OPEN);

    // 50 of 10 seconds served leaves -40, which has to be shown as 0.
    P::FLootBox over = Def("X", 10);
    over.OpenConditions.Amount = 50;
    EXPECT_EQ(LobbyBoxes::RemainingText(over), P::TimerFormat::ShortTime(0)) << "never a negative countdown";
}

TEST_F(LobbyBoxesTest, OpenNowWithAnAdvertisementWatchedOrClosedEarly)
{
    for (bool bWatched : {true, false})
    {
        SCOPED_TRACE(bWatched ? "watched" : "closed early");
        // Both outcomes run in one test body, so the fixture object survives between them. The
        // world is rebuilt at the end of the loop but Root is not: its ad fields are reset here,
        // and its coins carry on, 200 + 50 + 200 = 450 at the second start. That is why the coins
        // are compared as a difference.
        Root.AdUser = nullptr;
        Root.Subscriptions = 0;
        Build();
        const int slot = Boxes->AddBox("CommonBox");
        Step();
        Slot(0)->MainButton.Get()->Click();
        StepUnscaled(0.6f);
        UIOpenBoxNowPanel* panel = OpenNow();
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(panel->WatchButton.Get()->GetGameObject().ActiveSelf());
        panel->WatchButton.Get()->Click();
        EXPECT_EQ(Root.AdUser, panel);
        EXPECT_FALSE(panel->InnerCGroup.Get()->bInteractable);
        const int soft = Root.Soft();
        if (bWatched)
            panel->OnFinishAds(true);
        else
            panel->OnAdDismissed();
        // TryShowAd counted one subscription and the panel has to give back exactly one; a second
        // release would show as -1.
        EXPECT_EQ(Root.Subscriptions, 0);
        StepUnscaled(1.0f);
        EXPECT_EQ(OpenNow(), nullptr) << "the offer closes and is destroyed either way";
        if (bWatched)
        {
            EXPECT_TRUE(P::IsEmpty(Boxes->PlayerBoxes.Slots[std::size_t(slot)]));
            EXPECT_EQ(Root.Soft(), soft + 50);
            ASSERT_NE(Opened(), nullptr);
            // Two draws of 25 coins are shown as one reward of 50.
            EXPECT_EQ(Opened()->RewardItems[0].Get()->AmountText.Get()->GetText(), "50");
            EXPECT_FALSE(Opened()->RewardItems[1].Get()->GetGameObject().ActiveSelf());
            EXPECT_FALSE(Slot(0)->MyBox.has_value());
        }
        else
        {
            EXPECT_EQ(Boxes->GetMyBox(slot)->State, State::OPENING);
            EXPECT_EQ(Root.Soft(), soft);
            EXPECT_EQ(Opened(), nullptr);
        }
        // Called by hand so that the next pass gets a fresh world; the last SetUp() is matched by
        // the TearDown() that the test framework runs after the body.
        TearDown();
        SetUp();
    }
}

TEST_F(LobbyBoxesTest, HotDealsOpenTheirOwnCrateAndSellOnlyWhatIsOnOffer)
{
    Build();
    UIHotDeals* deals = Views.HotDeals;
    EXPECT_EQ(deals->Index, 1);
    EXPECT_TRUE(deals->CanWatchAdsGO.Get()->ActiveSelf());
    deals->BoxButton.Get()->Click();
    ASSERT_EQ(Root.AdUser, deals);
    // The fake advertisement never calls back, so the test reports its end itself.
    deals->OnFinishAds(true);
    EXPECT_EQ(Boxes->GetMyBox(1)->State, State::OPENING);
    EXPECT_EQ(Boxes->GetMyBox(0)->State, State::READY_TO_OPEN) << "the daily gift stays untouched";
    Step();
    EXPECT_TRUE(deals->TimerGO.Get()->ActiveSelf());
    EXPECT_EQ(deals->BoxStateText.Get()->GetText(), P::TimerFormat::ShortTime(3600));

    // Buying with exactly the price leaves nothing and shows the boost.
    ASSERT_TRUE(deals->BuyButton.Get()->IsInteractable());
    StepUnscaled(1.0f);
    deals->BuyButton.Get()->Click();
    // 200 coins from SetUp() and the crate's two draws of 25 make 250; the price of 200 leaves 50,
    // too little to buy again.
    EXPECT_EQ(Root.Soft(), 25 * 2);
    deals->BuyButton.Get()->Click();
    ASSERT_EQ(Shown.size(), 1u) << "the second purchase cannot be paid";
    EXPECT_EQ(Shown[0], (std::vector<P::Item>{P::Item("Powerup", "SpeedUp", 1, 0)}));
}

TEST_F(LobbyBoxesTest, ReadyBoxAndOfferedPowerupFollowALanguageChange)
{
    P::UILocale::Install();
    P::Locale* loc = Engine::GameObject::Create("Locale")->AddComponent<P::Locale>();
    loc->Init();
    Step(5);
    loc->ChangeLanguage(P::Constants::Lang::en);
    Step(5);
    Build();
    Popups->Parent()->GetGameObject().SetTag("MainCanvas");
    UIBoxView* gift = Views.DailyGifts->SupplyBoxView.Get();
    Engine::Text* powerup = Views.HotDeals->PowerupNameText.Get();
    ASSERT_NE(powerup, nullptr);
    const std::string openEn = TextOf(gift), powerupEn = powerup->GetText();
    EXPECT_EQ(openEn, P::Locale::GetText("SID_OPEN"));
    EXPECT_EQ(powerupEn, P::Locale::GetText("SID_POWERUP_SpeedUp"));

    loc->ChangeLanguage(P::Constants::Lang::ru);
    Step(5);
    EXPECT_EQ(TextOf(gift), P::Locale::GetText("SID_OPEN"));
    // The comparison with GetText() would also pass if the language had not changed at all, as
    // both sides would still be English; this line rules that out.
    EXPECT_NE(TextOf(gift), openEn);
    EXPECT_EQ(powerup->GetText(), P::Locale::GetText("SID_POWERUP_SpeedUp"));
    EXPECT_NE(powerup->GetText(), powerupEn);
}

TEST_F(LobbyBoxesTest, WithoutAShopCrateOrAnAdServiceNothingAdBoundActs)
{
    // The price, TryShowAd and the crate are all taken away before the views are created.
    // HasLoadedAd still answers true.
    Configs::I().GeneralConfig.PowerupPrice = P::Item();
    Root.Install();
    UIServices::Hooks().TryShowAd = nullptr;
    Build(false);
    UIHotDeals* deals = Views.HotDeals;
    EXPECT_EQ(deals->Index, -1);
    // Called directly, past the buttons: with Index at -1 the handlers themselves have to do
    // nothing.
    deals->OnAdBoxClick();
    deals->OnFinishAds(true);
    EXPECT_EQ(Boxes->GetMyBox(0)->State, State::READY_TO_OPEN) << "no crate never means the daily gift";
    EXPECT_FALSE(deals->BuyButton.Get()->IsInteractable()) << "no price, no sale";
    EXPECT_FALSE(Views.DailyGifts->LengthButton.Get()->ActiveSelf());
    Boxes->AddBox("CommonBox");
    Step();
    Slot(0)->MainButton.Get()->Click();
    Step();
    ASSERT_NE(OpenNow(), nullptr);
    EXPECT_FALSE(OpenNow()->WatchButton.Get()->GetGameObject().ActiveSelf());
}
