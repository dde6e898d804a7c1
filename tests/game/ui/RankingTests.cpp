// The live ranking: rows for every worm, refreshed every 1.5 seconds by CummulativeWormScore, in
// rank order among their siblings, with the player's place for the game-over panel.
#include <algorithm>
#include <string>

#include "engine/ui/Ui.h"
#include "game/app/RandomNames.h"
#include "game/ui/UIScoresPanel.h"
#include "game/ui/UIWormStat.h"
#include "tests/game/ui/HudTestSupport.h"

using namespace Engine;
using namespace Tarsel;

namespace
{
// Builds a match of one player and several AI worms, gives the worms scores by ID and steps time
// until the score panel sorts its rows again. MakeMatch has to run first, because it creates State
// and Screen and starts the panel. SetScores then writes to the controllers, and the tests read
// the outcome from the sibling order, the row texts and GetMyPlace. A new score reaches the rows
// at the next ranking pass, so the checks depend on how much time was stepped.
class Ranking : public TarselTest::HudTest
{
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        MakeHudConfigs();
        MakePools();
    }
    /// A match of `aiCount` AI worms and the player's, far apart so nobody meets anybody.
    void MakeMatch(int aiCount)
    {
        State = std::make_shared<PlaygroundState>();
        State->AddController(MakeController<PlayerController>("BP_PlayerController"));
        // The player has ID 0 and stands at the origin; AI worm i stands at x = 40 * i, so three
        // of them are at 40, 80 and 120.
        MakeWorm(State->AllControllers[0].Get(), {0, 0, 0}, 0);
        for (int i = 1; i <= aiCount; ++i)
        {
            State->AddController(MakeController<AIController>("BP_AIController"));
            MakeWorm(State->AllControllers.back().Get(), {40.0f * i, 0, 0}, i);
        }
        Screen = UIPlayground::Build();
        // The state is handed over before Init and after all controllers were added, so there is a
        // row for every worm as soon as MakeMatch returns.
        Scores().TarselState = State;
        Scores().Init();
    }
    UIScoresPanel& Scores() { return *Screen->ScoresPanel; }
    void SetScores(std::initializer_list<int> byId)
    {
        // Values go by position, the first to worm 0. More values than controllers would ask for
        // an ID that does not exist.
        int id = 0;
        for (int s : byId)
            State->GetController(id++)->CummulativeWormScore = s;
    }
    /// The rows' worm IDs in sibling order.
    std::vector<int> IdsInOrder()
    {
        std::vector<int> ids;
        // Children without a UIWormStat are skipped, so other objects under the parent do not
        // disturb the order.
        for (Transform* c : Scores().Parent->GetTransform().GetChildren())
            if (auto* row = c->GetGameObject().GetComponent<UIWormStat>()) ids.push_back(row->ID);
        return ids;
    }
    UIWormStat* Row(int id)
    {
        for (const auto& r : Scores().AllPlayers)
            if (r->ID == id) return r.Get();
        // The tests dereference the result at once, so they must ask for IDs that are in the
        // match.
        return nullptr;
    }

    std::shared_ptr<PlaygroundState> State;
    UIPlayground* Screen = nullptr;
};
} // namespace

TEST_F(Ranking, RowsAreRankedByCummulativeScoreEveryOneAndAHalfSeconds)
{
    MakeMatch(3);
    ASSERT_EQ(Scores().AllPlayers.size(), 4u);
    EXPECT_EQ(Row(0)->NameText->GetText(), "Player");
    for (int id = 1; id <= 3; ++id)
    {
        const std::string name = Row(id)->NameText->GetText();
        EXPECT_NE(std::find(RandomNames::All().begin(), RandomNames::All().end(), name),
                  RandomNames::All().end())
            << name;
        EXPECT_EQ(Row(id)->NameText->Tint, Row(id)->EnemyColor);
    }

    // Worms 0 and 2 tie at 120, behind 300 and ahead of 40. Their order is left open, so the
    // player may be second or third.
    SetScores({120, 300, 120, 40});
    StepSeconds(1.4);
    EXPECT_NE(Row(1)->Score, 300) << "the ranking waits for its next pass";
    // 1.4 + 0.15 = 1.55 seconds, just past the pass at 1.5.
    StepSeconds(0.15);
    const std::vector<int> order = IdsInOrder();
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order.front(), 1);
    EXPECT_EQ(order.back(), 3);
    const int place = Scores().GetMyPlace();
    EXPECT_TRUE(place == 2 || place == 3) << place;
    EXPECT_EQ(Screen->GetMyPlace(), place);
    for (std::size_t i = 0; i < order.size(); ++i)
    {
        UIWormStat* row = Row(order[i]);
        // OrderNum counts from 0 while the label counts from 1: the leader has OrderNum 0 and
        // shows "1. ".
        EXPECT_EQ(row->OrderNum, static_cast<int>(i));
        EXPECT_EQ(row->OrderText->GetText(), std::to_string(i + 1) + ". ");
        EXPECT_EQ(row->LeaderMark->ActiveSelf(), i == 0);
    }
    EXPECT_EQ(Row(1)->ScoreText->GetText(), "300");

    SetScores({500, 300, 120, 40});
    // The clock goes from 1.55 to 3.05 seconds, past the second pass at 3.0.
    StepSeconds(1.5);
    EXPECT_EQ(Scores().GetMyPlace(), 1);
    EXPECT_EQ(IdsInOrder(), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(Ranking, ShowsTheLeadersAndAlwaysThePlayersOwnRow)
{
    TarselTest::FakeRoot root;
    root.Install();
    MakeMatch(7);
    EXPECT_EQ(Row(0)->NameText->GetText(), "Wormy") << "the profile's name with the application root";
    SetScores({5, 80, 70, 60, 50, 40, 30, 20});
    StepSeconds(1.6);
    int shown = 0;
    for (const auto& r : Scores().AllPlayers)
        shown += r->GetGameObject().ActiveSelf();
    EXPECT_EQ(shown, Scores().VisibleRows + 1);
    EXPECT_TRUE(Row(0)->GetGameObject().ActiveSelf());
    EXPECT_EQ(Scores().GetMyPlace(), 8);
    // AI worms 1 to 7 hold places 1 to 7, so ID 2 + VisibleRows lies beyond the leaders. With
    // VisibleRows above 5 no such worm exists and Row would return null.
    EXPECT_FALSE(Row(2 + Scores().VisibleRows)->GetGameObject().ActiveSelf());
}
