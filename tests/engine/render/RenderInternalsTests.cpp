// The render server's building blocks that need no SDL: atlas packing, the draw sort, UTF-8
// decoding and line breaking.
#include "engine/render/internal/RadixSort.h"
#include "engine/render/internal/SkylinePacker.h"
#include "engine/render/internal/TextLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>
#include <tuple>

using namespace Engine::RenderInternal;

TEST(SkylinePacker, PacksDisjointRectsInsideThePageUntilFull)
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> side(6, 70);
    SkylinePacker packer;
    packer.Reset(512, 512);
    struct R
    {
        int X, Y, W, H;
    };
    std::vector<R> placed;
    long area = 0;
    int failures = 0;
    while (failures < 20)
    {
        int w = side(rng), h = side(rng), x = -1, y = -1;
        if (!packer.Insert(w, h, x, y))
        {
            ++failures;
            continue;
        }
        ASSERT_GE(x, 0);
        ASSERT_GE(y, 0);
        ASSERT_LE(x + w, 512);
        ASSERT_LE(y + h, 512);
        for (const R& o : placed)
            ASSERT_FALSE(x < o.X + o.W && o.X < x + w && y < o.Y + o.H && o.Y < y + h)
                << "overlap at " << x << "," << y << " " << w << "x" << h;
        placed.push_back({x, y, w, h});
        area += long(w) * h;
    }
    // Wasted space means extra atlas pages and extra draw calls.
    EXPECT_GT(double(area) / (512.0 * 512.0), 0.7);
    int x, y;
    EXPECT_FALSE(packer.Insert(513, 1, x, y));
    EXPECT_FALSE(packer.Insert(0, 5, x, y));
}

TEST(RadixSort, OrdersLikeStableSortOnLayerAndOrder)
{
    std::mt19937 rng(11);
    const int extremes[] = {INT_MIN, -70000, -1, 0, 1, 255, 256, 65536, INT_MAX};
    std::uniform_int_distribution<int> pick(0, 8), small(-3, 3);
    std::vector<std::tuple<int, int>> draws;
    for (int i = 0; i < 3000; ++i)
    {
        int layer = (i % 5 == 0) ? small(rng) * 1000 : small(rng);
        int order = (i % 3 == 0) ? extremes[pick(rng)] : small(rng);
        draws.emplace_back(layer, order);
    }
    std::vector<SortEntry> data, scratch;
    for (uint32_t i = 0; i < draws.size(); ++i)
        data.push_back({SortKey(std::get<0>(draws[i]), std::get<1>(draws[i])), i});
    RadixSortStable(data, scratch);

    std::vector<uint32_t> expected(draws.size());
    for (uint32_t i = 0; i < expected.size(); ++i)
        expected[i] = i;
    std::stable_sort(expected.begin(), expected.end(),
                     [&](uint32_t a, uint32_t b) { return draws[a] < draws[b]; });
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(data[i].Index, expected[i]) << "at " << i;

    // A single layer and order skips every pass and keeps submission order.
    std::vector<SortEntry> same = {{SortKey(2, 5), 0}, {SortKey(2, 5), 1}, {SortKey(2, 5), 2}};
    RadixSortStable(same, scratch);
    EXPECT_EQ(same[0].Index, 0u);
    EXPECT_EQ(same[2].Index, 2u);
}

TEST(TextLayout, DecodesUtf8AndReplacesMalformedSequences)
{
    struct Case
    {
        std::string In;
        std::u32string Out;
    } cases[] = {
        {"Hi!", U"Hi!"},
        {"\xD0\x96\xD0\xB6", U"\u0416\u0436"}, // Жж
        {"\xF0\x9F\x98\x80", U"\U0001F600"},   // four bytes
        {"a\r\nb\tc", U"a\nb c"},              // CR dropped, tab is a space
        {"\xC0\xAF", U"\uFFFD\uFFFD"},         // overlong lead, stray continuation
        {"\xED\xA0\x80x", U"\uFFFDx"},         // surrogate
        {"\xE2\x82"
         "A",
         U"\uFFFDA"},                    // truncated, resumes at A
        {"\xD0", U"\uFFFD"},             // cut at the end
        {"\xF4\x90\x80\x80", U"\uFFFD"}, // past U+10FFFF
    };
    std::vector<char32_t> out;
    for (const Case& c : cases)
    {
        DecodeUtf8(c.In, out);
        EXPECT_EQ(std::u32string(out.begin(), out.end()), c.Out)
            << "input " << ::testing::PrintToString(c.In);
    }
}

TEST(TextLayout, BreaksAtNewlinesAndWordsThatCrossTheWidth)
{
    // Every character one unit wide, so widths read as character counts.
    auto advance = [](char32_t, char32_t) { return 1.0f; };
    struct Case
    {
        std::string Text;
        float Width;
        std::vector<std::string> Lines;
    } cases[] = {
        {"hello world", 8, {"hello", "world"}},
        {"hello world", 11, {"hello world"}},
        {"hello world", 0, {"hello world"}}, // no wrapping
        {"a\nb", 0, {"a", "b"}},
        {"a\n", 0, {"a", ""}},
        {"abcdefghij", 4, {"abcd", "efgh", "ij"}}, // a word longer than the line is cut
        {"one two three four", 9, {"one two", "three", "four"}},
        {"fit   ", 3, {"fit"}},    // trailing spaces hang and are not counted
        {"  lead", 0, {"  lead"}}, // leading spaces of a paragraph stay
        {"aa bb\ncc dd", 3, {"aa", "bb", "cc", "dd"}},
        {"", 5, {}},
    };
    std::vector<char32_t> cps;
    std::vector<TextLine> lines;
    for (const Case& c : cases)
    {
        DecodeUtf8(c.Text, cps);
        BreakLines(std::span<const char32_t>(cps), c.Width, advance, lines);
        std::vector<std::string> got;
        for (const TextLine& l : lines)
        {
            got.emplace_back(cps.begin() + l.Begin, cps.begin() + l.End);
            EXPECT_EQ(l.Width, float(l.End - l.Begin)) << c.Text;
            if (c.Width > 0)
            {
                EXPECT_LE(l.Width, c.Width) << c.Text;
            }
        }
        EXPECT_EQ(got, c.Lines) << "text '" << c.Text << "' width " << c.Width;
    }
}

TEST(TextLayout, KerningCountsOnlyBetweenNeighboursOnALine)
{
    // "AV" pairs pull together by one unit; a break resets the pair.
    auto advance = [](char32_t prev, char32_t cur) { return (prev == U'A' && cur == U'V') ? 2.0f : 3.0f; };
    std::vector<char32_t> cps;
    std::vector<TextLine> lines;
    DecodeUtf8("AVA\nV", cps);
    BreakLines(std::span<const char32_t>(cps), 0, advance, lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].Width, 3.0f + 2.0f + 3.0f);
    EXPECT_EQ(lines[1].Width, 3.0f);
}
