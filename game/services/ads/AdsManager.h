// AdsManager: the one entry point for advertisements. It decides whether an ad may be shown now,
// starts the show, and reports the outcome to the requesting screen element.
//
// Rewarded ads (the player asks, and is paid) are offered whenever the service has one ready.
// Interstitials (shown without asking when the player leaves a finished match) need all of: no
// ads-free item, more than CooldownBetweenInterstitials seconds of game clock since the cooldown last
// started, and at least MinGamesForInterstitial finished matches. The cooldown restarts whenever an
// interstitial ends and whenever a rewarded request ends.
//
// USING A REWARDED AD (revive, loot-box speed-up, shop offer, ...): implement IAdUsing and
//   1. on the player's request call TryShowAd(this, "placement", true). False: nothing will follow;
//      restore your controls. True: exactly one of your two callbacks follows, later.
//   2. OnFinishAds(bSuccess): first Subscribe(this, false), then grant the reward when bSuccess.
//   3. OnAdDismissed(): Subscribe(this, false) and tidy up (no reward follows from this call).
//   4. When destroyed: Subscribe(this, false).
// While one request is pending or an ad is on screen, further requests are refused (false), so a
// double tap cannot pay twice. For an interstitial, pass bRewarded false: only OnAdDismissed follows.
// Components that are not IAdUsing can pass callbacks under an EventToken instead.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Engine.h"
#include "game/services/ads/AnalyticsInfo.h"
#include "game/ui/UIServices.h"

namespace Tarsel
{

class AdMediationComp;

/// What the advertisements need of the rest of the game (the application root fills it in). An unset
/// function answers as if the player held nothing and had played nothing, and reports go nowhere.
struct AdsHost
{
    /// The player holds the ads-free item.
    std::function<bool()> HasAdsfree;
    /// The profile statistic "Games": finished matches.
    std::function<int()> GamesPlayed;
    /// A watched ad is reported to analytics (rewarded: "RV_finish" with the placement).
    std::function<void(bool bIsRewarded, const std::string& Placement)> VideoAdWatched;
    /// An interstitial was dismissed ("IT_finish"; only sent when the attribution service exists).
    std::function<void()> InterstitialFinished;
};

class AdsManager : public Engine::ComponentT<AdsManager>
{
public:
    static constexpr const char* REWARDED = "rewarded";
    static constexpr const char* INTERSTITIAL = "interstitial";
    static constexpr const char* DISMISSED = "canceled";
    static constexpr const char* WATCHED = "watched";
    static constexpr int AdsSpeedUpSeconds = 1800;
    /// Finished matches needed before the first interstitial.
    static constexpr int MinGamesForInterstitial = 4;
    /// The reachability check takes at least this long and at most MaxPingSeconds, both counted in the
    /// game's unscaled time (real time in a window), so a headless run's frames do not depend on how fast
    /// the network answers; an answer that has not come by then counts as no internet.
    static constexpr double MinPingSeconds = 0.25;
    static constexpr double MaxPingSeconds = 3.0;

    // Placement names.
    static constexpr const char* PlacementInter = "inter";
    static constexpr const char* PlacementRevive = "revive";
    static constexpr const char* PlacementLength = "length";
    static constexpr const char* PlacementSupplyShopBox = "supply_shop_box";
    static constexpr const char* PlacementSpeedupChest = "speedup_chest";
    static constexpr const char* PlacementShopPrefix = "shop_";

    AdsManager() { bReceivesUpdate = false; }
    AdsManager(const AdsManager& o)
        : Engine::ComponentT<AdsManager>(o), CooldownBetweenInterstitials(o.CooldownBetweenInterstitials),
          bAdsOn(o.bAdsOn)
    {
    }

    int CooldownBetweenInterstitials = 60;
    /// Game-clock second at which the interstitial cooldown last started.
    double LastInterShown = 0;
    Engine::Ref<AdMediationComp> AdMediation;
    /// The request in progress; none when no request is pending.
    std::optional<Tarsel::AnalyticsInfo> AnalyticsInfo;
    AdsHost Host;
    bool bAdsOn = true;
    bool bCanShowBanner = false;
    /// Raised with true whenever a rewarded ad has finished loading.
    Engine::Event<bool> OnNewAdLoadedEvent;
    int IntersDismissedAmount = -1;

    /// Stores the host, creates and starts the service wrapper, and lets the first interstitial
    /// through the cooldown at once.
    void Init(AdsHost InHost);

    /// Starts showing an ad to `User` when one may be shown and is ready; false, having done nothing,
    /// otherwise (see the protocol above).
    bool TryShowAd(IAdUsing* User, std::string_view Placement, bool bRewarded);
    /// The same with callbacks under `Token` (remove them with Unsubscribe(Token)).
    bool TryShowAd(Engine::EventToken Token, std::function<void(bool)> OnFinishAds,
                   std::function<void()> OnAdDismissed, std::string_view Placement, bool bRewarded);
    /// Rewarded: the service has one ready. Interstitial: the interstitial rules hold and one is ready.
    bool HasLoadedAd(bool bIsRewarded) const;
    /// The interstitial rules hold (no readiness check).
    bool InterAllowedToShow() const;
    bool CanShowAdByType(bool bIsRewarded) const { return bIsRewarded || InterAllowedToShow(); }
    /// Adds (true) or removes (false) both callbacks of `User`: OnFinishAds and OnAdDismissed (of
    /// rewarded and interstitial ads).
    void Subscribe(IAdUsing* User, bool toSubscribe);
    /// Adds or removes `User`'s OnAdDismissed for interstitials only.
    void SubscribeInterDismissed(IAdUsing* User, bool toSubscribe);
    /// Removes every callback given under `Token`.
    void Unsubscribe(Engine::EventToken Token);
    /// Shows an interstitial when HasLoadedAd(false); callbacks as set up by the caller.
    void ShowInterstitial();
    void RestartInterCooldown();
    bool CanShowAdsFreeAfterInter();
    void ShowHideBanner(bool bShowHide);
    void CancelAds();
    void ShowBannerAfterRateUs() {}

    /// A request is pending or an ad is on screen.
    bool IsBusy() const;

    /// Per placement: what the report shows.
    struct FPlacementFigures
    {
        int Requests = 0;    ///< TryShowAd calls
        int Refused = 0;     ///< of which answered false
        int Started = 0;     ///< shows started (those that failed to display included)
        int Unavailable = 0; ///< accepted, but no longer ready when the show was due
        int Rewards = 0;     ///< rewarded ads that paid
        int NoRewards = 0;   ///< rewarded requests that ended without pay
        int Closes = 0;      ///< ads closed by the player
        int DisplayFailures = 0;
        /// Ads that reached the screen.
        int Shows() const { return Started - DisplayFailures; }
    };
    static std::map<std::string, FPlacementFigures, std::less<>>& Figures();

    void OnDestroy() override;

private:
    bool IsReadyFor(bool bRewarded) const;
    void OnPingComplete(bool HasInternet);
    Engine::Routine PingRoutine(std::shared_ptr<std::optional<bool>> Answer);
    void AdMediation_OnFinishAds(bool bFlag);
    void AdMediation_OnAdLoaded(bool bIsRewarded);
    void AdMediation_OnInterDismissed();
    void AdMediation_OnRewardedDismissed();
    void RestartCooldown();
    double Now() const;
    FPlacementFigures& FiguresOf(std::string_view Placement);
    std::string LastShownPlacement;
    Engine::RoutineHandle PingHandle;
};

} // namespace Tarsel
