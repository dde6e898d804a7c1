/*
 * Checks the block pool on its own, under classes that allocate through it, across threads and in
 * a running world. BlockPool hands out fixed-size blocks with Take and gets them back with Give;
 * PoolAllocated routes new and delete of a class to the pool that Detail::PoolOf returns. Those
 * class pools are shared by the whole process, so tests that may meet earlier objects compare Live
 * with a count taken beforehand.
 */
#include "engine/core/BlockPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "engine/scene/TestWorld.h"

using namespace Engine;

namespace
{
// The virtual destructor lets delete through a Plain pointer find the real class and its size,
// which decides between pool and heap.
struct Plain : PoolAllocated<Plain>
{
    virtual ~Plain() = default;
    int Value = 0;
};
// Inherits Plain's allocation but needs more room than a block of Plain's pool promises, so it
// must go to the heap.
struct Larger : Plain
{
    char More[40] = {};
};
// Asks for more than the default alignment of new, so a pool that ignored the class's alignment
// would show up.
struct alignas(64) Wide : PoolAllocated<Wide>
{
    float V[5] = {};
};
class PooledProbe : public ComponentT<PooledProbe>
{
public:
    int Payload = 0;
};
class PooledProbeChild : public ComponentT<PooledProbeChild, PooledProbe>
{
public:
    double Extra = 0;
};
} // namespace

TEST(BlockPool, BlocksAreAlignedSideBySideAndReusedNewestFirst)
{
    // The pairs run from a single byte to 40000, with one whose alignment exceeds its size: 40
    // bytes aligned to 64 need blocks of at least 64.
    for (const auto& [size, align] :
         {std::pair<std::size_t, std::size_t>{1, 1}, {24, 8}, {40, 64}, {200, 16}, {40000, 16}})
    {
        SCOPED_TRACE(size);
        BlockPool pool(size, align);
        EXPECT_GE(pool.BlockSize(), size);
        EXPECT_EQ(pool.BlockSize() % pool.Alignment(), 0u);
        // Even a request for alignment 1 gets the alignment that suits any standard type.
        EXPECT_GE(pool.Alignment(), std::max(align, alignof(std::max_align_t)));

        std::vector<void*> blocks;
        // More than one chunk; the largest blocks fill whole large-page chunks.
        for (int i = 0; i < 300; ++i)
            blocks.push_back(pool.Take());
        EXPECT_EQ(pool.Live(), 300u);
        EXPECT_GE(pool.Capacity(), 300u);
        // A set drops duplicates, so equal sizes mean no block was handed out twice.
        std::set<void*> distinct(blocks.begin(), blocks.end());
        EXPECT_EQ(distinct.size(), blocks.size());
        for (void* b : blocks)
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % pool.Alignment(), 0u);
        // Made one after another, they follow one another in memory.
        EXPECT_EQ(static_cast<char*>(blocks[1]) - static_cast<char*>(blocks[0]),
                  static_cast<std::ptrdiff_t>(pool.BlockSize()));

        const std::size_t capacity = pool.Capacity();
        // Block 3 is given back last and so comes out first, then 7. The null is ignored, leaving
        // 300 - 2 = 298 live.
        pool.Give(blocks[7]);
        pool.Give(blocks[3]);
        pool.Give(nullptr);
        EXPECT_EQ(pool.Live(), 298u);
        EXPECT_EQ(pool.Take(), blocks[3]);
        EXPECT_EQ(pool.Take(), blocks[7]);
        // Reuse must not grow the pool. Both blocks are out again here, so the loop below gives
        // each one back exactly once.
        EXPECT_EQ(pool.Capacity(), capacity);
        for (void* b : blocks)
            pool.Give(b);
        EXPECT_EQ(pool.Live(), 0u);
    }
}

TEST(BlockPool, ExactClassesComeFromTheirPoolAndLargerDerivedOnesFromTheHeap)
{
    BlockPool& plain = Detail::PoolOf<Plain>();
    const std::size_t before = plain.Live();
    {
        auto a = std::make_unique<Plain>();
        std::unique_ptr<Plain> b = std::make_unique<Larger>();
        // Two objects are alive but the pool counts one more: the Larger never came from it.
        EXPECT_EQ(plain.Live(), before + 1);
        b.reset(); // deleted through the base: the heap takes it back, not the pool
        EXPECT_EQ(plain.Live(), before + 1);
    }
    EXPECT_EQ(plain.Live(), before);

    auto w = std::make_unique<Wide>();
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(w.get()) % 64, 0u);
    EXPECT_EQ(Detail::PoolOf<Wide>().Live(), 1u);
}

TEST(BlockPool, ThreadsTakingAndGivingNeverShareABlock)
{
    BlockPool pool(48, 16);
    constexpr int Threads = 4, Rounds = 2000;
    std::vector<std::thread> workers;
    std::vector<bool> ok(Threads, true);
    for (int t = 0; t < Threads; ++t)
        workers.emplace_back(
            [&, t]
            {
                std::vector<std::uint64_t*> mine;
                for (int i = 0; i < Rounds; ++i)
                {
                    // The thread number goes into the upper 32 bits and the round into the lower,
                    // so a block shared by two threads would lose one owner's mark.
                    auto* p = static_cast<std::uint64_t*>(pool.Take());
                    *p = static_cast<std::uint64_t>(t) << 32 | static_cast<std::uint64_t>(i);
                    mine.push_back(p);
                    // Every third round returns the oldest block, so blocks pass between threads
                    // while others stay held: 666 go back early and 1334 remain per thread.
                    if (i % 3 == 2)
                    {
                        pool.Give(mine.front());
                        mine.erase(mine.begin());
                    }
                }
                // Read before anything is given back, because a returned block may already belong
                // to another thread.
                for (std::size_t k = 0; k < mine.size(); ++k)
                    if (*mine[k] >> 32 != static_cast<std::uint64_t>(t)) ok[t] = false;
                for (auto* p : mine)
                    pool.Give(p);
            });
    for (auto& w : workers)
        w.join();
    for (int t = 0; t < Threads; ++t)
        EXPECT_TRUE(ok[t]) << "thread " << t;
    EXPECT_EQ(pool.Live(), 0u);
}

class BlockPoolWorld : public EngineTest::WorldTest
{
};

TEST_F(BlockPoolWorld, ComponentsAndObjectsOfTheWorldAreDrawnFromPoolsOfTheirClass)
{
    BlockPool& probes = Detail::PoolOf<PooledProbe>();
    BlockPool& children = Detail::PoolOf<PooledProbeChild>();
    BlockPool& objects = Detail::PoolOf<GameObject>();
    const std::size_t probesBefore = probes.Live(), childrenBefore = children.Live();
    const std::size_t objectsBefore = objects.Live();

    GameObject* go = GameObject::Create("Pooled");
    go->AddComponent<PooledProbe>();
    go->AddComponent<PooledProbeChild>();
    GameObject* copy = Instantiate(*go);
    EXPECT_EQ(objects.Live(), objectsBefore + 2);
    // The child class derives from PooledProbe but has a pool of its own, so this rises by 2, for
    // the original and its copy, and not by 4.
    EXPECT_EQ(probes.Live(), probesBefore + 2);
    EXPECT_EQ(children.Live(), childrenBefore + 2);

    DestroyImmediate(go);
    DestroyImmediate(copy);
    // The counts are compared after a full step, once the world has finished with the destroyed
    // objects.
    Step();
    EXPECT_EQ(objects.Live(), objectsBefore);
    EXPECT_EQ(probes.Live(), probesBefore);
    EXPECT_EQ(children.Live(), childrenBefore);
}
