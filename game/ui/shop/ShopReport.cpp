/*
 * Collects the run's wardrobe and shop figures in one shared record and copies them into the
 * report on request.
 */
#include "game/ui/shop/ShopReport.h"

#include "engine/app/Report.h"

namespace Tarsel::ShopReport
{

// One record for the whole program, made on first use; callers write straight into it.
Figures& Get()
{
    static Figures f;
    return f;
}

void Install()
{
    Engine::Report::AddProvider("shop",
                                [](Engine::Json& report)
                                {
                                    // Read when the provider runs, not when it is installed, so
                                    // the report holds the figures of that moment.
                                    const Figures& f = Get();
                                    Engine::Json& s = report["shop"];
                                    s["wardrobe_openings"] = f.WardrobeOpenings;
                                    s["skins_bought"] = f.SkinsBought;
                                    s["skins_worn"] = f.SkinsWorn;
                                    s["ad_offers_granted"] = f.AdOffersGranted;
                                });
}

} // namespace Tarsel::ShopReport
