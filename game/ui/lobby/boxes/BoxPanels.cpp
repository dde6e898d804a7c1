/*
 * Shows rewards and offers to open a box at once for an advertisement. Each panel starts with
 * Init, which activates the object, fills it and calls Show, and on closing it releases its own
 * instance when DeleteOnClose is set. In the offer, the watch click asks for an ad, whose result
 * opens the slot through the loot-box controller and closes the panel. The reward panel merges
 * equal items into ShownRewards, and as it closes it hands the soft currency to the lobby's
 * FlyReward hook.
 */
#include "game/ui/lobby/boxes/BoxPanels.h"

#include <algorithm>

#include "engine/assets/Assets.h"
#include "engine/scene/World.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "framework/locale/Locale.h"
#include "framework/meta/lootbox/LootBoxController.h"
#include "framework/ui/UILocale.h"
#include "game/app/Constants.h"
#include "game/ui/lobby/boxes/LobbyBoxes.h"

namespace Tarsel
{
using namespace Engine;

namespace
{
Sprite AtlasSprite(const std::string& name)
{
    if (auto s = Assets::LoadSprite("UI[" + name + "]")) return *s;
    return {};
}

// Replaces the first "{0}" with the argument: "Wait {0}" and "5m" give "Wait 5m". A text without
// the marker comes back unchanged.
std::string FormatOne(std::string s, const std::string& arg)
{
    if (auto at = s.find("{0}"); at != std::string::npos) s.replace(at, 3, arg);
    return s;
}
} // namespace

// ---- reward item ----

void UIRewardItem::SetReward(const Pelorin::Item& Reward)
{
    Image* img = MainImage.Get();
    Text* desc = Description.Get();
    Text* amount = AmountText.Get();
    // Each branch sets the three controls that exist. A reward of a type not listed here leaves
    // them as they were.
    if (Reward.Type == Constants::Inv::Powerup)
    {
        const std::string impl = Constants::GetBoostImplUID(Reward.UID);
        if (img && !impl.empty())
            if (auto s = Assets::LoadSprite("Assets/Tarsel/Art/Playground/Boosts/T_" + impl + ".png"))
                img->Source = *s;
        if (desc) Pelorin::UILocale::Bind(*desc, "SID_POWERUP_" + Reward.UID);
        if (amount) amount->SetText("x" + std::to_string(Reward.Amount));
    }
    else if (Reward.Type == Constants::Inv::ResType)
    {
        if (img) img->Source = AtlasSprite("Coin");
        if (desc) desc->SetText("");
        if (amount) amount->SetText(std::to_string(Reward.Amount));
    }
    else if (Reward.Type == "LootBox")
    {
        if (img) img->Source = AtlasSprite(LobbyBoxes::BoxSpriteName(Reward.UID, false));
        if (desc) Pelorin::UILocale::Bind(*desc, "SID_" + Reward.UID);
        if (amount) amount->SetText("");
    }
}

// ---- open-now offer ----

UIOpenBoxNowPanel::UIOpenBoxNowPanel(const UIOpenBoxNowPanel& o)
    : ComponentT<UIOpenBoxNowPanel, Pelorin::PopupPanel>(o), Description(o.Description),
      WatchButton(o.WatchButton), BoxImage(o.BoxImage)
{
}

void UIOpenBoxNowPanel::OnCreate()
{
    PopupPanel::OnCreate();
    if (Button* b = WatchButton.Get()) b->EventOnClick.Add(this, &UIOpenBoxNowPanel::OnWatchAdClick);
}

void UIOpenBoxNowPanel::OnDestroy()
{
    if (Button* b = WatchButton.Get()) b->EventOnClick.Remove(this, &UIOpenBoxNowPanel::OnWatchAdClick);
    // Ends the ad subscription, so that a late result does not reach a destroyed panel.
    UIServices::SubscribeAds(this, false);
    PopupPanel::OnDestroy();
}

void UIOpenBoxNowPanel::Init(int Slot, const std::string& TimeString)
{
    SlotIdx = Slot;
    GetGameObject().SetActive(true);
    // The button depends on an ad hook being installed, not on an ad being loaded. A request that
    // is refused is handled in OnWatchAdClick.
    if (Button* b = WatchButton.Get()) b->GetGameObject().SetActive(LobbyBoxes::AdsAvailable());
    // Without a controller, or with a slot that is out of range or empty, the template's own
    // picture stays.
    if (Image* img = BoxImage.Get())
        if (Pelorin::LootBoxController* c = LobbyBoxes::Controller();
            c && Slot >= 0 && Slot < int(c->PlayerBoxes.Slots.size()))
            if (const auto& s = c->PlayerBoxes.Slots[std::size_t(Slot)]; !Pelorin::IsEmpty(s))
                img->Source = AtlasSprite(LobbyBoxes::BoxSpriteName(s->UID, false));
    Show();
    // The time is written once, as it was when the offer opened, and does not count down here.
    if (Text* t = Description.Get())
        t->SetText(FormatOne(Pelorin::Locale::GetText("SID_OPEN_BOX_NOW_DESC"), TimeString));
}

void UIOpenBoxNowPanel::OnWatchAdClick()
{
    // The content is locked before the request so that a second click cannot ask for another ad. A
    // refusal unlocks it again; after an accepted request it stays locked until a callback closes
    // the panel.
    if (CanvasGroup* g = InnerCGroup.Get()) g->bInteractable = false;
    if (!UIServices::TryShowAd(this, AdPlacement, true))
        if (CanvasGroup* g = InnerCGroup.Get()) g->bInteractable = true;
}

void UIOpenBoxNowPanel::OnFinishAds(bool bSuccess)
{
    // The slot opens only after a successful ad, but both outcomes go on to unsubscribe and close.
    // The controller is looked up again because time has passed since Init.
    if (bSuccess)
        if (Pelorin::LootBoxController* c = LobbyBoxes::Controller()) c->OpenSlot(SlotIdx);
    OnAdDismissed();
}

void UIOpenBoxNowPanel::OnAdDismissed()
{
    UIServices::SubscribeAds(this, false);
    Close();
}

void UIOpenBoxNowPanel::OnCloseFinish()
{
    if (!DeleteOnClose) GetGameObject().SetActive(false);
    PopupPanel::OnCloseFinish();
    // Releasing comes last, since it gives up the object this method runs on. A panel that is kept
    // was only deactivated above.
    if (DeleteOnClose) Assets::ReleaseInstance(&GetGameObject());
}

// ---- opened-box panel ----

OpenedBoxPanel::OpenedBoxPanel(const OpenedBoxPanel& o)
    : ComponentT<OpenedBoxPanel, Pelorin::PopupPanel>(o), RewardItems(o.RewardItems), WholeGroup(o.WholeGroup)
{
}

void OpenedBoxPanel::OnDestroy()
{
    // The closing fade was given this group as its target, so it can be stopped here before the
    // group goes away.
    if (CanvasGroup* g = WholeGroup.Get()) Tweens::KillTarget(g);
    PopupPanel::OnDestroy();
}

void OpenedBoxPanel::Init(const std::vector<Pelorin::Item>& Rewards)
{
    GetGameObject().SetActive(true);
    // Closing fades the group to 0, so a panel used again must be made opaque first.
    if (CanvasGroup* g = WholeGroup.Get()) g->Alpha = 1;
    ShownRewards.clear();
    for (const Pelorin::Item& r : Rewards)
    {
        // Coins 50, one boost and coins 30 become two entries, coins 80 and the boost, in that
        // order.
        auto same = std::find_if(ShownRewards.begin(), ShownRewards.end(),
                                 [&](const Pelorin::Item& s) { return s.Type == r.Type && s.UID == r.UID; });
        if (same != ShownRewards.end())
            same->Amount = Pelorin::Detail::SatAdd(same->Amount, r.Amount);
        else
            ShownRewards.push_back(r);
    }
    const std::vector<Pelorin::Item>& list = ShownRewards;
    // Merged rewards beyond the number of displays stay in ShownRewards but get no place in the
    // row.
    const std::size_t shown = std::min(list.size(), RewardItems.size());
    for (std::size_t i = 0; i < RewardItems.size(); ++i)
        if (UIRewardItem* r = RewardItems[i].Get())
        {
            r->GetGameObject().SetActive(i < shown);
            if (i >= shown) continue;
            r->SetReward(list[i]);
            // The shown rewards sit centred in a row.
            if (auto* rt = r->GetGameObject().GetComponent<RectTransform>())
                rt->SetAnchoredPosition(
                    {(float(i) - float(shown - 1) / 2.0f) * RewardSpacing, rt->AnchoredPosition().Y});
        }
    Show();
}

void OpenedBoxPanel::OnCloseStart()
{
    PopupPanel::OnCloseStart();
    // The flight starts while the reward is still on screen, so the coins leave from its picture.
    // Entry i of ShownRewards belongs to display i, as Init laid them out.
    if (LobbyBoxes::Hooks().FlyReward)
        for (std::size_t i = 0; i < ShownRewards.size() && i < RewardItems.size(); ++i)
            if (ShownRewards[i].Type == Constants::Inv::ResType &&
                ShownRewards[i].UID == Constants::Inv::Soft)
                if (UIRewardItem* r = RewardItems[i].Get())
                {
                    const Engine::Vec3 from = r->MainImage ? r->MainImage.Get()->GetTransform().Position()
                                                           : r->GetTransform().Position();
                    LobbyBoxes::Hooks().FlyReward(from, ShownRewards[i]);
                }
    if (CanvasGroup* g = WholeGroup.Get()) Tweens::Fade(*g, 0, FadeSeconds).SetUpdate(true).SetTarget(g);
}

void OpenedBoxPanel::OnCloseFinish()
{
    PopupPanel::OnCloseFinish();
    if (DeleteOnClose) Assets::ReleaseInstance(&GetGameObject());
}

} // namespace Tarsel
