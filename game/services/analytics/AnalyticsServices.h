// The two outside analytics services the game reports to, as interfaces a platform SDK can implement,
// and the desktop stand-in that implements both.
//
// The event service takes named events with integer parameters and sends its buffer on Flush; the
// attribution service takes named events with text parameters and answers through four callbacks.
// EventService() / AttributionService() are the shared instances the game's components reach; until a
// platform build installs its own they are the stand-in.
//
// The stand-in appends one JSON line per event to "analytics.jsonl" in the data folder and flushes the
// file at every line:
//   {"time":"2026-12-25T04:41:07Z","service":"events","event":"level_start","params":{"level_count":0}}
// "service" is "events" or "attribution". Without a data folder (memory-only preferences) nothing is
// written. Every event is also counted by name for the run report.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Tarsel::AnalyticsServices
{

using IntParams = std::vector<std::pair<std::string, long long>>;
using TextParams = std::vector<std::pair<std::string, std::string>>;

class IEventService
{
public:
    virtual ~IEventService() = default;
    /// Buffers one event.
    virtual void ReportEvent(std::string_view Name, const IntParams& Params) = 0;
    /// Sends the buffered events now.
    virtual void Flush() = 0;
};

/// What the attribution service calls back. Received data arrives as text pairs.
class IAttributionReceiver
{
public:
    virtual ~IAttributionReceiver() = default;
    virtual void OnConversionDataSuccess(const TextParams& Data) = 0;
    virtual void OnConversionDataFail(const std::string& Error) = 0;
    virtual void OnAppOpenAttribution(const TextParams& Data) = 0;
    virtual void OnAppOpenAttributionFailure(const std::string& Error) = 0;
};

class IAttributionService
{
public:
    virtual ~IAttributionService() = default;
    virtual void SetDebugLog(bool bOn) = 0;
    /// `Receiver` must outlive the service's use of it (the caller stops the service or replaces the
    /// receiver before it goes away).
    virtual void Init(std::string_view DevKey, std::string_view AppId, IAttributionReceiver* Receiver) = 0;
    virtual void Start() = 0;
    virtual void SendEvent(std::string_view Name, const TextParams& Params) = 0;
    /// The service's own log (failures reported by callbacks go here).
    virtual void LogMessage(std::string_view Message) = 0;
};

/// The shared instances (the stand-in unless replaced).
std::shared_ptr<IEventService> EventService();
std::shared_ptr<IAttributionService> AttributionService();
/// Replaces the shared instances (a platform build, tests); none restores the stand-in.
void SetEventService(std::shared_ptr<IEventService> Service);
void SetAttributionService(std::shared_ptr<IAttributionService> Service);

/// Events sent through the stand-in so far, by name.
const std::map<std::string, int, std::less<>>& SentCounts();
/// The stand-in's file: "analytics.jsonl" in the preferences' data folder, empty when there is none.
std::string LogFilePath();
/// Forgets the counts (tests).
void ResetCounts();
/// Adds the "analytics" section (event counts, the file) to the run report (once).
void InstallReport();

} // namespace Tarsel::AnalyticsServices
