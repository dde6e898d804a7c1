// Templates of the shop screen: "BP_ShopItem", one shop tile (picture, amount, price or advertisement
// badge, the tile itself is the button).
#pragma once

namespace Tarsel::ShopTemplates
{
/// Registers the shop's templates; safe to call more than once.
void Register();
} // namespace Tarsel::ShopTemplates
