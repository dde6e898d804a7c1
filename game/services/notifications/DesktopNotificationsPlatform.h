// The desktop stand-in for the device's local-notification service.
//
// The schedule is kept by identifier in "notifications.json" in the data folder (rewritten after
// every change; in memory only when there is no data folder): a reschedule replaces, a cancel
// removes. Every call writes one log line. While the game is in the background, notifications whose
// time has come are delivered: shown on the desktop through `notify-send` when a display is present,
// otherwise written to the log; a delivered notification leaves the schedule.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "game/services/notifications/GameNotification.h"

namespace Tarsel
{

class DesktopNotificationsPlatform : public IGameNotificationsPlatform
{
public:
    /// `DataDir`: where "notifications.json" lives (empty: memory only). `bDesktop`: show delivered
    /// notifications on the desktop (false: log them).
    DesktopNotificationsPlatform(std::string DataDir, bool bDesktop);
    ~DesktopNotificationsPlatform() override;

    void RegisterChannel(const NotificationChannel& Channel) override;
    IGameNotification CreateNotification() override;
    void ScheduleNotification(IGameNotification& n) override;
    void CancelNotification(int Id) override;
    void DismissNotification(int Id) override;
    void CancelAllScheduledNotifications() override;
    void DismissAllDisplayedNotifications() override;
    void OnForeground() override;
    void OnBackground() override;
    void Update() override;

    struct Entry
    {
        IGameNotification N;
        Engine::DateTime DeliveryUtc;
    };
    const std::map<int, Entry>& Schedule() const { return Scheduled; }
    bool InBackground() const { return bBackground; }
    /// The schedule file's path (empty when memory only).
    const std::string& FilePath() const { return File; }

private:
    void Load();
    void Write() const;
    void Deliver(const Entry& e);
    void Reap();

    std::string File;
    bool bDesktop = false;
    bool bBackground = false;
    std::string ChannelId;
    std::map<int, Entry> Scheduled;
    std::vector<int> Displayed;
    std::vector<pid_t> Children;
};

} // namespace Tarsel
