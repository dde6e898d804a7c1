/*
 * Turns settings, date-times and larger records into entries of the preferences store and back.
 * Settings are stored as plain integers, while visits combine a JSON histogram with a last-visit
 * time, both written by AddVisitedTime. Records go from JSON text through XOREncryption, with the
 * key from CryptoKey, into a suffixed entry, and LoadRecordJson runs the same steps backwards.
 * Nothing is cached here, so the store is the only shared state and a change to one key shows at
 * the next read. Unreadable histograms, times and records come back as nullopt or the zero time,
 * so callers always have a fallback to choose.
 */
#include "framework/persistence/Persistence.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <random>

#include "engine/core/Prefs.h"
#include "framework/persistence/CipherConfig.h"
#include "framework/persistence/XOREncryption.h"

namespace Pelorin
{
namespace
{
constexpr std::string_view VibrationKey = "VibrOnOff";
constexpr std::string_view SoundsKey = "SFXOnOff";
constexpr int HoursPerDay = 24;
constexpr int DefaultMostVisitedHour = 11;
constexpr Engine::TimeSpan VisitGap = Engine::TimeSpan::FromTicks(30 * Engine::TimeSpan::TicksPerMinute);

std::string EncryptedKey(std::string_view key) { return std::string(key) + std::string(Persistence::EncryptedSuffix); }

/// A version-4 GUID in its 36-character lowercase form. Drawn from the system's entropy source,
/// never from the game's seeded random source, so that two installs never share a key.
std::string NewGuid()
{
    // Each draw supplies 32 bits and fills four bytes, lowest first, so four draws make up the 16
    // bytes.
    std::random_device rd;
    unsigned char b[16];
    for (int i = 0; i < 16; i += 4)
    {
        const uint32_t v = rd();
        b[i] = uint8_t(v);
        b[i + 1] = uint8_t(v >> 8);
        b[i + 2] = uint8_t(v >> 16);
        b[i + 3] = uint8_t(v >> 24);
    }
    // The masks keep the random low bits and fix the high ones: 0xA7 in byte 6 becomes 0x47, and
    // 0xFF in byte 8 becomes 0xBF.
    b[6] = uint8_t((b[6] & 0x0F) | 0x40); // version 4
    b[8] = uint8_t((b[8] & 0x3F) | 0x80); // RFC 4122 variant
    static constexpr char Hex[] = "0123456789abcdef";
    std::string s;
    s.reserve(36);
    for (int i = 0; i < 16; ++i)
    {
        // Dashes before bytes 4, 6, 8 and 10 give groups of 8, 4, 4, 4 and 12 digits, which is 36
        // characters in all.
        if (i == 4 || i == 6 || i == 8 || i == 10) s.push_back('-');
        s.push_back(Hex[b[i] >> 4]);
        s.push_back(Hex[b[i] & 15]);
    }
    return s;
}

/// Reads the histogram; nullopt when absent, empty or unreadable.
std::optional<Persistence::VisitedTimesWrapper> LoadHistogram()
{
    const std::string text = Engine::Prefs::GetString(Constants::UserPrefKeys::VisitedTime);
    if (text.empty()) return std::nullopt;
    auto j = JsonRead::Parse(text);
    if (!j) return std::nullopt;
    try
    {
        return j->get<Persistence::VisitedTimesWrapper>();
    }
    catch (const std::exception&)
    {
        return std::nullopt;
    }
}

// Reads s[at] and s[at + 1] without a bounds check, so the caller must have checked the length
// first. "07" gives 0 * 10 + 7 = 7; signs and spaces are refused, and `out` is then left alone.
bool ParseTwoDigits(std::string_view s, std::size_t at, int& out)
{
    const char a = s[at], b = s[at + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') return false;
    out = (a - '0') * 10 + (b - '0');
    return true;
}
} // namespace

void to_json(Json& j, const Persistence::VisitedTimesWrapper& w) { j = Json{{"visitedTimes", w.visitedTimes}}; }

void from_json(const Json& j, Persistence::VisitedTimesWrapper& w)
{
    JsonRead::RequireObject(j, "Histogram");
    auto it = j.find("visitedTimes");
    if (it == j.end() || !it->is_array()) throw RecordError("Histogram has no visitedTimes array");
    // A new wrapper already holds 24 zeros. Without this clear the stored hours would be appended
    // from index 24 on and the first day would read as empty.
    w.visitedTimes.clear();
    for (const Json& v : *it) w.visitedTimes.push_back(JsonRead::IntValue(v));
}

// ---- settings ----

bool Persistence::IsHasSavedLang() { return Engine::Prefs::HasKey(Constants::UserPrefKeys::Lang); }

Constants::Lang Persistence::GetLang()
{
    // The stored number is limited to the range of int before the cast, so a larger one becomes
    // INT_MAX instead of wrapping round to some unrelated value.
    return static_cast<Constants::Lang>(
        std::clamp<int64_t>(Engine::Prefs::GetInt(Constants::UserPrefKeys::Lang, 0), INT_MIN, INT_MAX));
}

void Persistence::SetLang(Constants::Lang lang) { Engine::Prefs::SetInt(Constants::UserPrefKeys::Lang, int(lang)); }

int Persistence::GetVibration()
{
    return int(std::clamp<int64_t>(Engine::Prefs::GetInt(VibrationKey, 1), INT_MIN, INT_MAX));
}
void Persistence::SetVibration(int value) { Engine::Prefs::SetInt(VibrationKey, value); }
int Persistence::GetSounds() { return int(std::clamp<int64_t>(Engine::Prefs::GetInt(SoundsKey, 1), INT_MIN, INT_MAX)); }
void Persistence::SetSounds(int value) { Engine::Prefs::SetInt(SoundsKey, value); }

// ---- visits ----

bool Persistence::IsFirstTimePlaying() { return !Engine::Prefs::HasKey(Constants::UserPrefKeys::LastActiveTime); }

Engine::DateTime Persistence::GetLastActiveTime()
{
    return GetTimeFromPersistByKey(Constants::UserPrefKeys::LastActiveTime);
}

// `time` only selects the hour to count; the gap is measured from the clock. A visit that is too
// early changes nothing, not even the last active time, so the gap runs from the last counted
// visit.
void Persistence::AddVisitedTime(Engine::DateTime time)
{
    const Engine::DateTime now = Engine::Clock::Now();
    const Engine::DateTime last = GetLastActiveTime();
    // The zero time means that no visit has been counted, so the first one always passes. The
    // stored time has no seconds: a visit at 10:00:45 is kept as 10:00, and one at 10:30:00 counts
    // again.
    if (last != Engine::DateTime::Zero() && now - last < VisitGap) return;

    VisitedTimesWrapper h = LoadHistogram().value_or(VisitedTimesWrapper{});
    // A stored histogram of another length (damaged or hand-edited) keeps its first 24 hours.
    h.visitedTimes.resize(HoursPerDay, 0);
    int& slot = h.visitedTimes[std::size_t(time.Hour())];
    // A full counter stays at INT_MAX, because signed overflow would be undefined.
    if (slot < INT_MAX) ++slot;

    Engine::Prefs::SetString(Constants::UserPrefKeys::VisitedTime, Json(h).dump());
    // Once this key exists, IsFirstTimePlaying returns false.
    SaveTimeToPersist(Constants::UserPrefKeys::LastActiveTime, now);
}

int Persistence::GetMostVisitedTime()
{
    auto h = LoadHistogram();
    if (!h) return DefaultMostVisitedHour;
    const auto& v = h->visitedTimes;
    if (v.size() < 2) return 0;
    // Only hours of the day count, whatever the stored length.
    const std::size_t n = std::min<std::size_t>(v.size(), HoursPerDay);
    std::size_t best = 0;
    // Only a strictly larger count replaces the best, so counts 0, 3, 3 give hour 1, and a
    // histogram of zeros gives hour 0.
    for (std::size_t i = 1; i < n; ++i)
        if (v[i] > v[best]) best = i;
    return int(best);
}

// ---- date-times ----

Engine::DateTime Persistence::GetTimeFromPersistByKey(std::string_view Key)
{
    return GetTimeFromPersist(Engine::Prefs::GetString(Key));
}

Engine::DateTime Persistence::GetTimeFromPersist(std::string_view s)
{
    if (s.empty()) return Engine::DateTime::Zero();
    // Exactly "MM/dd/yyyy HH:mm": 16 characters, digits and fixed separators, nothing else.
    int month = 0, day = 0, yHi = 0, yLo = 0, hour = 0, minute = 0;
    // The length test must come first: the && chain stops there for short texts, which keeps the
    // indexing below within bounds. The year is read as two pairs, so 19 and 87 become 19 * 100 +
    // 87 = 1987.
    const bool shapeOk = s.size() == 16 && s[2] == '/' && s[5] == '/' && s[10] == ' ' && s[13] == ':' &&
                         ParseTwoDigits(s, 0, month) && ParseTwoDigits(s, 3, day) && ParseTwoDigits(s, 6, yHi) &&
                         ParseTwoDigits(s, 8, yLo) && ParseTwoDigits(s, 11, hour) && ParseTwoDigits(s, 14, minute);
    if (shapeOk && hour < 24 && minute < 60)
    {
        // FromParts has the last word on the parts; when it returns nothing, control falls through
        // to the error message.
        if (auto dt = Engine::DateTime::FromParts(yHi * 100 + yLo, month, day, hour, minute)) return *dt;
    }
    Engine::Log::Info("Error parsing Time!");
    return Engine::DateTime::Zero();
}

std::string Persistence::FormatTime(Engine::DateTime DT)
{
    char buf[32];
    // Zero padding keeps every field at the fixed position where GetTimeFromPersist looks for it;
    // March is written as "03".
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d", DT.Month(), DT.Day(), DT.Year(), DT.Hour(),
                  DT.Minute());
    return buf;
}

void Persistence::SaveTimeToPersist(std::string_view Key, Engine::DateTime DT)
{
    Engine::Prefs::SetString(Key, FormatTime(DT));
}

// ---- enciphered records ----

std::string Persistence::CryptoKey()
{
    std::string part = Engine::Prefs::GetString(Constants::UserPrefKeys::UserEKey);
    if (part.empty())
    {
        // The new part is stored before it is used, because records enciphered with it can only be
        // read back with the same part. The whole key has 36 + 11 = 47 characters.
        part = NewGuid();
        Engine::Prefs::SetString(Constants::UserPrefKeys::UserEKey, part);
    }
    return part + std::string(CipherKeySuffix);
}

std::optional<Json> Persistence::LoadRecordJson(std::string_view Key)
{
    std::string error;
    const std::string plain = Engine::Prefs::GetString(Key);
    if (!plain.empty())
    {
        auto j = JsonRead::Parse(plain, &error);
        if (!j) Engine::Log::Error(error, Key);
        // A plain text that fails to parse ends the search here; the enciphered entry is only
        // tried when no plain text is stored.
        return j;
    }

    const std::string cipher = Engine::Prefs::GetString(EncryptedKey(Key));
    if (cipher.empty())
    {
        Engine::Log::Warning("Found No Data", Key);
        return std::nullopt;
    }
    // The key is never empty, so a failure here means bad Base64. A key that differs from the one
    // used for saving is not noticed at this step; it yields other bytes, which go on to the JSON
    // parser.
    auto text = XOREncryption::Decrypt(cipher, CryptoKey());
    if (!text)
    {
        Engine::Log::Error("Saved record is not valid Base64 text", Key);
        return std::nullopt;
    }
    auto j = JsonRead::Parse(*text, &error);
    if (!j) Engine::Log::Error(error, Key);
    return j;
}

void Persistence::StoreRecordText(std::string_view Key, std::string_view JsonText)
{
    const std::string cipher = XOREncryption::Encrypt(JsonText, CryptoKey());
    if (cipher.empty()) return;
    // The enciphered value is written before the plain one is deleted, so the record is present
    // under one of the keys at each step. The deletion is needed because LoadRecordJson would
    // otherwise keep returning the older plain text.
    Engine::Prefs::SetString(EncryptedKey(Key), cipher);
    if (Engine::Prefs::HasKey(Key)) Engine::Prefs::DeleteKey(Key);
}

} // namespace Pelorin
