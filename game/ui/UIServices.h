// What the match and its screen need from the application root and its services, reached through
// hooks.
//
// The match and its screen also run in an arena started on its own, where no application root exists. The
// root fills UIServices::Hooks in once at start-up (and clears them when it is destroyed); an unset
// hook answers as if that service did not exist, which is exactly the "no application root" case:
// no inventory, no profile name, no loot boxes, no advertisements, no review prompt, no lobby.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace Pelorin
{
class Inventory;
}

namespace Tarsel
{

/// A screen element that asks for a rewarded advertisement. The advertisement service calls
/// OnFinishAds when the shown advertisement ends (true: the reward is earned) and OnAdDismissed when
/// it was closed or failed; the element removes both subscriptions in either call and when destroyed.
class IAdUsing
{
public:
    virtual ~IAdUsing() = default;
    virtual void OnFinishAds(bool bSuccess) = 0;
    virtual void OnAdDismissed() = 0;
};

namespace UIServices
{

struct HookTable
{
    /// The application root exists.
    std::function<bool()> RootExists;
    /// The player's inventory (null when there is none).
    std::function<Pelorin::Inventory*()> UserInventory;
    /// The profile's display name.
    std::function<std::string()> PlayerName;
    /// The player holds a loot box in a slot (not empty, not a supply box).
    std::function<bool()> HasLootbox;
    /// Asks for a store review when allowed (the review prompt's own rules decide).
    std::function<void()> RateGame;
    /// The lobby's game mode exists (the screen is shown in the lobby).
    std::function<bool()> LobbyExists;
    /// A rewarded (true) or interstitial (false) advertisement is ready.
    std::function<bool(bool bRewarded)> HasLoadedAd;
    /// Starts showing an advertisement for `User`; false (and nothing subscribed) when none can be shown.
    std::function<bool(IAdUsing* User, std::string_view Placement, bool bRewarded)> TryShowAd;
    /// Adds (true) or removes (false) both callbacks of `User` at the advertisement service.
    std::function<void(IAdUsing* User, bool bSubscribe)> SubscribeAds;
    /// The skin UID the player's worm wears.
    std::function<std::string()> PlayerSkin;
    /// Records a finished match in the profile's statistics (score, whole seconds played).
    std::function<void(int Score, int Seconds)> RecordMatch;
    /// Reports that a match has started.
    std::function<void()> ReportLevelStart;
    /// Leaves the arena for the lobby.
    std::function<void()> GoToLobby;
};

/// The hooks; empty until the application root fills them in.
HookTable& Hooks();

bool RootExists();
/// The inventory when the root exists, else null.
Pelorin::Inventory* UserInventory();
/// The profile name when the root exists, else "Player".
std::string PlayerName();
bool HasLootbox();
void RateGame();
bool LobbyExists();
bool HasLoadedAd(bool bRewarded);
bool TryShowAd(IAdUsing* User, std::string_view Placement, bool bRewarded);
void SubscribeAds(IAdUsing* User, bool bSubscribe);
/// The profile's skin when the root exists, else empty (the arena picks one).
std::string PlayerSkin();
void RecordMatch(int Score, int Seconds);
void ReportLevelStart();
/// False (nothing done) when there is no way to the lobby.
bool GoToLobby();
/// A loot box can be placed in a slot (the loot-box controller exists); a task rewarding a box is
/// offered only then.
bool CanPlaceLootBoxes();

} // namespace UIServices

} // namespace Tarsel
