// The progress track: the level ladder and its intervals, the reward lists of a report, claims, and
// the three saved numbers under their keys.
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Prefs.h"
#include "framework/meta/progress/AProgress.h"
#include "framework/meta/progress/ProgressConfigSO.h"
#include "framework/persistence/Persistence.h"
#include "tests/framework/FrameworkTestSupport.h"

namespace P = Pelorin;

namespace
{
// A single amount with no range end, as level rewards are fixed.
P::Item Soft(int n)
{
    return P::Item("Resource", "SOFT", n);
}

/// Levels requiring 0, 100, 250, 500; every level but 2 has a reward of 10 x (level + 1) coins.
std::shared_ptr<P::ProgressConfigSO> Ladder(std::string key = "Road")
{
    auto so = std::make_shared<P::ProgressConfigSO>();
    so->Key = std::move(key);
    // The 7 and 8 are recognisable leftovers: where they show up in an interval, Init has not
    // computed one.
    so->ProgressItem = P::Item("Resource", "XP", 7, 8);
    // The size is read before the new level is added, so levels 0 to 3 get 10, 20, 30 and 40
    // coins. Level 2's 30 is then removed.
    for (int req : {0, 100, 250, 500})
        so->Levels.push_back({req, Soft(10 * (int(so->Levels.size()) + 1))});
    so->Levels[2].Reward.reset();
    return so;
}

// One call of the progress event. Reward tells three cases apart: no value when no level was
// gained, an empty list, and a filled one.
struct Report
{
    P::Item Interval;
    int Amount, Level, DeltaLevel;
    std::optional<std::vector<P::Item>> Reward;
};

struct ReportRecorder
{
    std::vector<Report> Reports;
    // The event passes the rewards by pointer, so the list is copied here to outlast the call, and
    // null becomes an optional without a value.
    void On(const P::Item& i, int amount, int level, int delta, const std::vector<P::Item>* reward)
    {
        Reports.push_back({i, amount, level, delta, reward ? std::optional(*reward) : std::nullopt});
    }
};

class Progress : public PelorinTest::FrameworkTest
{
protected:
    P::AProgress Track;
    ReportRecorder Rec;
    // The listener is added after Init, so only what happens later is recorded.
    void Start(int amount, std::shared_ptr<P::ProgressConfigSO> cfg = Ladder())
    {
        Track.Config = std::move(cfg);
        Track.Init(amount);
        Track.EventOnProgressChange.Add(&Rec, &ReportRecorder::On);
    }
};
} // namespace

TEST_F(Progress, LadderGivesLevelAndInterval)
{
    // Reaching the required amount is enough: 99 is level 0 and 100 is level 1. An amount below
    // the first requirement has level -1.
    struct Case
    {
        int Amount, Level, Lo, Hi;
    };
    // The last level has no next one: Init keeps the progress item's own numbers there.
    const Case cases[] = {{0, 0, 0, 100},     {99, 0, 0, 100}, {100, 1, 100, 250},
                          {499, 2, 250, 500}, {500, 3, 7, 8},  {-1, -1, 7, 8}};
    for (const Case& c : cases)
    {
        P::AProgress t;
        t.Config = Ladder();
        t.Init(c.Amount);
        EXPECT_EQ(t.CurrentLevel, c.Level) << c.Amount;
        EXPECT_EQ(t.CurrentInterval, P::Item("Resource", "XP", c.Lo, c.Hi)) << c.Amount;
        EXPECT_EQ(t.CurrentAmount, c.Amount);
    }
    // Both start at -1 to show that GetLevel writes them even when the ladder has no levels.
    int cur = -1, next = -1;
    P::ProgressConfigSO empty;
    EXPECT_EQ(empty.GetLevel(50, cur, next), -1);
    EXPECT_EQ(cur, 0);
    EXPECT_EQ(next, P::AProgress::NoNextLevel);
    // The last level has no upper end and -1 is no level, so neither has an interval to return.
    EXPECT_EQ(Ladder()->GetExpValesForLevel(3), std::nullopt);
    EXPECT_EQ(Ladder()->GetExpValesForLevel(-1), std::nullopt);
}

TEST_F(Progress, ReportListsRewardsOfLevelsPassedOver)
{
    // 90 + 20 = 110 crosses only the 100 mark. The level just reached is never in the list, so a
    // gain of one level leaves the list empty.
    Start(90);
    EXPECT_EQ(Track.ReportProgress(20), 1);
    ASSERT_EQ(Rec.Reports.size(), 1u);
    EXPECT_EQ(Rec.Reports[0].Interval, P::Item("Resource", "XP", 100, 250));
    EXPECT_EQ(Rec.Reports[0].Reward, std::vector<P::Item>{}) << "one level gained: an empty list";

    Rec.Reports.clear();
    P::AProgress& t = Track;
    t.Init(0);
    // From 0 to 300 the track passes level 1 and lands on level 2. The list holds the rewards
    // strictly between the old and the new level, here level 1's 20 coins.
    EXPECT_EQ(t.ReportProgress(300), 2);
    EXPECT_EQ(Rec.Reports.back().Reward, std::vector<P::Item>{Soft(20)})
        << "only level 1's; level 2's is its own";
    EXPECT_EQ(t.ReportProgress(1000), 1);
    EXPECT_EQ(Rec.Reports.back().Reward, std::vector<P::Item>{}) << "one level gained";
    // After a report the last level's interval runs from 500 to NoNextLevel, whereas Init would
    // leave 7..8.
    EXPECT_EQ(t.CurrentInterval, P::Item("Resource", "XP", 500, P::AProgress::NoNextLevel));
    EXPECT_EQ(t.ReportProgress(0), 0);
    EXPECT_EQ(Rec.Reports.back().Reward, std::nullopt);

    t.Init(0);
    // Levels 1 and 2 are passed over, but 2 has no reward; level 3's 40 coins are left out because
    // it is the level reached.
    EXPECT_EQ(t.ReportProgress(600), 3);
    EXPECT_EQ(Rec.Reports.back().Reward, (std::vector<P::Item>{Soft(20)}))
        << "levels without a reward skipped";
}

TEST_F(Progress, NegativeChangeLowersAmountButNeverTheLevel)
{
    Start(120);
    // 120 - 50 = 70 lies below level 1's requirement, yet the level and its interval stay. The
    // returned -1 is the computed difference, not a change that was applied.
    EXPECT_EQ(Track.ReportProgress(-50), -1);
    EXPECT_EQ(Track.CurrentLevel, 1);
    EXPECT_EQ(Track.CurrentAmount, 70);
    EXPECT_EQ(Track.CurrentInterval, P::Item("Resource", "XP", 100, 250));
    ASSERT_EQ(Rec.Reports.size(), 1u);
    EXPECT_EQ(Rec.Reports[0].DeltaLevel, -1);
    EXPECT_EQ(Rec.Reports[0].Reward, std::nullopt);
}

TEST_F(Progress, ClaimsOnlyRiseAndUnclaimedRewardsFollowThem)
{
    Start(300);
    // Everything from the level after the last claim up to the current one counts; level 2 has no
    // reward and adds nothing.
    EXPECT_EQ(Track.GetUnclaimedRewards(), (std::vector<P::Item>{Soft(10), Soft(20)})) << "levels 0, 1, 2";
    Track.ClaimReward(2);
    // A claim lower than the one already made is ignored, so rewards cannot become claimable
    // again.
    Track.ClaimReward(1);
    EXPECT_EQ(Track.ClaimedReward, 2);
    // With nothing left to claim the result has no value, rather than being an empty list.
    EXPECT_EQ(Track.GetUnclaimedRewards(), std::nullopt);
    EXPECT_EQ(Track.CurrentLevel, 2) << "claiming never changes the level";
}

TEST_F(Progress, SavesThreeNumbersUnderKeysOfTheLadder)
{
    Start(0, Ladder("K"));
    // Nothing is saved yet, so each of the three reads reports missing data and the track stays at
    // its starting values, with -1 for no claim.
    Track.Load();
    EXPECT_EQ(Track.CurrentAmount, 0);
    EXPECT_EQ(Track.CurrentLevel, 0);
    EXPECT_EQ(Track.ClaimedReward, -1);
    EXPECT_EQ(Logged("Found No Data"), 3u);

    Track.ReportProgress(260);
    Track.ClaimReward(1);
    Track.Save();
    // The stored keys end in _cr, while the persistence calls below take the key without it.
    for (const char* key : {"K_Progress_cr", "K_Level_cr", "K_RwdIndex_cr"})
        EXPECT_TRUE(Engine::Prefs::HasKey(key)) << key;
    EXPECT_EQ(P::Persistence::GetEncrypted<int>("K_Progress", 0), 260);
    EXPECT_EQ(P::Persistence::GetEncrypted<int>("K_Level", 0), 2);
    EXPECT_EQ(P::Persistence::GetEncrypted<int>("K_RwdIndex", 0), 1);

    // A second track with the same ladder key picks up the saved numbers. The interval is not
    // saved but worked out again from level 2, giving 250..500.
    P::AProgress again;
    again.Config = Ladder("K");
    again.Init(0);
    again.Load();
    EXPECT_EQ(again.CurrentAmount, 260);
    EXPECT_EQ(again.CurrentLevel, 2);
    EXPECT_EQ(again.ClaimedReward, 1);
    EXPECT_EQ(again.CurrentInterval, P::Item("Resource", "XP", 250, 500));
}

TEST_F(Progress, LoadAtTheLastLevelIsOpenEndedAndBadDataIsReported)
{
    // Only two of the three numbers are planted; the missing claim falls back to -1 and is no
    // error.
    P::Persistence::SaveEncrypted("Road_Progress", 640);
    P::Persistence::SaveEncrypted("Road_Level", 3);
    Start(0);
    Track.Load();
    EXPECT_EQ(Track.CurrentInterval, P::Item("Resource", "XP", 500, P::AProgress::NoNextLevel));
    EXPECT_EQ(LoggedAt(Engine::LogLevel::Error), 0u);

    // The ladder ends at level 3, so level 9 cannot be placed and the load is reported with all
    // three numbers.
    P::Persistence::SaveEncrypted("Road_Level", 9);
    Track.Load();
    EXPECT_EQ(
        Logged("Unable to initialize AProgress from save data!  Amount: 640  Level: 9  ClaimedReward: -1"),
        1u);

    // Without a key there is nowhere to store the numbers, so Save and Load each report it, which
    // makes 2.
    P::AProgress unkeyed;
    unkeyed.Config = Ladder("");
    unkeyed.Init(0);
    unkeyed.Save();
    unkeyed.Load();
    EXPECT_EQ(Logged("Empty save keys! Check progress config!"), 2u);
}

TEST_F(Progress, LadderAssetProblemsAreNamedAndTheShippedRoadReadsCleanly)
{
    struct Case
    {
        const char* Json;
        const char* Problem;
        // How many levels are kept: those read before the faulty one.
        std::size_t Levels;
    };
    const Case cases[] = {
        {R"({"Key":"A","Levels":[{"Required":0},{"Required":-4}]})",
         "level 1: \"Required\" must be 0 .. 999999998", 1},
        {R"({"Key":"A","Levels":[{"Required":50},{"Required":20}]})", "level 1: \"Required\" is below", 1},
        {R"({"Key":"A","Levels":[{"Required":0,"Reward":3}]})", "level 0 must be an object", 0},
        {R"({"Key":"A"})", "\"Levels\" must be a list", 0},
    };
    // Each text has exactly one fault, and the problem must name the level or the list it lies in.
    for (const Case& c : cases)
    {
        P::ProgressConfigSO so;
        std::vector<std::string> problems;
        P::ProgressConfigSO::FromJson(*P::JsonRead::Parse(c.Json), so, problems);
        ASSERT_EQ(problems.size(), 1u) << c.Json;
        EXPECT_NE(problems[0].find(c.Problem), std::string::npos) << problems[0];
        EXPECT_EQ(so.Levels.size(), c.Levels) << c.Json;
    }
    // The road that ships with the game goes through the same reader and must load without an
    // error, with a save key and at least two levels.
    auto road = P::ProgressConfigSO::LoadAsset("Config/TaskRewardRoad.json");
    ASSERT_NE(road, nullptr);
    EXPECT_EQ(LoggedAt(Engine::LogLevel::Error), 0u);
    EXPECT_FALSE(road->Key.empty());
    EXPECT_GE(road->Levels.size(), 2u);
}
