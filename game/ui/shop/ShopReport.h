// Figures of the wardrobe and the shop in this run, for the "shop" section of the --report JSON.
#pragma once

#include <string>
#include <vector>

namespace Tarsel::ShopReport
{

struct Figures
{
    int WardrobeOpenings = 0;
    /// Skins bought, in order: "<UID> for <price> <currency>".
    std::vector<std::string> SkinsBought;
    /// Skins made the worn one (bought or chosen), in order.
    std::vector<std::string> SkinsWorn;
    /// Advertisement offers granted, by offer UID, in order.
    std::vector<std::string> AdOffersGranted;
};

Figures& Get();
/// Adds the "shop" provider to the run report (once).
void Install();

} // namespace Tarsel::ShopReport
