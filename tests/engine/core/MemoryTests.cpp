/*
 * Checks that a large-page request returns 0 for sizes outside the limits, applies at most once,
 * and leaves malloc and free working. The refused sizes are tried before the one in range.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Memory.h"

using namespace Engine;

TEST(Memory, LargePagesRefuseReservesOutsideTheirRangeThenApplyOnceAndTheHeapStillWorks)
{
    Log::SetConsoleEnabled(false);
    Log::ClearCapture();
    for (std::size_t bytes : {std::size_t{0}, Memory::MinHeapReserve - 1, Memory::MaxHeapReserve + 1})
        EXPECT_EQ(Memory::PreferLargePages(bytes), 0u) << bytes;
    EXPECT_EQ(Log::CountContaining("outside 8 MB..1 GB"), 3u);

    const std::size_t advised = Memory::PreferLargePages(Memory::MinHeapReserve);
    // Zero passes both checks too, so advising nothing is accepted; otherwise the result is whole
    // 2 MB units, no more than requested.
    EXPECT_EQ(advised % (std::size_t{2} << 20), 0u);
    EXPECT_LE(advised, Memory::MinHeapReserve);
    EXPECT_EQ(Memory::PreferLargePages(Memory::MinHeapReserve), 0u) << "only the first call applies";

    // The heap keeps serving and taking back blocks of every size across the advised region.
    std::vector<void*> blocks;
    for (int i = 0; i < 4000; ++i)
    {
        void* p = std::malloc(static_cast<std::size_t>(16 + (i * 37) % 8192));
        ASSERT_NE(p, nullptr);
        static_cast<char*>(p)[0] = 1;
        blocks.push_back(p);
    }
    for (void* p : blocks)
        std::free(p);
    Log::SetConsoleEnabled(true);
}
