/*
 * Keeps one shared instance of each analytics service in a replaceable slot and supplies local
 * versions that turn events into JSON text. Event-service reports wait in memory until Flush,
 * while attribution events go to the file at once; both raise the same per-name counts as soon as
 * they are reported. The run report reads those counts, so it can include events that have not
 * reached the file yet. Slots and counts are static and have no lock, so they must not be changed
 * from several threads at the same time.
 */
#include "game/services/analytics/AnalyticsServices.h"

#include <filesystem>
#include <fstream>

#include "engine/app/Report.h"
#include "engine/core/DateTime.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"

namespace Tarsel::AnalyticsServices
{
namespace
{
// The transparent comparator lets find take a string_view, so counting a name seen before builds
// no string.
std::map<std::string, int, std::less<>>& Counts()
{
    static std::map<std::string, int, std::less<>> c;
    return c;
}

/// Appends one line and flushes; a file that cannot be written is reported once per run.
void AppendLine(const std::string& Line)
{
    const std::string path = LogFilePath();
    if (path.empty()) return;
    // The stream lives for one call, so no handle stays open between events; binary mode keeps the
    // line ending a single newline character.
    std::ofstream out(path, std::ios::app | std::ios::binary);
    if (out) out << Line << '\n';
    if (out) out.flush();
    static bool bReported = false;
    if (!out && !bReported)
    {
        bReported = true;
        Engine::Log::Error("[ERROR] Analytics events cannot be written to " + path);
    }
}

std::string EventLine(std::string_view Service, std::string_view Name, Engine::Json Params)
{
    Engine::Json j = Engine::Json::object();
    j["time"] = Engine::Clock::UtcNow().ToIso();
    j["service"] = std::string(Service);
    j["event"] = std::string(Name);
    j["params"] = std::move(Params);
    // An indent of -1 gives one compact line, as a file of one event per line needs. The replace
    // handler substitutes broken UTF-8 in names or parameters, where the default handler would
    // throw.
    return j.dump(-1, ' ', false, Engine::Json::error_handler_t::replace);
}

void Count(std::string_view Name)
{
    auto it = Counts().find(Name);
    if (it == Counts().end())
        Counts().emplace(std::string(Name), 1);
    else
        ++it->second;
}

class LocalEventService final : public IEventService
{
public:
    void ReportEvent(std::string_view Name, const IntParams& Params) override
    {
        Engine::Json p = Engine::Json::object();
        for (const auto& [k, v] : Params)
            p[k] = v;
        // The line is finished here, so its time is that of the report and not of the later Flush.
        Buffer.push_back(EventLine("events", Name, std::move(p)));
        Count(Name);
    }
    void Flush() override
    {
        for (const std::string& line : Buffer)
            AppendLine(line);
        Buffer.clear();
    }

private:
    std::vector<std::string> Buffer;
};

class LocalAttributionService final : public IAttributionService
{
public:
    void SetDebugLog(bool bOn) override { bDebug = bOn; }
    void Init(std::string_view, std::string_view, IAttributionReceiver* R) override { Receiver = R; }
    // Answers from inside the call, so the receiver must be ready for its callback before Start.
    // Without an earlier Init there is no receiver and nothing happens.
    void Start() override
    {
        // A desktop install is never attributed to a campaign: the conversion data says so.
        if (Receiver) Receiver->OnConversionDataSuccess({{"af_status", "Organic"}});
    }
    void SendEvent(std::string_view Name, const TextParams& Params) override
    {
        Engine::Json p = Engine::Json::object();
        for (const auto& [k, v] : Params)
            p[k] = v;
        AppendLine(EventLine("attribution", Name, std::move(p)));
        Count(Name);
        if (bDebug) Engine::Log::Info("Attribution event: " + std::string(Name), "AttributionService");
    }
    void LogMessage(std::string_view Message) override
    {
        Engine::Log::Warning(Message, "AttributionService");
    }

private:
    IAttributionReceiver* Receiver = nullptr;
    bool bDebug = false;
};

std::shared_ptr<IEventService>& EventSlot()
{
    static std::shared_ptr<IEventService> s;
    return s;
}
std::shared_ptr<IAttributionService>& AttributionSlot()
{
    static std::shared_ptr<IAttributionService> s;
    return s;
}
} // namespace

// Made on first request. After SetEventService with a null pointer, the next call makes a new
// instance with an empty buffer; the counts carry on, since they live outside the service.
std::shared_ptr<IEventService> EventService()
{
    if (!EventSlot()) EventSlot() = std::make_shared<LocalEventService>();
    return EventSlot();
}

std::shared_ptr<IAttributionService> AttributionService()
{
    if (!AttributionSlot()) AttributionSlot() = std::make_shared<LocalAttributionService>();
    return AttributionSlot();
}

void SetEventService(std::shared_ptr<IEventService> Service)
{
    EventSlot() = std::move(Service);
}
void SetAttributionService(std::shared_ptr<IAttributionService> Service)
{
    AttributionSlot() = std::move(Service);
}

const std::map<std::string, int, std::less<>>& SentCounts()
{
    return Counts();
}

std::string LogFilePath()
{
    const std::string& dir = Engine::Prefs::DataDir();
    if (dir.empty()) return {};
    return (std::filesystem::path(dir) / "analytics.jsonl").string();
}

void ResetCounts()
{
    Counts().clear();
}

void InstallReport()
{
    // The provider captures nothing and reads the counts when it is called, so it can be installed
    // before the first event.
    Engine::Report::AddProvider("analytics",
                                [](Engine::Json& report)
                                {
                                    Engine::Json& a = report["analytics"];
                                    Engine::Json events = Engine::Json::object();
                                    for (const auto& [name, n] : Counts())
                                        events[name] = n;
                                    a["events"] = std::move(events);
                                    // Every match start is answered by its finish, except a match
                                    // still running when the run ends.
                                    const auto count = [](std::string_view n) {
                                        auto it = Counts().find(n);
                                        return it == Counts().end() ? 0 : it->second;
                                    };
                                    // Three starts and two finishes give 1; a name that was not
                                    // reported counts as 0.
                                    a["levels_unfinished"] = count("level_start") - count("level_finish");
                                    a["file"] = LogFilePath();
                                });
}

} // namespace Tarsel::AnalyticsServices
