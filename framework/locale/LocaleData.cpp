/*
 * Converts a language record and its entries to and from JSON, the outer conversion using the
 * entry one for each list element.
 */
#include "framework/locale/LocaleData.h"

namespace Pelorin
{

void to_json(Json& j, const LocaleEntry& e) { j = Json{{"SID", e.SID}, {"LString", e.LString}}; }

void from_json(const Json& j, LocaleEntry& e)
{
    JsonRead::RequireObject(j, "Language entry");
    e.SID = JsonRead::String(j, "SID");
    e.LString = JsonRead::String(j, "LString");
}

void to_json(Json& j, const LocaleData& d) { j = Json{{"LanguageCode", d.LanguageCode}, {"Data", d.Data}}; }

void from_json(const Json& j, LocaleData& d)
{
    JsonRead::RequireObject(j, "Language file");
    d.LanguageCode = JsonRead::String(j, "LanguageCode");
    // Cleared before the early return, so a reused record never keeps another language's entries.
    d.Data.clear();
    auto it = j.find("Data");
    // The code read above is kept; Locale counts such a record as loaded but leaves its table
    // alone.
    if (it == j.end() || it->is_null()) return;
    if (!it->is_array()) throw RecordError("Language file Data is not a list");
    d.Data.reserve(it->size());
    for (const Json& e : *it)
        if (!e.is_null()) d.Data.push_back(e.get<LocaleEntry>());
}

} // namespace Pelorin
