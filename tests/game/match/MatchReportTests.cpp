// The match figures of the run report: causes of death with the owner of the body, lifetimes, the
// player's lives and the per-second samples, from deaths staged in the real arena.
#include "tests/game/pickups/PickupTestSupport.h"

#include "engine/app/Report.h"
#include "game/match/MatchReport.h"
#include "game/match/PlaygroundEnvironment.h"

using namespace Engine;
using namespace Tarsel;

namespace
{
// Fixture with four worms: id 0 is the player's, 1 to 3 are the computer's. Deaths are staged by
// placing a head on a wall or on another body.
class MatchReportTest : public TarselTest::PickupTest
{
protected:
    void SetUp() override
    {
        PickupTest::SetUp();
        MatchReport::Reset();
        MakeConfigs(
            [](Configs& c)
            {
                UseTestEffects(c, false);
                c.PlayConfig.TarselAmount = 4;
                // A narrow range of high scores, so that the worms start with bodies long enough
                // to have solid segments.
                c.PlayConfig.InitialRoomScoreRange = {200, 201};
                c.ShopSettings.ShopItems = {SkinItem("1")};
            });
    }
    Pawn* Worm(int id) { return Playground::I().TarselState->GetController(id)->MyPawn.Get(); }
    /// Puts `who`'s head on the farthest segment of `onto` that has a collider (every fifth) and
    /// steps until the contact is delivered.
    void Collide(Pawn* who, Pawn* onto)
    {
        // Integer division rounds down to a multiple of five: with 23 segments, 22 / 5 * 5 = 20.
        // `onto` needs at least one segment, because size() - 1 is unsigned and would wrap.
        const std::size_t last = (onto->Body.size() - 1) / 5 * 5;
        who->SetPOS(onto->Body[last]->GetTransform().Position());
        Step(2);
    }
};
} // namespace

TEST_F(MatchReportTest, DeathsAreClassifiedAndLivesRecorded)
{
    ASSERT_NE(LoadArena(), nullptr);
    ASSERT_TRUE(Playground::I().TarselState);
    Step(60 * 5);
    // The exact counts below hold only if these staged deaths are the first ones.
    for (int id = 0; id < 4; ++id)
        if (!Worm(id)->bAlive) GTEST_SKIP() << "a worm died during the warm-up";
    const float half = Playground::I().Env->GetSize().X * 0.5f;

    // Half a unit inside the arena's edge, where the head touches the wall.
    Worm(1)->SetPOS({half - 0.5f, 0, 0});
    Step(2);
    Collide(Worm(2), Worm(0));
    // Worm 1 has just died on the wall, so this relies on it being back with a body.
    Collide(Worm(3), Worm(1));
    // A reference to the live figures: PlayerLives is still to be filled by the player's death
    // further down.
    const MatchReport::Figures& f = MatchReport::Get();
    EXPECT_EQ(f.AIDeathsBy[static_cast<int>(MatchReport::Cause::Wall)], 1);
    EXPECT_EQ(f.AIDeathsBy[static_cast<int>(MatchReport::Cause::PlayerBody)], 1);
    EXPECT_EQ(f.AIDeathsBy[static_cast<int>(MatchReport::Cause::AIBody)], 1);
    ASSERT_EQ(f.AILifetimes.size(), 3u);
    // The worms lived through the five seconds stepped above; 4.9 leaves a little slack.
    for (float t : f.AILifetimes)
        EXPECT_GT(t, 4.9f);

    Collide(Worm(0), Worm(1));
    ASSERT_EQ(f.PlayerLives.size(), 1u);
    const MatchReport::PlayerLife& life = f.PlayerLives[0];
    EXPECT_EQ(life.EndCause, MatchReport::Cause::AIBody);
    EXPECT_EQ(life.Killer, 1);
    EXPECT_FALSE(life.bInput) << "nobody steered";
    EXPECT_GT(life.Seconds, 4.9);
    // One sample a second over at least five seconds.
    EXPECT_GE(f.Samples.size(), 5u);
    EXPECT_GT(f.LongestAISegments, 0);

    const Json report = Engine::Report::Build();
    const Json& m = report["match"];
    EXPECT_EQ(m["ai_deaths_by"]["player_body"], 1);
    EXPECT_EQ(m["player_lives"][0]["cause"], "ai_body");
    EXPECT_EQ(m["samples"]["rows"].size(), f.Samples.size());
}

TEST(MatchReportPercentile, InterpolatesBetweenSortedValues)
{
    struct Case
    {
        std::vector<float> Values;
        // P is a share from 0 to 1 of the way through the sorted values. For {4, 1, 3, 2} and 0.5
        // the place is 0.5 * 3 = 1.5, halfway between 2 and 3, so 2.5. An empty list gives 0 and a
        // single value is its own percentile.
        double P, Expected;
    } cases[] = {{{}, 0.5, 0},         {{7}, 0.9, 7},        {{4, 1, 3, 2}, 0.5, 2.5},
                 {{4, 1, 3, 2}, 0, 1}, {{4, 1, 3, 2}, 1, 4}, {{0, 10}, 0.25, 2.5}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(MatchReport::Percentile(c.Values, c.P), c.Expected);
}
