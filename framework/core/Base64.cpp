/*
 * Converts between bytes and Base64 text by packing each group of three bytes into a 24-bit number
 * and cutting it into four 6-bit symbols, or the reverse. Both decoders share DecodeWith and
 * differ only in two symbols and in DecodeUrl's filling up of padding. A decoding failure discards
 * the partial output.
 */
#include "framework/core/Base64.h"

#include <array>
#include <cstdint>

namespace Pelorin::Base64
{
namespace
{
constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The flag swaps only the symbols for 62 and 63, so "+" is rejected in URL mode and "-" in
// standard mode.
int Sextet(char c, bool url)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == (url ? '-' : '+')) return 62;
    if (c == (url ? '_' : '/')) return 63;
    return -1;
}

std::optional<std::string> DecodeWith(std::string_view text, bool url)
{
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t pad = 0;
    // Counts at most two "="; a third one falls before the allowed places and is refused in the
    // loop.
    if (!text.empty() && text.back() == '=') pad = (text.size() >= 2 && text[text.size() - 2] == '=') ? 2 : 1;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4)
    {
        const bool last = i + 4 == text.size();
        uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k)
        {
            const char c = text[i + k];
            int s = 0;
            if (c == '=')
            {
                // Padding only in the last quantum, and only in its last `pad` places.
                if (!last || k < 4 - pad) return std::nullopt;
            }
            else
            {
                s = Sextet(c, url);
                if (s < 0) return std::nullopt;
            }
            v = (v << 6) | uint32_t(s);
        }
        out.push_back(char((v >> 16) & 0xFF));
        // Each "=" drops one byte of the last group: "TQ==" has pad 2 and yields just "M".
        if (!last || pad < 2) out.push_back(char((v >> 8) & 0xFF));
        if (!last || pad < 1) out.push_back(char(v & 0xFF));
    }
    return out;
}
} // namespace

std::string Encode(std::string_view bytes)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3)
    {
        // Going through uint8_t stops a negative char from sign-extending over the neighbouring
        // bytes.
        const uint32_t v = (uint32_t(uint8_t(bytes[i])) << 16) | (uint32_t(uint8_t(bytes[i + 1])) << 8) |
                           uint32_t(uint8_t(bytes[i + 2]));
        out.push_back(Alphabet[(v >> 18) & 63]);
        out.push_back(Alphabet[(v >> 12) & 63]);
        out.push_back(Alphabet[(v >> 6) & 63]);
        out.push_back(Alphabet[v & 63]);
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0)
    {
        // The missing bytes count as zero bits: "M" (0x4D) splits into 19 and 16, giving "TQ==".
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
        if (rest == 2) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        out.push_back(Alphabet[(v >> 18) & 63]);
        out.push_back(Alphabet[(v >> 12) & 63]);
        out.push_back(rest == 2 ? Alphabet[(v >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}

std::optional<std::string> Decode(std::string_view text) { return DecodeWith(text, false); }

std::optional<std::string> DecodeUrl(std::string_view text)
{
    // A length of 4n + 1 gains three "=" and is then rejected, since one symbol holds only 6 bits,
    // less than a byte.
    std::string padded(text);
    while (padded.size() % 4 != 0) padded.push_back('=');
    return DecodeWith(padded, true);
}

} // namespace Pelorin::Base64
