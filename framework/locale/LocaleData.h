// The texts of one language as shipped: {"LanguageCode":"en","Data":[{"SID":"SID_BUY","LString":"Buy"}, ...]}.
#pragma once

#include <string>
#include <vector>

#include "framework/core/Json.h"

namespace Pelorin
{

struct LocaleEntry
{
    std::string SID;
    std::string LString; ///< the text in this language; may hold the two characters \ and n for a line break
};

struct LocaleData
{
    std::string LanguageCode;
    std::vector<LocaleEntry> Data;

    LocaleData() = default;
    explicit LocaleData(std::string languageCode) : LanguageCode(std::move(languageCode)) {}

    /// "Locale_" + LanguageCode + ".json" (or ".bytes").
    std::string GetFileName(bool json) const { return "Locale_" + LanguageCode + (json ? ".json" : ".bytes"); }
};

void to_json(Json& j, const LocaleEntry& e);
void from_json(const Json& j, LocaleEntry& e);
void to_json(Json& j, const LocaleData& d);
/// Throws RecordError for a file of another shape. Null entries are skipped.
void from_json(const Json& j, LocaleData& d);

} // namespace Pelorin
