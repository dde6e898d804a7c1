/*
 * Forwards requests of the shop and the wardrobe to the hooks, checking that each is set before
 * the call, and picks the configured offers the shop can list.
 */
#include "game/ui/shop/ShopServices.h"

#include "engine/scene/World.h"
#include "game/app/ConfigAssets.h"
#include "game/app/Configs.h"
#include "game/app/Constants.h"

namespace Tarsel::ShopServices
{

HookTable& Hooks()
{
    static HookTable hooks;
    return hooks;
}

std::string ActiveSkin()
{
    return Hooks().ActiveSkin ? Hooks().ActiveSkin() : std::string();
}

bool WearSkin(const std::string& UID)
{
    // The result tells whether a hook was there to call, not whether the skin really changed.
    if (!Hooks().WearSkin) return false;
    Hooks().WearSkin(UID);
    return true;
}

void ResourceEffect(Engine::Vec3 From, const Pelorin::Item& Granted)
{
    if (Hooks().ResourceEffect) Hooks().ResourceEffect(From, Granted);
}

const std::vector<ShopItemData>* ShopOffers()
{
    if (!Configs::Exist()) Engine::Templates::Instantiate("Configs");
    return Configs::GetShopData();
}

bool IsShopTile(const ShopItemData& Offer)
{
    const std::string& type = Offer.ItemWithPrice.Data.Type;
    // Both conditions must hold: an "ads" offer that grants some other type, such as a skin, is
    // left out.
    return Offer.SKU == "ads" && (type == Constants::Inv::ResType || type == Constants::Inv::Powerup);
}

} // namespace Tarsel::ShopServices
