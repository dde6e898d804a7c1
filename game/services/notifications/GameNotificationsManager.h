// GameNotificationsManager: schedules local notifications through the platform's service. Made once,
// initialised once (Initialize), it reacts to the application going to the background (schedules the
// comeback reminders) and coming back (cancels them and records the visit). Subclasses add their own
// notifications by overriding OnBackgrounding / OnForegrounding.
//
// Every operation before Initialize logs "Must call Initialize() first." and does nothing.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"
#include "game/services/notifications/GameNotification.h"

namespace Tarsel
{

class GameNotificationsManager : public Engine::ComponentT<GameNotificationsManager>
{
public:
    /// Makes the platform service at Initialize; the desktop stand-in unless replaced (tests, another
    /// platform).
    std::function<std::unique_ptr<IGameNotificationsPlatform>()> PlatformFactory;

    bool inForeground = true;
    /// Title and body pairs of the comeback reminders.
    std::vector<std::string> NotificationTexts;
    std::string GameChannelString;

    GameNotificationsManager() = default;
    GameNotificationsManager(const GameNotificationsManager& o)
        : Engine::ComponentT<GameNotificationsManager>(o), PlatformFactory(o.PlatformFactory)
    {
    }

    IGameNotificationsPlatform* Platform() const { return PlatformService.get(); }
    bool Initialized() const { return bInitialized; }

    /// Once only: keeps the texts, makes the platform, registers the channel `NChannel` and runs
    /// OnForegrounding at once. A second call logs "NotificationsManager already initialized.".
    void Initialize(std::string_view NChannel, std::vector<std::string> notificationStrings);

    std::optional<IGameNotification> CreateNotification();
    /// The identifier used (one is made from the local time when `n` has none); none without a platform.
    std::optional<int> ScheduleNotification(IGameNotification& n);
    void CancelNotification(int Id);
    void CancelAllNotifications();
    void DismissNotification(int Id);
    void DismissAllNotifications();

    virtual void OnForegrounding();
    virtual void OnBackgrounding();

    void OnAppPause(bool paused) override;
    void OnUpdate() override;
    void OnDestroy() override;

protected:
    /// Schedules notification `ID` at the local wall-clock time `DeliveryTime`; "\n" in the body
    /// becomes a line break.
    void CreateAndSchedule(int ID, const std::string& Title, const std::string& Body,
                           Engine::DateTime DeliveryTime);
    /// The comeback reminders: days 1, 2, 3 and 7 at the player's usual hour, and one 8 hours on.
    void ScheduleAllNotifications();
    bool Ready() const;

private:
    std::unique_ptr<IGameNotificationsPlatform> PlatformService;
    bool bInitialized = false;
};

/// `text` with "\n", "\t", "\\" and "\"" resolved.
std::string ResolveEscapes(std::string_view text);

} // namespace Tarsel
