/*
 * Runs one shop tile from its offer to the grant. InitWithData stores the offer and picks the
 * badge, and a click then either asks for an advertisement or buys with the inventory. An
 * advertisement answers later through OnFinishAds or OnAdDismissed, and both end by dropping the
 * subscription and enabling the button again. Either way of getting the item ends in Granted,
 * which plays the lobby's effect.
 */
#include "game/ui/shop/UIShopItem.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "framework/core/ExtensionMethods.h"
#include "framework/items/Inventory.h"
#include "game/ui/UIResView.h"
#include "game/ui/shop/ShopReport.h"
#include "game/ui/shop/ShopServices.h"

namespace Tarsel
{
using namespace Engine;

void UIShopItem::OnCreate()
{
    if (Button* b = MainButton.Get()) b->EventOnClick.Add(this, &UIShopItem::OnBuyButtonClick);
}

void UIShopItem::OnDestroy()
{
    if (Button* b = MainButton.Get()) b->EventOnClick.Remove(this, &UIShopItem::OnBuyButtonClick);
    // A tile destroyed while its advertisement runs must leave the service, or the answer would go
    // to an object that no longer exists.
    if (bWaitingForAd) UIServices::SubscribeAds(this, false);
}

// Loads the picture when the tile becomes active. It does nothing before an offer is set, and a
// picture already there is not loaded again on the next showing.
void UIShopItem::OnEnable()
{
    Image* image = MainImage.Get();
    if (!SIData || !image || image->HasSprite()) return;
    StartRoutine(
        Pelorin::ExtensionMethods::LoadSprite(MainImage, std::string(PictureFolder) + SIData->UID + ".png"));
}

void UIShopItem::InitWithData(const ShopItemData& Offer)
{
    SIData = Offer;
    const auto& cost = Offer.ItemWithPrice.Cost;
    bForAds = false;
    // An empty marker or a cost with a type shows the price; only an "ads" offer without such a
    // cost becomes an advertisement tile. With an empty marker and no cost, the price view is
    // given null.
    if (Offer.SKU.empty() || (cost && !cost->Type.empty()))
    {
        if (UIResView* price = HardPriceView.Get()) price->SetBoth(cost ? &*cost : nullptr, false);
    }
    else if (Offer.SKU == "ads")
        bForAds = true;
    if (Text* amount = AmountText.Get()) amount->SetText(std::to_string(Offer.ItemWithPrice.Data.Amount));
    if (GameObject* ad = AdView.Get()) ad->SetActive(bForAds);
    if (GameObject* pay = PayView.Get()) pay->SetActive(!bForAds);
    // A tile already active had its OnEnable before the offer was known, and that call returned
    // early; this repeats it. An inactive tile loads its picture when it is enabled.
    if (GetGameObject().ActiveInHierarchy()) OnEnable();
}

void UIShopItem::SetButton(bool bOn)
{
    if (Button* b = MainButton.Get()) b->SetInteractable(bOn);
}

void UIShopItem::OnBuyButtonClick()
{
    if (!SIData || !UIServices::RootExists() || !UIServices::LobbyExists()) return;
    if (bForAds)
    {
        // Disabled before the request so that a second tap cannot start another one. If no
        // advertisement could be started, the button comes back at once.
        SetButton(false);
        bWaitingForAd = UIServices::TryShowAd(this, "shop_" + SIData->UID, true);
        if (!bWaitingForAd) SetButton(true);
        return;
    }
    if (!SIData->SKU.empty()) return;
    Pelorin::Inventory* inv = UIServices::UserInventory();
    std::optional<Pelorin::Item> remained;
    // The effect plays only when the purchase succeeded; otherwise the tile stays as it was.
    if (inv && inv->BuyItem(SIData->ItemWithPrice, remained, false)) Granted(SIData->ItemWithPrice.Data);
}

// Only shows the effect; the item is already in the inventory by then. It starts at the picture,
// or at the world origin if there is none.
void UIShopItem::Granted(const Pelorin::Item& Item)
{
    Vec3 from{};
    if (Image* image = MainImage.Get()) from = image->GetTransform().Position();
    ShopServices::ResourceEffect(from, Item);
}

void UIShopItem::OnFinishAds(bool bSuccess)
{
    if (bSuccess && SIData)
        if (Pelorin::Inventory* inv = UIServices::UserInventory())
        {
            // The inventory may write into what it is handed (a loot box gets its slot): give it a copy.
            Pelorin::Item granted = SIData->ItemWithPrice.Data;
            inv->Add(granted, false);
            ShopReport::Get().AdOffersGranted.push_back(SIData->UID);
            Granted(SIData->ItemWithPrice.Data);
        }
    // Runs for a failed advertisement too, which adds nothing but must still free the button.
    OnAdDismissed();
}

void UIShopItem::OnAdDismissed()
{
    UIServices::SubscribeAds(this, false);
    bWaitingForAd = false;
    SetButton(true);
}

} // namespace Tarsel
