// The facade over the preferences store: a few fixed settings, the "MM/dd/yyyy HH:mm" date-time text
// with the visit-hour histogram built on it, and the enciphered record format for larger records.
//
// Enciphered record under key K: JSON text (UTF-8) of the record, XOR-scrambled with the cipher key,
// as standard Base64, stored as text under K + "_cr". A plain JSON text under K (an older save) is
// read first and removed by the next save of K. A damaged record yields the caller's default and
// stays in the store until the next save of that key overwrites it.
#pragma once

#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/DateTime.h"
#include "engine/core/Log.h"
#include "framework/core/Constants.h"
#include "framework/core/Json.h"

namespace Pelorin
{

class Persistence
{
public:
    /// The visit-hour histogram stored under "VisitedTime": entry h counts the visits begun in hour h.
    struct VisitedTimesWrapper
    {
        std::vector<int> visitedTimes = std::vector<int>(24, 0);
    };

    /// The date-time text form: two-digit month, day, four-digit year, 24-hour hour and minute.
    static constexpr std::string_view DTFormat = "MM/dd/yyyy HH:mm";
    /// Appended to a record key to name its enciphered value.
    static constexpr std::string_view EncryptedSuffix = "_cr";

    // Settings.
    static bool IsHasSavedLang();
    static Constants::Lang GetLang(); ///< "Lang", default en
    static void SetLang(Constants::Lang lang);
    static int GetVibration(); ///< "VibrOnOff", default 1
    static void SetVibration(int value);
    static int GetSounds(); ///< "SFXOnOff", default 1
    static void SetSounds(int value);

    // Visits.
    static bool IsFirstTimePlaying(); ///< true while "LastActiveTime" does not exist
    static Engine::DateTime GetLastActiveTime();
    /// Counts a visit in the hour of `time`, unless the last counted visit is less than 30 minutes
    /// before now (the current local time). Records now as the last counted visit.
    static void AddVisitedTime(Engine::DateTime time);
    /// The hour 0..23 with the most counted visits (lowest on ties); 11 without a histogram.
    static int GetMostVisitedTime();

    // Date-times. Absent or empty texts read as the zero time silently; any other text that is not
    // exactly "MM/dd/yyyy HH:mm" reads as the zero time after the message "Error parsing Time!".
    static Engine::DateTime GetTimeFromPersistByKey(std::string_view Key);
    static Engine::DateTime GetTimeFromPersist(std::string_view DateTimeString);
    /// Stores `DT` as "MM/dd/yyyy HH:mm" (seconds dropped).
    static void SaveTimeToPersist(std::string_view Key, Engine::DateTime DT);
    /// The text form of a date-time; also used by tests and diagnostics.
    static std::string FormatTime(Engine::DateTime DT);

    /// The cipher key: the per-install part under "WA320XTPC" (a random version-4 GUID made on first
    /// use and kept for the life of the installation) followed by the build's fixed suffix.
    static std::string CryptoKey();

    /// Reads the record saved under `Key` (plain JSON under Key first, then the enciphered value under
    /// Key + "_cr"). Missing: warning "Found No Data" and `defaultValue`. Damaged: the failure's message
    /// at error level (context: the key) and `defaultValue`.
    template <typename T> static T GetEncrypted(std::string_view Key, T defaultValue);
    /// Writes `Data` enciphered under Key + "_cr" and removes a plain value under `Key`.
    template <typename T> static void SaveEncrypted(std::string_view Key, const T& Data);

    /// The JSON text of a record as it is enciphered (compact, members in declared order).
    template <typename T> static std::string ToJsonText(const T& Data);

private:
    static std::optional<Json> LoadRecordJson(std::string_view Key);
    static void StoreRecordText(std::string_view Key, std::string_view JsonText);
    template <typename T> static T FromJson(const Json& j);
};

void to_json(Json& j, const Persistence::VisitedTimesWrapper& w);
/// Throws RecordError unless the JSON is an object with an integer array "visitedTimes".
void from_json(const Json& j, Persistence::VisitedTimesWrapper& w);

// ---- templates ----

namespace Detail
{
template <typename T> struct IsOptional : std::false_type
{
};
template <typename U> struct IsOptional<std::optional<U>> : std::true_type
{
};
} // namespace Detail

template <typename T> T Persistence::FromJson(const Json& j)
{
    if constexpr (Detail::IsOptional<T>::value)
    {
        // A JSON null reads as "no record".
        if (j.is_null()) return std::nullopt;
        return FromJson<typename T::value_type>(j);
    }
    else if constexpr (std::is_same_v<T, bool>)
    {
        if (!j.is_boolean()) throw RecordError("Value is not a boolean");
        return j.get<bool>();
    }
    else if constexpr (std::is_integral_v<T>)
    {
        // Read in the record type's own range, so 64-bit and unsigned values come back whole.
        using Limits = std::numeric_limits<T>;
        if (j.is_number_unsigned())
        {
            const auto u = j.get<unsigned long long>();
            if (u > static_cast<unsigned long long>(Limits::max()))
                throw RecordError("Integer value out of range");
            return static_cast<T>(u);
        }
        if (!j.is_number_integer()) throw RecordError("Value is not an integer");
        const auto v = j.get<long long>();
        if constexpr (std::is_unsigned_v<T>)
        {
            if (v < 0 || static_cast<unsigned long long>(v) > static_cast<unsigned long long>(Limits::max()))
                throw RecordError("Integer value out of range");
        }
        else if (v < static_cast<long long>(Limits::min()) || v > static_cast<long long>(Limits::max()))
            throw RecordError("Integer value out of range");
        return static_cast<T>(v);
    }
    else
    {
        return j.template get<T>();
    }
}

template <typename T> std::string Persistence::ToJsonText(const T& Data)
{
    try
    {
        Json j;
        if constexpr (Detail::IsOptional<T>::value)
        {
            if (Data) j = *Data;
        }
        else
        {
            j = Data;
        }
        return j.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
    catch (const std::exception& e)
    {
        Engine::Log::Error(e.what(), "Persistence");
        return {};
    }
}

template <typename T> T Persistence::GetEncrypted(std::string_view Key, T defaultValue)
{
    std::optional<Json> j = LoadRecordJson(Key);
    if (!j) return defaultValue;
    try
    {
        return FromJson<T>(*j);
    }
    catch (const std::exception& e)
    {
        Engine::Log::Error(e.what(), Key);
        return defaultValue;
    }
}

template <typename T> void Persistence::SaveEncrypted(std::string_view Key, const T& Data)
{
    const std::string text = ToJsonText(Data);
    if (text.empty()) return;
    StoreRecordText(Key, text);
}

} // namespace Pelorin
