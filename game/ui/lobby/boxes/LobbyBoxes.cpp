/*
 * Draws the lobby's loot boxes and daily offers from the loot-box controller's slots and passes
 * clicks back to it. The screens reach the controller, the pop-ups and the ads through shared
 * hooks, so a hook that is not set turns its feature off. Each screen keeps a copy of its box,
 * subscribes to the controller's update event at start and redraws when slots change. Countdown
 * routines run while their object is active and are started anew when it is enabled. Ad results
 * come back through OnFinishAds or OnAdDismissed, and a successful one opens a slot or grants the
 * bonus.
 */
#include "game/ui/lobby/boxes/LobbyBoxes.h"

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "framework/core/TimerFormat.h"
#include "framework/items/Inventory.h"
#include "framework/locale/Locale.h"
#include "framework/meta/lootbox/LootBoxController.h"
#include "framework/ui/UILocale.h"
#include "game/app/Configs.h"
#include "game/app/Constants.h"

namespace Tarsel
{
using namespace Engine;
using Pelorin::FLootBox;
using State = FLootBox::EState;

namespace LobbyBoxes
{
// The table is made on the first call, so it is ready whatever the start-up order. It is returned
// by reference, so a hook set by one caller is seen by the others.
HookTable& Hooks()
{
    static HookTable h;
    return h;
}

// Null until the hook is set, and also when the hook itself returns null, so callers must check
// the result.
Pelorin::LootBoxController* Controller()
{
    return Hooks().Controller ? Hooks().Controller() : nullptr;
}

// Tells whether ads can be asked for at all. Whether one is loaded is a separate question for
// HasLoadedAd.
bool AdsAvailable()
{
    return static_cast<bool>(UIServices::Hooks().TryShowAd);
}

std::string BoxSpriteName(std::string_view UID, bool bOpen)
{
    const char* suffix = bOpen ? "_Open" : "_Closed";
    // The exact UID is tested before the prefix, so the shop box keeps its own picture even if its
    // UID starts with that prefix. An unknown UID gets the common chest: for a closed one,
    // "Chest_Common_Closed".
    if (UID == "SUPPLY_SHOP") return std::string("Crate_Supply") + suffix;
    if (UID.starts_with(Pelorin::LootBoxConfigSO::SupplyBoxPrefix)) return std::string("Gift_Daily") + suffix;
    if (UID == "RareBox") return std::string("Chest_Rare") + suffix;
    if (UID == "EpicBox") return std::string("Chest_Epic") + suffix;
    return std::string("Chest_Common") + suffix;
}

std::string RemainingText(const FLootBox& Box)
{
    return Pelorin::TimerFormat::ShortTime(double(Box.RemainingSeconds()));
}
} // namespace LobbyBoxes

namespace
{
Sprite AtlasSprite(const std::string& name)
{
    if (auto s = Assets::LoadSprite("UI[" + name + "]")) return *s;
    return {};
}
} // namespace

// ---- box view ----

UIBoxView::UIBoxView(const UIBoxView& o)
    : ComponentT<UIBoxView>(o), StateText(o.StateText), ReadyAnimation(o.ReadyAnimation),
      BoxImage(o.BoxImage), EmptyMark(o.EmptyMark), MainButton(o.MainButton), MyBox(o.MyBox), Index(o.Index),
      bKeepShownWhenEmpty(o.bKeepShownWhenEmpty)
{
    // Countdown and Pulse are left out of the copy, because they belong to the view that started
    // them.
    bReceivesUpdate = false;
}

void UIBoxView::OnCreate()
{
    // A button assigned in the scene wins; otherwise the view uses the one on its own object.
    if (!MainButton) MainButton = GetComponent<Button>();
    if (Button* b = MainButton.Get()) b->EventOnClick.Add(this, &UIBoxView::BoxAction);
    // The state line mixes a text ("Open") with timers, so it is redrawn on a language change.
    if (Pelorin::Locale* loc = Pelorin::Locale::I())
        loc->OnLanguageChangedEvent.Add(this, &UIBoxView::OnLanguageChanged);
}

void UIBoxView::OnLanguageChanged()
{
    // A hidden view can skip this, because OnEnable redraws it when it is shown again.
    if (GetGameObject().ActiveInHierarchy()) UpdateProgress();
}

void UIBoxView::OnDestroy()
{
    if (Button* b = MainButton.Get()) b->EventOnClick.Remove(this, &UIBoxView::BoxAction);
    if (Pelorin::Locale* loc = Pelorin::Locale::I()) loc->OnLanguageChangedEvent.RemoveTarget(this);
    Pulse.Kill();
}

void UIBoxView::OnEnable()
{
    UpdateProgress();
}

void UIBoxView::OnDisable()
{
    // OnEnable calls UpdateProgress, which starts the countdown and the pulse again if the box
    // still needs them.
    Countdown = {};
    Pulse.Kill();
}

// MyBox is a copy and can lag behind, so the controller's slot is preferred while it holds a box
// with the same UID. The pointer leads into the slots or into MyBox, so fetch it anew after either
// changes.
const FLootBox* UIBoxView::LiveBox() const
{
    if (!MyBox) return nullptr;
    if (Pelorin::LootBoxController* c = LobbyBoxes::Controller())
        if (Index >= 0 && Index < int(c->PlayerBoxes.Slots.size()))
        {
            const auto& s = c->PlayerBoxes.Slots[std::size_t(Index)];
            if (!Pelorin::IsEmpty(s) && s->UID == MyBox->UID) return &*s;
        }
    return &*MyBox;
}

void UIBoxView::SetShown(bool bShown)
{
    GameObject& g = GetGameObject();
    if (g.ActiveSelf() != bShown) g.SetActive(bShown);
}

void UIBoxView::Refresh(const FLootBox* Box)
{
    // The box is copied before StartOpen is called, since the pointer may lead into the very slots
    // that call changes.
    MyBox = Pelorin::IsEmpty(Box) ? std::nullopt : std::optional<FLootBox>(*Box);
    // A waiting ordinary box starts opening by itself when the limit allows. The state test also
    // ends the recursion: once the box is OPENING, a nested refresh passes over this block.
    if (MyBox && !MyBox->IsSupply() && (MyBox->State == State::NEW || MyBox->State == State::IDLE))
        if (Pelorin::LootBoxController* c = LobbyBoxes::Controller(); c && !c->OpeningLimitReached())
        {
            c->StartOpen(Index); // announces the change, which refreshes this view again
            // Read back because the copy above still has the state from before the start, and the
            // drawing below needs the new one.
            if (const FLootBox* now = c->GetMyBox(Index); !Pelorin::IsEmpty(now)) MyBox = *now;
        }
    SetShown(MyBox.has_value() || bKeepShownWhenEmpty);
    UpdateProgress();
}

void UIBoxView::SetBox(const FLootBox* Box, int SlotIndex)
{
    Index = SlotIndex;
    Refresh(Box);
}

void UIBoxView::SetSupply(const FLootBox* Box, int SlotIndex)
{
    // Unlike Refresh, this path does not ask the controller to start opening the box.
    Index = SlotIndex;
    MyBox = Pelorin::IsEmpty(Box) ? std::nullopt : std::optional<FLootBox>(*Box);
    SetShown(MyBox.has_value() || bKeepShownWhenEmpty);
    UpdateProgress();
}

void UIBoxView::StopCountdown()
{
    if (Countdown) StopRoutine(Countdown);
    Countdown = {};
}

// Stops the timer, the pulse and the ready mark first and then sets up what the box's state needs.
// This lets it be called any number of times without two countdowns running side by side.
void UIBoxView::UpdateProgress()
{
    StopCountdown();
    Pulse.Kill();
    if (GameObject* a = ReadyAnimation.Get()) a->SetActive(false);
    const FLootBox* box = LiveBox();
    if (Image* img = BoxImage.Get())
    {
        img->GetGameObject().SetActive(box != nullptr);
        if (box) img->Source = AtlasSprite(LobbyBoxes::BoxSpriteName(box->UID, false));
    }
    if (GameObject* e = EmptyMark.Get()) e->SetActive(box == nullptr);
    // The text's parent counts as the plate only if it is not the view itself. Otherwise an empty
    // slot would switch off the whole view, even one that should stay visible.
    Text* text = StateText.Get();
    // The time plate carries the countdown; an empty slot shows only its frame.
    if (Transform* plate = text ? text->GetTransform().Parent() : nullptr; plate && plate != &GetTransform())
        plate->GetGameObject().SetActive(box != nullptr);
    if (!box)
    {
        if (!bKeepShownWhenEmpty) SetShown(false);
        return;
    }
    switch (box->State)
    {
    case State::READY_TO_OPEN:
        if (GameObject* a = ReadyAnimation.Get())
        {
            a->SetActive(true);
            // While the view is inactive only the mark is set, and OnEnable starts the pulse
            // later. The pulse swings between 1 and 1.12, 0.7 s each way, and has no end of its
            // own, so it must be killed.
            if (GetGameObject().ActiveInHierarchy())
            {
                a->GetTransform().SetLocalScale(Vec3::One());
                Pulse = Tweens::Scale(a->GetTransform(), 1.12f, 0.7f)
                            .SetEase(Ease::InOutSine)
                            .SetLoops(-1, LoopType::Yoyo)
                            .SetUpdate(true)
                            .SetTarget(a->GetTransform());
            }
        }
        if (text) text->SetText(Pelorin::Locale::GetText("SID_OPEN"));
        break;
    case State::OPENING:
        if (GetGameObject().ActiveInHierarchy()) Countdown = StartRoutine(TimerRoutine());
        break;
    default:
        // Waiting behind the opening limit: the full opening time, until a slot frees up.
        if (text) text->SetText(LobbyBoxes::RemainingText(*box));
        break;
    }
}

Routine UIBoxView::TimerRoutine()
{
    for (;;)
    {
        // The box is fetched on each turn, since it may have changed during the wait. When it is
        // no longer OPENING the loop ends without drawing the new state; UpdateProgress does that.
        const FLootBox* box = LiveBox();
        if (!box || box->State != State::OPENING) break;
        if (Text* t = StateText.Get()) t->SetText(LobbyBoxes::RemainingText(*box));
        co_await Wait::UnscaledSeconds(1.0f);
    }
    // Clears the handle so that StopCountdown does not try to stop a routine that has already
    // ended.
    Countdown = {};
}

void UIBoxView::BoxAction()
{
    const FLootBox* box = LiveBox();
    Pelorin::LootBoxController* c = LobbyBoxes::Controller();
    if (!UIServices::RootExists() || !c || !box) return;
    // A ready box goes to the controller, an ordinary box that is not ready brings up the open-now
    // offer, and a supply box that is not ready is left for the nudge below.
    if (box->State == State::READY_TO_OPEN)
    {
        StopCountdown();
        c->BoxAction(Index, 100);
        return;
    }
    if (!box->IsSupply())
    {
        if (LobbyBoxes::Hooks().ShowOpenNowBoxPanel)
            LobbyBoxes::Hooks().ShowOpenNowBoxPanel(Index, LobbyBoxes::RemainingText(*box));
        return;
    }
    // A supply box that is not ready only answers with a nudge.
    Transform& t = GetTransform();
    // Quick taps would otherwise stack punches on a scale that is already changed, so each one
    // starts again from 1.
    Tweens::KillTarget(t);
    t.SetLocalScale(Vec3::One());
    Tweens::PunchScale(t, {0.08f, 0.08f, 0}, 0.3f, 4, 0.6f).SetUpdate(true);
}

// ---- daily gifts ----

void UIDailyGifts::OnStart()
{
    Pelorin::LootBoxController* c = LobbyBoxes::Controller();
    if (c)
    {
        // The ordinary slots of the layout, in order, each get a view of their own.
        std::size_t next = 0;
        const auto& layout = c->Data.StoreSettings.Slots;
        for (int i = 0; i < int(c->PlayerBoxes.Slots.size()); ++i)
        {
            // The layout decides what a slot is, not the box in it, so an empty supply slot does
            // not use up an ordinary view. With supply in slot 0 and ordinary slots 1 and 2, views
            // 0 and 1 show slots 1 and 2.
            const bool supplySlot = i < int(layout.size()) && !Pelorin::IsEmpty(layout[std::size_t(i)]) &&
                                    layout[std::size_t(i)]->IsSupply();
            const auto& slot = c->PlayerBoxes.Slots[std::size_t(i)];
            if (supplySlot)
            {
                // The shop's ad box also sits in a supply slot, but UIHotDeals shows it.
                if (!Pelorin::IsEmpty(slot) && slot->UID != Constants::Ads::AdsLootBoxShop)
                    if (UIBoxView* v = SupplyBoxView.Get()) v->SetSupply(&*slot, i);
                continue;
            }
            if (next < RewardBoxViews.size())
                if (UIBoxView* v = RewardBoxViews[next++].Get())
                    v->SetBox(Pelorin::IsEmpty(slot) ? nullptr : &*slot, i);
        }
        // Views left over when the slots run out are hidden.
        for (; next < RewardBoxViews.size(); ++next)
            if (UIBoxView* v = RewardBoxViews[next].Get()) v->GetGameObject().SetActive(false);
        // Subscribing comes after the loop, so changes announced by StartOpen while the views are
        // filled do not reach OnUpdate here. Refresh reads the new state back itself.
        c->EventOnUpdate.Add(this, &UIDailyGifts::OnUpdate);
        Subscribed = c;
    }
    if (GameObject* b = LengthButton.Get())
        b->SetActive(LobbyBoxes::AdsAvailable() && UIServices::HasLoadedAd(true));
}

void UIDailyGifts::OnUpdate(const Pelorin::FLootBoxStore& PlayerBoxes)
{
    auto at = [&](int i) -> const FLootBox*
    {
        if (i < 0 || i >= int(PlayerBoxes.Slots.size())) return nullptr;
        const auto& s = PlayerBoxes.Slots[std::size_t(i)];
        return Pelorin::IsEmpty(s) ? nullptr : &*s;
    };
    if (UIBoxView* v = SupplyBoxView.Get())
        if (v->MyBox) v->SetSupply(at(v->Index), v->Index);
    // A hidden view is skipped while its slot is empty, but a box that arrives there brings it
    // back.
    for (auto& r : RewardBoxViews)
        if (UIBoxView* v = r.Get(); v && (v->GetGameObject().ActiveSelf() || at(v->Index)))
            v->Refresh(at(v->Index));
}

void UIDailyGifts::OnGetLengthClick()
{
    UIServices::TryShowAd(this, LengthPlacement, true);
}

void UIDailyGifts::OnFinishAds(bool bSuccess)
{
    // The button goes away whatever the result, while the bonus needs both a successful ad and its
    // hook.
    if (GameObject* b = LengthButton.Get()) b->SetActive(false);
    UIServices::SubscribeAds(this, false);
    if (bSuccess && LobbyBoxes::Hooks().IncreaseLength) LobbyBoxes::Hooks().IncreaseLength();
}

void UIDailyGifts::OnAdDismissed()
{
    if (GameObject* b = LengthButton.Get()) b->SetActive(false);
    UIServices::SubscribeAds(this, false);
}

void UIDailyGifts::OnDestroy()
{
    // The stored pointer is only compared until it proves to be the current controller. One that
    // was replaced or is gone is not touched.
    if (Subscribed && LobbyBoxes::Controller() == Subscribed)
        Subscribed->EventOnUpdate.Remove(this, &UIDailyGifts::OnUpdate);
    Subscribed = nullptr;
    UIServices::SubscribeAds(this, false);
}

// ---- hot deals ----

UIHotDeals::UIHotDeals(const UIHotDeals& o)
    : ComponentT<UIHotDeals>(o), Gacha(o.Gacha), PowerupImage(o.PowerupImage),
      PowerupNameText(o.PowerupNameText), PowerupPriceText(o.PowerupPriceText), BuyButton(o.BuyButton),
      BoxStateText(o.BoxStateText), CanWatchAdsGO(o.CanWatchAdsGO), TimerGO(o.TimerGO), BoxButton(o.BoxButton)
{
    // The box, the offer, the price and the subscription are not copied; OnStart sets them up for
    // each instance.
    bReceivesUpdate = false;
}

void UIHotDeals::OnStart()
{
    Pelorin::LootBoxController* c = LobbyBoxes::Controller();
    if (c)
    {
        // A negative index means there is no shop box. The ad part then stays idle, while the
        // powerup offer still works.
        Index = c->SlotOf(Constants::Ads::AdsLootBoxShop);
        if (Index >= 0) SupplyShopBox = *c->GetMyBox(Index);
    }
    if (Button* b = BoxButton.Get()) b->EventOnClick.Add(this, &UIHotDeals::OnAdBoxClick);
    if (Button* b = BuyButton.Get()) b->EventOnClick.Add(this, &UIHotDeals::OnBuyPowerupClick);
    UpdateView();
    // The gacha needs its settings before DrawOffer can draw from it.
    Gacha.Init(Configs::GetHotDealsSettings());
    DrawOffer();
    if (const Pelorin::Item* price = Configs::GetPowerUpPrice(); price && !price->UID.empty())
        PowerupCost = *price;
    if (Text* t = PowerupPriceText.Get()) t->SetText(PowerupCost ? std::to_string(PowerupCost->Amount) : "");
    // DrawOffer has already set the button, but before the price was known, so it must be set
    // again here. Without a price the label is blank and the button stays off.
    UpdateBuyButton();
    if (c)
    {
        c->EventOnUpdate.Add(this, &UIHotDeals::OnUpdate);
        Subscribed = c;
    }
    bStarted = true;
}

void UIHotDeals::OnEnable()
{
    // Before OnStart there is no box to draw. Later activations come through here to restart the
    // countdown.
    if (bStarted) UpdateView();
}

void UIHotDeals::OnDisable()
{
    Countdown = {};
}

void UIHotDeals::OnDestroy()
{
    if (Subscribed && LobbyBoxes::Controller() == Subscribed)
        Subscribed->EventOnUpdate.Remove(this, &UIHotDeals::OnUpdate);
    Subscribed = nullptr;
    if (Button* b = BoxButton.Get()) b->EventOnClick.Remove(this, &UIHotDeals::OnAdBoxClick);
    if (Button* b = BuyButton.Get()) b->EventOnClick.Remove(this, &UIHotDeals::OnBuyPowerupClick);
    UIServices::SubscribeAds(this, false);
}

void UIHotDeals::StopCountdown()
{
    if (Countdown) StopRoutine(Countdown);
    Countdown = {};
}

void UIHotDeals::UpdateView()
{
    // Both marks go off first, so a missing box, or one in a state not handled below, shows
    // neither.
    if (GameObject* g = TimerGO.Get()) g->SetActive(false);
    if (GameObject* g = CanWatchAdsGO.Get()) g->SetActive(false);
    StopCountdown();
    if (!SupplyShopBox) return;
    if (SupplyShopBox->State == State::READY_TO_OPEN)
    {
        if (GameObject* g = CanWatchAdsGO.Get()) g->SetActive(LobbyBoxes::AdsAvailable());
    }
    else if (SupplyShopBox->State == State::OPENING)
    {
        if (GameObject* g = TimerGO.Get()) g->SetActive(true);
        if (GetGameObject().ActiveInHierarchy()) Countdown = StartRoutine(TimerRoutine());
    }
}

Routine UIHotDeals::TimerRoutine()
{
    for (;;)
    {
        // Prefers the controller's slot and falls back on the stored copy when the slot cannot be
        // read.
        const FLootBox* live = nullptr;
        if (Pelorin::LootBoxController* c = LobbyBoxes::Controller();
            c && Index >= 0 && Index < int(c->PlayerBoxes.Slots.size()))
            if (const auto& s = c->PlayerBoxes.Slots[std::size_t(Index)]; !Pelorin::IsEmpty(s)) live = &*s;
        if (!live) live = SupplyShopBox ? &*SupplyShopBox : nullptr;
        if (!live || live->State != State::OPENING) break;
        if (Text* t = BoxStateText.Get()) t->SetText(LobbyBoxes::RemainingText(*live));
        co_await Wait::UnscaledSeconds(1.0f);
    }
    Countdown = {};
}

void UIHotDeals::OnUpdate(const Pelorin::FLootBoxStore& PlayerBoxes)
{
    if (Index < 0 || Index >= int(PlayerBoxes.Slots.size())) return;
    const auto& s = PlayerBoxes.Slots[std::size_t(Index)];
    // An empty slot is ignored, so the last known box remains. A new one is stored even while the
    // screen is hidden, and OnEnable draws it later.
    if (Pelorin::IsEmpty(s)) return;
    SupplyShopBox = *s;
    if (GetGameObject().ActiveInHierarchy()) UpdateView();
}

void UIHotDeals::OnAdBoxClick()
{
    // A click only asks for the ad; the box itself is opened in OnFinishAds.
    if (!SupplyShopBox || SupplyShopBox->State != State::READY_TO_OPEN || Index < 0) return;
    UIServices::TryShowAd(this, AdPlacement, true);
}

void UIHotDeals::OnFinishAds(bool bSuccess)
{
    UIServices::SubscribeAds(this, false);
    if (!bSuccess || Index < 0) return;
    if (Pelorin::LootBoxController* c = LobbyBoxes::Controller()) c->OpenSlot(Index);
}

void UIHotDeals::OnAdDismissed()
{
    UIServices::SubscribeAds(this, false);
}

void UIHotDeals::DrawOffer()
{
    // When nothing is drawn, the previous offer stays in place. If there was none, the picture is
    // hidden and the button is off.
    auto drawn = Gacha.OpenBox(OfferBox, 1);
    if (drawn && !drawn->empty())
    {
        ActivePowerupDeal = drawn->front();
        const std::string impl = ActivePowerupDeal->Type == Constants::Inv::Powerup
                                     ? Constants::GetBoostImplUID(ActivePowerupDeal->UID)
                                     : "";
        if (!impl.empty())
            if (Image* img = PowerupImage.Get())
                if (auto sprite =
                        Assets::LoadSprite("Assets/Tarsel/Art/Playground/Boosts/T_" + impl + ".png"))
                    img->Source = *sprite;
        if (Text* t = PowerupNameText.Get())
            Pelorin::UILocale::Bind(*t, "SID_POWERUP_" + ActivePowerupDeal->UID);
    }
    if (GameObject* g = PowerupImage ? &PowerupImage.Get()->GetGameObject() : nullptr)
        g->SetActive(ActivePowerupDeal.has_value());
    UpdateBuyButton();
}

void UIHotDeals::UpdateBuyButton()
{
    // Nothing on offer or no price: the button never takes the player's coins for nothing.
    if (Button* b = BuyButton.Get())
        b->SetInteractable(ActivePowerupDeal.has_value() && PowerupCost.has_value());
}

void UIHotDeals::OnBuyPowerupClick()
{
    if (!ActivePowerupDeal || !PowerupCost) return;
    Pelorin::Inventory* inv = UIServices::UserInventory();
    if (!inv) return;
    std::optional<Pelorin::Item> remained;
    // Payment comes first, and a refused payment leaves before anything is given.
    if (!inv->PayItem(&*PowerupCost, remained)) return;
    Pelorin::Item bought = *ActivePowerupDeal;
    inv->Add(bought, true);
    // The reward is shown before the next draw, because DrawOffer replaces ActivePowerupDeal and
    // the panel would otherwise show the next offer instead of the one bought.
    if (LobbyBoxes::Hooks().ShowOpenedBoxReward)
        LobbyBoxes::Hooks().ShowOpenedBoxReward({*ActivePowerupDeal});
    DrawOffer();
}

} // namespace Tarsel
