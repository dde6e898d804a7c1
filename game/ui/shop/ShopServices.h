// What the wardrobe and the shop need from the application root and the lobby, reached through
// hooks beside UIServices (inventory, advertisements). The root fills them in at start-up and clears
// them when it is destroyed; an unset hook answers as if there were no profile and no lobby effect.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"
#include "framework/items/Item.h"

namespace Tarsel
{

struct ShopItemData;

namespace ShopServices
{

struct HookTable
{
    /// The skin the player wears (the profile's active skin).
    std::function<std::string()> ActiveSkin;
    /// Makes `UID` the worn skin and saves the profile.
    std::function<void(const std::string& UID)> WearSkin;
    /// The lobby's flying-icon effect of `Granted` from the world point `From` to its counter.
    std::function<void(Engine::Vec3 From, const Pelorin::Item& Granted)> ResourceEffect;
};

/// The hooks; empty until the application root fills them in.
HookTable& Hooks();

/// The worn skin, or empty without a profile.
std::string ActiveSkin();
/// False (nothing changes) without a profile.
bool WearSkin(const std::string& UID);
void ResourceEffect(Engine::Vec3 From, const Pelorin::Item& Granted);

/// The configured offers. The lobby can open before any match made the configuration holder, so a
/// missing holder is made here from its template; null only when that fails.
const std::vector<ShopItemData>* ShopOffers();

/// True when the shop lists `Offer` as a tile: it is granted after a rewarded advertisement (marker
/// "ads") and grants a resource or a power-up. Offers with any other marker are sold through a
/// payment service this game does not have, and offers with an empty marker are sold for their
/// cost in the wardrobe, so neither is listed.
bool IsShopTile(const ShopItemData& Offer);

} // namespace ShopServices

} // namespace Tarsel
