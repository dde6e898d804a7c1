#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "engine/core/Background.h"

using namespace Engine;

namespace
{
Background::Result Number(int n)
{
    return std::make_shared<int>(n);
}
int ValueOf(const Background::Result& r)
{
    return r ? *std::static_pointer_cast<int>(r) : -1;
}
} // namespace

TEST(Background, EachResultIsTakenOnceWhetherAWorkerOrTheTakerMadeIt)
{
    std::atomic<int> runs = 0;
    for (int i = 0; i < 64; ++i)
        Background::Start("n" + std::to_string(i),
                          [i, &runs]
                          {
                              ++runs;
                              return Number(i * i);
                          });
    // A key already known keeps its first work.
    Background::Start("n3", [] { return Number(-7); });
    // Taken in another order than queued: whatever a worker has not begun runs in Take.
    for (int i = 63; i >= 0; --i)
        EXPECT_EQ(ValueOf(Background::Take("n" + std::to_string(i))), i * i) << i;
    EXPECT_EQ(runs.load(), 64);
    EXPECT_FALSE(Background::Take("n5"));
    EXPECT_FALSE(Background::Take("never"));
    EXPECT_FALSE(Background::Has("n0"));

    // Failed work answers null; Clear forgets what was not taken.
    Background::Start("failed", [] { return Background::Result{}; });
    EXPECT_FALSE(Background::Take("failed"));
    Background::Start("dropped", [] { return Number(1); });
    Background::Clear();
    EXPECT_FALSE(Background::Has("dropped"));
    EXPECT_FALSE(Background::Take("dropped"));
}
