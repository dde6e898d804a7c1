/*
 * Turns the game's pauses and resumes into a set of comeback reminders: going to the background
 * schedules them, returning cancels them. Initialize must come first, since it stores the texts
 * and creates the platform service to which the other calls are forwarded. Before that, requests
 * log an error and do nothing; with no service they do nothing silently. The reminders use fixed
 * ids, so scheduling them again replaces the earlier set instead of adding to it.
 */
#include "game/services/notifications/GameNotificationsManager.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/device/Device.h"
#include "framework/persistence/Persistence.h"
#include "game/services/notifications/DesktopNotificationsPlatform.h"

namespace Tarsel
{
using Engine::DateTime;
using Engine::TimeSpan;

namespace
{
constexpr std::string_view NotInitialized = "Must call Initialize() first.";

/// A 31-bit identifier from the local time "yyMMddHHmmssffffff".
int32_t IdFromTime()
{
    // For 2026-12-25 04:41:07.123456 the text is "261225044107123456". Two calls within the same
    // microsecond give the same identifier.
    const DateTime now = Engine::Clock::Now();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d%02d%02d%02d%02d%02d%06d", now.Year() % 100, now.Month(), now.Day(),
                  now.Hour(), now.Minute(), now.Second(), int((now.Ticks / 10) % 1'000'000));
    // This is the 32-bit FNV-1a hash; the unsigned multiplication is meant to wrap. The mask
    // clears the top bit, so the result is not negative.
    uint32_t h = 2166136261u;
    for (const char* p = buf; *p; ++p)
        h = (h ^ uint8_t(*p)) * 16777619u;
    return int32_t(h & 0x7fffffffu);
}
} // namespace

std::string ResolveEscapes(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (text[i] != '\\' || i + 1 == text.size())
        {
            out += text[i];
            continue;
        }
        // Steps past the escaped character, so two backslashes followed by n give one backslash
        // and the letter n, not a line break.
        switch (text[++i])
        {
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case '\\':
            out += '\\';
            break;
        case '"':
            out += '"';
            break;
        default:
            // An unknown escape keeps both of its characters.
            out += '\\';
            out += text[i];
        }
    }
    return out;
}

void GameNotificationsManager::Initialize(std::string_view NChannel,
                                          std::vector<std::string> notificationStrings)
{
    // A second call changes nothing; the first texts, channel and service stay.
    if (bInitialized)
    {
        Engine::Log::Error("NotificationsManager already initialized.", GetName());
        return;
    }
    NotificationTexts = std::move(notificationStrings);
    GameChannelString = std::string(NChannel);
    // Must be set before OnForegrounding below, whose cancel calls pass through Ready and would
    // otherwise only log errors.
    bInitialized = true;
    // A factory, when set, takes precedence over the desktop service and may return null. On a
    // headless device the desktop service only logs.
    PlatformService = PlatformFactory ? PlatformFactory()
                                      : std::make_unique<DesktopNotificationsPlatform>(
                                            Engine::Prefs::DataDir(), !Engine::Device::IsHeadless());
    if (PlatformService)
        PlatformService->RegisterChannel({GameChannelString, "Game Channel", "Generic notifications",
                                          NotificationChannel::Importance::High});
    // Starting counts as a return to the game: the visit is recorded and reminders kept from the
    // last run are cancelled.
    OnForegrounding();
}

bool GameNotificationsManager::Ready() const
{
    if (!bInitialized) Engine::Log::Error(NotInitialized, GetName());
    return bInitialized;
}

std::optional<IGameNotification> GameNotificationsManager::CreateNotification()
{
    if (!Ready() || !PlatformService) return std::nullopt;
    return PlatformService->CreateNotification();
}

std::optional<int> GameNotificationsManager::ScheduleNotification(IGameNotification& n)
{
    if (!Ready() || !PlatformService) return std::nullopt;
    // The generated id is written into the caller's notification, so a later cancel can use it.
    if (!n.Id) n.Id = IdFromTime();
    PlatformService->ScheduleNotification(n);
    return n.Id;
}

void GameNotificationsManager::CancelNotification(int Id)
{
    if (Ready() && PlatformService) PlatformService->CancelNotification(Id);
}

void GameNotificationsManager::CancelAllNotifications()
{
    if (Ready() && PlatformService) PlatformService->CancelAllScheduledNotifications();
}

void GameNotificationsManager::DismissNotification(int Id)
{
    if (Ready() && PlatformService) PlatformService->DismissNotification(Id);
}

void GameNotificationsManager::DismissAllNotifications()
{
    if (Ready() && PlatformService) PlatformService->DismissAllDisplayedNotifications();
}

void GameNotificationsManager::CreateAndSchedule(int ID, const std::string& Title, const std::string& Body,
                                                 DateTime DeliveryTime)
{
    auto n = CreateNotification();
    if (!n) return;
    n->Id = ID;
    n->Title = Title;
    n->Body = ResolveEscapes(Body);
    // Only the kind is relabelled; the ticks must already be local wall-clock time.
    n->DeliveryTime = DateTime{DeliveryTime.Ticks, Engine::DateTimeKind::Local};
    n->SmallIcon = "ic_stat_mail";
    n->LargeIcon = "big";
    n->Color[0] = 0;
    n->Color[1] = 179;
    n->Color[2] = 2;
    n->Color[3] = 255;
    ScheduleNotification(*n);
}

void GameNotificationsManager::ScheduleAllNotifications()
{
    // The texts are title and body pairs, so the four daily reminders need indices 0 to 7. The
    // fifth pair, at 8 and 9, is optional and checked further down.
    if (!bInitialized || NotificationTexts.size() <= 7)
    {
        Engine::Log::Error("Cant show notifications!", GetName());
        return;
    }
    const int h = Pelorin::Persistence::GetMostVisitedTime();
    // Calendar arithmetic on the local wall clock: "in three days at 11:00" is 11:00 on that date even
    // when a daylight-saving change lies in between (the platform converts with that date's offset).
    const DateTime midnight = Engine::Clock::Now().Date();
    // With h at 11 and days at 3, a call at any time on the 25th gives 11:00 on the 28th.
    auto at = [&](int days)
    { return midnight + TimeSpan::FromTicks(days * TimeSpan::TicksPerDay + h * TimeSpan::TicksPerHour); };
    const auto& t = NotificationTexts;
    CreateAndSchedule(int(NotificationType::DAY_NEXT), t[0], t[1], at(1));
    CreateAndSchedule(int(NotificationType::DAY_2), t[2], t[3], at(2));
    CreateAndSchedule(int(NotificationType::DAY_3), t[4], t[5], at(3));
    CreateAndSchedule(int(NotificationType::DAY_7), t[6], t[7], at(7));
    // This one is eight elapsed hours, not a calendar time, so the sum is made in UTC and then
    // converted: 22:00 becomes 06:00 the next day if the offset does not change.
    if (t.size() >= 10)
        CreateAndSchedule(
            int(NotificationType::HOURS), t[8], t[9],
            UtcToLocalWall(Engine::Clock::UtcNow() + TimeSpan::FromTicks(8 * TimeSpan::TicksPerHour)));
}

void GameNotificationsManager::OnForegrounding()
{
    if (PlatformService) PlatformService->OnForeground();
    Pelorin::Persistence::AddVisitedTime(Engine::Clock::Now());
    // These are the values of NotificationType, so a new reminder type has to be added here or it
    // will outlast the player's return. Ids that are not scheduled do no harm.
    for (int id : {5, 1, 2, 3, 4})
        CancelNotification(id);
}

void GameNotificationsManager::OnBackgrounding()
{
    if (PlatformService) PlatformService->OnBackground();
    ScheduleAllNotifications();
}

void GameNotificationsManager::OnAppPause(bool paused)
{
    if (!PlatformService || !bInitialized) return;
    // While in the foreground, paused false compares false with false and returns; paused true
    // goes on and flips the state.
    if (paused == !inForeground) return; // focus loss and minimising both report; act once per change
    inForeground = !paused;
    if (paused)
        OnBackgrounding();
    else
        OnForegrounding();
}

void GameNotificationsManager::OnUpdate()
{
    if (PlatformService) PlatformService->Update();
}

void GameNotificationsManager::OnDestroy()
{
    // With the service gone, later pause and update calls return without doing anything.
    PlatformService.reset();
    inForeground = false;
}

} // namespace Tarsel
