/*
 * Checks weighted reward drawing, both through P::Gacha, which finds a box by identifier, and
 * through a single P::GachaBox. Most tests build box data with the small helpers, hand it to Init
 * or InitBoxWithData, open the box and then inspect the drawn items; one reads the configuration
 * from JSON. Statistical checks use many draws and wide margins. An optional without a value means
 * that there is no such box or nothing to list, which differs from an empty list of draws.
 */
#include <climits>
#include <map>

#include "framework/meta/gacha/Gacha.h"
#include "tests/framework/FrameworkTestSupport.h"

namespace P = Pelorin;

namespace
{
// Entries keep the order given here, which matters to the running totals of the draw and to the
// order of the possible rewards.
P::BoxData Box(std::string uid, std::vector<std::pair<P::Item, int>> entries)
{
    P::BoxData b;
    b.BoxUID = std::move(uid);
    for (auto& [item, w] : entries)
        b.RewardsList.emplace_back(item, w);
    return b;
}
// Amount holds the low end and MaxAmount the high end of the range to draw from.
P::Item Soft(int lo, int hi)
{
    return P::Item("Resource", "SOFT", lo, hi);
}
P::Item Boost(const char* uid)
{
    return P::Item("Powerup", uid, 1, 1);
}

using Gacha = PelorinTest::FrameworkTest;

/// Counts how often each UID is drawn.
std::map<std::string, int> Draws(const P::Gacha& g, const char* box, int n)
{
    // The box must exist, because the result of OpenBox is dereferenced unchecked. A UID that was
    // never drawn has no key in the map.
    std::map<std::string, int> count;
    const auto drawn = g.OpenBox(box, n);
    for (const P::Item& i : *drawn)
        ++count[i.UID];
    return count;
}
} // namespace

TEST_F(Gacha, DrawsFollowTheWeightsAndZeroWeightsNeverWin)
{
    P::Gacha g;
    // The weights of W add up to 100, so each one is its percentage: 10, 30 and 60. In Z and Edge,
    // zero weights stand at the ends and in the middle, where a wrong comparison with the running
    // total would let them win.
    g.Init({Box("W", {{Boost("A"), 10}, {Boost("B"), 30}, {Boost("C"), 60}}),
            Box("Z", {{Boost("A"), 0}, {Boost("B"), 5}, {Boost("C"), 0}}),
            Box("Edge", {{Boost("A"), 1}, {Boost("B"), 0}, {Boost("C"), 1}})});

    auto w = Draws(g, "W", 30000);
    EXPECT_NEAR(w["A"] / 30000.0, 0.10, 0.01);
    EXPECT_NEAR(w["B"] / 30000.0, 0.30, 0.015);
    EXPECT_NEAR(w["C"] / 30000.0, 0.60, 0.015);

    EXPECT_EQ(Draws(g, "Z", 500), (std::map<std::string, int>{{"B", 500}}));
    // The entry just after a running total of 1 wins r = 1; the zero entry between never does.
    auto e = Draws(g, "Edge", 2000);
    // count is used rather than e["B"], which would insert the key.
    EXPECT_EQ(e.count("B"), 0u);
    EXPECT_EQ(e["A"] + e["C"], 2000);
    EXPECT_GT(e["A"], 800);
    EXPECT_GT(e["C"], 800);
}

// The range includes both ends. {7, 2} has its high end below the low one and always gives 7.
// INT_MAX as the high end breaks code that adds 1 to it, and INT_MIN..INT_MAX has 2^32 values,
// more than an int can count.
TEST_F(Gacha, AmountsCoverTheWholeRangeWithoutOverflow)
{
    struct Case
    {
        int Lo, Hi, ExpectMin, ExpectMax;
    };
    const Case cases[] = {{5, 10, 5, 10},
                          {3, 3, 3, 3},
                          {7, 2, 7, 7},
                          {INT_MAX - 1, INT_MAX, INT_MAX - 1, INT_MAX},
                          {INT_MIN, INT_MAX, INT_MIN, INT_MAX}};
    for (const Case& c : cases)
    {
        P::GachaBox b;
        b.InitBoxWithData(Box("B", {{Soft(c.Lo, c.Hi), 1}}));
        std::map<int, int> seen;
        for (const P::Item& i : b.OpenBox(600))
        {
            // A drawn item carries one settled amount, so its range end is cleared to 0.
            EXPECT_EQ(i.MaxAmount, 0);
            EXPECT_GE(i.Amount, c.ExpectMin);
            EXPECT_LE(i.Amount, c.ExpectMax);
            ++seen[i.Amount];
        }
        // Widened before subtracting, as INT_MAX - INT_MIN overflows int. Only the 5..10 row has a
        // difference of 5; its 600 draws over 6 amounts give about 100 each.
        if ((long long)c.Hi - c.Lo == 5)
        {
            ASSERT_EQ(seen.size(), 6u) << "every amount of 5..10 is drawn";
            for (auto& [amount, n] : seen)
                EXPECT_NEAR(n, 100, 40) << amount;
        }
        if (c.ExpectMin == c.ExpectMax)
        {
            EXPECT_EQ(seen.size(), 1u);
        }
    }
}

TEST_F(Gacha, AllZeroWeightsHandOutACopyOfATemplate)
{
    P::Gacha g;
    // Both entries are equal, so the test does not depend on which one the fallback picks.
    g.Init({Box("Z", {{Soft(4, 9), 0}, {Soft(4, 9), 0}})});
    auto first = g.OpenBox("Z", 1);
    ASSERT_EQ(first->size(), 1u);
    // The fallback hands out the template as it is, with 4..9 still a range and no amount drawn.
    EXPECT_EQ((*first)[0], Soft(4, 9));
    EXPECT_EQ(Logged("Couldn't generate reward by weight!"), 1u);
    // What the inventory does to a handed-out item never reaches the configuration.
    (*first)[0].Amount = 999;
    (*first)[0].MaxAmount = -1;
    // A second opening must show the template unchanged by the two writes above.
    EXPECT_EQ((*g.OpenBox("Z", 1))[0], Soft(4, 9));
}

TEST_F(Gacha, UnknownEmptyAndRepeatedBoxes)
{
    P::Gacha g;
    g.Init({Box("Dup", {{Boost("First"), 1}}), Box("Dup", {{Boost("Second"), 1}}), Box("Empty", {})});

    EXPECT_FALSE(g.OpenBox("Nope", 3).has_value());
    EXPECT_FALSE(g.OpenBox("dup", 1).has_value()) << "identifiers are case-sensitive";
    EXPECT_EQ(Engine::Log::CountContaining("No gacha box Nope"), 1u);
    EXPECT_FALSE(g.GetPossibleReward("Nope").has_value());

    // A known box without rewards still gives a list, an empty one, and complains once per
    // requested draw, hence 3 messages.
    auto empty = g.OpenBox("Empty", 3);
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
    EXPECT_EQ(Logged("Rewards are null!"), 3u);
    EXPECT_FALSE(g.GetPossibleReward("Empty").has_value());

    // Of two boxes with one identifier the first is used, so the second one's reward never
    // appears.
    auto dup = g.OpenBox("Dup", 3);
    ASSERT_EQ(dup->size(), 3u);
    for (const P::Item& i : *dup)
        EXPECT_EQ(i.UID, "First");
    // A count of zero or less opens nothing but is no error: the optional has a value and the list
    // is empty.
    EXPECT_TRUE(g.OpenBox("Dup", 0)->empty());
    EXPECT_TRUE(g.OpenBox("Dup", -2)->empty());
}

TEST_F(Gacha, PossibleRewardsMergeRangesInFirstAppearanceOrder)
{
    P::GachaBox b;
    // The two SOFT ranges 1..5 and 3..8 join into 1..8 at the first one's place. Boost A is listed
    // despite its weight of 0, so the list is wider than what can be drawn.
    b.InitBoxWithData(Box("M", {{Soft(1, 5), 3}, {Boost("A"), 0}, {Soft(3, 8), 1}}));
    auto r = b.GetPossibleRewards();
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, (std::vector<P::Item>{Soft(1, 8), Boost("A")}));
}

TEST_F(Gacha, AssetReportsBadWeightsAndKeepsTheFirstBoxOfAnIdentifier)
{
    auto j = P::JsonRead::Parse(R"({"Boxes": [
        {"BoxUID": "A", "RewardsList": [
            {"Item": {"Type": "Resource", "UID": "SOFT", "Amount": 1, "MaxAmount": 2}, "Weight": -5},
            {"Item": {"Type": "Powerup", "UID": "SpeedUp", "Amount": 1, "MaxAmount": 1}, "Weight": 2000000}]},
        {"BoxUID": "A", "RewardsList": []}]})");
    ASSERT_TRUE(j);
    P::GachaConfigSO so;
    std::vector<std::string> problems;
    P::FromJson(*j, so, problems);
    // One problem per bad weight; the repeated box identifier adds none to this list.
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("negative weight -5 counts as 0"), std::string::npos);
    EXPECT_NE(problems[1].find("above 1000000"), std::string::npos);
    ASSERT_NE(so.Get("A"), nullptr);
    EXPECT_EQ(so.Get("A"), &so.Boxes[0]);
    EXPECT_EQ(so.Get("A")->RewardsList[0].Weight, 0);
    EXPECT_EQ(so.Get("B"), nullptr);

    P::GachaBox b;
    b.InitBoxWithData(*so.Get("A"));
    // The weights became 0 and the maximum, so the total equals the maximum and only SpeedUp can
    // be drawn.
    EXPECT_EQ(b.GetTotalWeight(), P::GachaConfigSO::MaxWeight);
    for (const P::Item& i : b.OpenBox(50))
        EXPECT_EQ(i.UID, "SpeedUp");

    P::GachaConfigSO none;
    P::FromJson(*P::JsonRead::Parse(R"({"Boxes": []})"), none, problems);
    EXPECT_EQ(Logged("GACHA boxes config is empty!"), 1u);
    EXPECT_EQ(none.Get("A"), nullptr);
}
