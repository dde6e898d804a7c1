// The local-notification platform seam: a notification being built, its channel, and the service
// that schedules and shows them. The game talks only to IGameNotificationsPlatform; on the desktop
// DesktopNotificationsPlatform stands in for the device's service.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/DateTime.h"
#include "engine/core/Event.h"

namespace Tarsel
{

/// Identifiers of the comeback reminders.
enum class NotificationType : int
{
    DAY_NEXT = 1,
    DAY_2 = 2,
    DAY_3 = 3,
    DAY_7 = 4,
    HOURS = 5
};

/// A notification being built, then scheduled.
struct IGameNotification
{
    std::optional<int32_t> Id;
    std::string Title, Body, Subtitle, Group;
    std::optional<int> BadgeNumber;
    /// Local wall-clock time of delivery (kind Local).
    std::optional<Engine::DateTime> DeliveryTime;
    /// Set by the platform once it holds the notification.
    bool Scheduled = false;
    std::string SmallIcon, LargeIcon;
    uint8_t Color[4] = {255, 255, 255, 255}; ///< accent colour, RGBA
};

struct NotificationChannel
{
    std::string Id, Name, Description;
    enum class Importance
    {
        Default,
        High
    } Level = Importance::Default;
};

/// The platform's local-notification service. Scheduling an identifier again replaces the earlier
/// notification of that identifier; cancelling one that is not scheduled does nothing.
class IGameNotificationsPlatform
{
public:
    virtual ~IGameNotificationsPlatform() = default;

    /// Raised when a scheduled notification is delivered.
    Engine::Event<const IGameNotification&> NotificationReceived;

    virtual void RegisterChannel(const NotificationChannel& Channel) = 0;
    virtual IGameNotification CreateNotification() = 0;
    virtual void ScheduleNotification(IGameNotification& n) = 0;
    virtual void CancelNotification(int Id) = 0;
    virtual void DismissNotification(int Id) = 0;
    virtual void CancelAllScheduledNotifications() = 0;
    virtual void DismissAllDisplayedNotifications() = 0;
    virtual void OnForeground() = 0;
    virtual void OnBackground() = 0;
    /// Called every frame by the manager: a service that delivers by itself ignores it.
    virtual void Update() {}
};

/// The UTC moment at which the local wall-clock time `Local` occurs, with the zone's offset in effect
/// on that date (so a reminder "at 11:00 in three days" stays at 11:00 across a daylight-saving change).
Engine::DateTime LocalWallToUtc(Engine::DateTime Local);
/// The local wall-clock time of the UTC moment `Utc`, with the offset in effect at that moment.
Engine::DateTime UtcToLocalWall(Engine::DateTime Utc);

} // namespace Tarsel
