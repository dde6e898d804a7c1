// UILobby: the lobby screen's root. It shows the player's name (editable) and the coin counter, starts
// a match from the play button, opens the settings (made from its template each time) and the
// statistics (kept in the scene), and flies coin icons into the counter for shop purchases.
//
// PLACES FOR LATER SCREENS. The lobby is built with named, hidden containers that the screens of other
// features fill and show: "BoxSlots" (loot-box slots, BoxSlotsArea), "Offers" (daily gifts and hot
// deals, OffersArea), and the two round buttons "WardrobeButton" and "ShopButton" on the bottom bar.
// A container stays hidden until its owner puts its controls in and activates it, so the lobby never
// shows a control that does nothing. OpenedBoxPanelRef and OpenNowBoxPanel name the templates of the
// box pop-ups once they exist; while they are empty nothing opens (a box reward still reaches the
// counter at once).
//
// Without the application root (the lobby built on its own in a test) the name field and the counter
// keep what the scene gave them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "framework/items/Item.h"

namespace Engine
{
class Button;
class Image;
class InputField;
} // namespace Engine

namespace Pelorin
{
class Panel;
}

namespace Tarsel
{

class UIResources;
class UIShop;
class UIUserStatsPanel;
class WardrobePanel;

class UILobby : public Engine::ComponentT<UILobby>
{
public:
    UILobby() { bReceivesUpdate = false; }
    UILobby(const UILobby&) = default;

    Engine::Ref<Tarsel::UIResources> UIResources;
    /// Template addresses of the pop-ups made on demand.
    std::string OpenedBoxPanelRef;
    std::string SettingsPanelRef = "SettingsPanel";
    std::string OpenNowBoxPanel;
    Engine::Ref<Tarsel::UIUserStatsPanel> UIUserStatsPanel;
    /// Parent of the pop-ups made from templates.
    Engine::Ref<Engine::GameObject> UIPanels;
    Engine::Ref<Engine::InputField> NameField;
    /// An inactive coin icon carrying a ResVFX, copied for every flying-icon effect.
    Engine::Ref<Engine::GameObject> ResVFXTemplate;
    /// The last accepted name.
    std::string CurrentUserName;
    /// Pop-ups made from templates and not yet released.
    std::vector<Engine::Ref<Pelorin::Panel>> SpawnedInstances;

    // Controls and places of the screen (see the header comment).
    Engine::Ref<Engine::Button> PlayButton;
    Engine::Ref<Engine::Button> SettingsButton;
    Engine::Ref<Engine::Button> StatsButton;
    Engine::Ref<Engine::GameObject> BoxSlotsArea;
    Engine::Ref<Engine::GameObject> OffersArea;
    Engine::Ref<Engine::GameObject> WardrobeButton;
    Engine::Ref<Engine::GameObject> ShopButton;
    /// The screens those two buttons open (scene data; a button without its screen stays hidden).
    Engine::Ref<Tarsel::WardrobePanel> WardrobePanel;
    Engine::Ref<Tarsel::UIShop> UIShop;

    /// Goes to the arena (through the lobby's loading overlay).
    void OnPlayClick();
    /// Checks the field's text: 3..15 characters are accepted (and saved at once), anything else is
    /// refused with the error "Wrong name" and the previous name goes back into the field.
    void OnEndEditName();
    void ShowSettingsPanel();
    /// Opens the wardrobe (built on its first opening).
    void ShowWardrobe();
    /// Opens the shop, whose tiles were made when the lobby started.
    void ShowShop();
    void ShowUserStatsPanel();
    /// Shows what a box (or a purchase) gave in the opened-box panel made from OpenedBoxPanelRef.
    void ShowOpenedBoxReward(const std::vector<Pelorin::Item>& Reward);
    /// Offers to open the box of `SlotIdx` now for a rewarded advertisement (from OpenNowBoxPanel).
    void ShowOpenNowBoxPanel(int SlotIdx, const std::string& TimeString);
    /// Coin icons fly from `StartPos` (world point) into the counter, counting `Item`'s amount up.
    void SetResVFXForItem(Engine::Vec3 StartPos, const Pelorin::Item& Item);
    /// Releases a pop-up made from a template and forgets it.
    void Despawn(Pelorin::Panel* P);

    /// Makes the template at `Address` under UIPanels; when made, its Panel is tracked and handed to
    /// `OnReady`. A failed instantiation calls nothing.
    void Spawn(const std::string& Address, std::function<void(Pelorin::Panel&)> OnReady);

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    Engine::Routine SpawnRoutine(std::string Address, std::function<void(Pelorin::Panel&)> OnReady);
    void NameField_EventOnEndEdit(const std::string& Text);
};

/// A pop-up frame with its own animation: the background fades to 0.9 while the content grows from
/// nothing (0.2 s, ease-out-back); hiding reverses it (ease-in-back) and deactivates the frame.
class UIModes : public Engine::ComponentT<UIModes>
{
public:
    static constexpr float Seconds = 0.2f;

    UIModes() { bReceivesUpdate = false; }
    UIModes(const UIModes&) = default;

    /// The pop-up's content.
    Engine::Ref<Engine::GameObject> InnerPart;
    Engine::Ref<Engine::Image> Background;

    void Show();
    void Hide();
    void OnCloseClick() { Hide(); }
};

} // namespace Tarsel
