// The build setting of the save cipher: the fixed suffix appended to the per-install key part.
// Every build that must read the same saves uses the same suffix. A build may set its own with
// -DPELORIN_CIPHER_KEY_SUFFIX="\"...\"" (exactly 11 printable ASCII characters).
#pragma once

#include <string_view>

#ifndef PELORIN_CIPHER_KEY_SUFFIX
#define PELORIN_CIPHER_KEY_SUFFIX "q7Vt2#Lm9xR"
#endif

namespace Pelorin
{

inline constexpr std::string_view CipherKeySuffix = PELORIN_CIPHER_KEY_SUFFIX;

namespace Detail
{
constexpr bool IsPrintableAscii(std::string_view s)
{
    for (char c : s)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}
} // namespace Detail

static_assert(CipherKeySuffix.size() == 11, "the cipher key suffix has exactly 11 characters");
static_assert(Detail::IsPrintableAscii(CipherKeySuffix), "the cipher key suffix is printable ASCII");

} // namespace Pelorin
