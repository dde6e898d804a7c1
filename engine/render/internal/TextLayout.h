// Internal to the render server; no compatibility promised.
// UTF-8 decoding and greedy line breaking, independent of any font: the caller supplies advances.
#pragma once

#include <concepts>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace Engine::RenderInternal
{

/// Appends the code points of `utf8` to `out` (cleared first). Malformed sequences, overlong forms,
/// surrogates and values past U+10FFFF become U+FFFD; '\r' is dropped and '\t' becomes a space.
void DecodeUtf8(std::string_view utf8, std::vector<char32_t>& out);

struct TextLine
{
    uint32_t Begin = 0; ///< first code point of the line
    uint32_t End = 0;   ///< one past the last, trailing spaces and the break excluded
    float Width = 0;    ///< advances of [Begin, End)
};

/// Advance of `cur` when it follows `prev` on a line (prev == 0 at the start of a line), kerning included.
template <typename F>
concept AdvanceFn = requires(F f, char32_t a, char32_t b)
{
    {
        f(a, b)
        } -> std::convertible_to<float>;
};

/// Width of [begin, end) on one line.
template <AdvanceFn F>
float MeasureRun(std::span<const char32_t> cps, uint32_t begin, uint32_t end, F&& advance)
{
    float w = 0;
    char32_t prev = 0;
    for (uint32_t i = begin; i < end; ++i)
    {
        w += advance(prev, cps[i]);
        prev = cps[i];
    }
    return w;
}

/// Breaks `cps` into lines at '\n' and, when maxWidth > 0, before a word that would cross maxWidth
/// (a word wider than a whole line is cut between characters). Spaces never cause a break and are
/// not counted at the end of a line; a wrapped line drops the spaces it broke at. `out` is cleared
/// first; empty text gives no lines.
template <AdvanceFn F>
void BreakLines(std::span<const char32_t> cps, float maxWidth, F&& advance, std::vector<TextLine>& out)
{
    out.clear();
    const uint32_t n = static_cast<uint32_t>(cps.size());
    if (n == 0) return;
    auto push = [&](uint32_t b, uint32_t e)
    {
        while (e > b && cps[e - 1] == U' ')
            --e;
        out.push_back({b, e, MeasureRun(cps, b, e, advance)});
    };
    const float limit = maxWidth + 0.01f;
    uint32_t lineBegin = 0;
    uint32_t lastSpace = UINT32_MAX;
    float width = 0;
    char32_t prev = 0;
    for (uint32_t i = 0; i < n; ++i)
    {
        char32_t c = cps[i];
        if (c == U'\n')
        {
            push(lineBegin, i);
            lineBegin = i + 1;
            width = 0;
            prev = 0;
            lastSpace = UINT32_MAX;
            continue;
        }
        float a = advance(prev, c);
        if (maxWidth > 0 && c != U' ' && i > lineBegin && width + a > limit)
        {
            if (lastSpace != UINT32_MAX)
            {
                push(lineBegin, lastSpace);
                lineBegin = lastSpace + 1;
            }
            else
            {
                push(lineBegin, i);
                lineBegin = i;
            }
            lastSpace = UINT32_MAX;
            width = MeasureRun(cps, lineBegin, i, advance);
            prev = i > lineBegin ? cps[i - 1] : 0;
            a = advance(prev, c);
        }
        if (c == U' ') lastSpace = i;
        width += a;
        prev = c;
    }
    push(lineBegin, n);
}

} // namespace Engine::RenderInternal
