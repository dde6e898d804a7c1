/*
 * Decodes UTF-8 in one forward pass, replacing malformed input instead of stopping; each turn
 * consumes at least one byte, so the loop ends on any input.
 */
#include "engine/render/internal/TextLayout.h"

namespace Engine::RenderInternal
{

void DecodeUtf8(std::string_view s, std::vector<char32_t>& out)
{
    out.clear();
    const size_t n = s.size();
    size_t i = 0;
    while (i < n)
    {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp = 0xFFFD;
        size_t len = 1;
        if (c < 0x80)
            cp = c;
        else if (c >= 0xC2 && c <= 0xF4)
        {
            size_t need = c < 0xE0 ? 1 : (c < 0xF0 ? 2 : 3);
            // Keeps the lead byte's payload bits: the mask is 0x1F, 0x0F or 0x07 for one, two or
            // three continuation bytes.
            char32_t v = c & (0x3F >> need);
            size_t k = 1;
            for (; k <= need && i + k < n; ++k)
            {
                unsigned char cc = static_cast<unsigned char>(s[i + k]);
                if ((cc & 0xC0) != 0x80) break;
                v = (v << 6) | (cc & 0x3F);
            }
            // Holds only for a complete sequence; E2 82 41 stops at k = 2, giving one U+FFFD and
            // then 'A'.
            if (k == need + 1)
            {
                static constexpr char32_t MinFor[4] = {0, 0x80, 0x800, 0x10000};
                bool bad = v < MinFor[need] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF);
                if (!bad) cp = v;
                len = need + 1;
            }
            else
                len = k; // resume at the byte that broke the sequence
        }
        i += len;
        if (cp == U'\r') continue;
        if (cp == U'\t') cp = U' ';
        out.push_back(cp);
    }
}

} // namespace Engine::RenderInternal
