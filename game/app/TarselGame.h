// TarselGame: the application root. One instance for the whole run (it survives every scene change);
// it owns the long-lived services as components on its own object and starts them once, in a fixed
// order, when the loading scene asks (StartUp). It then takes the player from the loading scene to the
// lobby and back whenever a match ends.
//
// START-UP ORDER (StartUp; each step is reported to StartUpObserver when one is set):
//   "User"       the profile and the inventory are loaded (User::BeginPlay)
//   "Analytics"  the analytics facade starts its services (Analytics::Init)
//   "LootBoxes"  the loot-box slots are set up from the save and "Config/LootBoxConfig.json"
//                (LootBoxController::BeginPlay), with GrantReward as the handler of every opening
//   "Locale"     the texts start loading; when they are ready the root is told (OnLocaleReady)
//   "Ads"        the advertisements start (AdsManager::Init: the mediation service begins loading)
//   "Haptics"    the haptics switch follows the saved setting "Vibration" (1 = on, anything else off)
//   "Save"       the profile is saved
// Local notifications start once the texts are ready (OnLocaleReady). The loot-box timer runs while
// the lobby is shown: LoadLobby switches it on, the lobby's play button off.
//
// A root made on demand (TarselGame::I() with no loading scene, as when the lobby is started on its
// own) finds no LoadingGameMode and simply does not wait for one.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Engine.h"
#include "framework/core/Manager.h"
#include "framework/items/Item.h"

namespace Pelorin
{
class Locale;
class LootBoxController;
struct FLootBox;
} // namespace Pelorin

namespace Tarsel
{

class User;
class Analytics;
class LoadingGameMode;
class TarselNotifications;
class AdsManager;
class TarselUtils;

class TarselGame : public Pelorin::AManager<TarselGame>
{
public:
    TarselGame() { bReceivesUpdate = false; }
    TarselGame(const TarselGame& o) : Pelorin::AManager<TarselGame>(o) {}

    Engine::Ref<Tarsel::User> User;
    Engine::Ref<Tarsel::Analytics> Analytics;
    Engine::Ref<Pelorin::Locale> Locale;
    Engine::Ref<Pelorin::LootBoxController> LBController;
    Engine::Ref<TarselNotifications> GameNotificationsManager;
    /// Advertisements (rewarded and interstitial).
    Engine::Ref<AdsManager> Ads;
    /// The review prompt and the terms and privacy links.
    Engine::Ref<Tarsel::TarselUtils> TarselUtils;

    /// Sees every start-up step by name as it runs (tests record the order).
    static inline std::function<void(std::string_view Step)> StartUpObserver;

    /// Starts the services (order above). Runs once per root; later calls do nothing.
    void StartUp() override;
    bool IsStarted() const { return bStarted; }
    /// Goes to the lobby: loads the scene "Lobby" and resets the length offer of the next match.
    void LoadLobby();
    /// Adds a reward to the inventory at once (the counter shows it without flying icons) and shows it
    /// on the lobby screen when there is one. Nothing for no reward or an empty one.
    void GrantReward(const std::vector<Pelorin::Item>* Reward);

    /// The player holds a loot box in a slot (neither empty nor a supply box).
    bool HasLootbox() const;
    /// Switches the loot-box timer on (true) or off, quietly when it already is.
    void SetBoxTimer(bool bOn);
    /// Saves the profile when the root and its user exist.
    static void Save();
    /// The inventory holds at least one "ADSFREE" item of UID "ADSFREE".
    static bool HasAdsfree();
    /// The profile's statistic, or 0 without a root.
    static int GetStat(std::string_view Key);

    void OnStart() override;
    void OnDestroy() override;

protected:
    bool DontDOnLoad() const override { return true; }
    /// Makes the services that the scene did not place on the root's object, and installs the hooks
    /// through which the match and the framework reach them.
    void Init() override;

private:
    void Loader_EventOnLoadingComplete();
    void OnLocaleReady(bool bSuccess);
    void LBController_EventOnLootBoxOpenReward(const Pelorin::FLootBox& Box, int Amount,
                                               const std::optional<std::vector<Pelorin::Item>>& Reward);
    void InstallHooks();
    static void ClearHooks();
    void Step(std::string_view Name);
    Engine::Ref<LoadingGameMode> Loading;
    Engine::EventToken LocaleToken;
    bool bStarted = false;
};

/// The saved haptics setting: "Vibration" (1 on, anything else off; absent: off).
bool SavedHapticsOn();
/// Switches haptics and stores the setting under "Vibration" (1 / 0) and the framework's "VibrOnOff".
void SetHaptics(bool bOn);

} // namespace Tarsel
