// UIBuySkinButton: the wardrobe's buy / wear button. For a skin the player lacks it shows the price and
// buys it (soft currency); for an owned skin it offers "SID_SELECT" and wears it for free; on the worn
// skin it shows "SID_SELECTED" and is disabled. Wearing saves the profile and raises
// OnNewWormSelected. Without the application root (no inventory) it leaves its look as it is.
#pragma once

#include <optional>

#include "engine/Engine.h"
#include "game/app/ConfigAssets.h"

namespace Engine
{
class Button;
class Text;
} // namespace Engine

namespace Tarsel
{

class UIResView;

class UIBuySkinButton : public Engine::ComponentT<UIBuySkinButton>
{
public:
    enum class EView
    {
        None,
        CanBuy,
        CanSelect,
        Selected
    };

    UIBuySkinButton() { bReceivesUpdate = false; }
    UIBuySkinButton(const UIBuySkinButton& o)
        : ComponentT<UIBuySkinButton>(o), PriceView(o.PriceView), SelectLabel(o.SelectLabel),
          MainButton(o.MainButton)
    {
    }

    Engine::Ref<UIResView> PriceView;
    Engine::Ref<Engine::Text> SelectLabel;
    Engine::Ref<Engine::Button> MainButton;
    /// Raised after a skin was made the worn one (bought or chosen).
    Engine::Event<> OnNewWormSelected;
    /// The offer last shown.
    std::optional<ShopItemData> ToBuyItem;

    /// Shows the offer's state: price when not owned, "SID_SELECT" when owned, "SID_SELECTED" when worn.
    void Set(const ShopItemData* SIData);
    /// Owned: wears it. Otherwise buys it (pays the cost, adds a copy of the skin item) and wears it;
    /// too few coins change nothing. Null (an empty tab) does nothing.
    void OnButtonClick(const ShopItemData* SIData);
    void SetSelected();
    void SetCanSelect();
    void SetCanBuy(const ShopItemData& SIData);
    /// Makes `Item`'s skin the worn one, saves the profile, raises OnNewWormSelected, shows "SID_SELECTED".
    void OnSelect(const Pelorin::ItemWithPrice& Item);

    EView View() const { return ShownView; }

private:
    EView ShownView = EView::None;
};

} // namespace Tarsel
