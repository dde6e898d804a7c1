/*
 * Passes game events on to two components on the same game object: level results go to event
 * analytics, watched advertisements to attribution. Init has to run first, because it finds both
 * components and starts their services; until then the facade's calls do nothing. A missing
 * component is logged once in Init and its events are then dropped silently, while the other
 * component keeps working.
 */
#include "game/services/analytics/Analytics.h"

#include "framework/core/FrameworkSettings.h"

namespace Tarsel
{
using namespace Engine;
using AnalyticsServices::IntParams;
using AnalyticsServices::TextParams;

// ---- event analytics ----------------------------------------------------------------------------

void EventAnalyticsComp::Init()
{
    // A null service is allowed here; SendCustomEvent tests for it and logs each event it cannot
    // send.
    ServiceInstance = AnalyticsServices::EventService();
}

void EventAnalyticsComp::LevelStart(int Games)
{
    // Goes through SendCustomEvent, as LevelEnd does, to share its null check and its flush. Both
    // events carry level_count, so a start can be matched with its finish.
    SendCustomEvent("level_start", {{"level_count", Games}});
}

void EventAnalyticsComp::LevelEnd(int Score, int Seconds, int Games)
{
    SendCustomEvent("level_finish", {{"score", Score}, {"time", Seconds}, {"level_count", Games}});
}

void EventAnalyticsComp::SendCustomEvent(std::string_view EventName, const IntParams& Params)
{
    if (!ServiceInstance)
    {
        Log::Error("[ERROR] The event analytics service instance is missing; \"" + std::string(EventName) +
                       "\" is not sent",
                   GetGameObject().GetName());
        return;
    }
    ServiceInstance->ReportEvent(EventName, Params);
    // Flushing after each event means that none waits for a later one to be sent.
    ServiceInstance->Flush();
}

// ---- attribution --------------------------------------------------------------------------------

void AttributionComp::Init()
{
    Service = AnalyticsServices::AttributionService();
    Service->SetDebugLog(true);
    // Passing `this` makes the component the receiver of the conversion and app-open callbacks,
    // which is why OnDestroy has to withdraw it.
    Service->Init(Pelorin::FrameworkSettings::Get().AttributionDevKey, {}, this);
    Service->Start();
    Log::Info("Attribution service initialised", GetGameObject().GetName());
}

void AttributionComp::OnRewardedShown(std::string_view Placement)
{
    // The parameters hold owned strings, so the view is copied; "revive" is sent as Placement =
    // "revive". Service is null before Init and after OnDestroy, and the event is then skipped.
    if (Service) Service->SendEvent("RV_finish", {{"Placement", std::string(Placement)}});
}

void AttributionComp::OnInterShown()
{
    if (Service) Service->SendEvent("IT_finish", {});
}

void AttributionComp::GameStart()
{
    if (Service) Service->SendEvent("CombatStart", {});
}

void AttributionComp::GameEnd(int Place, int Kills)
{
    if (Service)
        Service->SendEvent("CombatEnd", {{"Place", std::to_string(Place)}, {"Kills", std::to_string(Kills)}});
}

// Received data is of no use to the game; failures go to the service's own log.
void AttributionComp::OnConversionDataSuccess(const TextParams&) {}
void AttributionComp::OnConversionDataFail(const std::string& Error)
{
    if (Service) Service->LogMessage("OnConversionDataFail: " + Error);
}
void AttributionComp::OnAppOpenAttribution(const TextParams&) {}
void AttributionComp::OnAppOpenAttributionFailure(const std::string& Error)
{
    if (Service) Service->LogMessage("OnAppOpenAttributionFailure: " + Error);
}

void AttributionComp::OnDestroy()
{
    // Initialising again with a null listener withdraws this component, so callbacks no longer
    // reach a destroyed object. It has to come before the reset, which gives up the pointer.
    if (Service) Service->Init({}, {}, nullptr);
    Service.reset();
}

// ---- facade -------------------------------------------------------------------------------------

void Analytics::Init()
{
    AnalyticsServices::InstallReport();
    // The member has the same name as its type, so the type needs the Tarsel:: prefix inside this
    // class.
    AttributionComp = GetComponent<Tarsel::AttributionComp>();
    if (Tarsel::AttributionComp* a = AttributionComp.Get())
        a->Init();
    else
        Log::Error("[ERROR] The attribution component is missing; attribution events are off",
                   GetGameObject().GetName());

    EventAnalyticsComp = GetComponent<Tarsel::EventAnalyticsComp>();
    Tarsel::EventAnalyticsComp* e = EventAnalyticsComp.Get();
    if (!e)
    {
        Log::Error("[ERROR] The event analytics service is not initialised: no component",
                   GetGameObject().GetName());
        // Attribution is already set up by now, so leaving here costs only the level events.
        return;
    }
    e->Init();
    Log::Info("Event analytics service initialised", GetGameObject().GetName());
}

void Analytics::LevelStart(int Games)
{
    if (Tarsel::EventAnalyticsComp* e = EventAnalyticsComp.Get()) e->LevelStart(Games);
}

void Analytics::LevelEnd(int Score, int Seconds, int Games)
{
    if (Tarsel::EventAnalyticsComp* e = EventAnalyticsComp.Get()) e->LevelEnd(Score, Seconds, Games);
}

// The placement matters only for rewarded ads; for an interstitial it is dropped and the event
// goes out without parameters.
void Analytics::VideoAdWatched(bool bIsRewarded, std::string_view Placement)
{
    Tarsel::AttributionComp* a = AttributionComp.Get();
    if (!a) return;
    if (bIsRewarded)
        a->OnRewardedShown(Placement);
    else
        a->OnInterShown();
}

} // namespace Tarsel
