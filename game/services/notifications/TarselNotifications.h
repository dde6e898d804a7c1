// TarselNotifications: the game's local notifications. The comeback reminders with their localized
// texts (the first one names the player's streak day), and reminders for loot boxes whose timer will
// finish, scheduled when the game goes to the background and cancelled when it comes back.
//
// Identifiers: 1-5 comeback reminders; 6 "SUPPLY_1", 7 "CommonBox", 8 "SUPPLY_SHOP", 12 every other
// box and the reminder that some box is ready.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/DateTime.h"
#include "game/services/notifications/GameNotificationsManager.h"

namespace Pelorin
{
class LootBoxController;
}

namespace Tarsel
{

struct ChestNotification
{
    std::string UID;
    Engine::DateTime DT; ///< local wall-clock time of delivery
    std::string Title, Body;
};

class TarselNotifications : public Engine::ComponentT<TarselNotifications, GameNotificationsManager>
{
public:
    static constexpr std::string_view Channel = "dovixsabrittarsel";
    static constexpr std::string_view DayKey = "DSTREAK";

    /// The streak day shown in the first reminder's title; at least 2 after Init.
    int Day = 0;
    /// The loot boxes to remind of; unset or returning null when there is no application root.
    std::function<const Pelorin::LootBoxController*()> LootBoxes;

    /// Builds the localized texts, stores Day under "DSTREAK" and initialises the manager.
    void Init();
    void OnForegrounding() override;
    void OnBackgrounding() override;

    static int GetIntID(std::string_view UID);
    /// One reminder per box counting down; a box that is ready (or whose time has already passed,
    /// since box timers only run in the lobby) adds a single "a chest is ready" reminder an hour on.
    std::vector<ChestNotification>
    GetChestsForNotifications(const Pelorin::LootBoxController* controller) const;
    /// Runs the backgrounding path and logs the day.
    void Test();
};

} // namespace Tarsel
