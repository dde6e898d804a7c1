/*
 * Drives the button under a previewed skin, which offers to buy it, to wear it, or shows that it
 * is worn. Set picks one of these views from the inventory and the active skin. A click buys the
 * skin if it is not owned and then wears it, so a purchase and a plain choice both end in
 * OnSelect. That call changes the profile, records the skin, tells the listeners and shows the new
 * state.
 */
#include "game/ui/wardrobe/UIBuySkinButton.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "framework/items/Inventory.h"
#include "framework/locale/Locale.h"
#include "framework/ui/UILocale.h"
#include "game/ui/UIResView.h"
#include "game/ui/UIServices.h"
#include "game/ui/shop/ShopReport.h"
#include "game/ui/shop/ShopServices.h"

namespace Tarsel
{
using namespace Engine;

namespace
{
// Accepts null, so callers can pass a reference's Get() without checking it.
void ShowObject(Component* c, bool bShow)
{
    if (c) c->GetGameObject().SetActive(bShow);
}
} // namespace

// Ownership is tested first, then whether the skin is the worn one. Without an offer nothing
// changes; without an inventory the offer is remembered but the view stays as it was.
void UIBuySkinButton::Set(const ShopItemData* SIData)
{
    if (!SIData) return;
    ToBuyItem = *SIData;
    const Pelorin::Inventory* inv = UIServices::UserInventory();
    if (!inv) return;
    if (!inv->HasItem(&SIData->ItemWithPrice.Data))
        SetCanBuy(*SIData);
    else if (SIData->UID == ShopServices::ActiveSkin())
        SetSelected();
    else
        SetCanSelect();
}

void UIBuySkinButton::SetCanBuy(const ShopItemData& SIData)
{
    ShownView = EView::CanBuy;
    ShowObject(SelectLabel.Get(), false);
    if (UIResView* price = PriceView.Get())
    {
        ShowObject(price, true);
        const auto& cost = SIData.ItemWithPrice.Cost;
        // A cost without a UID leaves the amount in the price view untouched.
        if (cost && !cost->UID.empty()) price->SetAmount(cost->Amount, false);
    }
    // SetSelected disables the button, so the two other views have to enable it again.
    if (Button* b = MainButton.Get()) b->SetInteractable(true);
}

void UIBuySkinButton::SetCanSelect()
{
    ShownView = EView::CanSelect;
    ShowObject(PriceView.Get(), false);
    if (Button* b = MainButton.Get()) b->SetInteractable(true);
    if (Text* label = SelectLabel.Get())
    {
        Pelorin::UILocale::Bind(*label, "SID_SELECT");
        ShowObject(label, true);
    }
}

// The worn skin leaves nothing to do, so the button is disabled while its label stays visible.
void UIBuySkinButton::SetSelected()
{
    ShownView = EView::Selected;
    if (Text* label = SelectLabel.Get()) Pelorin::UILocale::Bind(*label, "SID_SELECTED");
    ShowObject(PriceView.Get(), false);
    if (Button* b = MainButton.Get()) b->SetInteractable(false);
    ShowObject(SelectLabel.Get(), true);
}

// Takes the offer from the caller and looks up ownership anew, so the outcome does not depend on
// the view shown at the time.
void UIBuySkinButton::OnButtonClick(const ShopItemData* SIData)
{
    // An empty tab previews no offer: there is nothing to buy or wear.
    if (!SIData) return;
    Pelorin::Inventory* inv = UIServices::UserInventory();
    if (!inv) return;
    // Local copy: the handlers below may replace the offer the caller points at.
    const ShopItemData offer = *SIData;
    if (inv->HasItem(&offer.ItemWithPrice.Data))
    {
        OnSelect(offer.ItemWithPrice);
        return;
    }
    std::optional<Pelorin::Item> remained;
    // A refused purchase ends here: nothing is recorded, the worn skin stays and the button keeps
    // its view.
    if (!inv->BuyItem(offer.ItemWithPrice, remained, true)) return;
    const Pelorin::Item& cost = *offer.ItemWithPrice.Cost;
    ShopReport::Get().SkinsBought.push_back(offer.UID + " for " + std::to_string(cost.Amount) + " " +
                                            cost.UID);
    OnSelect(offer.ItemWithPrice);
}

void UIBuySkinButton::OnSelect(const Pelorin::ItemWithPrice& Item)
{
    // Without a profile hook the skin cannot be worn, so the report, the listeners and the view
    // are left alone. A skin just bought stays bought in that case.
    if (!ShopServices::WearSkin(Item.Data.UID)) return;
    ShopReport::Get().SkinsWorn.push_back(Item.Data.UID);
    // Raised after the skin was handed to the profile hook. SetSelected comes last, so this button
    // ends in the selected view even if a listener refreshed it meanwhile.
    if (OnNewWormSelected.HasListeners()) OnNewWormSelected.Raise();
    SetSelected();
}

} // namespace Tarsel
