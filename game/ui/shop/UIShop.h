// UIShop: the lobby's shop screen: one tile per rewarded-advertisement offer of the shop
// configuration (ShopServices::IsShopTile), in configuration order, and the row of power-up counters
// that follows the inventory. Advertisement tiles are made only while an advertisement service
// exists; without one the shop lists the counters alone. Tiles live as long as the screen.
#pragma once

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "framework/items/Item.h"
#include "game/app/ConfigAssets.h"
#include "game/ui/BigPanel.h"

namespace Engine
{
class RectTransform;
}

namespace Tarsel
{

class UIUserBoosts;

class UIShop : public Engine::ComponentT<UIShop, BigPanel>
{
public:
    UIShop() = default;
    UIShop(const UIShop& o)
        : ComponentT<UIShop, BigPanel>(o), ItemSoftReference(o.ItemSoftReference), Softs(o.Softs),
          UserBoosts(o.UserBoosts), OffersHeader(o.OffersHeader), Card(o.Card),
          CardHeightWithoutTiles(o.CardHeightWithoutTiles), Columns(o.Columns), TileStep(o.TileStep)
    {
    }

    /// Template address of a tile.
    std::string ItemSoftReference = "BP_ShopItem";
    /// Parent of the tiles.
    Engine::Ref<Engine::GameObject> Softs;
    Engine::Ref<UIUserBoosts> UserBoosts;
    /// The caption over the tiles, hidden when there is no tile.
    Engine::Ref<Engine::GameObject> OffersHeader;
    /// The screen's card; without tiles it is cut to CardHeightWithoutTiles so that no empty space
    /// is left where the tiles would be.
    Engine::Ref<Engine::RectTransform> Card;
    float CardHeightWithoutTiles = 640;
    /// Tiles per row, and the distance between tile centres (canvas units); rows go down from the top
    /// of Softs, centred.
    int Columns = 3;
    Engine::Vec2 TileStep{320, 420};
    /// The tiles made, in order.
    std::vector<Engine::Ref<Engine::GameObject>> Instances;

    /// Makes the tiles (once) and wires the power-up counters to the inventory.
    void Preload();
    /// Unwires the power-up counters; the lobby also calls it when it is destroyed.
    void Unsubscribe();

    void OnDestroy() override;

private:
    static int CountTiles(const std::vector<ShopItemData>& Offers);
    void Place(Engine::GameObject& Tile, int Index, int Count) const;
    void Inventory_EventOnPowerUpChanged(const Pelorin::Item& Current, int Delta, bool bInstant);
    bool bSubscribed = false;
};

} // namespace Tarsel
