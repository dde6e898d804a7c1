// StandInAdService: our own advertisement service behind the mediation interface, so the game shows
// advertisements where no outside service exists. Its ads are our own cards (UIAdCard) with art from
// the generator, in the player's language.
//
// Loads take LoadDelaySeconds of real time (SlowLoadDelaySeconds in the slow mode); the no-fill mode
// fails every load, the display-failure mode fails every show, and the hanging mode never finishes a
// load. Every notification arrives on a later frame, never inside the call that caused it. Nothing
// here draws from the game's random source, so advertisements never change how a match plays.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "engine/Engine.h"
#include "game/services/ads/AdMediation.h"
#include "game/services/ads/AdsSettings.h"

namespace Tarsel
{

class UIAdCard;

class StandInAdService : public Engine::ComponentT<StandInAdService>, public IAdMediationService
{
public:
    /// The creatives the stand-in shows, in turn.
    static constexpr std::array<const char*, 3> Creatives{"WormRush", "ChestHunt", "SkinParade"};
    static constexpr const char* NetworkName = "Tarsel house ads";

    StandInAdService() = default;
    StandInAdService(const StandInAdService& o)
        : Engine::ComponentT<StandInAdService>(o), IAdMediationService(o)
    {
    }

    /// Taken from AdsSettings when created; tests may change it before the first load.
    AdsSettings Settings;

    void Initialize(std::string_view ServiceKey) override;
    bool IsInitialized() const override { return bInitialized; }
    void SetHasUserConsent(bool bConsent) override { bUserConsent = bConsent; }
    void SetVerboseLogging(bool bVerbose) override { bVerboseLogging = bVerbose; }
    void LoadAd(EAdFormat Format, std::string_view AdUnitId) override;
    bool IsAdReady(EAdFormat Format, std::string_view AdUnitId) const override;
    void ShowAd(EAdFormat Format, std::string_view AdUnitId) override;
    void ShowBanner(std::string_view AdUnitId, bool bShow) override;

    UIAdCard* Card() const;
    bool HasUserConsent() const { return bUserConsent; }
    bool IsLoading(EAdFormat Format) const;

    void OnCreate() override;
    void OnDestroy() override;

private:
    enum class EState
    {
        Idle,
        Loading,
        Ready,
        Showing
    };
    struct FUnit
    {
        std::string Id;
        EState State = EState::Idle;
        FAdInfo Ad;
    };
    FUnit& UnitOf(EAdFormat Format) { return Format == EAdFormat::Rewarded ? Rewarded : Interstitial; }
    const FUnit& UnitOf(EAdFormat Format) const
    {
        return Format == EAdFormat::Rewarded ? Rewarded : Interstitial;
    }
    Engine::Routine LoadRoutine(EAdFormat Format);
    /// Runs `fn` on the next frame.
    void Post(std::function<void()> fn);
    Engine::Routine PostRoutine(std::function<void()> fn);
    void Card_EventOnCountdownDone(EAdFormat Format, const FAdInfo& Info);
    void Card_EventOnClosed(EAdFormat Format, const FAdInfo& Info);

    Engine::Ref<UIAdCard> CardRef;
    FUnit Rewarded;
    FUnit Interstitial;
    bool bInitialized = false;
    bool bUserConsent = false;
    bool bVerboseLogging = true;
    bool bBannerShown = false;
    size_t NextCreative = 0;
};

} // namespace Tarsel
