// Analytics: the one facade the game reports through. It finds its two service components on its own
// object when started (Init) and forwards each report to the component that handles it; a missing
// component disables only its own reports. Reports are fire-and-forget: nothing is stored or retried.
//
// Events: "level_start" {"level_count"} when a match starts, "level_finish" {"score", "time",
// "level_count"} at game over (both carry the number of matches finished before that match, so one
// match's two events carry the same count), "RV_finish" {"Placement"} when a rewarded advertisement
// ends, "IT_finish" when an interstitial is dismissed.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/Engine.h"
#include "game/services/analytics/AnalyticsServices.h"

namespace Tarsel
{

/// Talks to the event analytics service.
class EventAnalyticsComp : public Engine::ComponentT<EventAnalyticsComp>
{
public:
    EventAnalyticsComp() { bReceivesUpdate = false; }
    EventAnalyticsComp(const EventAnalyticsComp& o) : Engine::ComponentT<EventAnalyticsComp>(o) {}

    /// The service's shared instance; none until Init.
    std::shared_ptr<AnalyticsServices::IEventService> ServiceInstance;

    void Init();
    /// "level_start" {"level_count": Games}, then the buffer is sent.
    void LevelStart(int Games);
    /// "level_finish" {"score", "time", "level_count"} in that order, then the buffer is sent.
    void LevelEnd(int Score, int Seconds, int Games);
    /// Reports the event; without a service instance it logs an error and sends nothing.
    void SendCustomEvent(std::string_view EventName, const AnalyticsServices::IntParams& Params = {});
};

/// Talks to the attribution service and receives its callbacks.
class AttributionComp : public Engine::ComponentT<AttributionComp>,
                        public AnalyticsServices::IAttributionReceiver
{
public:
    AttributionComp() { bReceivesUpdate = false; }
    AttributionComp(const AttributionComp& o) : Engine::ComponentT<AttributionComp>(o) {}

    /// Debug logging on, the service initialised with the developer key (the setting
    /// TARSEL_ATTRIBUTION_KEY / "AttributionDevKey") and this component as receiver, then started.
    void Init();
    void OnRewardedShown(std::string_view Placement);
    void OnInterShown();
    void GameStart();
    void GameEnd(int Place, int Kills);

    void OnConversionDataSuccess(const AnalyticsServices::TextParams& Data) override;
    void OnConversionDataFail(const std::string& Error) override;
    void OnAppOpenAttribution(const AnalyticsServices::TextParams& Data) override;
    void OnAppOpenAttributionFailure(const std::string& Error) override;

    void OnDestroy() override;

private:
    std::shared_ptr<AnalyticsServices::IAttributionService> Service;
};

class Analytics : public Engine::ComponentT<Analytics>
{
public:
    Analytics() { bReceivesUpdate = false; }
    Analytics(const Analytics& o) : Engine::ComponentT<Analytics>(o) {}

    Engine::Ref<Tarsel::AttributionComp> AttributionComp;
    Engine::Ref<Tarsel::EventAnalyticsComp> EventAnalyticsComp;

    /// Starts the attribution component, then the event component (each looked up on this object;
    /// a missing one is logged and skipped).
    void Init();
    void LevelStart(int Games);
    void LevelEnd(int Score, int Seconds, int Games);
    /// Rewarded: "RV_finish" with the placement; otherwise "IT_finish". Only with an attribution
    /// component (without one nothing is sent or logged).
    void VideoAdWatched(bool bIsRewarded, std::string_view Placement);
};

} // namespace Tarsel
