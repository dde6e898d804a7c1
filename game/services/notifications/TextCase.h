// Locale-aware case mapping of UTF-8 texts (Cyrillic and every other script included).
#pragma once

#include <string>
#include <string_view>

namespace Tarsel
{
/// `text` in capitals under the rules of `languageCode` ("en", "ru", ...). Invalid UTF-8 is replaced
/// by U+FFFD rather than passed through.
std::string ToUpperCase(std::string_view text, std::string_view languageCode);
} // namespace Tarsel
