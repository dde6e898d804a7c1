// The lobby's boxes and offers: the daily gifts block (the daily supply box, one view per ordinary
// loot-box slot and the worm-length offer), the hot-deals block (the supply box opened for a rewarded
// advertisement and one power-up sold for soft currency), and the box view they share.
//
// Box state lives in the loot-box controller; these blocks only read it, ask it for actions and follow
// its EventOnUpdate. They reach the controller and the lobby through LobbyBoxes::Hooks(), which the
// application root fills in, and the advertisements through UIServices. An advertisement-bound control
// stays hidden while no advertisement service is wired in.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/math/Math.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/Component.h"
#include "engine/tween/Tween.h"
#include "framework/items/Item.h"
#include "framework/meta/gacha/Gacha.h"
#include "framework/meta/lootbox/LootBox.h"
#include "game/ui/UIServices.h"

namespace Engine
{
class Button;
class GameObject;
class Image;
class Text;
} // namespace Engine

namespace Pelorin
{
class LootBoxController;
}

namespace Tarsel
{

namespace LobbyBoxes
{
struct HookTable
{
    /// The application root's loot-box controller (null without a root).
    std::function<Pelorin::LootBoxController*()> Controller;
    /// Opens the open-now offer for a slot, with the remaining time as text.
    std::function<void(int SlotIdx, const std::string& TimeString)> ShowOpenNowBoxPanel;
    /// Shows what a box or a purchase gave.
    std::function<void(const std::vector<Pelorin::Item>& Reward)> ShowOpenedBoxReward;
    /// The next match starts with a longer worm.
    std::function<void()> IncreaseLength;
    /// Soft currency already in the inventory flies from `From` (world point) into the lobby's counter,
    /// which counts up to it.
    std::function<void(Engine::Vec3 From, const Pelorin::Item& Reward)> FlyReward;
    /// An advertisement is being requested or is on screen.
    std::function<bool()> AdBusy;
};
HookTable& Hooks();
Pelorin::LootBoxController* Controller();
/// True when an advertisement service is wired in.
bool AdsAvailable();
/// The atlas sprite name of a box: closed, or open when `bOpen`.
std::string BoxSpriteName(std::string_view UID, bool bOpen);
/// The remaining time of a box's timer as short text ("01h 02m"), never negative.
std::string RemainingText(const Pelorin::FLootBox& Box);
} // namespace LobbyBoxes

/// One loot-box slot on screen: its picture, countdown and tap action.
class UIBoxView : public Engine::ComponentT<UIBoxView>
{
public:
    Engine::Ref<Engine::Text> StateText;
    /// Shown while the box is ready to open (glow behind the box; it pulses).
    Engine::Ref<Engine::GameObject> ReadyAnimation;
    Engine::Ref<Engine::Image> BoxImage;
    /// Shown while the slot is empty.
    Engine::Ref<Engine::GameObject> EmptyMark;
    /// The tap target.
    Engine::Ref<Engine::Button> MainButton;
    /// The box shown (a copy; the live record is read from the controller through Index).
    std::optional<Pelorin::FLootBox> MyBox;
    /// The slot of the box.
    int Index = 0;
    /// The view stays shown for an empty slot (showing nothing but its frame) instead of hiding.
    bool bKeepShownWhenEmpty = false;

    UIBoxView() { bReceivesUpdate = false; }
    UIBoxView(const UIBoxView& o);

    /// Shows `Box` (none: an empty slot). A NEW or IDLE ordinary box is started at once when the
    /// opening limit allows.
    void Refresh(const Pelorin::FLootBox* Box);
    void SetBox(const Pelorin::FLootBox* Box, int SlotIndex);
    /// Shows a supply box of slot `SlotIndex`.
    void SetSupply(const Pelorin::FLootBox* Box, int SlotIndex);
    /// Tap: a ready box opens; an ordinary box still waiting offers to open it now.
    void BoxAction();
    void UpdateProgress();
    /// The controller's live box of this slot when it is still the one shown, else the copy.
    const Pelorin::FLootBox* LiveBox() const;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void OnLanguageChanged();
    Engine::Routine TimerRoutine();
    void StopCountdown();
    void SetShown(bool bShown);
    Engine::RoutineHandle Countdown;
    Engine::Tween Pulse;
};

/// The daily gifts block.
class UIDailyGifts : public Engine::ComponentT<UIDailyGifts>, public IAdUsing
{
public:
    static constexpr const char* LengthPlacement = "length";

    Engine::Ref<UIBoxView> SupplyBoxView;
    /// One view per ordinary slot of the layout, in slot order.
    std::vector<Engine::Ref<UIBoxView>> RewardBoxViews;
    Engine::Ref<Engine::GameObject> LengthButton;

    UIDailyGifts() { bReceivesUpdate = false; }
    UIDailyGifts(const UIDailyGifts& o)
        : Engine::ComponentT<UIDailyGifts>(o), SupplyBoxView(o.SupplyBoxView),
          RewardBoxViews(o.RewardBoxViews), LengthButton(o.LengthButton)
    {
    }

    void OnGetLengthClick();
    void OnFinishAds(bool bSuccess) override;
    void OnAdDismissed() override;
    using Engine::Component::OnUpdate;
    void OnUpdate(const Pelorin::FLootBoxStore& PlayerBoxes);

    void OnStart() override;
    void OnDestroy() override;

private:
    Pelorin::LootBoxController* Subscribed = nullptr;
};

/// The hot deals block.
class UIHotDeals : public Engine::ComponentT<UIHotDeals>, public IAdUsing
{
public:
    static constexpr const char* AdPlacement = "supply_shop_box";
    static constexpr const char* OfferBox = "PricedPowerUps";

    Pelorin::Gacha Gacha;
    Engine::Ref<Engine::Image> PowerupImage;
    Engine::Ref<Engine::Text> PowerupNameText;
    Engine::Ref<Engine::Text> PowerupPriceText;
    Engine::Ref<Engine::Button> BuyButton;
    Engine::Ref<Engine::Text> BoxStateText;
    Engine::Ref<Engine::GameObject> CanWatchAdsGO;
    Engine::Ref<Engine::GameObject> TimerGO;
    Engine::Ref<Engine::Button> BoxButton;

    std::optional<Pelorin::FLootBox> SupplyShopBox;
    std::optional<Pelorin::Item> ActivePowerupDeal;
    std::optional<Pelorin::Item> PowerupCost;
    /// Slot of the "SUPPLY_SHOP" box; -1 when the player has none.
    int Index = -1;

    UIHotDeals() { bReceivesUpdate = false; }
    UIHotDeals(const UIHotDeals& o);

    void OnAdBoxClick();
    void OnBuyPowerupClick();
    void OnFinishAds(bool bSuccess) override;
    void OnAdDismissed() override;
    using Engine::Component::OnUpdate;
    void OnUpdate(const Pelorin::FLootBoxStore& PlayerBoxes);
    /// Draws a new power-up offer from "PricedPowerUps"; the previous one stays when nothing is drawn.
    void DrawOffer();
    void UpdateView();

    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    Engine::Routine TimerRoutine();
    void StopCountdown();
    void UpdateBuyButton();
    Engine::RoutineHandle Countdown;
    Pelorin::LootBoxController* Subscribed = nullptr;
    bool bStarted = false;
};

} // namespace Tarsel
