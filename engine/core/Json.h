// The JSON type every saved record and configuration file uses, with helpers that never throw.
//
// Json keeps object members in insertion order, so a record written field by field comes out in its
// declared order, and dictionaries written as objects keep the order they were filled in. DateTime
// converts to and from its ISO 8601 form automatically (`j["Time"] = t;`, `j.get<DateTime>()`).
// Parsing and typed reads go through ParseJson and JsonGet, which report bad input instead of
// throwing; raw nlohmann calls that may throw (`at`, `get` of a wrong type) belong inside a try block.
#pragma once

#include <nlohmann/json.hpp>

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/DateTime.h"

namespace Engine
{

using Json = nlohmann::ordered_json;

/// Nesting deeper than this is refused by ParseJson (deep nesting would exhaust the stack later, when
/// the value is written out or destroyed).
constexpr int JsonMaxDepth = 256;

/// Longest parse-error reason ParseJson gives (before the position it appends).
constexpr std::size_t MaxParseErrorLength = 160;

/// Parses `text` into `out`. On failure returns false, leaves `out` null and, when `error` is given,
/// stores a one-line reason there: the parser's message (never the input's bytes), cut to
/// MaxParseErrorLength, with the byte position of the error. Never throws.
bool ParseJson(std::string_view text, Json& out, std::string* error = nullptr);

/// Compact text of `j` (no indentation). Invalid UTF-8 in strings is replaced, never thrown.
std::string DumpJson(const Json& j, int indent = -1);

/// The ISO 8601 text of `t` as a JSON string.
Json ToJson(const DateTime& t);
/// Reads a DateTime from a JSON string in the ISO form. False (and `out` unchanged) for anything else.
bool FromJson(const Json& j, DateTime& out);

namespace JsonDetail
{
void WarnBadDateTime(const std::string& shown);
} // namespace JsonDetail

/// Serialiser hooks found by argument-dependent lookup, so nlohmann converts DateTime by itself.
/// Reading a value that is not an ISO date-time string logs a warning and gives the zero time.
template <typename BasicJsonType> void to_json(BasicJsonType& j, const DateTime& t)
{
    j = t.ToIso();
}
template <typename BasicJsonType> void from_json(const BasicJsonType& j, DateTime& t)
{
    if (j.is_string())
        if (auto parsed = DateTime::ParseIso(j.template get_ref<const std::string&>()))
        {
            t = *parsed;
            return;
        }
    JsonDetail::WarnBadDateTime(j.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace));
    t = DateTime::Zero();
}

namespace JsonDetail
{
void WarnWrongType(std::string_view key, std::string_view wanted, const Json& found);

template <typename T> bool Read(const Json& v, T& out)
{
    if constexpr (std::is_same_v<T, bool>)
    {
        if (!v.is_boolean()) return false;
        out = v.get<bool>();
        return true;
    }
    else if constexpr (std::is_integral_v<T>)
    {
        if (v.is_number_unsigned())
        {
            uint64_t u = v.get<uint64_t>();
            if (u > uint64_t(std::numeric_limits<T>::max())) return false;
            out = T(u);
            return true;
        }
        if (v.is_number_integer())
        {
            int64_t i = v.get<int64_t>();
            if constexpr (std::is_unsigned_v<T>)
            {
                if (i < 0 || uint64_t(i) > uint64_t(std::numeric_limits<T>::max())) return false;
            }
            else if (i < int64_t(std::numeric_limits<T>::min()) || i > int64_t(std::numeric_limits<T>::max()))
                return false;
            out = T(i);
            return true;
        }
        if (v.is_number_float())
        {
            // Writers that keep every number as a double still mean whole numbers here.
            double d = v.get<double>();
            if (!(d == std::floor(d)) || d < double(std::numeric_limits<T>::min()) ||
                d >= std::ldexp(1.0, std::numeric_limits<T>::digits))
                return false;
            out = T(d);
            return true;
        }
        return false;
    }
    else if constexpr (std::is_floating_point_v<T>)
    {
        if (!v.is_number()) return false;
        out = v.get<T>();
        return true;
    }
    else if constexpr (std::is_same_v<T, std::string>)
    {
        if (!v.is_string()) return false;
        out = v.get_ref<const std::string&>();
        return true;
    }
    else if constexpr (requires {
                           {
                               FromJson(v, out)
                               } -> std::same_as<bool>;
                       })
    {
        // Engine types with a non-throwing reader (DateTime, Curve...).
        return FromJson(v, out);
    }
    else
    {
        try
        {
            out = v.get<T>();
            return true;
        }
        catch (const nlohmann::json::exception&)
        {
            return false;
        }
    }
}

template <typename T> constexpr std::string_view TypeName()
{
    if constexpr (std::is_same_v<T, bool>)
        return "a boolean";
    else if constexpr (std::is_integral_v<T>)
        return "an integer in range";
    else if constexpr (std::is_floating_point_v<T>)
        return "a number";
    else if constexpr (std::is_same_v<T, std::string>)
        return "a string";
    else if constexpr (std::is_same_v<T, DateTime>)
        return "an ISO 8601 date-time string";
    else
        return "a value of the field's type";
}
} // namespace JsonDetail

/// The field `key` of the object `j` as T, or `def` when `j` is not an object, the field is missing
/// or null (all quietly), or holds another type (logged as a warning naming the key). Integers must
/// be whole and in T's range; floats accept any number; DateTime reads the ISO form. Never throws.
template <typename T> T JsonGet(const Json& j, std::string_view key, T def)
{
    if (!j.is_object()) return def;
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return def;
    T value = def;
    if (JsonDetail::Read(*it, value)) return value;
    JsonDetail::WarnWrongType(key, JsonDetail::TypeName<T>(), *it);
    return def;
}

/// Text fields given as a literal default.
inline std::string JsonGet(const Json& j, std::string_view key, const char* def)
{
    return JsonGet<std::string>(j, key, std::string(def));
}

} // namespace Engine
