/*
 * Checks the key-value store, first in memory and then against a real prefs.json: values survive
 * exactly, unreadable files are moved aside, writes are throttled, failed writes are retried, and
 * a lock keeps a second process from saving. The usual path is Open, a few Set calls, Flush or
 * Tick, then Reopen to see what reached the disk. Prefs, Clock and Log hold process-wide state, so
 * the fixture resets it around its tests, and the log capture is cleared just before the step
 * being measured.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/DateTime.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace Engine;
namespace fs = std::filesystem;

namespace
{
/// A fresh data folder per test, a fixed clock for the names of moved-aside files, and a store
/// detached again afterwards.
class PrefsFile : public ::testing::Test
{
protected:
    // Created by SetUp and deleted by TearDown. The store, its temporary file, the lock and the
    // moved-aside files all live in it.
    fs::path Dir;

    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/tarsel-prefs-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Dir = pattern;
        Prefs::ResetForTests();
        // Moved-aside files carry this time in their names, as in
        // prefs.json.corrupt-20240307-090559, so the tests can spell them out.
        Clock::SetFixedUtc(*DateTime::FromParts(2024, 3, 7, 9, 5, 59, 0, DateTimeKind::Utc));
        Clock::SetLocalOffset({});
        Log::SetConsoleEnabled(false);
        Log::ClearCapture();
    }
    void TearDown() override
    {
        // Detaches the store while its folder still exists; the folder is removed last.
        Prefs::ResetForTests();
        Clock::Reset();
        Log::SetConsoleEnabled(true);
        // With an error code, remove_all reports a failed clean-up here instead of throwing out of
        // TearDown.
        std::error_code ec;
        fs::remove_all(Dir, ec);
    }

    fs::path Store() const { return Dir / "prefs.json"; }
    static void WriteText(const fs::path& p, const std::string& text)
    {
        std::ofstream(p, std::ios::binary) << text;
    }
    // A missing file reads as an empty string, which the callers then fail to parse or compare.
    static std::string ReadText(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Sorted because directory iteration has no fixed order. The lock file is left out, so a test
    // can compare the store and its leftovers alone.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(Dir))
            if (e.path().filename() != "prefs.lock") names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    /// Detaches and opens the folder again, as the next run of the game would.
    void Reopen()
    {
        // The reset also returns WriteCount to 0, so later counts cover only the new session.
        Prefs::ResetForTests();
        Prefs::Open(Dir.string());
    }
};

// Compares floats by representation, since == treats 0.0f and -0.0f as equal. memcpy is used
// because reading the float through an integer pointer would break the aliasing rules.
uint32_t Bits(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}
} // namespace

TEST(Prefs, OneTypePerKey)
{
    // This test runs without the fixture, so it resets the shared store itself, here and at its
    // end.
    Prefs::ResetForTests();
    Prefs::SetInt("n", 5);
    EXPECT_TRUE(Prefs::HasKey("n"));
    EXPECT_EQ(Prefs::GetInt("n", 7), 5);
    // A getter of another type returns its default and does not convert: the stored 5 is read
    // neither as text nor as 5.0f.
    EXPECT_EQ(Prefs::GetString("n", "none"), "none");
    EXPECT_EQ(Prefs::GetFloat("n", 1.5f), 1.5f);

    // Setting a key replaces its type along with its value, so the integer is gone afterwards.
    Prefs::SetString("n", "text");
    EXPECT_EQ(Prefs::GetInt("n", 7), 7);
    EXPECT_EQ(Prefs::GetString("n"), "text");
    Prefs::SetFloat("n", 0.25f);
    EXPECT_EQ(Prefs::GetString("n", "none"), "none");
    EXPECT_EQ(Prefs::GetFloat("n"), 0.25f);

    EXPECT_EQ(Prefs::GetInt("missing", -3), -3);
    EXPECT_FALSE(Prefs::HasKey("missing"));
    Prefs::SetInt("other", 1);
    Prefs::DeleteKey("n");
    EXPECT_FALSE(Prefs::HasKey("n"));
    EXPECT_TRUE(Prefs::HasKey("other"));
    Prefs::DeleteAll();
    EXPECT_FALSE(Prefs::HasKey("other"));

    // Memory-only: nothing is written, and flushing is not a failure.
    Prefs::SetInt("n", 1);
    Prefs::Tick(100.0);
    EXPECT_TRUE(Prefs::Flush());
    EXPECT_EQ(Prefs::WriteCount(), 0);
    EXPECT_TRUE(Prefs::DataDir().empty());
    Prefs::ResetForTests();
}

TEST_F(PrefsFile, ValuesSurviveTheFileExactly)
{
    // Picks values that decimal text easily loses: a subnormal (1e-45f), the sign of -0.0f, and
    // infinities and NaN, for which JSON has no number form. The literal 16777217.0f is itself
    // stored as 16777216, because floats have 24 significant bits.
    const std::vector<float> floats = {0.1f,   1.0f / 3.0f, -2.5e-38f, FLT_MIN,  FLT_MAX,   -FLT_MAX,
                                       1e-45f, 16777217.0f, -0.0f,     INFINITY, -INFINITY, NAN};
    Prefs::Open(Dir.string());
    EXPECT_EQ(Prefs::DataDir(), Dir.string());
    Prefs::SetString("text", "quote \" slash \\ new\nline ünïcödé");
    Prefs::SetString("empty", "");
    Prefs::SetInt("max", INT64_MAX);
    Prefs::SetInt("min", INT64_MIN);
    for (size_t i = 0; i < floats.size(); ++i)
        Prefs::SetFloat("f" + std::to_string(i), floats[i]);
    ASSERT_TRUE(Prefs::Flush());
    // All sixteen changes go out in one write.
    EXPECT_EQ(Prefs::WriteCount(), 1);

    Reopen();
    EXPECT_EQ(Prefs::GetString("text"), "quote \" slash \\ new\nline ünïcödé");
    EXPECT_TRUE(Prefs::HasKey("empty"));
    EXPECT_EQ(Prefs::GetString("empty", "x"), "");
    EXPECT_EQ(Prefs::GetInt("max"), INT64_MAX);
    EXPECT_EQ(Prefs::GetInt("min"), INT64_MIN);
    for (size_t i = 0; i < floats.size(); ++i)
    {
        // The default 42 is not in the list, so a lost key cannot pass for a stored value.
        float got = Prefs::GetFloat("f" + std::to_string(i), 42.0f);
        if (std::isnan(floats[i]))
            EXPECT_TRUE(std::isnan(got));
        else
            EXPECT_EQ(Bits(got), Bits(floats[i])) << floats[i];
    }
    // Loading a good store does not count as a change and causes no write.
    EXPECT_EQ(Prefs::WriteCount(), 0);

    // The file is an object of key -> {"t": type, "v": value}.
    Json root;
    ASSERT_TRUE(ParseJson(ReadText(Store()), root));
    EXPECT_EQ(root["max"]["t"], "i");
    EXPECT_EQ(root["text"]["t"], "s");
    EXPECT_EQ(root["f0"]["t"], "f");
    EXPECT_EQ(Files(), std::vector<std::string>{"prefs.json"});
}

TEST_F(PrefsFile, LeftoverTemporaryFileNeverReplacesTheStore)
{
    Prefs::Open(Dir.string());
    Prefs::SetInt("coins", 120);
    ASSERT_TRUE(Prefs::Flush());
    const std::string good = ReadText(Store());

    // A crash mid-write leaves a torn temporary file; one right before the rename leaves a whole one.
    const std::string leftovers[] = {R"({"coins":{"t":"i","v":99)", R"({"coins":{"t":"i","v":99999}})"};
    for (const std::string& tmp : leftovers)
    {
        SCOPED_TRACE(tmp);
        // Detaches first, so the planted file is there before Open looks at the folder, as after a
        // crash.
        Prefs::ResetForTests();
        WriteText(Dir / "prefs.json.tmp", tmp);
        Log::ClearCapture();
        Prefs::Open(Dir.string());
        // The second leftover is valid JSON with 99999, so the old value 120 proves that Open
        // ignores even a complete temporary file. It is deleted with one warning.
        EXPECT_EQ(Prefs::GetInt("coins"), 120);
        EXPECT_EQ(ReadText(Store()), good);
        EXPECT_EQ(Files(), std::vector<std::string>{"prefs.json"});
        ASSERT_EQ(Log::Captured().size(), 1u);
        EXPECT_EQ(Log::Captured()[0].Level, LogLevel::Warning);
        EXPECT_NE(Log::Captured()[0].Message.find("prefs.json.tmp"), std::string::npos);
    }

    // The next write goes through the temporary file again and leaves only the store behind.
    Prefs::SetInt("coins", 121);
    ASSERT_TRUE(Prefs::Flush());
    Reopen();
    EXPECT_EQ(Prefs::GetInt("coins"), 121);
    EXPECT_EQ(Files(), std::vector<std::string>{"prefs.json"});
}

TEST_F(PrefsFile, UnreadableStoreIsMovedAsideAndTheStoreStartsEmpty)
{
    // Several entries parse as JSON and fail only on their shape or value type, and they are moved
    // aside just like broken text. 18446744073709551615 is 2^64 - 1, above the int64 maximum of
    // 2^63 - 1.
    const std::string bad[] = {
        "",
        "garbage",
        R"({"coins":{"t":"i","v":12)",                     // torn
        R"([1,2,3])",                                      // not an object
        R"({"coins":5})",                                  // entry not an object
        R"({"coins":{"t":"i"}})",                          // no value
        R"({"coins":{"t":"i","v":"12"}})",                 // wrong value type
        R"({"coins":{"t":"i","v":1.5}})",                  // not an integer
        R"({"coins":{"t":"i","v":18446744073709551615}})", // beyond int64
        R"({"coins":{"t":"q","v":1}})",                    // unknown type
        R"({"coins":{"t":"f","v":"many"}})",               // not a float
        "{\"coins\":{\"t\":\"s\",\"v\":\"\xff\xfe\"}}",    // invalid UTF-8
        std::string(100000, '['),
    };
    for (const std::string& content : bad)
    {
        SCOPED_TRACE(content.substr(0, 60));
        // The fixed clock gives every moved file the same name. A file left from the previous case
        // would force a numbered suffix and fail the Files() check.
        std::error_code ec;
        for (auto& e : fs::directory_iterator(Dir))
            fs::remove(e.path(), ec);
        Prefs::ResetForTests();
        WriteText(Store(), content);
        Log::ClearCapture();
        Prefs::Open(Dir.string());

        EXPECT_FALSE(Prefs::HasKey("coins"));
        ASSERT_EQ(Log::Captured().size(), 1u);
        EXPECT_EQ(Log::Captured()[0].Level, LogLevel::Error);
        EXPECT_NE(Log::Captured()[0].Message.find(Store().string()), std::string::npos);
        EXPECT_EQ(Files(), std::vector<std::string>{"prefs.json.corrupt-20240307-090559"});
        // The file is moved, not rewritten, so its unreadable content is kept byte for byte.
        EXPECT_EQ(ReadText(Dir / "prefs.json.corrupt-20240307-090559"), content);
    }

    // The fresh store saves normally.
    Prefs::SetInt("coins", 3);
    ASSERT_TRUE(Prefs::Flush());
    Reopen();
    EXPECT_EQ(Prefs::GetInt("coins"), 3);
}

TEST_F(PrefsFile, MovingAsideNeverOverwritesAnEarlierAsideFile)
{
    // With the plain name and suffix -1 taken, the next free name is -2 for "third" and then -3
    // for "fourth".
    WriteText(Dir / "prefs.json.corrupt-20240307-090559", "first");
    WriteText(Dir / "prefs.json.corrupt-20240307-090559-1", "second");
    WriteText(Store(), "third");
    Prefs::Open(Dir.string());
    Reopen(); // nothing left to move
    // Written behind the back of the open store. Nothing is unsaved at this point, and Reopen
    // finds this text rather than an overwritten file.
    WriteText(Store(), "fourth");
    Reopen();

    EXPECT_EQ(ReadText(Dir / "prefs.json.corrupt-20240307-090559"), "first");
    EXPECT_EQ(ReadText(Dir / "prefs.json.corrupt-20240307-090559-1"), "second");
    EXPECT_EQ(ReadText(Dir / "prefs.json.corrupt-20240307-090559-2"), "third");
    EXPECT_EQ(ReadText(Dir / "prefs.json.corrupt-20240307-090559-3"), "fourth");
    EXPECT_FALSE(fs::exists(Store()));
}

TEST_F(PrefsFile, TickWritesAtMostOncePerSecond)
{
    // What the next run would read, straight from the file.
    auto onDisk = [&]() -> int64_t
    {
        Json root;
        if (!ParseJson(ReadText(Store()), root) || !root.contains("a")) return -1;
        return root["a"]["v"].get<int64_t>();
    };
    Prefs::Open(Dir.string());
    Prefs::Tick(10.0);
    EXPECT_EQ(Prefs::WriteCount(), 0); // nothing changed

    Prefs::SetInt("a", 1);
    // The first change is written at once, since there is no earlier write to wait for.
    Prefs::Tick(10.0);
    EXPECT_EQ(Prefs::WriteCount(), 1);
    EXPECT_EQ(onDisk(), 1);

    Prefs::SetInt("a", 2);
    // The last write was at 10.0, so 10.5 and 10.99 are too early, while 11.0 is exactly one
    // second later and writes. The value 2 never reaches the disk, because 3 replaces it in memory
    // first.
    Prefs::Tick(10.5);
    Prefs::Tick(10.99);
    EXPECT_EQ(Prefs::WriteCount(), 1);
    EXPECT_EQ(onDisk(), 1); // the change waits in memory
    Prefs::SetInt("a", 3);
    Prefs::Tick(11.0);
    EXPECT_EQ(Prefs::WriteCount(), 2);
    EXPECT_EQ(onDisk(), 3);
    Prefs::Tick(12.0);
    EXPECT_EQ(Prefs::WriteCount(), 2); // clean again

    Prefs::SetInt("a", 3); // same value: nothing to save
    Prefs::Tick(30.0);
    EXPECT_EQ(Prefs::WriteCount(), 2);

    Prefs::SetInt("a", 4);
    Prefs::Tick(30.0);
    EXPECT_EQ(Prefs::WriteCount(), 3);
    Prefs::SetInt("a", 5);
    Prefs::Tick(30.1);
    EXPECT_EQ(Prefs::WriteCount(), 3);
    EXPECT_TRUE(Prefs::Flush()); // Flush does not wait
    EXPECT_EQ(Prefs::WriteCount(), 4);
    EXPECT_EQ(onDisk(), 5);
    // With nothing changed, Flush succeeds without writing.
    EXPECT_TRUE(Prefs::Flush());
    EXPECT_EQ(Prefs::WriteCount(), 4);
    Prefs::SetInt("a", 6);
    Prefs::Tick(30.5); // a flush counts as a write for the throttle
    EXPECT_EQ(Prefs::WriteCount(), 4);

    Prefs::DeleteKey("a");
    Prefs::Tick(2.0); // the timer restarted: waiting on it would hold the write back for good
    EXPECT_EQ(Prefs::WriteCount(), 5);
    EXPECT_EQ(onDisk(), -1);
}

TEST_F(PrefsFile, ReopeningFlushesThePreviousStore)
{
    fs::path other = Dir / "other";
    Prefs::Open(Dir.string());
    Prefs::SetString("name", "Worm");
    // Opening another folder saves the pending change to the first one, although Flush was never
    // called. Reopen then goes back to Dir and finds it.
    Prefs::Open(other.string()); // created on demand
    EXPECT_TRUE(fs::is_directory(other));
    EXPECT_FALSE(Prefs::HasKey("name"));
    Reopen();
    EXPECT_EQ(Prefs::GetString("name"), "Worm");
}

TEST_F(PrefsFile, FailedWriteIsReportedAndKeepsTheChanges)
{
    Prefs::Open(Dir.string());
    Prefs::SetInt("a", 1);
    // Unlike removed write permission, a folder in the way also stops a process that runs as root.
    fs::create_directory(Store()); // the rename cannot replace a folder
    Log::ClearCapture();
    EXPECT_FALSE(Prefs::Flush());
    ASSERT_EQ(Log::Captured().size(), 1u);
    EXPECT_EQ(Log::Captured()[0].Level, LogLevel::Error);
    EXPECT_NE(Log::Captured()[0].Message.find(Store().string()), std::string::npos);
    EXPECT_EQ(Files(), std::vector<std::string>{"prefs.json"}); // the folder in the way, no temporary file

    fs::remove(Store());
    // No value is set again after the failure, so success here and the 1 read back show that the
    // change stayed pending.
    EXPECT_TRUE(Prefs::Flush());
    Reopen();
    EXPECT_EQ(Prefs::GetInt("a"), 1);
}

TEST_F(PrefsFile, FailedWritesBackOffAndAreLoggedOncePerKind)
{
    Prefs::Open(Dir.string());
    Prefs::SetInt("a", 1);
    fs::create_directory(Store()); // every rename fails the same way
    Log::ClearCapture();
    // Five minutes of frames at 60 a second.
    double t = 0;
    for (; t < 300; t += 1.0 / 60)
        Prefs::Tick(t);
    ASSERT_EQ(Log::Captured().size(), 1u);
    EXPECT_EQ(Log::Captured()[0].Level, LogLevel::Error);

    fs::remove(Store());
    Log::ClearCapture();
    // Time continues from where the first loop stopped, because a clock that jumps back would
    // restart the timer. 61 seconds covers the longest delay with one to spare, and the loop ends
    // at the first write.
    for (const double end = t + 61; t < end && Prefs::WriteCount() == 0; t += 1.0 / 60)
        Prefs::Tick(t);
    ASSERT_EQ(Prefs::WriteCount(), 1); // the longest delay is a minute
    ASSERT_EQ(Log::Captured().size(), 1u);
    const std::string& back = Log::Captured()[0].Message;
    // Delays of 1, 2, 4 ... 60 seconds: about a dozen attempts in five minutes, not 18000.
    const auto at = back.find("after ");
    ASSERT_NE(at, std::string::npos) << back;
    // Skips the six characters of "after "; atoi then reads digits up to the first other
    // character.
    const int attempts = std::atoi(back.c_str() + at + 6);
    // If the delay doubles up to 60, attempts fall near 0, 1, 3, 7, 15, 31, 63, 123, 183 and 243
    // seconds, which makes ten failures. The bounds leave room for a different count around that.
    EXPECT_GE(attempts, 5);
    EXPECT_LE(attempts, 14);
    Reopen();
    EXPECT_EQ(Prefs::GetInt("a"), 1);
}

TEST_F(PrefsFile, ASecondGameOnTheFolderSavesNothing)
{
    // Another process holding the folder: flock conflicts between separate opens of the file.
    WriteText(Dir / "prefs.lock", "4242\n");
    const int other = ::open((Dir / "prefs.lock").c_str(), O_RDWR);
    ASSERT_GE(other, 0);
    // LOCK_NB makes a conflict fail immediately instead of blocking the test.
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);

    Log::ClearCapture();
    EXPECT_FALSE(Prefs::Open(Dir.string()));
    ASSERT_FALSE(Log::Captured().empty());
    EXPECT_NE(Log::Captured()[0].Message.find("in use by another running game (process 4242)"),
              std::string::npos)
        << Log::Captured()[0].Message;
    // The store still accepts the value after the refused Open, but Flush reports failure and
    // creates no file.
    Prefs::SetInt("coins", 5);
    EXPECT_FALSE(Prefs::Flush());
    EXPECT_FALSE(fs::exists(Store()));

    ::close(other);
    // Closing the only descriptor released the lock, so the same call now succeeds and replaces
    // 4242 in the lock file with this process's number.
    EXPECT_TRUE(Prefs::Open(Dir.string()));
    Prefs::SetInt("coins", 6);
    EXPECT_TRUE(Prefs::Flush());
    EXPECT_EQ(ReadText(Dir / "prefs.lock"), std::to_string(::getpid()) + "\n");
}

TEST(Prefs, DefaultDataDirFollowsTheXdgRules)
{
    // Copies the text, since a later setenv may invalidate the pointer from getenv. An empty
    // optional records that the variable was unset, so restore can unset it again.
    auto saved = [](const char* name)
    {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    auto restore = [](const char* name, const std::optional<std::string>& v)
    {
        if (v)
            setenv(name, v->c_str(), 1);
        else
            unsetenv(name);
    };
    auto xdg = saved("XDG_DATA_HOME"), home = saved("HOME");

    setenv("XDG_DATA_HOME", "/data/home", 1);
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(Prefs::DefaultDataDir(), "/data/home/tarsel");
    // The XDG rules require absolute paths, so a relative one is ignored and the folder under HOME
    // is used.
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(Prefs::DefaultDataDir(), "/home/player/.local/share/tarsel");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(Prefs::DefaultDataDir(), "/home/player/.local/share/tarsel");
    setenv("XDG_DATA_HOME", "", 1);
    EXPECT_EQ(Prefs::DefaultDataDir(), "/home/player/.local/share/tarsel");

    // The environment belongs to the whole process. The checks above are EXPECT, not ASSERT, so a
    // failed one still reaches these lines.
    restore("XDG_DATA_HOME", xdg);
    restore("HOME", home);
}
