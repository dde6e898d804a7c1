/*
 * Fills the shop screen and keeps its counters in step with the inventory. Preload turns the
 * eligible offers into tiles, lays them out in centred rows and subscribes to power-up changes,
 * which are then passed on to the counters' row. The list of tiles and the subscription flag make
 * a repeated Preload harmless. OnDestroy removes the tiles and then the subscription.
 */
#include "game/ui/shop/UIShop.h"

#include <algorithm>

#include "engine/ui/RectTransform.h"
#include "framework/items/Inventory.h"
#include "game/app/Configs.h"
#include "game/ui/UIServices.h"
#include "game/ui/UIUserBoosts.h"
#include "game/ui/shop/ShopServices.h"
#include "game/ui/shop/UIShopItem.h"

namespace Tarsel
{
using namespace Engine;

// Can be called again: tiles are made only while there are none, and a call that found no
// inventory leaves the subscription to a later one.
void UIShop::Preload()
{
    const auto* offers = ShopServices::ShopOffers();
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
            // The list's size before the tile is added is the tile's index, so skipped offers
            // leave no gap. The total count is needed up front to centre a last row that is not
            // full.
            Place(*tile, static_cast<int>(Instances.size()), CountTiles(*offers));
            Instances.emplace_back(tile);
            if (auto* item = tile->GetComponent<UIShopItem>())
                item->InitWithData(offer);
            else
                Log::Error("[ERROR] The shop tile template has no UIShopItem: " + ItemSoftReference,
                           GetName());
        }
    }
    // Also reached when no tile was made, for want of offers or of the advertisement service; the
    // caption then goes and the card is cut to its lower height.
    if (GameObject* header = OffersHeader.Get()) header->SetActive(!Instances.empty());
    if (RectTransform* card = Card.Get(); card && Instances.empty())
        card->SetSizeDelta({card->SizeDelta().X, CardHeightWithoutTiles});
    if (!bSubscribed)
        if (Pelorin::Inventory* inv = UIServices::UserInventory())
        {
            inv->EventOnPowerUpChanged.Add(this, &UIShop::Inventory_EventOnPowerUpChanged);
            bSubscribed = true;
        }
}

int UIShop::CountTiles(const std::vector<ShopItemData>& Offers)
{
    int n = 0;
    for (const ShopItemData& o : Offers)
        n += ShopServices::IsShopTile(o);
    return n;
}

// Works out the row and centres the tiles in it. With five tiles in three columns, index 3 falls
// in row 1, which holds min(3, 5 - 3) = 2 tiles, so x = (0 - 0.5) * 320 = -160 and y = -420; index
// 4 gets x = 160. A full row stands at -320, 0 and 320.
void UIShop::Place(GameObject& Tile, int Index, int Count) const
{
    auto* rt = Tile.GetComponent<RectTransform>();
    if (!rt || Columns < 1) return;
    const int row = Index / Columns;
    const int inRow = std::min(Columns, Count - row * Columns);
    const float x = (static_cast<float>(Index % Columns) - 0.5f * static_cast<float>(inRow - 1)) * TileStep.X;
    // Anchor and pivot both lie on the top centre, so the offsets count from the parent's top edge
    // to the tile's top edge.
    rt->SetAnchors({0.5f, 1}, {0.5f, 1});
    rt->SetPivot({0.5f, 1});
    rt->SetAnchoredPosition({x, -static_cast<float>(row) * TileStep.Y});
}

void UIShop::Inventory_EventOnPowerUpChanged(const Pelorin::Item& Current, int Delta, bool bInstant)
{
    if (UIUserBoosts* boosts = UserBoosts.Get()) boosts->OnPowerUpChanged(Current, Delta, bInstant);
}

// Can be called twice, by the lobby and by OnDestroy: the flag lets only the first call remove the
// handler. It is cleared even when the inventory is already gone.
void UIShop::Unsubscribe()
{
    if (GameObject* header = OffersHeader.Get()) header->SetActive(!Instances.empty());
    if (RectTransform* card = Card.Get(); card && Instances.empty())
        card->SetSizeDelta({card->SizeDelta().X, CardHeightWithoutTiles});
    if (!bSubscribed) return;
    if (Pelorin::Inventory* inv = UIServices::UserInventory())
        inv->EventOnPowerUpChanged.Remove(this, &UIShop::Inventory_EventOnPowerUpChanged);
    bSubscribed = false;
}

void UIShop::OnDestroy()
{
    // The references may be empty or the objects already queued for destruction, for example along
    // with the parent, so each is checked first.
    for (auto& tile : Instances)
        if (GameObject* go = tile.Get(); go && !go->IsDestroyQueued()) Destroy(go);
    Instances.clear();
    Unsubscribe();
    BigPanel::OnDestroy();
}

} // namespace Tarsel
