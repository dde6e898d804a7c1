// The analytics facade over services that a platform SDK would implement (here recorders): what each
// report sends, to which service, with which parameters, and what a missing component turns off.
#include <gtest/gtest.h>

#include "game/services/analytics/Analytics.h"
#include "tests/engine/scene/TestWorld.h"

using namespace Engine;
using namespace Tarsel;
using namespace Tarsel::AnalyticsServices;

namespace
{
// Plays both services in one object, so a single list keeps the order of events across them; the
// prefix of each entry tells which service received it.
struct Recorder final : IEventService, IAttributionService
{
    std::vector<std::string> Sent; ///< "service:event{params}" in order
    int Flushes = 0;
    bool bStarted = false;
    IAttributionReceiver* Receiver = nullptr;

    // Writes the parameters in the container's order, each closed by a semicolon: score 120 and
    // time 95 become "score=120;time=95;". The expected strings below depend on this form.
    void ReportEvent(std::string_view Name, const IntParams& P) override
    {
        std::string s = "events:" + std::string(Name) + "{";
        for (const auto& [k, v] : P)
            s += k + "=" + std::to_string(v) + ";";
        Sent.push_back(s + "}");
    }
    void Flush() override { ++Flushes; }
    void SetDebugLog(bool) override {}
    void Init(std::string_view, std::string_view, IAttributionReceiver* R) override { Receiver = R; }
    void Start() override { bStarted = true; }
    void SendEvent(std::string_view Name, const TextParams& P) override
    {
        std::string s = "attribution:" + std::string(Name) + "{";
        for (const auto& [k, v] : P)
            s += k + "=" + v + ";";
        Sent.push_back(s + "}");
    }
    void LogMessage(std::string_view) override {}
};

class AnalyticsFacade : public EngineTest::WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        Rec = std::make_shared<Recorder>();
        SetEventService(Rec);
        SetAttributionService(Rec);
    }
    // The two setters are global, so the recorder is taken out again here; otherwise it would stay
    // installed for the tests that follow.
    void TearDown() override
    {
        SetEventService(nullptr);
        SetAttributionService(nullptr);
        WorldTest::TearDown();
    }
    // Puts the chosen service components on the object before Init() runs. Leaving one out is how
    // the second test switches off a group of reports.
    Analytics* Make(bool bAttribution, bool bEvents)
    {
        GameObject* go = GameObject::Create("Analytics");
        if (bAttribution) go->AddComponent<AttributionComp>();
        if (bEvents) go->AddComponent<EventAnalyticsComp>();
        auto* a = go->AddComponent<Analytics>();
        a->Init();
        return a;
    }
    std::shared_ptr<Recorder> Rec;
};
} // namespace

TEST_F(AnalyticsFacade, EachReportGoesToItsService)
{
    Analytics* a = Make(true, true);
    EXPECT_TRUE(Rec->bStarted);
    EXPECT_NE(Rec->Receiver, nullptr);
    a->LevelStart(0);
    a->LevelEnd(120, 95, 0);
    a->VideoAdWatched(true, "revive");
    a->VideoAdWatched(false, "inter");
    // A rewarded ad carries its placement as a parameter, while an interstitial is sent with none,
    // even though "inter" was passed in.
    EXPECT_EQ(Rec->Sent, (std::vector<std::string>{"events:level_start{level_count=0;}",
                                                   "events:level_finish{score=120;time=95;level_count=0;}",
                                                   "attribution:RV_finish{Placement=revive;}",
                                                   "attribution:IT_finish{}"}));
    // LevelStart and LevelEnd make the two flushes; the two attribution reports add none.
    EXPECT_EQ(Rec->Flushes, 2) << "every event analytics event is sent at once";
}

TEST_F(AnalyticsFacade, MissingComponentsTurnOffOnlyTheirReports)
{
    Analytics* noAttribution = Make(false, true);
    // Cleared after Make(), so messages from the set-up do not count against the empty log
    // expected below.
    Log::ClearCapture();
    noAttribution->VideoAdWatched(true, "revive");
    EXPECT_TRUE(Rec->Sent.empty());
    EXPECT_TRUE(Log::Captured().empty()) << "nothing sent, nothing logged";
    noAttribution->LevelStart(3);
    EXPECT_EQ(Rec->Sent.size(), 1u);

    Rec->Sent.clear();
    // Cleared before Make() this time, because the message expected next is logged during Init().
    // It is counted before any report is made.
    Log::ClearCapture();
    Analytics* noEvents = Make(true, false);
    EXPECT_EQ(Log::CountContaining("event analytics service is not initialised"), 1u);
    noEvents->LevelStart(0);
    noEvents->LevelEnd(1, 2, 0);
    EXPECT_TRUE(Rec->Sent.empty());
    noEvents->VideoAdWatched(false, "inter");
    EXPECT_EQ(Rec->Sent, (std::vector<std::string>{"attribution:IT_finish{}"}));
}
