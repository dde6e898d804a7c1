/*
 * Forwards ad and rating requests from the UI's shared hook table to the service objects, through
 * lambdas that resolve their target at call time.
 */
#include "game/services/ServicesHooks.h"

#include "game/services/ads/AdsManager.h"
#include "game/services/review/TarselUtils.h"
#include "game/ui/UIServices.h"

namespace Tarsel
{

void InstallAdsHooks(AdsManager& Ads)
{
    UIServices::HookTable& h = UIServices::Hooks();
    Engine::Ref<AdsManager> ads(&Ads);
    // Captures the Ref by copy, since the local one ends with this function; a null Get() yields
    // false.
    h.HasLoadedAd = [ads](bool bRewarded)
    {
        const AdsManager* a = ads.Get();
        return a && a->HasLoadedAd(bRewarded);
    };
    h.TryShowAd = [ads](IAdUsing* User, std::string_view Placement, bool bRewarded)
    {
        AdsManager* a = ads.Get();
        return a && a->TryShowAd(User, Placement, bRewarded);
    };
    h.SubscribeAds = [ads](IAdUsing* User, bool bSubscribe)
    {
        if (AdsManager* a = ads.Get()) a->Subscribe(User, bSubscribe);
    };
}

void InstallReviewHook(TarselUtils& Utils)
{
    Engine::Ref<TarselUtils> utils(&Utils);
    // Sets this one slot and leaves the ad hooks alone, so the two installers can run in either
    // order.
    UIServices::Hooks().RateGame = [utils]
    {
        if (TarselUtils* u = utils.Get()) u->RateGame();
    };
}

// Empties the four slots filled above; a hook added to an installer needs its reset here too.
void ClearServicesHooks()
{
    UIServices::HookTable& h = UIServices::Hooks();
    h.HasLoadedAd = nullptr;
    h.TryShowAd = nullptr;
    h.SubscribeAds = nullptr;
    h.RateGame = nullptr;
}

} // namespace Tarsel
