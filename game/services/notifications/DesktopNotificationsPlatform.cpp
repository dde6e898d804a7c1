/*
 * Holds scheduled notifications in a map by id, mirrors that map to a JSON file and delivers the
 * due ones from Update while the game is in the background. The constructor reloads what an
 * earlier run left, and each change to the map is written back. Delivery times are given as local
 * wall-clock time but compared in UTC, so each entry carries both. Delivery starts a separate
 * pop-up process, whose id is kept until Reap has collected it, and then raises
 * NotificationReceived.
 */
#include "game/services/notifications/DesktopNotificationsPlatform.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "framework/core/Json.h"

extern char** environ;

namespace Tarsel
{
using Engine::DateTime;
using Pelorin::Json;

namespace
{
constexpr std::string_view LogContext = "Notifications";
constexpr int MaxScheduled = 64; // more than the game ever schedules; a larger file is not ours

std::string Describe(const IGameNotification& n)
{
    return "id " + std::to_string(n.Id.value_or(0)) + " \"" + n.Title + "\"";
}
} // namespace

DateTime LocalWallToUtc(DateTime Local)
{
    // The offset depends on the moment it is asked for: guess with today's, then settle on the one in
    // effect at the guessed moment (a wall time skipped by a change lands just after it).
    Engine::TimeSpan off = Engine::Clock::LocalOffsetAt(
        {Local.Ticks - Engine::Clock::LocalOffset().Ticks, Engine::DateTimeKind::Utc});
    // With today's offset at +1 h and +2 h in effect on the target date, 11:00 local is first
    // guessed as 10:00 UTC; the offset there is +2 h, which gives 09:00 UTC.
    DateTime utc{Local.Ticks - off.Ticks, Engine::DateTimeKind::Utc};
    // Asked again because the corrected moment can lie on the other side of an offset change from
    // the guess.
    const Engine::TimeSpan off2 = Engine::Clock::LocalOffsetAt(utc);
    if (off2 != off) utc = {Local.Ticks - off2.Ticks, Engine::DateTimeKind::Utc};
    return utc;
}

// One lookup is enough in this direction, because the offset is asked for at a known UTC moment.
// The argument's ticks are taken as UTC whatever its kind says.
DateTime UtcToLocalWall(DateTime Utc)
{
    return {Utc.Ticks + Engine::Clock::LocalOffsetAt({Utc.Ticks, Engine::DateTimeKind::Utc}).Ticks,
            Engine::DateTimeKind::Local};
}

DesktopNotificationsPlatform::DesktopNotificationsPlatform(std::string DataDir, bool bShowOnDesktop)
    : bDesktop(bShowOnDesktop)
{
    if (!DataDir.empty()) File = (std::filesystem::path(DataDir) / "notifications.json").string();
    Load();
    Engine::Log::Info(std::string("Notifications: desktop service ready (") +
                          (bDesktop ? "desktop pop-ups" : "log only") + ", " +
                          std::to_string(Scheduled.size()) + " kept from the last run)",
                      LogContext);
}

// Collects only the pop-up processes that have already ended; one still running is not waited for,
// so shutdown does not block.
DesktopNotificationsPlatform::~DesktopNotificationsPlatform()
{
    Reap();
}

void DesktopNotificationsPlatform::RegisterChannel(const NotificationChannel& Channel)
{
    // Kept for CreateNotification, which uses it as the group, and saved to the file with the next
    // Write.
    ChannelId = Channel.Id;
    Engine::Log::Info("Notifications: channel " + Channel.Id + " (" + Channel.Name + ": " +
                          Channel.Description + ")",
                      LogContext);
}

IGameNotification DesktopNotificationsPlatform::CreateNotification()
{
    IGameNotification n;
    n.Group = ChannelId;
    return n;
}

void DesktopNotificationsPlatform::ScheduleNotification(IGameNotification& n)
{
    if (!n.Id || !n.DeliveryTime)
    {
        Engine::Log::Error(
            "[ERROR] Notifications: a notification without an id or a time cannot be scheduled", LogContext);
        return;
    }
    // Set before the copy below, so the caller's object and the stored entry both carry the flag.
    n.Scheduled = true;
    const DateTime utc = LocalWallToUtc(*n.DeliveryTime);
    // The UTC moment is fixed here, and Update compares against it without converting again.
    // Assigning through the key is what makes a second schedule of the same id replace the first.
    Scheduled[*n.Id] = Entry{n, utc};
    Write();
    Engine::Log::Info("Notifications: scheduled " + Describe(n) + " at " +
                          DateTime{n.DeliveryTime->Ticks}.ToIso() + " local (" + utc.ToIso() + ")",
                      LogContext);
}

void DesktopNotificationsPlatform::CancelNotification(int Id)
{
    const bool had = Scheduled.erase(Id) > 0;
    if (had) Write();
    Engine::Log::Info("Notifications: cancelled id " + std::to_string(Id) +
                          (had ? "" : " (was not scheduled)"),
                      LogContext);
}

void DesktopNotificationsPlatform::DismissNotification(int Id)
{
    // Removes each record of this id, since the same id may have been delivered more than once. A
    // pop-up already started is not touched.
    std::erase(Displayed, Id);
    Engine::Log::Info("Notifications: dismissed id " + std::to_string(Id), LogContext);
}

void DesktopNotificationsPlatform::CancelAllScheduledNotifications()
{
    Scheduled.clear();
    Write();
    Engine::Log::Info("Notifications: cancelled all", LogContext);
}

void DesktopNotificationsPlatform::DismissAllDisplayedNotifications()
{
    Displayed.clear();
    Engine::Log::Info("Notifications: dismissed all", LogContext);
}

void DesktopNotificationsPlatform::OnForeground()
{
    bBackground = false;
    Engine::Log::Info("Notifications: game in the foreground", LogContext);
}

void DesktopNotificationsPlatform::OnBackground()
{
    bBackground = true;
    Engine::Log::Info("Notifications: game in the background", LogContext);
}

void DesktopNotificationsPlatform::Update()
{
    // Comes before the early return, so ended pop-up processes are also collected while the game
    // is in the foreground.
    if (!Children.empty()) Reap();
    if (!bBackground || Scheduled.empty()) return;
    const DateTime now = Engine::Clock::UtcNow();
    // Due entries are first moved out of the map and the shorter schedule is saved, and only then
    // delivered. A NotificationReceived handler may therefore schedule or cancel without
    // disturbing this loop, and a run that ends during delivery does not find the same entries
    // again. Delivery follows the id order, not the time: if ids 1 and 5 are both due, 1 goes
    // first even when 5 was due earlier.
    std::vector<Entry> due;
    for (auto it = Scheduled.begin(); it != Scheduled.end();)
    {
        if (it->second.DeliveryUtc <= now)
        {
            due.push_back(std::move(it->second));
            it = Scheduled.erase(it);
        }
        else
            ++it;
    }
    if (due.empty()) return;
    Write();
    for (const Entry& e : due)
        Deliver(e);
}

void DesktopNotificationsPlatform::Deliver(const Entry& e)
{
    Displayed.push_back(e.N.Id.value_or(0));
    bool shown = false;
    if (bDesktop)
    {
        // Texts go to the program as separate arguments, never through a shell.
        const std::string icon =
            "--icon=" +
            (std::filesystem::path(Engine::Assets::ContentRoot()) / "Icons" / "app_icon.png").string();
        // The "--" ends the options, so a title that begins with a dash is still read as text.
        std::vector<std::string> args = {"notify-send", "--app-name=Tarsel", icon, "--", e.N.Title, e.N.Body};
        std::vector<char*> argv;
        // The pointers refer to the strings in args, which must stay unchanged until the spawn
        // call returns; the list has to end with a null pointer.
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        // Searches PATH and passes on the game's environment, through which the child finds the
        // desktop session. The error comes back as the return value, not in errno. Success means
        // only that the process started; its exit status is not looked at.
        const int rc = posix_spawnp(&pid, "notify-send", nullptr, nullptr, argv.data(), environ);
        if (rc == 0)
        {
            Children.push_back(pid);
            shown = true;
        }
        else
            Engine::Log::Warning(std::string("Notifications: notify-send could not start (") +
                                     std::strerror(rc) + ")",
                                 LogContext);
    }
    Engine::Log::Info("Notifications: delivered " + Describe(e.N) + (shown ? " on the desktop" : "") + ": " +
                          e.N.Body,
                      LogContext);
    NotificationReceived.Raise(e.N);
}

void DesktopNotificationsPlatform::Reap()
{
    std::erase_if(Children,
                  [](pid_t pid)
                  {
                      int status = 0;
                      // WNOHANG makes this a poll: 0 means still running, so the id stays; the id
                      // itself means the process has ended and is now collected; ECHILD means
                      // there is no such child left to wait for. Without this call, ended children
                      // would remain as zombies.
                      const pid_t r = waitpid(pid, &status, WNOHANG);
                      return r == pid || (r < 0 && errno == ECHILD);
                  });
}

void DesktopNotificationsPlatform::Write() const
{
    if (File.empty()) return;
    Json list = Json::array();
    for (const auto& [id, e] : Scheduled)
    {
        // Subtitle, Group and BadgeNumber are not saved, so a reloaded notification has them at
        // their defaults.
        Json j = Json::object();
        j["Id"] = id;
        j["Title"] = e.N.Title;
        j["Body"] = e.N.Body;
        j["DeliveryLocal"] = DateTime{e.N.DeliveryTime->Ticks}.ToIso();
        j["DeliveryUtc"] = e.DeliveryUtc.ToIso();
        j["SmallIcon"] = e.N.SmallIcon;
        j["LargeIcon"] = e.N.LargeIcon;
        j["Color"] = Json::array({e.N.Color[0], e.N.Color[1], e.N.Color[2], e.N.Color[3]});
        list.push_back(std::move(j));
    }
    Json root = Json::object();
    root["Channel"] = ChannelId;
    root["Notifications"] = std::move(list);
    // The text goes to a neighbouring file that then takes the real name, so the existing schedule
    // is not truncated while the new one is being written. The inner scope closes the stream
    // before the rename.
    const std::string tmp = File + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << root.dump(2) << '\n';
        if (!out)
        {
            Engine::Log::Error("[ERROR] Notifications: cannot write " + File, LogContext);
            return;
        }
    }
    // With an error code the rename reports failure without throwing, and it ends as a log line.
    std::error_code ec;
    std::filesystem::rename(tmp, File, ec);
    if (ec)
        Engine::Log::Error("[ERROR] Notifications: cannot write " + File + " (" + ec.message() + ")",
                           LogContext);
}

// Restores all or nothing: one bad record drops the whole schedule, and the file itself stays as
// it is until the next Write. A file that cannot be opened, as on a first run, leaves the schedule
// empty without a log line.
void DesktopNotificationsPlatform::Load()
{
    if (File.empty()) return;
    std::ifstream in(File, std::ios::binary);
    if (!in) return;
    std::stringstream ss;
    ss << in.rdbuf();
    std::string why;
    auto root = Pelorin::JsonRead::Parse(ss.str(), &why);
    try
    {
        // The parser's message is thrown so that bad syntax and bad content end in the same
        // handler below.
        if (!root) throw Pelorin::RecordError(why);
        Pelorin::JsonRead::RequireObject(*root, "notifications");
        ChannelId = Pelorin::JsonRead::String(*root, "Channel");
        auto list = root->find("Notifications");
        if (list == root->end() || !list->is_array()) throw Pelorin::RecordError("no list of notifications");
        if (list->size() > std::size_t(MaxScheduled))
            throw Pelorin::RecordError("more notifications than the game makes");
        for (const Json& j : *list)
        {
            Pelorin::JsonRead::RequireObject(j, "notification");
            Entry e;
            e.N.Id = Pelorin::JsonRead::Int(j, "Id");
            e.N.Title = Pelorin::JsonRead::String(j, "Title");
            e.N.Body = Pelorin::JsonRead::String(j, "Body");
            e.N.SmallIcon = Pelorin::JsonRead::String(j, "SmallIcon");
            e.N.LargeIcon = Pelorin::JsonRead::String(j, "LargeIcon");
            auto local = DateTime::ParseIso(Pelorin::JsonRead::String(j, "DeliveryLocal"));
            auto utc = DateTime::ParseIso(Pelorin::JsonRead::String(j, "DeliveryUtc"));
            if (!local || !utc) throw Pelorin::RecordError("a notification has an unreadable time");
            e.N.DeliveryTime = DateTime{local->Ticks, Engine::DateTimeKind::Local};
            e.DeliveryUtc = DateTime{utc->Ticks, Engine::DateTimeKind::Utc};
            // Text that parsed as local time is converted; for the others the ticks are taken as
            // UTC by the line above.
            if (utc->Kind == Engine::DateTimeKind::Local) e.DeliveryUtc = utc->ToUniversalTime();
            e.N.Scheduled = true;
            // std::move is only a cast, so the key is read before the entry is moved from. If the
            // file repeats an id, the last record wins.
            Scheduled[*e.N.Id] = std::move(e);
        }
    }
    catch (const std::exception& ex)
    {
        Scheduled.clear();
        Engine::Log::Error(std::string("[ERROR] Notifications: ") + File +
                               " is unreadable and is started afresh (" + ex.what() + ")",
                           LogContext);
    }
}

} // namespace Tarsel
