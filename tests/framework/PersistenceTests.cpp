/*
 * Checks how game data is stored and read back, from the text encoding up to whole records. A
 * record becomes JSON or decimal text, is XORed with the key, turned into Base64 and stored under
 * its name plus "_cr"; reading goes the other way and falls back to the caller's default.
 * Settings, date-times and the visit histogram are stored without the cipher. The tests work on
 * the shared preference store, captured log and clock, so the table-driven ones reset what they
 * use before each row.
 */
#include <filesystem>
#include <functional>
#include <limits>
#include <regex>

#include <unistd.h>

#include "FrameworkTestSupport.h"
#include "framework/core/Base64.h"
#include "framework/items/Item.h"
#include "framework/persistence/CipherConfig.h"
#include "framework/persistence/Persistence.h"
#include "framework/persistence/SaveLoadData.h"
#include "framework/persistence/XOREncryption.h"

namespace P = Pelorin;
using Engine::Prefs::GetString;
using Engine::Prefs::HasKey;
using Engine::Prefs::SetString;
using PelorinTest::At;

namespace
{
class Persistence : public PelorinTest::FrameworkTest
{
protected:
    // Only the stored part of the key; the full cipher key is this text followed by
    // P::CipherKeySuffix.
    static constexpr const char* Guid = "0f8fad5b-d9cb-469f-a165-70867728950e";
    // Must match the serialised Item("Skin", "1", 1, 0) byte for byte, field order included,
    // because a test compares the ciphertext made from it.
    const std::string ItemJson = R"({"Type":"Skin","UID":"1","Amount":1,"MaxAmount":0})";
    // Call this before anything asks for the key: CryptoKey() keeps a part that is already stored
    // and makes one only when there is none.
    void UseKnownKey() { SetString("WA320XTPC", Guid); }
};
using Cipher = Persistence;
} // namespace

// ---- Base64 and the XOR scrambling ----

TEST(Base64, StandardAlphabetWithPadding)
{
    // The bytes fb ff bf split into the six-bit values 62, 63, 62, 63, which reach the last two
    // letters of the alphabet, "+/+/". The row with a leading NUL needs an explicit length, since
    // a string built from a plain literal would end at the NUL.
    struct Case
    {
        std::string Bytes, Text;
    } cases[] = {{"", ""},
                 {"f", "Zg=="},
                 {"fo", "Zm8="},
                 {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="},
                 {"\xfb\xff\xbf", "+/+/"},
                 {std::string("\0\x01", 2), "AAE="}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(P::Base64::Encode(c.Bytes), c.Text);
        EXPECT_EQ(P::Base64::Decode(c.Text), c.Bytes) << c.Text;
    }
}

TEST(Base64, RejectsMalformedText)
{
    // Decoding is strict: the length must be a multiple of four, padding may stand only at the
    // very end, and line breaks, spaces and the URL letters are refused rather than skipped.
    for (const char* bad :
         {"Zg=", "Zg", "Z===", "Zg==Zg==", "Zm9v\n", "Zm 9", "Zm9-", "=Zg=", "Zg=a", "****"})
        EXPECT_FALSE(P::Base64::Decode(bad).has_value()) << bad;
    // The URL alphabet fills in its padding and uses - and _.
    EXPECT_EQ(P::Base64::DecodeUrl("-_-_"), "\xfb\xff\xbf");
    EXPECT_EQ(P::Base64::DecodeUrl("Zg"), "f");
    // One letter carries six bits, less than a byte, so no padding can complete it.
    EXPECT_FALSE(P::Base64::DecodeUrl("Z").has_value());
    EXPECT_FALSE(P::Base64::DecodeUrl("+/+/").has_value());
}

TEST_F(Cipher, KnownRecordUnderKnownKey)
{
    // Fixed ciphertexts pin the stored format; a round trip alone would still pass after a change
    // that made existing saves unreadable. The first three bytes show the steps: 7b 22 54 XOR
    // "Key" (4b 65 79) gives 30 47 2d, which is "MEct" in Base64.
    EXPECT_EQ(P::XOREncryption::Encrypt(ItemJson, "Key"),
              "MEctMhUcaV9bGA4QJUdVaTAwD0dDaVRbZ0c4JgoMJRFbcVRVaSgYMyQUJBAXP0dDexg=");
    // Non-ASCII text is scrambled byte by byte in UTF-8 and comes back whole.
    EXPECT_EQ(P::XOREncryption::Encrypt("Привет, мир", "k"), "u/S667vTu9m73rrpR0u717vTuus=");
    EXPECT_EQ(P::XOREncryption::Decrypt("u/S667vTu9m73rrpR0u717vTuus=", "k"), "Привет, мир");
}

TEST_F(Cipher, KeyRepeatsFromItsFirstByteAndTextGrowsByFourPerThreeBytes)
{
    std::string data = "abcdefg";
    // Encode() changes the string in place. Byte i meets key byte i % 3, so 'd' and 'g' are XORed
    // with 1 again, like 'a'.
    P::XOREncryption::Encode(data, "\x01\x02\x03");
    const std::string expected = {char('a' ^ 1), char('b' ^ 2), char('c' ^ 3), char('d' ^ 1),
                                  char('e' ^ 2), char('f' ^ 3), char('g' ^ 1)};
    EXPECT_EQ(data, expected);
    // The integer division rounds up to whole groups of three: 47 and 48 bytes both give 16 groups
    // and 64 characters, while 100 bytes give 34 groups and 136.
    for (std::size_t n : {1u, 2u, 3u, 4u, 47u, 48u, 100u})
        EXPECT_EQ(P::XOREncryption::Encrypt(std::string(n, 'x'), "key").size(), (n + 2) / 3 * 4) << n;
}

TEST_F(Cipher, EmptyKeyAndBadBase64AreRefused)
{
    EXPECT_EQ(P::XOREncryption::Encrypt("abc", ""), "");
    EXPECT_EQ(Logged("[ERROR] Encryption key is empty!"), 1u);
    EXPECT_FALSE(P::XOREncryption::Decrypt("not base64!", "k").has_value());
    // "YWJj" is valid Base64, so the empty key alone causes this refusal.
    EXPECT_FALSE(P::XOREncryption::Decrypt("YWJj", "").has_value());
}

// ---- the cipher key ----

TEST_F(Persistence, CryptoKeyIsAGuidMadeOnceAndKeptPlusTheSuffix)
{
    EXPECT_FALSE(HasKey("WA320XTPC"));
    const std::string key = P::Persistence::CryptoKey();
    const std::string guid = GetString("WA320XTPC");
    // The fixed 4 and the [89ab] digit are the version and variant marks of a random GUID; letters
    // must be lower case.
    EXPECT_TRUE(std::regex_match(
        guid, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << guid;
    EXPECT_EQ(key, guid + std::string(P::CipherKeySuffix));
    // The GUID takes 36 characters, which leaves 11 for the suffix.
    EXPECT_EQ(key.size(), 47u);
    EXPECT_EQ(P::Persistence::CryptoKey(), key);

    // Two installs never share a key, even with the same game seed.
    Engine::Prefs::ResetForTests();
    Engine::Random::Seed(12345);
    // The emptied store holds no key part, so CryptoKey() has to make a new one.
    EXPECT_NE(P::Persistence::CryptoKey(), key);
}

// ---- enciphered records ----

TEST_F(Persistence, SavedRecordIsTheEncipheredJsonAndReadsBackEqual)
{
    UseKnownKey();
    // An older plain record under the bare name; the save has to remove it, or two versions of the
    // same data would remain.
    SetString("Inventory", "{\"old\":1}");
    const P::Item item("Skin", "1", 1, 0);
    P::Persistence::SaveEncrypted("Inventory", item);

    // The expected key is put together by hand, so a change in how CryptoKey() joins its parts
    // fails here even if reading back still works.
    EXPECT_EQ(GetString("Inventory_cr"),
              P::XOREncryption::Encrypt(ItemJson, std::string(Guid) + std::string(P::CipherKeySuffix)));
    EXPECT_FALSE(HasKey("Inventory"));
    EXPECT_EQ(P::Persistence::GetEncrypted<P::Item>("Inventory", P::Item{}), item);
    // Rules out a read that logged a problem on its way to the result.
    EXPECT_EQ(LoggedAt(Engine::LogLevel::Error) + LoggedAt(Engine::LogLevel::Warning), 0u);
}

TEST_F(Persistence, EncipheredRecordSurvivesARestartWithTheSameDataFolder)
{
    // The process id keeps parallel runs in separate folders; the folder is still removed first,
    // because ids are reused and an aborted run may have left one behind.
    const std::string dir = ::testing::TempDir() + "tarsel-restart-" + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    Engine::Prefs::Open(dir);
    const P::Item item("SoftCurrency", "Coins", 1250, 0);
    P::Persistence::SaveEncrypted("UserData", item);
    // The key part lives in the same store as the record, so the flush must write both or the
    // record could not be deciphered later.
    const std::string key = P::Persistence::CryptoKey();
    ASSERT_TRUE(Engine::Prefs::Flush());

    // What a restart does to the store: memory is gone, the file is read again.
    Engine::Prefs::ResetForTests();
    // Proves that memory is empty, so what is read below can only come from the file.
    EXPECT_FALSE(HasKey("UserData_cr"));
    Engine::Prefs::Open(dir);
    EXPECT_EQ(P::Persistence::CryptoKey(), key);
    EXPECT_EQ(P::Persistence::GetEncrypted<P::Item>("UserData", P::Item{}), item);
    Engine::Prefs::ResetForTests();
    std::filesystem::remove_all(dir);
}

TEST_F(Persistence, IntegerRecordIsItsDecimalText)
{
    UseKnownKey();
    P::Persistence::SaveEncrypted("Level", 250);
    EXPECT_EQ(*P::XOREncryption::Decrypt(GetString("Level_cr"), P::Persistence::CryptoKey()), "250");
    // The default of -1 differs from the saved value, so a failed read could not pass.
    EXPECT_EQ(P::Persistence::GetEncrypted<int>("Level", -1), 250);
}

TEST_F(Persistence, WideAndUnsignedIntegersReadBackWhole)
{
    UseKnownKey();
    // 9223372036854775807 has more digits than a double can hold exactly, so the value must stay
    // an integer all the way through.
    P::Persistence::SaveEncrypted("Big", std::numeric_limits<long long>::max());
    EXPECT_EQ(P::Persistence::GetEncrypted<long long>("Big", 0), std::numeric_limits<long long>::max());
    P::Persistence::SaveEncrypted("Big", std::numeric_limits<long long>::min());
    EXPECT_EQ(P::Persistence::GetEncrypted<long long>("Big", 0), std::numeric_limits<long long>::min());
    P::Persistence::SaveEncrypted("Big", std::numeric_limits<unsigned long long>::max());
    EXPECT_EQ(P::Persistence::GetEncrypted<unsigned long long>("Big", 0),
              std::numeric_limits<unsigned long long>::max());
    // 4000000000 lies above the largest 32-bit int, 2147483647, but within unsigned, 4294967295.
    P::Persistence::SaveEncrypted("Big", 4000000000u);
    EXPECT_EQ(P::Persistence::GetEncrypted<unsigned>("Big", 0), 4000000000u);

    // A value outside the asked type's range is an error and gives the default.
    struct Case
    {
        // Saving and reading are stored as callables because each row uses its own pair of integer
        // types, which are template arguments.
        const char* Name;
        std::function<void()> Save;
        std::function<bool()> ReadsDefault;
    } cases[] = {
        {"above int", [] { P::Persistence::SaveEncrypted("Big", 4000000000u); },
         [] { return P::Persistence::GetEncrypted<int>("Big", -7) == -7; }},
        {"negative into unsigned", [] { P::Persistence::SaveEncrypted("Big", -1); },
         [] { return P::Persistence::GetEncrypted<unsigned>("Big", 7u) == 7u; }},
        {"above long long",
         [] { P::Persistence::SaveEncrypted("Big", std::numeric_limits<unsigned long long>::max()); },
         [] { return P::Persistence::GetEncrypted<long long>("Big", 7) == 7; }},
    };
    // The defaults cannot be mistaken for wrapped values: 4000000000 cut to a 32-bit int would be
    // -294967296, and -1 as unsigned would be 4294967295.
    for (const Case& c : cases)
    {
        c.Save();
        // Cleared between saving and reading, so the count covers the read alone.
        Engine::Log::ClearCapture();
        EXPECT_TRUE(c.ReadsDefault()) << c.Name;
        EXPECT_EQ(Engine::Log::CountExact("Integer value out of range"), 1u) << c.Name;
    }
}

TEST_F(Persistence, PlainOlderSaveIsReadThenReplacedByTheNextSave)
{
    // Only the bare name is set, with no "_cr" value, so the read has to fall back to the plain
    // text.
    SetString("UserData", ItemJson);
    const P::Item read = P::Persistence::GetEncrypted<P::Item>("UserData", P::Item{});
    EXPECT_EQ(read, P::Item("Skin", "1", 1, 0));
    EXPECT_TRUE(HasKey("UserData")) << "reading alone changes nothing";

    P::Persistence::SaveEncrypted("UserData", read);
    EXPECT_FALSE(HasKey("UserData"));
    EXPECT_TRUE(HasKey("UserData_cr"));
    EXPECT_EQ(P::Persistence::GetEncrypted<P::Item>("UserData", P::Item{}), read);
}

TEST_F(Persistence, MissingRecordGivesTheDefaultWithAWarningAndMakesNoKey)
{
    const P::Item def("Resource", "SOFT", 7);
    EXPECT_EQ(P::Persistence::GetEncrypted<P::Item>("UserData", def), def);
    // An assertion that stops the test, because the next lines index the first entry.
    ASSERT_EQ(Engine::Log::Captured().size(), 1u);
    EXPECT_EQ(Engine::Log::Captured()[0].Message, "Found No Data");
    EXPECT_EQ(Engine::Log::Captured()[0].Level, Engine::LogLevel::Warning);
    // Looking for a record that is not there must not leave a key part in the store.
    EXPECT_FALSE(HasKey("WA320XTPC"));
}

TEST_F(Persistence, DamagedRecordsGiveTheDefaultWithAnErrorAndStayStored)
{
    UseKnownKey();
    // The rows are enciphered once, before the loop. They stay valid because each pass plants the
    // same key part again.
    const std::string key = std::string(Guid) + std::string(P::CipherKeySuffix);
    // An empty Plain or Cipher means that value is not stored. The last row holds 12 bytes of
    // valid JSON, a NUL and "junk", 17 bytes in all; a reader that stopped at the NUL would
    // wrongly accept it, and without the explicit length the literal would lose its tail.
    struct Case
    {
        const char* Name;
        std::string Plain, Cipher;
    } cases[] = {
        {"not Base64", "", "%%% not base64 %%%"},
        {"not JSON", "", P::XOREncryption::Encrypt("{\"Type\":", key)},
        {"wrong key", "", P::XOREncryption::Encrypt(ItemJson, "another key")},
        {"wrong shape", "", P::XOREncryption::Encrypt("[1,2,3]", key)},
        {"amount not an int", "", P::XOREncryption::Encrypt(R"({"Type":"a","Amount":1e30})", key)},
        {"plain not JSON", "{broken", ""},
        {"NUL before trailing bytes", "",
         P::XOREncryption::Encrypt(std::string(R"({"Type":"a"})"
                                               "\0junk",
                                               17),
                                   key)},
    };
    for (const auto& c : cases)
    {
        // DeleteAll() wipes the key part too, so UseKnownKey() has to follow it; otherwise the
        // rows would fail for want of the right key, not for their own damage.
        Engine::Prefs::DeleteAll();
        UseKnownKey();
        if (!c.Plain.empty()) SetString("UserData", c.Plain);
        if (!c.Cipher.empty()) SetString("UserData_cr", c.Cipher);
        // The setup is done by now, so the single entry expected below belongs to the read.
        Engine::Log::ClearCapture();

        const P::Item def("Resource", "SOFT", 3);
        EXPECT_EQ(P::Persistence::GetEncrypted<P::Item>("UserData", def), def) << c.Name;
        ASSERT_EQ(Engine::Log::Captured().size(), 1u) << c.Name;
        EXPECT_EQ(Engine::Log::Captured()[0].Level, Engine::LogLevel::Error) << c.Name;
        EXPECT_EQ(Engine::Log::Captured()[0].Context, "UserData") << c.Name;
        // For a value that was never set GetString() gives an empty string, which equals the row's
        // empty field.
        EXPECT_EQ(GetString("UserData_cr"), c.Cipher) << c.Name << ": the damaged value stays";
        EXPECT_EQ(GetString("UserData"), c.Plain) << c.Name;
    }
}

TEST_F(Persistence, ErasedKeyPartMakesOldRecordsReadAsDefault)
{
    // No known key is planted here, so this save makes the key part that the next line erases.
    P::Persistence::SaveEncrypted("Inventory", P::Item("Skin", "1", 1));
    Engine::Prefs::DeleteKey("WA320XTPC");
    // The old key cannot be rebuilt from the suffix alone, so the stored text no longer deciphers
    // to JSON. That counts as damage and is logged as an error, unlike a missing record, which
    // only warns.
    EXPECT_EQ(P::Persistence::GetEncrypted<P::Item>("Inventory", P::Item{}), P::Item{});
    EXPECT_EQ(LoggedAt(Engine::LogLevel::Error), 1u);
}

// ---- settings ----

TEST_F(Persistence, SettingsHaveTheirDefaultsAndKeys)
{
    // Tells a language that was never chosen apart from a saved en, since GetLang() answers en in
    // both cases.
    EXPECT_FALSE(P::Persistence::IsHasSavedLang());
    EXPECT_EQ(P::Persistence::GetLang(), P::Constants::Lang::en);
    EXPECT_EQ(P::Persistence::GetVibration(), 1);
    EXPECT_EQ(P::Persistence::GetSounds(), 1);
    P::Persistence::SetLang(P::Constants::Lang::ru);
    P::Persistence::SetVibration(0);
    P::Persistence::SetSounds(0);
    EXPECT_TRUE(P::Persistence::IsHasSavedLang());
    // The language is stored as its number, so reordering the Lang values would change the meaning
    // of existing saves.
    EXPECT_EQ(Engine::Prefs::GetInt("Lang"), 1);
    EXPECT_EQ(Engine::Prefs::GetInt("VibrOnOff"), 0);
    EXPECT_EQ(Engine::Prefs::GetInt("SFXOnOff"), 0);
}

// ---- date-times ----

TEST_F(Persistence, TimeIsSavedWithoutSecondsAndReadBack)
{
    // The 59 seconds are dropped, not rounded up to 09:06, and the month is written before the
    // day.
    P::Persistence::SaveTimeToPersist("T", At(2024, 3, 7, 9, 5, 59));
    EXPECT_EQ(GetString("T"), "03/07/2024 09:05");
    EXPECT_EQ(P::Persistence::GetTimeFromPersistByKey("T"), At(2024, 3, 7, 9, 5, 0));
    // The year is padded to four digits, which the exact text form needs in order to read it back.
    P::Persistence::SaveTimeToPersist("T", At(1, 1, 1, 23, 59));
    EXPECT_EQ(GetString("T"), "01/01/0001 23:59");
    EXPECT_EQ(P::Persistence::GetTimeFromPersistByKey("T"), At(1, 1, 1, 23, 59));
}

TEST_F(Persistence, OnlyTheExactTextFormParses)
{
    // Neither missing zeros, extra spaces or signs nor out-of-range parts are tolerated. The two
    // 02/29 rows differ only in the year: 2024 is a leap year, 2023 is not.
    struct Case
    {
        const char* Text;
        bool Parses;
    } cases[] = {
        {"12/31/9999 23:59", true},   {"02/29/2024 00:00", true},     {"2024-03-07 09:05", false},
        {"3/7/2024 9:05", false},     {"03/07/2024 09:05:00", false}, {" 03/07/2024 09:05", false},
        {"03/07/2024 09:05 ", false}, {"13/07/2024 09:05", false},    {"02/29/2023 09:05", false},
        {"03/07/2024 24:00", false},  {"03/07/2024 09:60", false},    {"00/07/2024 09:05", false},
        {"03/07/0000 09:05", false},  {"03/07/2024T09:05", false},    {"+3/07/2024 09:05", false},
        {"nonsense", false},
    };
    for (const auto& c : cases)
    {
        Engine::Log::ClearCapture();
        const Engine::DateTime t = P::Persistence::GetTimeFromPersist(c.Text);
        // DateTime::Zero() is the failure value, so any other result counts as parsed.
        EXPECT_EQ(t != Engine::DateTime::Zero(), c.Parses) << c.Text;
        EXPECT_EQ(Logged("Error parsing Time!"), c.Parses ? 0u : 1u) << c.Text;
    }
    Engine::Log::ClearCapture();
    // Empty text and an absent key mean that nothing was saved: they give Zero() too, but without
    // the error logged for malformed text.
    EXPECT_EQ(P::Persistence::GetTimeFromPersist(""), Engine::DateTime::Zero());
    EXPECT_EQ(P::Persistence::GetTimeFromPersistByKey("absent"), Engine::DateTime::Zero());
    EXPECT_TRUE(Engine::Log::Captured().empty());
}

// ---- visits ----

TEST_F(Persistence, VisitsCloserThanThirtyMinutesCountOnce)
{
    EXPECT_TRUE(P::Persistence::IsFirstTimePlaying());
    P::Persistence::AddVisitedTime(Engine::Clock::Now());
    EXPECT_FALSE(P::Persistence::IsFirstTimePlaying());
    EXPECT_EQ(GetString("LastActiveTime"), "03/07/2024 09:05");
    // Ten minutes are under the limit, so neither the histogram nor the last time changes. If the
    // last time moved, a player returning every few minutes would never be counted again.
    Engine::Clock::Advance(Engine::TimeSpan::FromMinutes(10));
    P::Persistence::AddVisitedTime(Engine::Clock::Now());
    EXPECT_EQ(GetString("VisitedTime"),
              R"({"visitedTimes":[0,0,0,0,0,0,0,0,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0]})");
    EXPECT_EQ(GetString("LastActiveTime"), "03/07/2024 09:05") << "an uncounted visit leaves the last time";

    // The gap is measured from the saved minute: 09:05 -> 09:35:59 is over 30 minutes.
    Engine::Clock::Advance(Engine::TimeSpan::FromMinutes(20));
    // The argument only chooses the hour to count, here entry 19. The gap and the new last time
    // come from the clock, which is why 09:35 is saved below and not 19:00.
    P::Persistence::AddVisitedTime(At(2024, 3, 7, 19, 0));
    EXPECT_EQ(GetString("VisitedTime"),
              R"({"visitedTimes":[0,0,0,0,0,0,0,0,0,1,0,0,0,0,0,0,0,0,0,1,0,0,0,0]})");
    EXPECT_EQ(GetString("LastActiveTime"), "03/07/2024 09:35");
}

TEST_F(Persistence, MostVisitedHour)
{
    // Hour 11 is the answer when there is no usable histogram. A readable one always decides for
    // itself: equal counts go to the earliest hour, so 2 at both 9 and 19 gives 9, and all zeros
    // give 0.
    struct Case
    {
        const char* Stored; ///< nullptr: no value
        int Hour;
    } cases[] = {
        {nullptr, 11},
        {"garbage", 11},
        {R"({"other":[1]})", 11},
        {R"({"visitedTimes":[5]})", 0},
        {R"({"visitedTimes":[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]})", 0},
        {R"({"visitedTimes":[0,0,0,0,0,0,0,0,0,2,0,0,0,0,0,0,0,0,0,2,0,0,0,0]})", 9},
        {R"({"visitedTimes":[0,0,0,0,0,0,0,0,0,2,0,0,0,0,0,0,0,0,0,3,0,0,0,0]})", 19},
        // Entries past hour 23 of a damaged histogram are not hours.
        {R"({"visitedTimes":[0,0,0,0,0,0,0,0,0,2,0,0,0,0,0,0,0,0,0,0,0,0,0,0,9,9]})", 9},
    };
    for (const auto& c : cases)
    {
        Engine::Prefs::DeleteAll();
        if (c.Stored) SetString("VisitedTime", c.Stored);
        EXPECT_EQ(P::Persistence::GetMostVisitedTime(), c.Hour) << (c.Stored ? c.Stored : "none");
    }
}

TEST_F(Persistence, DamagedHistogramIsRepairedOrRestartedWhenAVisitIsCounted)
{
    // Unreadable text starts again from zeros, a short list keeps its counts and is filled up to
    // 24 entries, and a long one is cut to 24. A count already at 2147483647 stays there, since
    // adding one would overflow an int.
    struct Case
    {
        const char* Stored;
        const char* After;
    } cases[] = {
        {"not json", R"({"visitedTimes":[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,1,0]})"},
        {R"({"visitedTimes":[4,4]})",
         R"({"visitedTimes":[4,4,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,1,0]})"},
        {R"({"visitedTimes":[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,2147483647,0,5]})",
         R"({"visitedTimes":[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,2147483647,0]})"},
    };
    for (const auto& c : cases)
    {
        // This also removes the last active time of the row before, so the thirty-minute rule
        // cannot suppress the visit.
        Engine::Prefs::DeleteAll();
        SetString("VisitedTime", c.Stored);
        P::Persistence::AddVisitedTime(At(2024, 3, 7, 22, 30));
        EXPECT_EQ(GetString("VisitedTime"), c.After) << c.Stored;
    }
}

// ---- shipped resources ----

TEST(SaveLoadData, FindsShippedLanguageFilesByBareName)
{
    // The root must be set before the first load; it comes from a macro fixed at build time.
    P::SaveLoadData::SetResourceRoot(TARSEL_CONTENT_DIR);
    // The name has neither folder nor extension; finding the file under the root is the loader's
    // job.
    auto text = P::SaveLoadData::LoadTextFileFromRes("Locale_en");
    ASSERT_TRUE(text.has_value());
    EXPECT_NE(text->find("\"LanguageCode\""), std::string::npos);
    EXPECT_FALSE(P::SaveLoadData::LoadTextFileFromRes("Locale_xx").has_value());
    // Anything but a bare name finds nothing, including a relative path that names the Locale
    // folder.
    for (const char* name : {"", "..", "../content/Locale/Locale_en", "Locale/Locale_en", "/etc/passwd"})
        EXPECT_FALSE(P::SaveLoadData::LoadTextFileFromRes(name).has_value()) << name;
}
