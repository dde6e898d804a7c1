/*
 * Forwards requests to the hooks of one shared table, testing that a hook is set first because
 * calling an empty std::function throws. Profile, match and lobby-travel calls also need
 * RootExists to be true, while LobbyExists and the advertisement calls depend on their own hook
 * alone. No answer is cached, so a changed hook counts from the next call.
 */
#include "game/ui/UIServices.h"

#include "framework/items/Inventory.h"

namespace Tarsel::UIServices
{

HookTable& Hooks()
{
    // Built on first use, so it is ready even for a caller running during static initialisation.
    static HookTable table;
    return table;
}

bool RootExists()
{
    return Hooks().RootExists && Hooks().RootExists();
}

Pelorin::Inventory* UserInventory()
{
    if (!RootExists() || !Hooks().UserInventory) return nullptr;
    return Hooks().UserInventory();
}

std::string PlayerName()
{
    if (RootExists() && Hooks().PlayerName) return Hooks().PlayerName();
    return "Player";
}

bool HasLootbox()
{
    return RootExists() && Hooks().HasLootbox && Hooks().HasLootbox();
}

void RateGame()
{
    if (RootExists() && Hooks().RateGame) Hooks().RateGame();
}

bool LobbyExists()
{
    return Hooks().LobbyExists && Hooks().LobbyExists();
}

bool HasLoadedAd(bool bRewarded)
{
    return Hooks().HasLoadedAd && Hooks().HasLoadedAd(bRewarded);
}

bool TryShowAd(IAdUsing* User, std::string_view Placement, bool bRewarded)
{
    return Hooks().TryShowAd && Hooks().TryShowAd(User, Placement, bRewarded);
}

void SubscribeAds(IAdUsing* User, bool bSubscribe)
{
    if (Hooks().SubscribeAds) Hooks().SubscribeAds(User, bSubscribe);
}

std::string PlayerSkin()
{
    if (RootExists() && Hooks().PlayerSkin) return Hooks().PlayerSkin();
    return {};
}

void RecordMatch(int Score, int Seconds)
{
    if (RootExists() && Hooks().RecordMatch) Hooks().RecordMatch(Score, Seconds);
}

void ReportLevelStart()
{
    if (RootExists() && Hooks().ReportLevelStart) Hooks().ReportLevelStart();
}

bool GoToLobby()
{
    if (!RootExists() || !Hooks().GoToLobby) return false;
    Hooks().GoToLobby();
    // True means the hook was called, not that the lobby was reached.
    return true;
}

bool CanPlaceLootBoxes()
{
    // Looks at the inventory's own hook, not at this table.
    return static_cast<bool>(Pelorin::Inventory::Hooks.AddLootBox);
}

} // namespace Tarsel::UIServices
