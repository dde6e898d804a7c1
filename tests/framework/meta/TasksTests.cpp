// Daily tasks: generation by difficulty with its rounding, expiry at midnight UTC under the fixed
// clock, the master's start, progress relay, claims that survive a restart, and the reward road
// starting over after its last level.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/meta/progress/AProgress.h"
#include "framework/meta/progress/ProgressConfigSO.h"
#include "framework/meta/tasks/ATaskMaster.h"
#include "framework/meta/tasks/TaskConfigSO.h"
#include "framework/persistence/Persistence.h"
#include "tests/framework/FrameworkTestSupport.h"

namespace P = Pelorin;
using D = P::FTask::EDifficulty;
using S = P::FTask::EState;
using PelorinTest::At;

namespace
{
// Builds a prototype whose two number pairs are ranges: `lo`..`hi` for the target and `rlo`..`rhi`
// for the reward. Generation draws from them and leaves the upper end out, so equal ends make the
// result predictable.
P::FTask Proto(std::string uid, int lo, int hi, int rlo, int rhi, S state = S::NEW)
{
    P::FTask t;
    t.UID = uid;
    // This is the one implementation name that CountingFactory accepts; with another name the
    // factory returns null and the task gets no implementation.
    t.ImplUID = "COUNT";
    t.State = state;
    t.Progress = P::Item("Task", uid, lo, hi);
    t.Reward = P::Item("Resource", "SOFT", rlo, rhi);
    return t;
}

/// Road of three levels (0, 20, 50) with a coin reward each.
std::shared_ptr<P::ProgressConfigSO> Road()
{
    auto so = std::make_shared<P::ProgressConfigSO>();
    so->Key = "Road";
    // Each level pays its requirement plus 5, that is 5, 25 and 55 coins. Level 0 requires
    // nothing, so it can be claimed from the start.
    for (int req : {0, 20, 50})
        so->Levels.push_back({req, P::Item("Resource", "SOFT", req + 5)});
    return so;
}

// Gives each test its own configuration, which it may edit freely. OnLoaded comes last because it
// examines AllTasks; a test that changes that list has to call it again.
std::shared_ptr<P::TaskConfigSO> Config()
{
    auto c = std::make_shared<P::TaskConfigSO>();
    // Fixed ranges give Eat a target of 10 paying 5 and Play a target of 3 paying 8 at EASY.
    // Together they pay 13, which stays below the 20 that road level 1 requires.
    c->AllTasks = {Proto("Eat", 10, 10, 5, 5), Proto("Play", 3, 3, 8, 8),
                   Proto("Off", 1, 1, 1, 1, S::DISABLED)};
    // Entries are found by the difficulty's position, EASY first, and hold the target multiplier
    // before the reward multiplier. HARD and beyond have no entry here.
    c->DifficultyMultipliers = {{1, 1}, {1.5f, 2}};
    // Three daily entries against two in the first pack let a test tell from the size of a set
    // which way it was made.
    c->TasksDifficultiesBlueprint = {D::EASY, D::MEDIUM, D::EASY};
    c->FirstTasksPack = {"Eat", "Play"};
    c->RewardRoadConfig = Road();
    c->OnLoaded();
    return c;
}

/// Counts whatever the test reports; remembers its subscriptions.
struct CountingTask : P::ATaskImplementation
{
    // Points at the factory's counter, which every task it makes shares, so the factory must
    // outlive its tasks.
    int* Subscribed;
    explicit CountingTask(int* subscribed) : Subscribed(subscribed) {}
    // Counting up and down makes the total the number of tasks now listening, and it returns to 0
    // only if each subscription is also ended.
    void ToggleSubscrptionToEvents(bool on) override { *Subscribed += on ? 1 : -1; }
};

struct CountingFactory : P::TaskImplementationFactory
{
    int Subscribed = 0;
    std::unique_ptr<P::ATaskImplementation> GetImplementation(const std::shared_ptr<P::FTask>& t) override
    {
        if (t->ImplUID != "COUNT") return nullptr;
        auto impl = std::make_unique<CountingTask>(&Subscribed);
        // The implementation holds the same task object as the save record, not a copy. Progress
        // reported here is therefore visible through SaveData without any transfer.
        impl->CurrentTaskState = t;
        return impl;
    }
};

class DailyTasks : public PelorinTest::WorldTest
{
protected:
    // Belongs to the fixture and not to the master, so its count runs on across Restart and can
    // show what a destroyed master left subscribed.
    std::shared_ptr<CountingFactory> Factory = std::make_shared<CountingFactory>();

    /// A master started as the game would start one: fresh component, configuration, BeginPlay.
    P::ATaskMaster& Start()
    {
        P::ATaskMaster& m = P::ATaskMaster::I();
        // The configuration has to be in place before BeginPlay, which draws the task set and sets
        // up the road from it.
        m.AllTasks = Config();
        m.BeginPlay(Factory);
        return m;
    }
    /// Ends the running master as leaving the game does.
    void Restart() { P::ATaskMaster::Destroy(true); }
    // Usable only after Start. The road belongs to the running master's save data, so it is
    // fetched anew after each Restart.
    static P::AProgress& RoadOf(P::ATaskMaster& m) { return *m.SaveData->RewardRoad; }
    /// Completes task `index` through its implementation.
    static void Complete(P::ATaskMaster& m, int index)
    {
        // Reports the whole target as one step, which completes a task from any amount of zero or
        // more. An index without an active implementation changes nothing.
        for (auto& impl : m.ActiveTasks)
            if (impl->CurrentTaskState->Index == index)
                impl->UpdateProgress(impl->CurrentTaskState->Progress->MaxAmount);
    }
};
} // namespace

TEST_F(DailyTasks, GenerationScalesByDifficultyRoundingHalvesToEven)
{
    struct Case
    {
        int Lo, Hi, RLo, RHi;
        D Difficulty;
        int Target, Reward;
    };
    // MEDIUM multiplies by (1.5, 2); a difficulty without a multiplier entry gives 1 and 1.
    const Case cases[] = {{11, 12, 5, 5, D::MEDIUM, 16, 10},
                          {13, 13, 5, 6, D::MEDIUM, 20, 10},
                          {4, 4, 3, 3, D::EASY, 4, 3},
                          {10, 20, 5, 5, D::VERY_HARD, 1, 1},
                          {0, 0, 0, 0, D::EASY, 1, 1}};
    auto cfg = Config();
    for (const Case& c : cases)
    {
        // For 11..12 only 11 can be drawn, and 11 * 1.5 = 16.5 rounds to the even 16; 13 * 1.5 =
        // 19.5 rounds to the even 20. VERY_HARD yields a target and a reward of 1 whatever its
        // range, and a drawn 0 is raised to 1.
        P::FTask proto = Proto("X", c.Lo, c.Hi, c.RLo, c.RHi);
        auto t = cfg->GenerateNewFromProto(&proto, c.Difficulty, 7);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->Progress->MaxAmount, c.Target) << c.Lo;
        EXPECT_EQ(t->Progress->Amount, 0);
        // Amount and maximum are equal: the prototype's reward range has been settled into one
        // fixed payment.
        EXPECT_EQ(*t->Reward, P::Item("Resource", "SOFT", c.Reward, c.Reward)) << c.Lo;
        EXPECT_EQ(t->State, S::NEW);
        EXPECT_EQ(t->Difficulty, c.Difficulty);
        EXPECT_EQ(t->Index, 7);
    }
    // Target range 10..20 at MEDIUM: r in 10..19 (upper end excluded), 1.5 r rounded.
    std::set<int> allowed, seen;
    // The ten draws give 15, 16, 18, 20, 21, 22, 24, 26, 27 and 28. The gaps come from the factor
    // and the rounding, so 17 or 19 would be a mistake.
    for (int r = 10; r < 20; ++r)
        allowed.insert(Engine::Mathf::RoundToInt(1.5f * float(r)));
    P::FTask proto = Proto("X", 10, 20, 5, 5);
    // With ten equally likely draws, 400 rounds miss a given value with a chance of about 0.9^400,
    // so the comparison of whole sets does not fail by luck.
    for (int i = 0; i < 400; ++i)
        seen.insert(cfg->GenerateNewFromProto(&proto, D::MEDIUM, 0)->Progress->MaxAmount);
    EXPECT_EQ(seen, allowed);
    // 28 comes from the highest draw, 19 (28.5 to even), while 30 would need the excluded 20.
    EXPECT_EQ(seen.count(28), 1u);
    EXPECT_EQ(seen.count(30), 0u);

    // A null prototype is answered with null and one log line, not a crash.
    EXPECT_EQ(cfg->GenerateNewFromProto(nullptr, D::EASY, 0), nullptr);
    EXPECT_EQ(Logged("Unable to generate task!"), 1u);
}

TEST_F(DailyTasks, SetsFollowTheirListsAndSkipDisabledPrototypes)
{
    auto cfg = Config();
    // The order differs from AllTasks, so the checks below can tell that the pack's own order
    // decides the places.
    cfg->FirstTasksPack = {"Play", "Unknown", "Eat"};
    auto first = cfg->GenerateForNewUser();
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0]->UID, "Play");
    EXPECT_NE(first[1]->UID, "Off") << "an unknown UID draws a random prototype, never a disabled one";
    EXPECT_EQ(first[2]->UID, "Eat");
    for (int p = 0; p < 3; ++p)
    {
        EXPECT_EQ(first[std::size_t(p)]->Index, p);
        EXPECT_EQ(first[std::size_t(p)]->Difficulty, D::EASY);
    }
    auto daily = cfg->GenerateNewTasks();
    ASSERT_EQ(daily.size(), 3u);
    EXPECT_EQ(daily[1]->Difficulty, D::MEDIUM);
    // If disabled prototypes took part, a third of the draws would be "Off", and a hundred draws
    // without one would be next to impossible.
    for (int i = 0; i < 100; ++i)
        EXPECT_NE(cfg->GenerateByDifficulty(D::EASY, 0)->UID, "Off");

    // Without a blueprint the daily set is empty and the reason is logged; callers get an empty
    // list.
    cfg->TasksDifficultiesBlueprint.clear();
    EXPECT_TRUE(cfg->GenerateNewTasks().empty());
    EXPECT_EQ(Logged("Unable to generate new tasks!"), 1u);

    // The second "Eat" has a target of 1 against the first one's 10, so the amount read below
    // shows which of the two was kept.
    cfg->AllTasks.push_back(Proto("Eat", 1, 1, 1, 1));
    cfg->OnLoaded();
    EXPECT_EQ(Logged("Duplicated Tasks! Eat"), 1u);
    EXPECT_EQ(cfg->Get("Eat")->Progress->Amount, 10) << "the first of a duplicated UID stays";
    cfg->AllTasks.clear();
    cfg->OnLoaded();
    EXPECT_EQ(Logged("Tasks config is empty!"), 1u);
    EXPECT_EQ(cfg->GenerateByDifficulty(D::EASY, 0), nullptr);
}

TEST_F(DailyTasks, SetExpiresAtMidnightUtcAndWhenDatedAhead)
{
    P::FUserTasks set;
    // The set holds real tasks, so in the table below the dates alone decide whether it is valid.
    set.Data = Config()->GenerateNewTasks();
    struct Case
    {
        Engine::DateTime Created, Now;
        bool Valid;
    };
    // The calendar day counts, not the age: a set made at 23:59 is stale one minute later, while
    // one made at 00:00 lasts almost 24 hours.
    const Case cases[] = {
        {At(2024, 3, 7, 23, 59), At(2024, 3, 7, 23, 59, 59), true},
        {At(2024, 3, 7, 23, 59), At(2024, 3, 8, 0, 0), false},
        {At(2024, 3, 7, 0, 0), At(2024, 3, 7, 23, 59, 59), true},
        {At(2024, 3, 9, 12, 0), At(2024, 3, 7, 12, 0), false}, // the clock was moved back
        {Engine::DateTime::Zero(), At(2024, 3, 7, 12, 0), false},
    };
    for (const Case& c : cases)
    {
        set.Created = c.Created;
        Engine::Clock::SetFixedUtc(c.Now);
        EXPECT_EQ(set.Valid(), c.Valid) << set.Created.ToIso() << " at " << c.Now.ToIso();
    }
    // Today's date rules out expiry, leaving the null entry as the only reason for the set to be
    // refused.
    set.Created = Engine::Clock::UtcNow();
    set.Data.push_back(nullptr);
    EXPECT_FALSE(set.Valid()) << "a missing task";
}

TEST_F(DailyTasks, MasterStartsNewPlayerThenRenewsTheSetOnALaterDay)
{
    P::ATaskMaster& m = Start();
    ASSERT_TRUE(m.SaveData);
    ASSERT_EQ(m.SaveData->Data.size(), 2u) << "the first pack";
    EXPECT_EQ(m.SaveData->Created, Engine::Clock::UtcNow());
    EXPECT_EQ(m.ActiveTasks.size(), 2u);
    EXPECT_EQ(Factory->Subscribed, 2);
    EXPECT_FALSE(Engine::Prefs::HasKey("TaskMasterSaveKey_cr")) << "nothing saved by the start";
    // Leaves a record for the next start to find. A player with a record gets the blueprint's
    // three tasks on a new day, one without gets the first pack.
    m.Save();
    const std::string saved = P::Persistence::ToJsonText(*m.SaveData);
    // A backward search limited to position 0 is a test for a prefix. It pins the order of the
    // saved fields and the stored numbers, 1 for NEW and 0 for EASY.
    EXPECT_EQ(
        saved.rfind(R"({"Data":[{"Index":0,"UID":"Eat","ImplUID":"COUNT","State":1,"Difficulty":0,)", 0), 0u)
        << saved;
    EXPECT_NE(saved.find(R"("Created":"2024-03-07T09:05:59Z")"), std::string::npos) << saved;
    Restart();
    EXPECT_EQ(Factory->Subscribed, 0) << "a destroyed master stops its implementations";

    // The clock moves before Start because the start judges the saved set. Less than 15 hours have
    // passed since 09:05:59, but the UTC day is another.
    Engine::Clock::SetFixedUtc(At(2024, 3, 8, 0, 1));
    P::ATaskMaster& next = Start();
    EXPECT_EQ(next.SaveData->Data.size(), 3u) << "a daily set by the blueprint";
    EXPECT_EQ(next.SaveData->Created, At(2024, 3, 8, 0, 1));
}

TEST_F(DailyTasks, ProgressIsRelayedAndCompletesTheTask)
{
    P::ATaskMaster& m = Start();
    std::vector<std::string> relayed;
    Engine::EventToken token = Engine::EventToken::Make();
    m.EventTaskProgress.Add(token, [&](const P::FTask& t) { relayed.push_back(t.UID); });
    auto& impl = *m.ActiveTasks[0];
    // Eat needs 10, so 9 leaves it open and the next 3 bring it to 12.
    impl.UpdateProgress(9);
    EXPECT_EQ(impl.CurrentTaskState->State, S::NEW);
    impl.UpdateProgress(3);
    EXPECT_EQ(impl.CurrentTaskState->State, S::COMPLETE);
    EXPECT_EQ(impl.CurrentTaskState->Progress->Amount, 12) << "progress keeps counting past the target";
    // A negative step is logged but still applied, 12 - 1 = 11, and it is relayed like the others,
    // hence three entries below.
    impl.UpdateProgress(-1);
    EXPECT_EQ(Logged("Negative progress? Is it right?"), 1u);
    EXPECT_EQ(m.SaveData->Get(0)->Progress->Amount, 11) << "the record shares the task";
    EXPECT_EQ(relayed, (std::vector<std::string>{"Eat", "Eat", "Eat"}));
    // The handler refers to the local `relayed`, so it must be gone before the test body ends.
    m.EventTaskProgress.Remove(token);
}

TEST_F(DailyTasks, ClaimedRewardsAndRoadLevelsSurviveARestart)
{
    P::ATaskMaster& m = Start();
    EXPECT_EQ(m.ClaimReward(0), std::nullopt);
    EXPECT_EQ(Logged("Unable to get reward! Wrong state: NEW"), 1u);
    // Set by hand to show that IDLE is refused as NEW is, each with its state named in the log.
    m.SaveData->Get(1)->State = S::IDLE;
    EXPECT_EQ(m.ClaimReward(1), std::nullopt);
    EXPECT_EQ(Logged("Unable to get reward! Wrong state: IDLE"), 1u);
    EXPECT_EQ(m.ClaimReward(5), std::nullopt);
    EXPECT_EQ(Logged("Unable to claim reward on task Index: 5"), 1u);

    Complete(m, 0);
    EXPECT_EQ(m.ClaimReward(0), P::Item("Resource", "SOFT", 5, 5));
    // Play's progress is still 0 here, so the claim goes by the state and does not compare the
    // amounts again.
    m.SaveData->Get(1)->State = S::COMPLETE;
    EXPECT_EQ(m.ClaimReward(1), P::Item("Resource", "SOFT", 8, 8));
    // Claimed rewards also move the road: 5 + 8 = 13, enough for level 0 but short of the 20 for
    // level 1.
    EXPECT_EQ(RoadOf(m).CurrentAmount, 13);
    // False does not mean refused: the claim is recorded, as ClaimedReward shows below. True is
    // returned when the claim makes the road start over.
    EXPECT_FALSE(m.ClaimRewardRoad(0));
    EXPECT_FALSE(m.ClaimRewardRoad(1)) << "level 1 is not reached";
    EXPECT_EQ(RoadOf(m).ClaimedReward, 0);

    Restart();
    // The clock has not moved, so the stored set is still valid and comes back instead of a new
    // one.
    P::ATaskMaster& again = Start();
    EXPECT_EQ(again.SaveData->Get(0)->State, S::REWARD_CLAIMED);
    EXPECT_EQ(again.ClaimReward(0), std::nullopt) << "a claimed task cannot be claimed twice";
    EXPECT_EQ(RoadOf(again).CurrentAmount, 13);
    EXPECT_EQ(RoadOf(again).ClaimedReward, 0) << "the road claim was saved";
    EXPECT_TRUE(again.ActiveTasks.empty()) << "claimed tasks run no implementation";
}

TEST_F(DailyTasks, RoadStartsOverAfterItsLastLevel)
{
    P::ATaskMaster& m = Start();
    // 60 passes the last requirement of 50, which puts all three levels within reach.
    RoadOf(m).ReportProgress(60);
    EXPECT_FALSE(m.ClaimRewardRoad(1));
    EXPECT_TRUE(m.ClaimRewardRoad(2));
    EXPECT_EQ(Logged("Init new reward road!"), 1u);
    // The surplus over 50 is not carried into the new road, and -1 stands for no level claimed
    // yet.
    EXPECT_EQ(RoadOf(m).CurrentAmount, 0);
    EXPECT_EQ(RoadOf(m).ClaimedReward, -1);
    Restart();
    // Drops the lines captured so far, so the closing check for errors covers only the starts that
    // follow.
    Engine::Log::ClearCapture();
    EXPECT_EQ(RoadOf(Start()).ClaimedReward, -1) << "the restarted road was saved";
    Restart();

    // A road kept at its last level from an older save: unclaimed, it waits without an error; fully
    // claimed, the start begins it over.
    P::Persistence::SaveEncrypted("Road_Progress", 70);
    // The key prefix is the Key given in Road(). These values are written while no master runs, so
    // the next Start reads them.
    P::Persistence::SaveEncrypted("Road_Level", 2);
    // Rewards 0 and 1 count as claimed and 2 is still open, so the road must stay as it is.
    P::Persistence::SaveEncrypted("Road_RwdIndex", 1);
    EXPECT_EQ(RoadOf(Start()).CurrentLevel, 2);
    Restart();
    P::Persistence::SaveEncrypted("Road_RwdIndex", 2);
    P::AProgress& road = RoadOf(Start());
    EXPECT_EQ(road.CurrentAmount, 0);
    EXPECT_EQ(road.ClaimedReward, -1);
    EXPECT_EQ(LoggedAt(Engine::LogLevel::Error), 0u);
}

TEST_F(DailyTasks, ReplacedTaskKeepsPlaceAndDifficultyAndIsSaved)
{
    P::ATaskMaster& m = Start();
    // The first pack is all EASY; a different value shows that the replacement takes its
    // difficulty from the old task.
    m.SaveData->Get(1)->Difficulty = D::MEDIUM;
    auto fresh = m.ReplaceTask(1);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->Index, 1);
    EXPECT_EQ(fresh->Difficulty, D::MEDIUM);
    EXPECT_EQ(m.SaveData->Get(1), fresh.get());
    EXPECT_EQ(m.ActiveTasks.size(), 2u);
    // The new implementation goes to the end of the list, so positions in ActiveTasks need not
    // match task indices.
    EXPECT_EQ(m.ActiveTasks.back()->CurrentTaskState, fresh);
    // Still 2: the replaced task stopped listening and its successor started.
    EXPECT_EQ(Factory->Subscribed, 2);
    // Reads the stored record apart from the running master, which proves that the replacement
    // itself saved.
    EXPECT_EQ(P::ATaskMaster::Load("TaskMasterSaveKey")->Get(1)->UID, fresh->UID);
    EXPECT_EQ(m.ReplaceTask(9), nullptr);
}

TEST_F(DailyTasks, ConfigAssetProblemsAreNamedAndTheShippedOneReadsCleanly)
{
    auto shipped = P::TaskConfigSO::LoadAsset("Config/TasksConfig.json");
    ASSERT_NE(shipped, nullptr);
    EXPECT_EQ(LoggedAt(Engine::LogLevel::Error), 0u);
    ASSERT_NE(shipped->RewardRoadConfig, nullptr);
    EXPECT_FALSE(shipped->GenerateNewTasks().empty());
    // An unknown UID in the pack would be replaced by a random task at run time, so a misspelt one
    // is caught here.
    for (const std::string& uid : shipped->FirstTasksPack)
        EXPECT_NE(shipped->Get(uid), nullptr) << uid;

    // Tasks A to C each carry one mistake: a state out of range, an amount above its maximum, a
    // missing reward. D is valid even without a "State".
    const char* json = R"({"AllTasks":[
        {"UID":"A","State":7,"Progress":{"Amount":1,"MaxAmount":2},"Reward":{"Amount":1,"MaxAmount":1}},
        {"UID":"B","Progress":{"Amount":5,"MaxAmount":2},"Reward":{"Amount":1,"MaxAmount":1}},
        {"UID":"C","Progress":{"Amount":1,"MaxAmount":2}},
        {"UID":"D","Progress":{"Amount":1,"MaxAmount":2},"Reward":{"Amount":1,"MaxAmount":1}}],
      "DifficultyMultipliers":[[1,1],[-2,1],"x"], "TasksDifficultiesBlueprint":[0,4], "RewardRoadConfig":""})";
    P::TaskConfigSO so;
    std::vector<std::string> problems;
    // Reading succeeds in spite of bad entries; they are collected in `problems` and the good ones
    // are kept.
    ASSERT_TRUE(P::TaskConfigSO::FromJson(*P::JsonRead::Parse(json), so, problems));
    const char* expected[] = {"task 0: task \"State\" must be 0 .. 4",
                              "task 1 \"Progress\" must give",
                              "task 2 has no \"Reward\"",
                              "difficulty multiplier 1 must be",
                              "difficulty multiplier 2 must be",
                              "not a difficulty 0 .. 3",
                              "\"RewardRoadConfig\" names no progress ladder"};
    // Stops the test on a different count, since the loop below pairs problems and expectations by
    // position.
    ASSERT_EQ(problems.size(), std::size(expected));
    for (std::size_t i = 0; i < problems.size(); ++i)
        EXPECT_NE(problems[i].find(expected[i]), std::string::npos) << problems[i];
    ASSERT_EQ(so.AllTasks.size(), 1u);
    EXPECT_EQ(so.AllTasks[0].UID, "D");
    EXPECT_EQ(so.DifficultyMultipliers.size(), 3u) << "bad entries keep the later difficulties in place";
}
