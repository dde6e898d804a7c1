/*
 * Keeps rewarded and interstitial ads in a load, show, reload cycle and turns the service's
 * notifications into the wrapper's own events. Init picks a service and starts it. Once the
 * service reports ready, the remaining handlers are attached and the first two loads go out. A
 * show ends in a hidden or display-failed notification, which clears the showing flag, asks for
 * the next ad and raises a dismissal. ShowedInfo links the rewarded notifications together: it
 * decides whether a reward counts and keeps one show from finishing twice.
 */
#include "game/services/ads/AdMediationComp.h"

#include "engine/core/Log.h"
#include "game/services/ads/AdsSettings.h"
#include "game/services/ads/StandInAdService.h"

namespace Tarsel
{
using namespace Engine;

void AdMediationComp::UseService(Component& Owner, IAdMediationService& Service)
{
    // This has to run while the old pointers are still set, because UnsubscribeAll reaches the
    // service through them. It also clears bSubscribed, so a later Init can attach to the new
    // service.
    UnsubscribeAll();
    ServiceOwner = &Owner;
    ServicePtr = &Service;
}

void AdMediationComp::Init()
{
    const AdsSettings& s = AdsSettings::Get();
    // A value set before Init wins; the settings fill only the fields left empty.
    if (ServiceKey.empty()) ServiceKey = s.ServiceKey;
    if (InterstitialUnitId.empty()) InterstitialUnitId = s.InterstitialUnitId;
    if (RewardedUnitId.empty()) RewardedUnitId = s.RewardedUnitId;
    if (BannerUnitId.empty()) BannerUnitId = s.BannerUnitId;
    if (!Service())
    {
        StandInAdService* standIn = GetComponent<StandInAdService>();
        if (!standIn) standIn = GetGameObject().AddComponent<StandInAdService>();
        // Service() answers through this reference, so it yields null once the owning component is
        // gone and ServicePtr is not followed after that.
        ServiceOwner = standIn;
        ServicePtr = standIn;
    }
    IAdMediationService* svc = Service();
    // A second Init stops here, so each notification is handled once.
    if (!svc || bSubscribed) return;
    bSubscribed = true;
    // The handler is attached before Initialize, so a completion reported during that call is
    // heard too.
    svc->EventOnInitialized.Add(this, &AdMediationComp::Service_EventOnInitialized);
    svc->Initialize(ServiceKey);
}

void AdMediationComp::Service_EventOnInitialized()
{
    IAdMediationService* svc = Service();
    if (!svc) return;
    svc->SetHasUserConsent(true);
    svc->SetVerboseLogging(false);
    svc->EventOnLoaded.Add(this, &AdMediationComp::Service_EventOnLoaded);
    svc->EventOnLoadFailed.Add(this, &AdMediationComp::Service_EventOnLoadFailed);
    svc->EventOnDisplayed.Add(this, &AdMediationComp::Service_EventOnDisplayed);
    svc->EventOnHidden.Add(this, &AdMediationComp::Service_EventOnHidden);
    svc->EventOnDisplayFailed.Add(this, &AdMediationComp::Service_EventOnDisplayFailed);
    svc->EventOnRewardReceived.Add(this, &AdMediationComp::Service_EventOnRewardReceived);
    // The loads come after the handlers above, so neither answer can arrive unheard.
    LoadRewarded();
    LoadInterstitial();
}

void AdMediationComp::UnsubscribeAll()
{
    IAdMediationService* svc = Service();
    if (!svc || !bSubscribed) return;
    // Cleared so that a repeated call, such as OnDestroy after an explicit one, returns early.
    bSubscribed = false;
    svc->EventOnInitialized.RemoveTarget(this);
    svc->EventOnLoaded.RemoveTarget(this);
    svc->EventOnLoadFailed.RemoveTarget(this);
    svc->EventOnDisplayed.RemoveTarget(this);
    svc->EventOnHidden.RemoveTarget(this);
    svc->EventOnDisplayFailed.RemoveTarget(this);
    svc->EventOnRewardReceived.RemoveTarget(this);
}

void AdMediationComp::OnDestroy()
{
    UnsubscribeAll();
}

void AdMediationComp::LoadRewarded()
{
    if (IAdMediationService* svc = Service()) svc->LoadAd(EAdFormat::Rewarded, RewardedUnitId);
}

void AdMediationComp::LoadInterstitial()
{
    if (IAdMediationService* svc = Service()) svc->LoadAd(EAdFormat::Interstitial, InterstitialUnitId);
}

bool AdMediationComp::IsReady(bool bIsRewarded) const
{
    IAdMediationService* svc = Service();
    // A service that has not finished starting counts as having no ad, without being asked about
    // the unit.
    if (!svc || !svc->IsInitialized()) return false;
    return bIsRewarded ? svc->IsAdReady(EAdFormat::Rewarded, RewardedUnitId)
                       : svc->IsAdReady(EAdFormat::Interstitial, InterstitialUnitId);
}

void AdMediationComp::ShowRewarded()
{
    if (!IsReady(true)) return;
    // The flags are set before ShowAd, so a notification raised during the call finds them current
    // and its own changes are not overwritten afterwards.
    bShowingRewarded = true;
    bRewardedFailed = false;
    Service()->ShowAd(EAdFormat::Rewarded, RewardedUnitId);
}

bool AdMediationComp::ShowInterstitial()
{
    if (!IsReady(false)) return false;
    bShowingInterstitial = true;
    bInterstitialFailed = false;
    Service()->ShowAd(EAdFormat::Interstitial, InterstitialUnitId);
    return true;
}

void AdMediationComp::ShowBanner(bool bShow)
{
    if (IAdMediationService* svc = Service()) svc->ShowBanner(BannerUnitId, bShow);
}

bool AdMediationComp::IsShowedAd(const FAdInfo& Info) const
{
    // With no recorded ad the answer is false, whatever the creative.
    return ShowedInfo && ShowedInfo->CreativeIdentifier == Info.CreativeIdentifier;
}

void AdMediationComp::Service_EventOnLoaded(EAdFormat Format, const FAdInfo& Info)
{
    if (Format == EAdFormat::Rewarded)
    {
        // Recorded already at loading, because an ad that fails to display may never report being
        // displayed, and Service_EventOnDisplayFailed still has to recognise it.
        ShowedInfo = Info;
        onAdLoadedEvent.Raise(true);
    }
    else if (Format == EAdFormat::Interstitial)
        onAdLoadedEvent.Raise(false);
}

void AdMediationComp::Service_EventOnLoadFailed(EAdFormat Format, const std::string&,
                                                const std::string& Error)
{
    // Each failure schedules its own retry.
    if (Format == EAdFormat::Rewarded)
        Invoke("LoadRewarded", ReloadDelaySeconds, [this] { LoadRewarded(); });
    else if (Format == EAdFormat::Interstitial)
    {
        Invoke("LoadInterstitial", ReloadDelaySeconds, [this] { LoadInterstitial(); });
        Log::Warning("OnInterstitialFailedEvent", Error);
    }
}

void AdMediationComp::Service_EventOnDisplayed(EAdFormat Format, const FAdInfo& Info)
{
    if (Format == EAdFormat::Rewarded) ShowedInfo = Info;
}

void AdMediationComp::Service_EventOnRewardReceived(EAdFormat Format, const FAdInfo& Info)
{
    if (Format != EAdFormat::Rewarded) return;
    // Compared before the reset, which would otherwise make the answer false every time. The empty
    // record then tells Service_EventOnHidden that this show has already finished, so closing the
    // ad raises no second onFinishAdsEvent.
    const bool bOurs = IsShowedAd(Info);
    ShowedInfo.reset();
    onFinishAdsEvent.Raise(bOurs);
}

void AdMediationComp::Service_EventOnHidden(EAdFormat Format, const FAdInfo& Info)
{
    if (Format == EAdFormat::Rewarded)
    {
        // The flags change before the events go out: listeners read IsShowing and
        // LastDismissWasFailure from inside their handlers.
        bShowingRewarded = false;
        bRewardedFailed = false;
        if (IsShowedAd(Info))
        {
            // Closed before the reward.
            ShowedInfo.reset();
            onFinishAdsEvent.Raise(false);
        }
        // Raised after a rewarded close with or without a reward, and after onFinishAdsEvent, so
        // listeners see the outcome first.
        onRewardedDismissedEvent.Raise();
        LoadRewarded();
    }
    else if (Format == EAdFormat::Interstitial)
    {
        bShowingInterstitial = false;
        bInterstitialFailed = false;
        LoadInterstitial();
        onInterDismissedEvent.Raise();
    }
}

void AdMediationComp::Service_EventOnDisplayFailed(EAdFormat Format, const FAdInfo& Info,
                                                   const std::string& Error)
{
    if (Format == EAdFormat::Rewarded)
    {
        Log::Warning("RewardedAd Failed To Display! Error " + Error, GetGameObject().GetName());
        bShowingRewarded = false;
        // Set before onRewardedDismissedEvent, whose listeners use it to tell a failure from a
        // close. It stays set until the next rewarded show or close.
        bRewardedFailed = true;
        // The ad that was loaded still pays: its failure is not the player's doing.
        const bool bOurs = IsShowedAd(Info);
        ShowedInfo.reset();
        onFinishAdsEvent.Raise(bOurs);
        onRewardedDismissedEvent.Raise();
        LoadRewarded();
    }
    else if (Format == EAdFormat::Interstitial)
    {
        bShowingInterstitial = false;
        bInterstitialFailed = true;
        // The replacement is requested before the listeners run; the failed ad itself is not shown
        // again.
        LoadInterstitial();
        onInterDismissedEvent.Raise();
        Log::Warning("InterstitialFailedToDisplayEvent", Error);
    }
}

} // namespace Tarsel
