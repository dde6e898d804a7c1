/*
 * Checks that reminders are planned when the game goes to the background, cancelled when it
 * returns, delivered when due and kept on disk, and that texts are upper-cased by language. The
 * fixture freezes the clock and hands the notifications component two functions, one for the loot
 * boxes and one that builds the desktop platform. Init() or Initialize() has to come first;
 * OnAppPause(true) then fills the platform's schedule, keyed by id and mirrored in
 * notifications.json, and OnAppPause(false) empties it. Tests make reminders fall due by moving
 * the fixed clock and stepping a frame.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "engine/Engine.h"
#include "engine/core/Prefs.h"
#include "framework/core/Json.h"
#include "framework/locale/Locale.h"
#include "framework/meta/lootbox/LootBoxController.h"
#include "framework/persistence/Persistence.h"
#include "game/services/notifications/DesktopNotificationsPlatform.h"
#include "game/services/notifications/TarselNotifications.h"
#include "game/services/notifications/TextCase.h"
#include "tests/engine/scene/TestWorld.h"

namespace P = Pelorin;
using Engine::DateTime;
using Engine::DateTimeKind;
using Tarsel::DesktopNotificationsPlatform;

namespace
{
// The result is dereferenced unchecked, so the parts must form a real date.
DateTime Utc(int y, int mo, int d, int h, int mi = 0)
{
    return *DateTime::FromParts(y, mo, d, h, mi, 0, 0, DateTimeKind::Utc);
}

// A box whose timer ends at started plus seconds: one started two hours ago with 3600 s ran out an
// hour ago. The item reads b.UID because uid has been moved from by then.
P::FLootBox Opening(std::string uid, DateTime started, int seconds)
{
    P::FLootBox b;
    b.UID = std::move(uid);
    b.OpenConditions = P::Item("Timer", b.UID, 0, seconds);
    b.State = P::FLootBox::EState::OPENING;
    b.TimeLabel = started;
    return b;
}

class Notifications : public EngineTest::WorldTest
{
protected:
    std::filesystem::path Dir;
    // Not owned: the component holds the platform, and this stays null until the factory in Make()
    // has run.
    DesktopNotificationsPlatform* Desk = nullptr;
    P::LootBoxController* Boxes = nullptr;

    void SetUp() override
    {
        WorldTest::SetUp();
        Engine::Prefs::ResetForTests();
        Engine::Clock::Reset();
        // A zero offset makes local time equal UTC, so the local texts in the schedule file can be
        // compared with the fixed 15:20 directly.
        Engine::Clock::SetLocalOffset({});
        Engine::Clock::SetFixedUtc(Utc(2024, 3, 7, 15, 20));
        Dir = std::filesystem::temp_directory_path() / ("tarsel-notif-" + std::to_string(::getpid()));
        std::filesystem::remove_all(Dir);
        std::filesystem::create_directories(Dir);
        Boxes = Engine::GameObject::Create("Boxes")->AddComponent<P::LootBoxController>();
    }
    void TearDown() override
    {
        WorldTest::TearDown();
        Engine::Clock::Reset();
        Engine::Prefs::ResetForTests();
        std::filesystem::remove_all(Dir);
    }
    Tarsel::TarselNotifications* Make()
    {
        auto* n = Engine::GameObject::Create("Notifications")->AddComponent<Tarsel::TarselNotifications>();
        // The false argument becomes true only in the last test, which expects notify-send to run.
        n->PlatformFactory = [this]
        {
            auto p = std::make_unique<DesktopNotificationsPlatform>(Dir.string(), false);
            Desk = p.get();
            return p;
        };
        n->LootBoxes = [this] { return Boxes; };
        return n;
    }
    /// The schedule file as id -> the local delivery text.
    std::map<int, std::string> File() const
    {
        std::ifstream in(Dir / "notifications.json");
        std::stringstream ss;
        ss << in.rdbuf();
        // A missing or unparsable file gives an empty map, the same as an empty schedule.
        auto j = P::JsonRead::Parse(ss.str());
        std::map<int, std::string> out;
        if (!j) return out;
        for (const auto& e : (*j)["Notifications"])
            out[e["Id"].get<int>()] = e["DeliveryLocal"].get<std::string>();
        return out;
    }
};
} // namespace

TEST_F(Notifications, BackgroundSchedulesRemindersAndForegroundCancelsThem)
{
    // A visit ten minutes ago left no hour in the histogram: the reminders use the default hour 11.
    P::Persistence::SaveTimeToPersist("LastActiveTime",
                                      Engine::Clock::Now() - Engine::TimeSpan::FromMinutes(10));
    const DateTime now = Engine::Clock::UtcNow();
    // SUPPLY_1 gets a reminder of its own two hours ahead, while SUPPLY_SHOP leaves no entry. The
    // other three boxes compete for a single id.
    Boxes->PlayerBoxes.Slots = {
        Opening("SUPPLY_1", now, 7200), Opening("SUPPLY_SHOP", now, 60),
        Opening("CommonBox", now - Engine::TimeSpan::FromHours(2), 3600), // ran out unseen
        Opening("RareBox", now, 600), Opening("EpicBox", now, 900)};
    auto* n = Make();
    n->Init();
    EXPECT_EQ(n->Day, 2);
    EXPECT_EQ(Engine::Prefs::GetInt("DSTREAK"), 2);
    ASSERT_NE(Desk, nullptr);

    n->OnAppPause(true);
    // Counted from 15:20 on 7 March: ids 1 to 4 fall at 11:00 after one, two, three and seven
    // days, id 5 after eight hours, id 6 when SUPPLY_1 is ready. Id 12 is one hour ahead, not the
    // 15:30 or 15:35 of RareBox and EpicBox, which shows whose reminder stayed.
    EXPECT_EQ(File(), (std::map<int, std::string>{{1, "2024-03-08T11:00:00"},
                                                  {2, "2024-03-09T11:00:00"},
                                                  {3, "2024-03-10T11:00:00"},
                                                  {4, "2024-03-14T11:00:00"},
                                                  {5, "2024-03-07T23:20:00"},
                                                  {6, "2024-03-07T17:20:00"},
                                                  // RareBox and EpicBox share 12; the "a chest is ready"
                                                  // reminder for the run-out CommonBox comes last and stays.
                                                  {12, "2024-03-07T16:20:00"}}));
    EXPECT_EQ(Desk->Schedule().at(12).N.Title, "SID_NOTIF_CHEST_ANY_T");
    EXPECT_EQ(Desk->Schedule().at(1).N.SmallIcon, "ic_stat_mail");

    n->OnAppPause(false);
    EXPECT_TRUE(File().empty());
    EXPECT_TRUE(Desk->Schedule().empty());
}

TEST_F(Notifications, DueRemindersAreDeliveredOnlyInTheBackground)
{
    auto* n = Make();
    n->Init();
    n->OnAppPause(true);
    const auto before = Desk->Schedule().size();
    // Only id 5, due at 23:20, has been passed; the next one waits until 11:00 the following day,
    // so the schedule shrinks by exactly one.
    Engine::Clock::SetFixedUtc(Utc(2024, 3, 7, 23, 30)); // past the 8-hour reminder
    Engine::Log::ClearCapture();
    Step();
    EXPECT_EQ(Desk->Schedule().size(), before - 1);
    EXPECT_EQ(Desk->Schedule().count(5), 0u);
    EXPECT_EQ(Engine::Log::CountContaining("Notifications: delivered id 5"), 1u);
    EXPECT_EQ(File().count(5), 0u);

    // Back in front nothing more is delivered, even when it falls due.
    n->OnAppPause(false);
    // Plans a new set and drops it again at once. The clock then jumps to 20 March, past even the
    // seven-day reminder, and must find nothing to deliver.
    n->OnAppPause(true);
    n->OnAppPause(false);
    Engine::Clock::SetFixedUtc(Utc(2024, 3, 20, 12, 0));
    Engine::Log::ClearCapture();
    Step();
    EXPECT_EQ(Engine::Log::CountContaining("delivered"), 0u);
}

TEST_F(Notifications, InitialiseOnceAndNeedEnoughTexts)
{
    auto* n = Make();
    n->CancelNotification(3);
    EXPECT_EQ(Engine::Log::CountExact("Must call Initialize() first."), 1u);
    n->Initialize("c", {"a", "b", "c", "d", "e", "f", "g", "h", "i"});
    // The second call must change neither the texts nor the channel set by the first.
    n->Initialize("other", {"x"});
    EXPECT_EQ(Engine::Log::CountExact("NotificationsManager already initialized."), 1u);
    EXPECT_EQ(n->NotificationTexts.size(), 9u);
    EXPECT_EQ(n->GameChannelString, "c");
    n->OnAppPause(true);
    EXPECT_EQ(Desk->Schedule().size(), 4u) << "nine texts give the four day reminders only";
    EXPECT_EQ(Desk->Schedule().count(5), 0u);

    auto* few = Engine::GameObject::Create("Few")->AddComponent<Tarsel::GameNotificationsManager>();
    few->PlatformFactory = [] { return std::make_unique<DesktopNotificationsPlatform>("", false); };
    few->Initialize("c", {"a", "b", "c", "d", "e", "f", "g"});
    few->OnAppPause(true);
    EXPECT_EQ(Engine::Log::CountExact("Cant show notifications!"), 1u);
    // The cast holds because the factory above builds exactly this type.
    EXPECT_TRUE(static_cast<DesktopNotificationsPlatform*>(few->Platform())->Schedule().empty());
}

TEST_F(Notifications, DayRemindersKeepTheirHourAcrossADaylightSavingChange)
{
    if (!std::filesystem::exists("/usr/share/zoneinfo/Europe/Berlin")) GTEST_SKIP() << "no zone data";
    const char* old = std::getenv("TZ");
    // Copied at once, because the pointer from getenv may no longer be valid after setenv.
    const std::string saved = old ? old : "";
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    // Drops the zero offset set by the fixture, so that local time follows the TZ variable.
    Engine::Clock::Reset();
    Engine::Clock::SetFixedUtc(Utc(2024, 3, 29, 12, 0)); // summer time starts on the 31st
    P::Persistence::SaveTimeToPersist("LastActiveTime", Engine::Clock::Now());
    auto* n = Make();
    n->Init();
    n->OnAppPause(true);
    // Berlin is one hour ahead of UTC until the 31st and two hours after, so 11:00 local is 10:00
    // UTC on 30 March but 09:00 UTC on 1 April. Id 5 counts elapsed time instead: 12:00 plus eight
    // hours is 20:00 UTC.
    EXPECT_EQ(Desk->Schedule().at(1).DeliveryUtc, Utc(2024, 3, 30, 10, 0)); // 11:00 CET
    EXPECT_EQ(Desk->Schedule().at(3).DeliveryUtc, Utc(2024, 4, 1, 9, 0));   // 11:00 CEST
    EXPECT_EQ(Desk->Schedule().at(5).DeliveryUtc, Utc(2024, 3, 29, 20, 0)); // 8 hours are 8 hours
    // A variable that was not set before is removed, not left behind as an empty one.
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

// Platform objects built one after another on the same directory act as separate runs of the game.
// Scheduling id 7 twice keeps the later title, and cancelling the unknown id 99 changes nothing.
TEST_F(Notifications, ScheduleSurvivesARestartAndAnUnreadableFileStartsAfresh)
{
    {
        DesktopNotificationsPlatform p(Dir.string(), false);
        Tarsel::IGameNotification a;
        a.Id = 7;
        a.Title = "T";
        a.DeliveryTime = DateTime{Utc(2024, 3, 8, 9, 0).Ticks, DateTimeKind::Local};
        p.ScheduleNotification(a);
        a.Title = "T2";
        p.ScheduleNotification(a);
        p.CancelNotification(99);
    }
    {
        DesktopNotificationsPlatform p(Dir.string(), false);
        ASSERT_EQ(p.Schedule().size(), 1u);
        EXPECT_EQ(p.Schedule().at(7).N.Title, "T2");
    }
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the next platform reads it. It is valid JSON, but its Id is a string where a number belongs.
    std::ofstream(Dir / "notifications.json") << "{\"Notifications\": [{\"Id\": \"x\"}]}";
    DesktopNotificationsPlatform p(Dir.string(), false);
    EXPECT_TRUE(p.Schedule().empty());
    EXPECT_EQ(Engine::Log::CountContaining("is unreadable and is started afresh"), 1u);
}

TEST(TextCase, UpperCasesEveryScriptByItsLanguage)
{
    struct Case
    {
        const char *In, *Lang, *Out;
    };
    // The result can be longer than the input (ß becomes SS), the language decides the capital of
    // i, and a byte that is not valid UTF-8 turns into the replacement character. The space after
    // \xff ends the escape; a b directly behind it would be read as another hex digit.
    for (Case c : {Case{"Common chest", "en", "COMMON CHEST"}, Case{"Обычный сундук", "ru", "ОБЫЧНЫЙ СУНДУК"},
                   Case{"ёжик", "ru", "ЁЖИК"}, Case{"straße", "en", "STRASSE"}, Case{"i", "tr", "İ"},
                   Case{"bad \xff byte", "en", "BAD \xEF\xBF\xBD BYTE"}})
        EXPECT_EQ(Tarsel::ToUpperCase(c.In, c.Lang), c.Out) << c.In;
}

TEST_F(Notifications, DesktopDeliveryPassesTheTextsAsArgumentsNeverThroughAShell)
{
    // A stand-in notify-send that records its arguments, one per line.
    const auto bin = Dir / "bin";
    std::filesystem::create_directories(bin);
    const auto record = Dir / "args.txt";
    {
        std::ofstream s(bin / "notify-send");
        s << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << record.string() << "'\n";
    }
    std::filesystem::permissions(bin / "notify-send", std::filesystem::perms::owner_all);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // Put in front of the old path, so this script is found before an installed notify-send.
    setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);

    DesktopNotificationsPlatform p("", true);
    Tarsel::IGameNotification n;
    n.Id = 12;
    // The leading -v would be taken for an option without the "--" before it, and a shell would
    // run the part in $( ) and create the file pwned.
    n.Title = "-v $(touch pwned)";
    n.Body = "Chest; ready & waiting";
    // Due at this very moment of the frozen clock, so only being in front holds the delivery back.
    n.DeliveryTime = Tarsel::UtcToLocalWall(Engine::Clock::UtcNow());
    p.ScheduleNotification(n);
    p.Update();
    EXPECT_EQ(p.Schedule().size(), 1u) << "nothing is delivered while the game is in front";
    p.OnBackground();
    p.Update();
    EXPECT_TRUE(p.Schedule().empty());
    // The command runs on its own, so the test polls for up to 2 s. The shell creates the file
    // before the loop has written to it, hence the short extra wait afterwards.
    for (int i = 0; i < 200 && !std::filesystem::exists(record); ++i)
        ::usleep(10'000);
    ::usleep(50'000);
    std::ifstream in(record);
    std::vector<std::string> args;
    for (std::string line; std::getline(in, line);)
        args.push_back(line);
    // Restored before the assertions, since a failing ASSERT leaves the test at once.
    setenv("PATH", oldPath.c_str(), 1);
    ASSERT_GE(args.size(), 3u);
    // Checked from the end, so options placed before the "--" do not matter.
    EXPECT_EQ(args[args.size() - 3], "--");
    EXPECT_EQ(args[args.size() - 2], "-v $(touch pwned)");
    EXPECT_EQ(args.back(), "Chest; ready & waiting");
    EXPECT_FALSE(std::filesystem::exists("pwned"));
}
