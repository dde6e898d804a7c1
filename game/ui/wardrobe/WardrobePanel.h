// WardrobePanel: the lobby's skin screen. A preview worm wears the browsed skin; the skins are browsed
// by rarity tab with arrows that wrap; the button buys (soft currency) or wears the browsed skin. The
// panel is built on its first opening and shows what it showed when it was last closed on the
// following ones. While it is open the lobby's own worm is hidden.
//
// Scene data: Head, BodyPart (the first segment, with a PawnBody following Head), Parent (the preview
// worm's root, shown only while the panel is), the button, the tabs, the lobby worm, and optionally
// Group (the canvas group faded in and out).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/components/Rendering.h"
#include "framework/ui/Panel.h"
#include "game/app/ConfigAssets.h"
#include "game/worm/PawnSkin.h"

namespace Engine
{
class Button;
class CanvasGroup;
} // namespace Engine

namespace Tarsel
{

class LobbyWorm;
class PawnBody;
class UIBuySkinButton;
class UITabs;

class WardrobePanel : public Engine::ComponentT<WardrobePanel, Pelorin::Panel>
{
public:
    static constexpr float FadeSeconds = 0.25f;

    WardrobePanel() { bReceivesUpdate = true; }
    /// A copy keeps the scene settings; its preview worm is built on its own first opening.
    WardrobePanel(const WardrobePanel& o)
        : ComponentT<WardrobePanel, Pelorin::Panel>(o), Head(o.Head), BodyPart(o.BodyPart), Parent(o.Parent),
          BuySkinButton(o.BuySkinButton), UITabs(o.UITabs), LobbyWorm(o.LobbyWorm), Group(o.Group),
          CloseButton(o.CloseButton), HiddenWhileOpen(o.HiddenWhileOpen), Speed(o.Speed), Coeff(o.Coeff),
          XOffSet(o.XOffSet), HeadSwing(o.HeadSwing)
    {
        bReceivesUpdate = true;
    }

    Engine::Ref<Engine::SpriteRenderer> Head;
    Engine::Ref<Tarsel::PawnBody> BodyPart;
    Engine::Ref<Engine::GameObject> Parent;
    Engine::Ref<Tarsel::UIBuySkinButton> BuySkinButton;
    Engine::Ref<Tarsel::UITabs> UITabs;
    Engine::Ref<Tarsel::LobbyWorm> LobbyWorm;
    Engine::Ref<Engine::CanvasGroup> Group;
    /// The close control, wired to OnCloseClick by whoever builds the panel.
    Engine::Ref<Engine::Button> CloseButton;
    /// Lobby controls hidden while the panel is open, like the lobby worm (scene setting).
    std::vector<Engine::Ref<Engine::GameObject>> HiddenWhileOpen;
    /// Follow speed of the preview segments.
    float Speed = 5;
    /// Exponent of the follow factor.
    float Coeff = 0.6f;
    /// Spacing of the preview segments.
    float XOffSet = 0.9f;
    /// Height of the preview head's slow up-and-down swing (0 keeps it still).
    float HeadSwing = 0;
    /// Body segments of the preview worm.
    static constexpr int Amount = 15;
    /// The preview segments, first to last; empty until the first Init.
    std::vector<Engine::Ref<Engine::SpriteRenderer>> Bodies;
    /// The configured offers (a copy).
    std::vector<Tarsel::ShopItemData> ShopItems;
    int UserIndex = 0;
    /// The worn skin, as last seen by the panel.
    std::string ChosenSkin;
    /// The skin being previewed.
    std::shared_ptr<PawnSkin> WormSkin;
    bool bInitialized = false;
    /// The offer being previewed; none on an empty tab.
    std::optional<Tarsel::ShopItemData> ShopItemData;
    Engine::Ref<Engine::SpriteRenderer> Tail;

    /// Shows the panel; the first time also builds the preview worm and the tabs, opened on the worn skin.
    void Init();
    /// The open tab's next (right) or previous skin.
    void OnLeftRightClick(bool bRight);
    /// Opens a tab on the skin last shown there.
    void OnTabClick(int TabIdx);
    /// Buys or wears the previewed skin; nothing on an empty tab.
    void OnBuySkinButtonClick();
    void OnCloseClick();
    Engine::Button* GetBackButton() const override;

    void OnUpdate() override;
    void OnDestroy() override;

protected:
    void OnShowStart() override;
    void OnShowFinish() override;
    void OnCloseStart() override;
    void OnCloseFinish() override;

private:
    void SetWorm(const std::string& UID);
    void Preview(const Tarsel::ShopItemData& Offer);
    Engine::Routine SetWormRoutine(std::string UID);
    void BuySkinButton_OnNewWormSelected();
    void ShowLobby(bool bShow);
    /// Counts skin requests, so a slow load never overwrites a later choice.
    int SkinRequest = 0;
    bool bSubscribed = false;
};

} // namespace Tarsel
