/*
 * Checks that the name list is distinct, short and free of whitespace, and that drawing from it
 * repeats under the same seed and can reach both ends.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/Random.h"
#include "game/app/RandomNames.h"

namespace
{
using Tarsel::RandomNames;

TEST(RandomNames, HoldsDistinctShortHandles)
{
    std::set<std::string> seen;
    for (std::string_view n : RandomNames::All())
    {
        EXPECT_FALSE(n.empty());
        EXPECT_LE(n.size(), 13u) << n;
        EXPECT_EQ(n.find_first_of(" \t\n"), std::string_view::npos) << n;
        seen.emplace(n);
    }
    // A duplicate would be swallowed by the set and leave it smaller than Count.
    EXPECT_EQ(seen.size(), RandomNames::Count);
    EXPECT_EQ(RandomNames::Count, 469u);
}

TEST(RandomNames, DrawsFromTheSharedRandomSourceAcrossTheWholeList)
{
    Engine::Random::Seed(7);
    std::vector<std::string> first;
    for (int i = 0; i < 20; ++i)
        first.push_back(RandomNames::GetName());
    Engine::Random::Seed(7);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(RandomNames::GetName(), first[static_cast<std::size_t>(i)]);

    // Both ends of the list are reachable.
    const std::string firstName(RandomNames::All().front()), lastName(RandomNames::All().back());
    bool bFirst = false, bLast = false;
    // 20000 draws over 469 names are about 42 per name if evenly spread; the fixed seed above
    // keeps the outcome repeatable.
    for (int i = 0; i < 20000 && !(bFirst && bLast); ++i)
    {
        const std::string n = RandomNames::GetName();
        bFirst |= n == firstName;
        bLast |= n == lastName;
    }
    EXPECT_TRUE(bFirst);
    EXPECT_TRUE(bLast);
}

} // namespace
