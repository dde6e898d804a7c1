// What the game needs of an advertisement mediation service, as an interface a real service's
// adapter or our own stand-in implements.
//
// A service is initialised once with its key and reports completion; it keeps at most one ad per
// unit loaded; every operation answers later through the notifications below, on the main thread.
// Units are addressed by their identifier and their format (rewarded, interstitial, banner).
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Event.h"

namespace Tarsel
{

enum class EAdFormat
{
    Rewarded,
    Interstitial,
    Banner
};

/// The service's description of one loaded or displayed ad.
struct FAdInfo
{
    std::string AdUnitId;
    /// Assigned by the service to each ad creative; tells which ad a notification is about.
    std::string CreativeIdentifier;
    std::string NetworkName;
};

class IAdMediationService
{
public:
    virtual ~IAdMediationService() = default;

    /// Starts the service with its key; EventOnInitialized follows when it is ready.
    virtual void Initialize(std::string_view ServiceKey) = 0;
    virtual bool IsInitialized() const = 0;
    virtual void SetHasUserConsent(bool bConsent) = 0;
    virtual void SetVerboseLogging(bool bVerbose) = 0;

    /// Asks for an ad of the unit; EventOnLoaded or EventOnLoadFailed follows (or, for a load that is
    /// still under way, nothing new).
    virtual void LoadAd(EAdFormat Format, std::string_view AdUnitId) = 0;
    virtual bool IsAdReady(EAdFormat Format, std::string_view AdUnitId) const = 0;
    /// Shows the unit's loaded ad; the ad's notifications follow (displayed, reward, hidden) or
    /// EventOnDisplayFailed.
    virtual void ShowAd(EAdFormat Format, std::string_view AdUnitId) = 0;
    virtual void ShowBanner(std::string_view AdUnitId, bool bShow) = 0;

    Engine::Event<> EventOnInitialized;
    Engine::Event<EAdFormat, const FAdInfo&> EventOnLoaded;
    Engine::Event<EAdFormat, const std::string& /*AdUnitId*/, const std::string& /*Error*/> EventOnLoadFailed;
    Engine::Event<EAdFormat, const FAdInfo&> EventOnDisplayed;
    Engine::Event<EAdFormat, const FAdInfo&> EventOnHidden;
    Engine::Event<EAdFormat, const FAdInfo&, const std::string& /*Error*/> EventOnDisplayFailed;
    Engine::Event<EAdFormat, const FAdInfo&> EventOnRewardReceived;
};

} // namespace Tarsel
