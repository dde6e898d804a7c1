/*
 * Checks the process-wide generator: a seed fixes the sequence, integer ranges leave out their
 * maximum, float ranges include both ends, and circle points are spread evenly. Each test seeds
 * before it draws, because the state carries over from whatever ran earlier. Fixed seeds also make
 * the statistical checks give the same result on each run.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "engine/core/Random.h"

using namespace Engine;

TEST(Random, SameSeedSameSequenceOnEveryPlatform)
{
    // xoshiro256** seeded through splitmix64; pinned so saved seeds replay the same match anywhere.
    Random::Seed(42);
    EXPECT_EQ(Random::CurrentSeed(), 42u);
    EXPECT_EQ(Random::Next(), 0x15780b2e0c2ec716ULL);
    EXPECT_EQ(Random::Next(), 0x6104d9866d113a7eULL);
    EXPECT_EQ(Random::Next(), 0xae17533239e499a1ULL);

    // Mixes integer, float and circle draws in one list, so equal lists show that all three follow
    // the seed.
    auto draw = [](uint64_t seed)
    {
        Random::Seed(seed);
        std::vector<float> out;
        for (int i = 0; i < 50; ++i)
        {
            out.push_back(float(Random::Range(0, 1000)));
            out.push_back(Random::Range(-5.0f, 5.0f));
            Vec2 p = Random::InsideUnitCircle();
            out.push_back(p.X);
            out.push_back(p.Y);
        }
        return out;
    };
    EXPECT_EQ(draw(7), draw(7));
    EXPECT_NE(draw(7), draw(8));
}

TEST(Random, IntegerRangeIncludesMinAndExcludesMax)
{
    Random::Seed(1);
    struct Case
    {
        int Min, Max;
    };
    // Covers ranges from zero, below zero and across zero, and {10, 11}, which can only give 10.
    for (Case c : {Case{0, 3}, Case{-3, -1}, Case{-2, 2}, Case{10, 11}})
    {
        std::vector<int> hits(size_t(c.Max - c.Min), 0);
        for (int i = 0; i < 4000; ++i)
        {
            int r = Random::Range(c.Min, c.Max);
            ASSERT_GE(r, c.Min);
            ASSERT_LT(r, c.Max);
            // Shifts the value to an index from 0: in -3..-1, -3 counts in slot 0 and -2 in slot
            // 1.
            hits[size_t(r - c.Min)]++;
        }
        for (int h : hits)
            EXPECT_GT(h, 0) << "range " << c.Min << ".." << c.Max;
    }
    // An empty or reversed range returns its first argument.
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(5, 4), 5);
    for (int i = 0; i < 1000; ++i)
    {
        // The width of this range is 2^32 - 1, too large for an int.
        int r = Random::Range(INT_MIN, INT_MAX);
        ASSERT_LT(r, INT_MAX);
    }
}

TEST(Random, IntegerRangeIsUniform)
{
    // Catches modulo bias and lost bits: ten buckets of 100000 draws stay within 3% of the mean.
    Random::Seed(99);
    int buckets[10] = {};
    for (int i = 0; i < 100000; ++i)
        buckets[Random::Range(0, 10)]++;
    for (int b : buckets)
        EXPECT_NEAR(b, 10000, 300);

    // A span close to 2^32 where a plain modulo would favour the low half.
    int low = 0;
    const int n = 20000;
    for (int i = 0; i < n; ++i)
        low += Random::Range(INT_MIN, INT_MAX) < 0;
    // Nearly half of the range is negative, so about 10000 of the 20000 draws should be, give or
    // take 1000.
    EXPECT_NEAR(low, n / 2, n / 20);
}

TEST(Random, FloatRangeReachesBothEnds)
{
    // Seeds whose first draw lands exactly on 0 and exactly on 1 of the 2^24-step grid.
    constexpr uint64_t SeedDrawingZero = 15115159, SeedDrawingOne = 8280086;
    Random::Seed(SeedDrawingZero);
    EXPECT_EQ(Random::Value(), 0.0f);
    Random::Seed(SeedDrawingOne);
    EXPECT_EQ(Random::Value(), 1.0f);

    Random::Seed(SeedDrawingZero);
    EXPECT_EQ(Random::Range(0.1f, 0.7f), 0.1f);
    Random::Seed(SeedDrawingOne);
    // Must equal 0.7f exactly; rounding in a scaled sum could otherwise land on a neighbouring
    // float.
    EXPECT_EQ(Random::Range(0.1f, 0.7f), 0.7f);
    Random::Seed(SeedDrawingOne);
    EXPECT_EQ(Random::Range(0.7f, 0.1f), 0.1f); // either order

    Random::Seed(3);
    double sum = 0;
    for (int i = 0; i < 20000; ++i)
    {
        float r = Random::Range(-2.0f, 6.0f);
        ASSERT_GE(r, -2.0f);
        ASSERT_LE(r, 6.0f);
        sum += r;
        float v = Random::Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
    // The middle of -2 and 6 is 2.
    EXPECT_NEAR(sum / 20000, 2.0, 0.1);
    EXPECT_EQ(Random::Range(4.5f, 4.5f), 4.5f);
}

TEST(Random, PointsInsideAndOnTheUnitCircle)
{
    Random::Seed(5);
    const int n = 40000;
    int innerHalf = 0, quadrant[4] = {};
    Vec2 mean;
    for (int i = 0; i < n; ++i)
    {
        Vec2 p = Random::InsideUnitCircle();
        ASSERT_LE(p.SqrLength(), 1.0f);
        // Compares squares to avoid a root: 0.25 is 0.5 squared.
        innerHalf += p.SqrLength() <= 0.25f;
        mean += p * (1.0f / n);

        Vec2 q = Random::OnUnitCircle();
        ASSERT_NEAR(q.Length(), 1.0f, 1e-5f);
        // A negative X adds 1 and a negative Y adds 2, so (-, +) counts in slot 1 and (-, -) in
        // slot 3.
        quadrant[(q.X >= 0 ? 0 : 1) + (q.Y >= 0 ? 0 : 2)]++;
    }
    // Uniform over the area: a quarter of the points lie within radius 0.5 (uniform radius gives half).
    EXPECT_NEAR(double(innerHalf) / n, 0.25, 0.015);
    EXPECT_NEAR(mean.X, 0.0f, 0.02f);
    EXPECT_NEAR(mean.Y, 0.0f, 0.02f);
    // Each quadrant expects 10000 points, within 1000.
    for (int c : quadrant)
        EXPECT_NEAR(c, n / 4, n / 40);
}
