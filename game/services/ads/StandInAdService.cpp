/*
 * Imitates an advertisement network with two units, rewarded and interstitial, each moving from
 * Idle through Loading and Ready to Showing and back to Idle. LoadAd starts a timed routine that
 * makes the unit ready or fails it; ShowAd hands the ready ad to the card, whose events bring back
 * the reward and the closing. Results that are known inside a call are put off through Post. A
 * unit's state is changed before its event is raised, so a listener may load or show again at
 * once.
 */
#include "game/services/ads/StandInAdService.h"

#include "game/services/ads/UIAdCard.h"

namespace Tarsel
{
using namespace Engine;

void StandInAdService::OnCreate()
{
    // This is a copy, so a later AdsSettings::Reload or Set does not change a service that already
    // exists.
    Settings = AdsSettings::Get();
    UIAdCard* card = UIAdCard::Build();
    CardRef = card;
    card->EventOnCountdownDone.Add(this, &StandInAdService::Card_EventOnCountdownDone);
    card->EventOnClosed.Add(this, &StandInAdService::Card_EventOnClosed);
}

void StandInAdService::OnDestroy()
{
    if (UIAdCard* card = CardRef.Get())
    {
        card->EventOnCountdownDone.Remove(this, &StandInAdService::Card_EventOnCountdownDone);
        card->EventOnClosed.Remove(this, &StandInAdService::Card_EventOnClosed);
        // The card has a root object of its own that survives scene changes, so it would outlive
        // this service if it were not destroyed here.
        Destroy(&card->GetGameObject());
    }
}

UIAdCard* StandInAdService::Card() const
{
    return CardRef.Get();
}

void StandInAdService::Post(std::function<void()> fn)
{
    StartRoutine(PostRoutine(std::move(fn)));
}

// `fn` is taken by value so that it lives in the coroutine's frame; a reference could dangle by
// the time the next frame calls it.
Routine StandInAdService::PostRoutine(std::function<void()> fn)
{
    co_await Wait::NextFrame();
    fn();
}

void StandInAdService::Initialize(std::string_view)
{
    if (bInitialized) return;
    Log::Info("Stand-in advertisements start in the mode \"" + std::string(ToString(Settings.Mode)) + "\"",
              NetworkName);
    Post(
        [this]
        {
            // IsInitialized stays false until this frame, and turns true before the listeners run.
            bInitialized = true;
            EventOnInitialized.Raise();
        });
}

bool StandInAdService::IsLoading(EAdFormat Format) const
{
    return UnitOf(Format).State == EState::Loading;
}

void StandInAdService::LoadAd(EAdFormat Format, std::string_view AdUnitId)
{
    // UnitOf maps every format but Rewarded to the interstitial unit, so without this test a
    // banner request would occupy that unit.
    if (Format == EAdFormat::Banner) return;
    FUnit& unit = UnitOf(Format);
    // One ad per unit: a load under way, a loaded ad or one on screen makes a new request a no-op.
    if (unit.State != EState::Idle) return;
    unit.Id = std::string(AdUnitId);
    unit.State = EState::Loading;
    StartRoutine(LoadRoutine(Format));
}

Routine StandInAdService::LoadRoutine(EAdFormat Format)
{
    // Read before the wait, so changing Settings.Mode meanwhile does not alter the outcome of this
    // load.
    const EAdStandInMode mode = Settings.Mode;
    if (mode == EAdStandInMode::NeverLoads)
    {
        if (bVerboseLogging) Log::Info("Stand-in ad load started and will never finish", NetworkName);
        co_return; // the unit stays loading: IsAdReady stays false, so no caller ever waits for it
    }
    co_await Wait::UnscaledSeconds(mode == EAdStandInMode::SlowLoad ? Settings.SlowLoadDelaySeconds
                                                                    : Settings.LoadDelaySeconds);
    FUnit& unit = UnitOf(Format);
    if (unit.State != EState::Loading) co_return;
    if (mode == EAdStandInMode::NoFill)
    {
        unit.State = EState::Idle;
        // Copied because a listener may call LoadAd at once, which overwrites the unit's Id.
        const std::string id = unit.Id;
        EventOnLoadFailed.Raise(Format, id, "No fill");
        co_return;
    }
    // One counter serves both formats: loads number 0, 1, 2 and 3 get WormRush, ChestHunt,
    // SkinParade and WormRush again.
    unit.State = EState::Ready;
    // The creatives take turns; the game's random source is left to the game.
    unit.Ad = FAdInfo{unit.Id, Creatives[NextCreative++ % Creatives.size()], NetworkName};
    const FAdInfo ad = unit.Ad;
    EventOnLoaded.Raise(Format, ad);
}

// The unit is chosen by format alone; the identifier passed in plays no part.
bool StandInAdService::IsAdReady(EAdFormat Format, std::string_view) const
{
    return Format != EAdFormat::Banner && UnitOf(Format).State == EState::Ready;
}

void StandInAdService::ShowAd(EAdFormat Format, std::string_view AdUnitId)
{
    if (Format == EAdFormat::Banner) return;
    FUnit& unit = UnitOf(Format);
    if (unit.State != EState::Ready)
    {
        // The unit's state is left as it is, so a load under way carries on after this failure.
        const FAdInfo none{std::string(AdUnitId), {}, NetworkName};
        Post([this, Format, none] { EventOnDisplayFailed.Raise(Format, none, "No ad is loaded"); });
        return;
    }
    const FAdInfo ad = unit.Ad;
    UIAdCard* card = CardRef.Get();
    if (Settings.Mode == EAdStandInMode::DisplayFailure || !card || card->IsOpen())
    {
        // A failed display uses up the loaded ad, so the caller has to load again before the next
        // show.
        unit.State = EState::Idle;
        const std::string error = !card            ? "The ad card is missing"
                                  : card->IsOpen() ? "Another ad is on screen"
                                                   : "The stand-in fails every display (mode failshow)";
        Post([this, Format, ad, error] { EventOnDisplayFailed.Raise(Format, ad, error); });
        return;
    }
    unit.State = EState::Showing;
    card->Open(Format, ad,
               Format == EAdFormat::Rewarded ? Settings.RewardedSeconds : Settings.InterstitialSeconds);
    Post([this, Format, ad] { EventOnDisplayed.Raise(Format, ad); });
}

void StandInAdService::ShowBanner(std::string_view, bool bShow)
{
    bBannerShown = bShow;
}

void StandInAdService::Card_EventOnCountdownDone(EAdFormat Format, const FAdInfo& Info)
{
    // For an interstitial the end of the countdown only unlocks the close button, so nothing is
    // passed on.
    if (Format == EAdFormat::Rewarded) EventOnRewardReceived.Raise(Format, Info);
}

void StandInAdService::Card_EventOnClosed(EAdFormat Format, const FAdInfo& Info)
{
    // A rewarded ad closed early also ends here, without a reward event before it.
    UnitOf(Format).State = EState::Idle;
    EventOnHidden.Raise(Format, Info);
}

} // namespace Tarsel
