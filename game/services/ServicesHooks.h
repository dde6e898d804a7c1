// Connects the match screen's service hooks (game/ui/UIServices.h) to the advertisement manager and
// the review prompt. The application root calls these once it has started both (and sets RootExists
// itself); ClearServicesHooks undoes them when the services go away.
#pragma once

namespace Tarsel
{

class AdsManager;
class TarselUtils;

/// HasLoadedAd, TryShowAd and SubscribeAds answer through `Ads` while it lives.
void InstallAdsHooks(AdsManager& Ads);
/// RateGame asks `Utils` while it lives.
void InstallReviewHook(TarselUtils& Utils);
/// Removes the hooks above (the others are left as they are).
void ClearServicesHooks();

} // namespace Tarsel
