// AdMediationComp: the thin wrapper over the advertisement mediation service. It starts the service,
// keeps one rewarded ad and one interstitial loaded (a new request after every show or failure, a
// retry 3 seconds after a failed load), and turns the service's notifications into its own events.
//
// The service is the one given to UseService, or else our stand-in, added to the same object by Init.
#pragma once

#include <optional>
#include <string>

#include "engine/Engine.h"
#include "game/services/ads/AdMediation.h"

namespace Tarsel
{

class AdMediationComp : public Engine::ComponentT<AdMediationComp>
{
public:
    /// Seconds of game time before a failed load is tried again.
    static constexpr float ReloadDelaySeconds = 3.0f;

    AdMediationComp() { bReceivesUpdate = false; }
    AdMediationComp(const AdMediationComp& o)
        : Engine::ComponentT<AdMediationComp>(o), ServiceKey(o.ServiceKey),
          InterstitialUnitId(o.InterstitialUnitId), RewardedUnitId(o.RewardedUnitId),
          BannerUnitId(o.BannerUnitId)
    {
    }

    // Build settings (from AdsSettings unless set before Init).
    std::string ServiceKey;
    std::string InterstitialUnitId;
    std::string RewardedUnitId;
    std::string BannerUnitId;

    /// A rewarded ad ended: true when the reward is earned (also raised when one was not ready).
    Engine::Event<bool> onFinishAdsEvent;
    /// A rewarded ad was closed or failed to display.
    Engine::Event<> onRewardedDismissedEvent;
    /// An interstitial was closed or failed to display.
    Engine::Event<> onInterDismissedEvent;
    /// A rewarded (true) or interstitial (false) ad finished loading.
    Engine::Event<bool> onAdLoadedEvent;
    /// Reserved for the service's errors; never raised.
    Engine::Event<int> onErrorEvent;

    /// The rewarded ad last loaded or displayed.
    std::optional<FAdInfo> ShowedInfo;

    /// Uses `Service` (owned by `Owner`, a component whose life bounds the service's) instead of the
    /// stand-in. Call before Init.
    void UseService(Engine::Component& Owner, IAdMediationService& Service);
    /// Starts the service (the stand-in when none was given).
    void Init();
    bool IsReady(bool bIsRewarded) const;
    /// Shows the rewarded ad when one is ready, else does nothing.
    void ShowRewarded();
    /// Shows the interstitial and returns true when one is ready, else returns false.
    bool ShowInterstitial();
    void ShowBanner(bool bShow);
    void ForceFinishAds(bool Success) { onFinishAdsEvent.Raise(Success); }
    /// Removes every handler of the wrapper from the service.
    void UnsubscribeAll();

    /// An ad of either kind is on screen (shown and not yet closed or failed).
    bool IsShowing() const { return bShowingRewarded || bShowingInterstitial; }
    /// The last rewarded or interstitial dismissal came from a display failure.
    bool LastDismissWasFailure(bool bIsRewarded) const
    {
        return bIsRewarded ? bRewardedFailed : bInterstitialFailed;
    }
    IAdMediationService* Service() const { return ServiceOwner.Get() ? ServicePtr : nullptr; }

    void OnDestroy() override;

private:
    void Service_EventOnInitialized();
    void Service_EventOnLoaded(EAdFormat Format, const FAdInfo& Info);
    void Service_EventOnLoadFailed(EAdFormat Format, const std::string& AdUnitId, const std::string& Error);
    void Service_EventOnDisplayed(EAdFormat Format, const FAdInfo& Info);
    void Service_EventOnHidden(EAdFormat Format, const FAdInfo& Info);
    void Service_EventOnDisplayFailed(EAdFormat Format, const FAdInfo& Info, const std::string& Error);
    void Service_EventOnRewardReceived(EAdFormat Format, const FAdInfo& Info);
    void LoadRewarded();
    void LoadInterstitial();
    /// The recorded rewarded ad is `Info` (same creative).
    bool IsShowedAd(const FAdInfo& Info) const;

    Engine::Ref<Engine::Component> ServiceOwner;
    IAdMediationService* ServicePtr = nullptr;
    bool bSubscribed = false;
    bool bShowingRewarded = false;
    bool bShowingInterstitial = false;
    bool bRewardedFailed = false;
    bool bInterstitialFailed = false;
};

} // namespace Tarsel
