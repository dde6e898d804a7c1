/*
 * Gates ad requests, runs one at a time and keeps figures per placement. An accepted request is
 * stored in AnalyticsInfo, which marks the manager busy. A rewarded request then waits for a
 * reachability check, while an interstitial goes straight on; both pass through OnPingComplete,
 * which tests readiness again and starts the show. The wrapper's finish and dismissal events come
 * back to the AdMediation_ handlers, which count the outcome, restart the cooldown and release the
 * request. Init must run first, since without a wrapper requests are refused.
 */
#include "game/services/ads/AdsManager.h"

#include <memory>

#include "engine/app/Report.h"
#include "framework/net/ServerConnection.h"
#include "game/services/ads/AdMediationComp.h"
#include "game/services/ads/AdsSettings.h"

namespace Tarsel
{
using namespace Engine;

// The figures belong to the program rather than to one manager, so they outlive it and the report
// can read them without holding a manager. The transparent comparison lets FiguresOf search by
// string_view without building a string.
std::map<std::string, AdsManager::FPlacementFigures, std::less<>>& AdsManager::Figures()
{
    static std::map<std::string, FPlacementFigures, std::less<>> f;
    return f;
}

AdsManager::FPlacementFigures& AdsManager::FiguresOf(std::string_view Placement)
{
    auto& all = Figures();
    auto it = all.find(Placement);
    // An unknown placement starts with all counts at zero. References into a std::map stay valid
    // when other entries are added, so callers may hold the result while new placements appear.
    if (it == all.end()) it = all.emplace(std::string(Placement), FPlacementFigures{}).first;
    return it->second;
}

double AdsManager::Now() const
{
    return Time::TimeSinceStart();
}

void AdsManager::Init(AdsHost InHost)
{
    Host = std::move(InHost);
    // A wrapper already on the object is reused, which lets it be configured, for example with
    // UseService, before this Init starts it.
    AdMediationComp* med = GetComponent<AdMediationComp>();
    if (!med) med = GetGameObject().AddComponent<AdMediationComp>();
    AdMediation = med;
    med->Init();
    // The manager's handlers come first, so its bookkeeping runs before any caller's callback.
    med->onFinishAdsEvent.Add(this, &AdsManager::AdMediation_OnFinishAds);
    med->onAdLoadedEvent.Add(this, &AdsManager::AdMediation_OnAdLoaded);
    med->onInterDismissedEvent.Add(this, &AdsManager::AdMediation_OnInterDismissed);
    med->onRewardedDismissedEvent.Add(this, &AdsManager::AdMediation_OnRewardedDismissed);
    // Puts the last show one full cooldown in the past. With 60 the value is -60, so at clock 0.5
    // the elapsed time is 60.5, which exceeds 60 and passes.
    LastInterShown = -CooldownBetweenInterstitials;

    // The callback captures nothing and reads only static data, so it stays usable after this
    // manager is destroyed.
    Report::AddProvider("ads",
                        [](Json& report)
                        {
                            Json& a = report["ads"];
                            a["mode"] = std::string(ToString(AdsSettings::Get().Mode));
                            FPlacementFigures total;
                            Json places = Json::object();
                            for (const auto& [name, f] : Figures())
                            {
                                places[name] = {
                                    {"requests", f.Requests},       {"refused", f.Refused},
                                    {"unavailable", f.Unavailable}, {"shows", f.Shows()},
                                    {"rewards", f.Rewards},         {"no_rewards", f.NoRewards},
                                    {"closes", f.Closes},           {"display_failures", f.DisplayFailures}};
                                // The raw counts are summed and Shows() is derived from the sums:
                                // 5 started and 1 display failure give 4 shows, the same as adding
                                // up the placements.
                                total.Requests += f.Requests;
                                total.Refused += f.Refused;
                                total.Unavailable += f.Unavailable;
                                total.Started += f.Started;
                                total.Rewards += f.Rewards;
                                total.NoRewards += f.NoRewards;
                                total.Closes += f.Closes;
                                total.DisplayFailures += f.DisplayFailures;
                            }
                            a["placements"] = std::move(places);
                            a["requests"] = total.Requests;
                            a["refused"] = total.Refused;
                            a["unavailable"] = total.Unavailable;
                            a["shows"] = total.Shows();
                            a["rewards"] = total.Rewards;
                            a["no_rewards"] = total.NoRewards;
                            a["closes"] = total.Closes;
                            a["display_failures"] = total.DisplayFailures;
                        });
}

void AdsManager::OnDestroy()
{
    // The wrapper may already be gone when the manager is destroyed, and then there is nothing to
    // detach from.
    if (AdMediationComp* med = AdMediation.Get())
    {
        med->onFinishAdsEvent.Remove(this, &AdsManager::AdMediation_OnFinishAds);
        med->onInterDismissedEvent.Remove(this, &AdsManager::AdMediation_OnInterDismissed);
        med->onAdLoadedEvent.Remove(this, &AdsManager::AdMediation_OnAdLoaded);
        med->onRewardedDismissedEvent.Remove(this, &AdsManager::AdMediation_OnRewardedDismissed);
    }
}

bool AdsManager::InterAllowedToShow() const
{
    if (Host.HasAdsfree && Host.HasAdsfree()) return false;
    // The comparison is strict: with a cooldown of 60 started at second 100, second 160 is still
    // refused and 160.5 is allowed.
    if (!(Now() - LastInterShown > CooldownBetweenInterstitials)) return false;
    // Without a GamesPlayed function the count is 0, which is below the minimum of 4, so
    // interstitials stay off.
    const int games = Host.GamesPlayed ? Host.GamesPlayed() : 0;
    return games >= MinGamesForInterstitial;
}

bool AdsManager::IsReadyFor(bool bRewarded) const
{
    const AdMediationComp* med = AdMediation.Get();
    if (!med) return false;
    // Only interstitials are held to the ads-free, cooldown and games rules; a rewarded ad needs
    // readiness alone.
    if (!bRewarded && !InterAllowedToShow()) return false;
    return med->IsReady(bRewarded);
}

bool AdsManager::HasLoadedAd(bool bIsRewarded) const
{
    return IsReadyFor(bIsRewarded);
}

bool AdsManager::IsBusy() const
{
    const AdMediationComp* med = AdMediation.Get();
    // Both halves are needed. AnalyticsInfo covers the wait before the show, but a reward clears
    // it while the ad is still on screen; from then until the close, IsShowing keeps the manager
    // busy.
    return AnalyticsInfo.has_value() || (med && med->IsShowing());
}

bool AdsManager::TryShowAd(IAdUsing* User, std::string_view Placement, bool bRewarded)
{
    // Counted before any check, so refused requests appear in Requests as well as in Refused.
    FPlacementFigures& f = FiguresOf(Placement);
    ++f.Requests;
    AdMediationComp* med = AdMediation.Get();
    // A second request while one runs would leave two callers subscribed to one ad: refused.
    if (!med || IsBusy() || !IsReadyFor(bRewarded))
    {
        ++f.Refused;
        return false;
    }
    // Callbacks are added only after acceptance, so a refusal leaves no subscription behind. User
    // is null when the token overload has already added its own.
    if (User)
    {
        if (bRewarded)
        {
            med->onFinishAdsEvent.Add(User, &IAdUsing::OnFinishAds);
            med->onRewardedDismissedEvent.Add(User, &IAdUsing::OnAdDismissed);
        }
        else
            med->onInterDismissedEvent.Add(User, &IAdUsing::OnAdDismissed);
    }
    // From here IsBusy is true. The last argument is provisional: OnPingComplete sets HasInternet.
    AnalyticsInfo = Tarsel::AnalyticsInfo(std::string(Placement), bRewarded, false);
    // An interstitial skips the check, so its show starts inside this call. If it cannot start,
    // the dismissal is deferred, so the caller still receives true first.
    if (!bRewarded)
        OnPingComplete(true);
    else
    {
        // A wait left from an earlier request would otherwise complete this one with the wrong
        // answer.
        if (PingHandle) StopRoutine(PingHandle);
        // The check answers into state shared with the wait, which may go on without it (see
        // MaxPingSeconds); a late answer then lands in state nobody reads any more.
        auto answer = std::make_shared<std::optional<bool>>();
        StartRoutine(Pelorin::ServerConnection::Ping([answer](bool ok) { *answer = ok; }));
        PingHandle = StartRoutine(PingRoutine(answer));
    }
    return true;
}

bool AdsManager::TryShowAd(EventToken Token, std::function<void(bool)> OnFinishAds,
                           std::function<void()> OnAdDismissed, std::string_view Placement, bool bRewarded)
{
    FPlacementFigures& f = FiguresOf(Placement);
    AdMediationComp* med = AdMediation.Get();
    // The same checks as in the other overload are made here first, because the callbacks may be
    // added only once acceptance is known. A refusal is counted here and an acceptance by the call
    // at the end, so each request is counted once.
    if (!med || IsBusy() || !IsReadyFor(bRewarded))
    {
        ++f.Requests;
        ++f.Refused;
        return false;
    }
    if (bRewarded)
    {
        if (OnFinishAds) med->onFinishAdsEvent.Add(Token, std::move(OnFinishAds));
        if (OnAdDismissed) med->onRewardedDismissedEvent.Add(Token, std::move(OnAdDismissed));
    }
    else if (OnAdDismissed)
        med->onInterDismissedEvent.Add(Token, std::move(OnAdDismissed));
    // The null pointer, cast to choose the other overload, makes it add no further callbacks.
    return TryShowAd(static_cast<IAdUsing*>(nullptr), Placement, bRewarded);
}

Routine AdsManager::PingRoutine(std::shared_ptr<std::optional<bool>> Answer)
{
    const double start = Time::UnscaledTimeSinceStart();
    // The wait's predicate captures only trivially copyable values: the parameter keeps the answer alive.
    const std::optional<bool>* answer = Answer.get();
    // An answer after 0.1 seconds is held until 0.25, one after 1.2 seconds ends the wait at about
    // 1.2, and with none it ends at 3. Unscaled time keeps the wait running while game time is
    // slowed or paused.
    co_await Wait::Until(
        [answer, start]
        {
            const double waited = Time::UnscaledTimeSinceStart() - start;
            return waited >= MaxPingSeconds || (answer->has_value() && waited >= MinPingSeconds);
        });
    // Cleared before completing, because a callback raised from OnPingComplete may make a new
    // request, and TryShowAd would then try to stop this very routine.
    PingHandle = {};
    OnPingComplete(answer->value_or(false));
}

void AdsManager::OnPingComplete(bool HasInternet)
{
    if (!AnalyticsInfo) return;
    // The result is only recorded; a failed check does not block the show, which depends on
    // readiness alone.
    AnalyticsInfo->HasInternet = HasInternet;
    AdMediationComp* med = AdMediation.Get();
    const bool bRewarded = AnalyticsInfo->bIsRewarded;
    // Tested again because the ad may have stopped being ready during the wait.
    if (med && IsReadyFor(bRewarded))
    {
        if (bRewarded)
        {
            // Kept separately because AdMediation_OnFinishAds clears AnalyticsInfo before the
            // rewarded dismissal arrives, and that dismissal still needs a placement to count
            // against.
            LastShownPlacement = AnalyticsInfo->Placement;
            ++FiguresOf(LastShownPlacement).Started;
            med->ShowRewarded();
            return;
        }
        if (HasLoadedAd(false))
        {
            LastShownPlacement = AnalyticsInfo->Placement;
            if (med->ShowInterstitial())
            {
                ++FiguresOf(LastShownPlacement).Started;
                return;
            }
        }
    }
    if (bRewarded)
    {
        // Stopped being ready during the check: the caller hears OnFinishAds(false).
        ++FiguresOf(AnalyticsInfo->Placement).Unavailable;
        // Released before the event is raised, so AdMediation_OnFinishAds returns at once: the
        // request counts as Unavailable and not as NoRewards, the host is told nothing and the
        // cooldown is not restarted.
        AnalyticsInfo.reset();
        if (med) med->onFinishAdsEvent.Raise(false);
        return;
    }
    // An interstitial that cannot be shown still ends with its dismissal (next frame, after the
    // caller has had its answer), or the caller would wait for it forever.
    ++FiguresOf(AnalyticsInfo->Placement).Unavailable;
    // With the request released, the deferred dismissal counts as neither a close nor a failure
    // and does not reach InterstitialFinished, but AdMediation_OnInterDismissed still restarts the
    // cooldown.
    AnalyticsInfo.reset();
    Invoke("InterNotShown", 0.0f,
           [this]
           {
               // Looked up again because the wrapper may be destroyed before the deferred call
               // runs.
               if (AdMediationComp* m = AdMediation.Get()) m->onInterDismissedEvent.Raise();
           });
}

void AdsManager::RestartCooldown()
{
    // With a cooldown of 0, the starting value of 0 from Init is left alone, so the elapsed time
    // stays above zero once the clock has moved.
    if (CooldownBetweenInterstitials > 0) LastInterShown = Now();
}

void AdsManager::AdMediation_OnFinishAds(bool bFlag)
{
    if (!AnalyticsInfo) return;
    // A copy, so the placement handed to the host stays valid even if its callback changes the
    // stored request.
    const Tarsel::AnalyticsInfo info = *AnalyticsInfo;
    FPlacementFigures& f = FiguresOf(info.Placement);
    ++(bFlag ? f.Rewards : f.NoRewards);
    // The host hears of every finished request, paid or not.
    if (Host.VideoAdWatched) Host.VideoAdWatched(info.bIsRewarded, info.Placement);
    RestartCooldown();
    AnalyticsInfo.reset();
}

void AdsManager::AdMediation_OnAdLoaded(bool bIsRewarded)
{
    if (bIsRewarded) OnNewAdLoadedEvent.Raise(true);
}

void AdsManager::AdMediation_OnInterDismissed()
{
    // Done before looking for a request, so interstitials started through ShowInterstitial, which
    // stores none, restart the cooldown too.
    RestartCooldown();
    const AdMediationComp* med = AdMediation.Get();
    if (AnalyticsInfo)
    {
        FPlacementFigures& f = FiguresOf(AnalyticsInfo->Placement);
        ++(med && med->LastDismissWasFailure(false) ? f.DisplayFailures : f.Closes);
        if (Host.InterstitialFinished) Host.InterstitialFinished();
    }
    AnalyticsInfo.reset();
}

void AdsManager::AdMediation_OnRewardedDismissed()
{
    // Empty when no show is waiting to be counted; clearing it at the end keeps one show from
    // being counted twice.
    if (LastShownPlacement.empty()) return;
    const AdMediationComp* med = AdMediation.Get();
    FPlacementFigures& f = FiguresOf(LastShownPlacement);
    ++(med && med->LastDismissWasFailure(true) ? f.DisplayFailures : f.Closes);
    LastShownPlacement.clear();
}

void AdsManager::Subscribe(IAdUsing* User, bool toSubscribe)
{
    AdMediationComp* med = AdMediation.Get();
    if (!med || !User) return;
    // The two directions differ: adding covers the rewarded events only, while removing also drops
    // the interstitial handler that TryShowAd or SubscribeInterDismissed may have added.
    if (toSubscribe)
    {
        med->onFinishAdsEvent.Add(User, &IAdUsing::OnFinishAds);
        med->onRewardedDismissedEvent.Add(User, &IAdUsing::OnAdDismissed);
        return;
    }
    med->onFinishAdsEvent.Remove(User, &IAdUsing::OnFinishAds);
    med->onRewardedDismissedEvent.Remove(User, &IAdUsing::OnAdDismissed);
    med->onInterDismissedEvent.Remove(User, &IAdUsing::OnAdDismissed);
}

void AdsManager::SubscribeInterDismissed(IAdUsing* User, bool toSubscribe)
{
    AdMediationComp* med = AdMediation.Get();
    if (!med || !User) return;
    if (toSubscribe)
        med->onInterDismissedEvent.Add(User, &IAdUsing::OnAdDismissed);
    else
        med->onInterDismissedEvent.Remove(User, &IAdUsing::OnAdDismissed);
}

void AdsManager::Unsubscribe(EventToken Token)
{
    AdMediationComp* med = AdMediation.Get();
    if (!med) return;
    med->onFinishAdsEvent.Remove(Token);
    med->onRewardedDismissedEvent.Remove(Token);
    med->onInterDismissedEvent.Remove(Token);
}

void AdsManager::ShowInterstitial()
{
    // This path stores no request, so the placement figures and InterstitialFinished are
    // untouched. IsBusy still reports the ad through the wrapper while it is on screen.
    if (!HasLoadedAd(false)) return;
    if (AdMediationComp* med = AdMediation.Get()) med->ShowInterstitial();
}

void AdsManager::RestartInterCooldown()
{
    RestartCooldown();
}

bool AdsManager::CanShowAdsFreeAfterInter()
{
    // The initial -1 makes the first call answer true and leaves the counter at 1. Calls two and
    // three raise it to 2 and 3, and the fourth answers true and resets it to 0. From then on
    // every fourth call is true: the 8th, the 12th and so on.
    if (IntersDismissedAmount < 0)
    {
        IntersDismissedAmount = 1;
        return true;
    }
    const int next = IntersDismissedAmount + 1;
    if (next > 3)
    {
        IntersDismissedAmount = 0;
        return true;
    }
    IntersDismissedAmount = next;
    return false;
}

void AdsManager::ShowHideBanner(bool bShowHide)
{
    // The banner appears only when the caller and both flags agree; otherwise the wrapper is told
    // to hide it.
    if (AdMediationComp* med = AdMediation.Get()) med->ShowBanner(bShowHide && bAdsOn && bCanShowBanner);
}

void AdsManager::CancelAds()
{
    // The flags are cleared as well as the banner hidden, so a later ShowHideBanner(true) keeps it
    // hidden. TryShowAd does not consult them, so rewarded and interstitial requests go on as
    // before.
    bAdsOn = false;
    bCanShowBanner = false;
    if (AdMediationComp* med = AdMediation.Get()) med->ShowBanner(false);
}

} // namespace Tarsel
