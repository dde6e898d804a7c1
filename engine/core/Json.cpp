#include "engine/core/Json.h"

#include "engine/core/Log.h"

namespace Engine
{
namespace
{
/// Deepest bracket nesting outside strings; stops counting once past the limit.
int NestingDepth(std::string_view text)
{
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text)
    {
        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            if (++depth > deepest) deepest = depth;
            if (deepest > JsonMaxDepth) break;
        }
        else if ((c == ']' || c == '}') && depth > 0)
            depth--;
    }
    return deepest;
}

/// The parser's reason without the bytes it last read (which may be most of a large file, and saved
/// data does not belong in the log), at most MaxParseErrorLength characters, with the position.
std::string ParseErrorReason(std::string reason, std::size_t byte, std::size_t size)
{
    if (auto cut = reason.find("; last read"); cut != std::string::npos) reason.resize(cut);
    if (reason.size() > MaxParseErrorLength) reason = reason.substr(0, MaxParseErrorLength) + "...";
    if (byte > 0) reason += " (at byte " + std::to_string(byte) + " of " + std::to_string(size) + ")";
    return reason;
}

std::string Shorten(std::string text)
{
    constexpr size_t Max = 80;
    if (text.size() > Max) text = text.substr(0, Max) + "...";
    return text;
}
} // namespace

bool ParseJson(std::string_view text, Json& out, std::string* error)
{
    out = nullptr;
    // The parser takes a NUL byte as the end of input and would accept whatever follows it; valid
    // JSON never holds a raw NUL (inside strings it must be escaped).
    if (auto nul = text.find('\0'); nul != std::string_view::npos)
    {
        if (error) *error = "JSON text holds a NUL byte at offset " + std::to_string(nul);
        return false;
    }
    if (NestingDepth(text) > JsonMaxDepth)
    {
        if (error) *error = "JSON nested deeper than " + std::to_string(JsonMaxDepth) + " levels";
        return false;
    }
    try
    {
        out = Json::parse(text.begin(), text.end());
        return true;
    }
    catch (const nlohmann::json::parse_error& e)
    {
        out = nullptr;
        if (error) *error = ParseErrorReason(e.what(), e.byte, text.size());
        return false;
    }
    catch (const nlohmann::json::exception& e)
    {
        out = nullptr;
        if (error) *error = ParseErrorReason(e.what(), 0, text.size());
        return false;
    }
}

std::string DumpJson(const Json& j, int indent)
{
    return j.dump(indent, ' ', false, nlohmann::detail::error_handler_t::replace);
}

Json ToJson(const DateTime& t)
{
    return t.ToIso();
}

bool FromJson(const Json& j, DateTime& out)
{
    if (!j.is_string()) return false;
    std::optional<DateTime> parsed = DateTime::ParseIso(j.get_ref<const std::string&>());
    if (!parsed) return false;
    out = *parsed;
    return true;
}

namespace JsonDetail
{
void WarnBadDateTime(const std::string& shown)
{
    Log::Warning("JSON: expected an ISO 8601 date-time, found " + Shorten(shown) + "; using the zero time");
}

void WarnWrongType(std::string_view key, std::string_view wanted, const Json& found)
{
    Log::Warning("JSON: field \"" + std::string(key) + "\" should be " + std::string(wanted) + ", found " +
                 Shorten(DumpJson(found)) + "; using the default");
}
} // namespace JsonDetail
} // namespace Engine
