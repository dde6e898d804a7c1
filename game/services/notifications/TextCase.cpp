/*
 * Converts UTF-8 to ICU's UTF-16 string, upper-cases it by language and converts it back.
 */
#include "game/services/notifications/TextCase.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace Tarsel
{
std::string ToUpperCase(std::string_view text, std::string_view languageCode)
{
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    // The language matters: Turkish "i" becomes a dotted capital, and "ß" grows to "SS".
    u.toUpper(icu::Locale(std::string(languageCode).c_str()));
    std::string out;
    u.toUTF8String(out);
    return out;
}
} // namespace Tarsel
