#include "game/ui/shop/UIShop.h"

#include "framework/items/Inventory.h"
#include "game/app/Configs.h"
#include "game/ui/UIServices.h"
#include "game/ui/UIUserBoosts.h"
#include "game/ui/shop/ShopServices.h"
#include "game/ui/shop/UIShopItem.h"

namespace Tarsel
{
using namespace Engine;

void UIShop::Preload()
{
    const auto* offers = Configs::GetShopData();
    // Advertisement tiles need the advertisement service; a tile that can never be taken is not shown.
    const bool bAds = static_cast<bool>(UIServices::Hooks().TryShowAd);
    if (offers && bAds && Instances.empty())
    {
        Transform* parent = Softs ? &Softs->GetTransform() : &GetTransform();
        for (const ShopItemData& offer : *offers)
        {
            if (!ShopServices::IsShopTile(offer)) continue;
            GameObject* tile = Templates::Instantiate(ItemSoftReference, parent);
            if (!tile) break;
            tile->SetName("Tile_" + offer.UID);
            Instances.emplace_back(tile);
            if (auto* item = tile->GetComponent<UIShopItem>())
                item->InitWithData(offer);
            else
                Log::Error("[ERROR] The shop tile template has no UIShopItem: " + ItemSoftReference,
                           GetName());
        }
    }
    if (!bSubscribed)
        if (Pelorin::Inventory* inv = UIServices::UserInventory())
        {
            inv->EventOnPowerUpChanged.Add(this, &UIShop::Inventory_EventOnPowerUpChanged);
            bSubscribed = true;
        }
}

void UIShop::Inventory_EventOnPowerUpChanged(const Pelorin::Item& Current, int Delta, bool bInstant)
{
    if (UIUserBoosts* boosts = UserBoosts.Get()) boosts->OnPowerUpChanged(Current, Delta, bInstant);
}

void UIShop::Unsubscribe()
{
    if (!bSubscribed) return;
    if (Pelorin::Inventory* inv = UIServices::UserInventory())
        inv->EventOnPowerUpChanged.Remove(this, &UIShop::Inventory_EventOnPowerUpChanged);
    bSubscribed = false;
}

void UIShop::OnDestroy()
{
    for (auto& tile : Instances)
        if (GameObject* go = tile.Get()) Destroy(go);
    Instances.clear();
    Unsubscribe();
    BigPanel::OnDestroy();
}

} // namespace Tarsel
