// The contact table: erasing from long probe runs must keep every other key reachable.
#include "engine/physics/internal/PairMap.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_map>

using Engine::PhysicsInternal::PairMap;

TEST(PhysicsPairMap, KeyIgnoresOrder)
{
    EXPECT_EQ(PairMap<int>::Key(3, 9), PairMap<int>::Key(9, 3));
    EXPECT_NE(PairMap<int>::Key(3, 9), PairMap<int>::Key(3, 10));
    EXPECT_NE(PairMap<int>::Key(0, 1), PairMap<int>::Key(1, 2));
}

TEST(PhysicsPairMap, RandomInsertEraseMatchesStandardMap)
{
    // Few distinct keys and a table kept near its load limit give long, wrapping probe runs.
    std::mt19937 rng(7);
    PairMap<uint32_t> map;
    std::unordered_map<uint64_t, uint32_t> ref;
    for (int i = 0; i < 200000; ++i)
    {
        uint64_t key = PairMap<uint32_t>::Key(rng() % 40, 40 + rng() % 40);
        uint32_t op = rng() % 3;
        if (op == 0)
        {
            map.Insert(key, uint32_t(i));
            ref[key] = uint32_t(i);
        }
        else if (op == 1)
        {
            ASSERT_EQ(map.Erase(key), ref.erase(key) == 1) << "op " << i;
        }
        else
        {
            const uint32_t* v = map.Find(key);
            auto it = ref.find(key);
            ASSERT_EQ(v != nullptr, it != ref.end()) << "op " << i;
            if (v)
            {
                ASSERT_EQ(*v, it->second) << "op " << i;
            }
        }
        ASSERT_EQ(map.Size(), ref.size());
    }
    std::size_t seen = 0;
    map.ForEach([&](uint64_t key, uint32_t v) {
        ++seen;
        EXPECT_EQ(ref.at(key), v);
    });
    EXPECT_EQ(seen, ref.size());
}
