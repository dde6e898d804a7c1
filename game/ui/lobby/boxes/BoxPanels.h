// The lobby's two box pop-ups: the offer to open a counting-down box at once for a rewarded
// advertisement, and the panel that shows what a box (or a purchase) gave. Both are made on demand
// from their templates and destroy themselves once they have closed.
#pragma once

#include <string>
#include <vector>

#include "framework/items/Item.h"
#include "framework/ui/PopupPanel.h"
#include "game/ui/UIServices.h"

namespace Engine
{
class Button;
class CanvasGroup;
class Image;
class Text;
class Transform;
} // namespace Engine

namespace Tarsel
{

/// One reward: picture, name and amount.
class UIRewardItem : public Engine::ComponentT<UIRewardItem>
{
public:
    Engine::Ref<Engine::Image> MainImage;
    Engine::Ref<Engine::Text> Description;
    Engine::Ref<Engine::Text> AmountText;

    UIRewardItem() { bReceivesUpdate = false; }

    /// A boost: its icon and name; soft currency: the coin and the amount; a box: its picture and name.
    void SetReward(const Pelorin::Item& Reward);
};

class UIOpenBoxNowPanel : public Engine::ComponentT<UIOpenBoxNowPanel, Pelorin::PopupPanel>, public IAdUsing
{
public:
    static constexpr const char* Address = "UIOpenBoxNowPanel";
    static constexpr const char* AdPlacement = "speedup_chest";

    Engine::Ref<Engine::Text> Description;
    Engine::Ref<Engine::Button> WatchButton;
    Engine::Ref<Engine::Image> BoxImage;
    int SlotIdx = -1;

    UIOpenBoxNowPanel()
    {
        DeleteOnClose = true;
        BackgroundAlpha = 0.82f;
    }
    UIOpenBoxNowPanel(const UIOpenBoxNowPanel& o);

    /// Keeps the slot, shows the panel and the remaining time in the description.
    void Init(int Slot, const std::string& TimeString);
    void OnWatchAdClick();
    void OnFinishAds(bool bSuccess) override;
    void OnAdDismissed() override;

    void OnCreate() override;
    void OnDestroy() override;

protected:
    void OnCloseFinish() override;
};

class OpenedBoxPanel : public Engine::ComponentT<OpenedBoxPanel, Pelorin::PopupPanel>
{
public:
    static constexpr const char* Address = "OpenedBoxPanel";
    static constexpr float FadeSeconds = 0.6f;
    static constexpr float RewardSpacing = 200.0f;

    /// The reward displays, filled in order; those beyond the rewards are hidden.
    std::vector<Engine::Ref<UIRewardItem>> RewardItems;
    /// The whole panel's opacity, faded out while it closes. The close control is CloseButton.
    Engine::Ref<Engine::CanvasGroup> WholeGroup;

    OpenedBoxPanel() { DeleteOnClose = true; }
    OpenedBoxPanel(const OpenedBoxPanel& o);

    /// Shows the panel with the rewards (all of them have already reached the inventory); rewards of
    /// the same kind are shown together. Closing it flies the soft currency into the lobby's counter.
    void Init(const std::vector<Pelorin::Item>& Rewards);
    /// What is shown, one entry per kind, in order of first appearance.
    std::vector<Pelorin::Item> ShownRewards;

    void OnDestroy() override;

protected:
    void OnCloseStart() override;
    void OnCloseFinish() override;
};

namespace LobbyBoxes
{
/// Makes the open-now offer under `popups` and opens it for `SlotIdx`.
UIOpenBoxNowPanel* ShowOpenNowBoxPanel(Engine::Transform& popups, int SlotIdx, const std::string& TimeString);
/// Makes the opened-box panel under `popups` and shows `Rewards` in it.
OpenedBoxPanel* ShowOpenedBoxReward(Engine::Transform& popups, const std::vector<Pelorin::Item>& Rewards);
/// Registers the two pop-up templates (done on first use as well).
void RegisterTemplates();
} // namespace LobbyBoxes

} // namespace Tarsel
