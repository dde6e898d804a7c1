#include "game/app/TarselGame.h"

#include "engine/core/Prefs.h"
#include "engine/device/Device.h"
#include "framework/items/Inventory.h"
#include "framework/locale/Locale.h"
#include "framework/persistence/Persistence.h"
#include "game/app/Constants.h"
#include "game/app/LoadingGameMode.h"
#include "game/app/LobbyGameMode.h"
#include "game/app/User.h"
#include "game/control/PlayerController.h"
#include "game/services/analytics/Analytics.h"
#include "game/ui/UIServices.h"
#include "game/ui/lobby/UILobby.h"
#include "game/worm/LobbyWorm.h"

namespace Tarsel
{
using namespace Engine;

namespace
{
constexpr std::string_view VibrationKey = "Vibration";

template <typename C> C* Ensure(GameObject& go)
{
    if (C* c = go.GetComponent<C>()) return c;
    return go.AddComponent<C>();
}

User* RootUser()
{
    return TarselGame::Exist() ? TarselGame::I().User.Get() : nullptr;
}
} // namespace

bool SavedHapticsOn()
{
    return Prefs::GetInt(VibrationKey, 0) == 1;
}

void SetHaptics(bool bOn)
{
    Haptics::SetEnabled(bOn);
    Prefs::SetInt(VibrationKey, bOn ? 1 : 0);
    Pelorin::Persistence::SetVibration(bOn ? 1 : 0);
}

// ---- creation -----------------------------------------------------------------------------------

void TarselGame::Init()
{
    GameObject& go = GetGameObject();
    User = Ensure<Tarsel::User>(go);
    Ensure<AttributionComp>(go);
    Ensure<EventAnalyticsComp>(go);
    Analytics = Ensure<Tarsel::Analytics>(go);
    Locale = Ensure<Pelorin::Locale>(go);
    InstallHooks();
}

void TarselGame::InstallHooks()
{
    auto& h = UIServices::Hooks();
    h.RootExists = [] { return TarselGame::Exist(); };
    h.UserInventory = []() -> Pelorin::Inventory*
    {
        Tarsel::User* u = RootUser();
        return u ? u->Inv.get() : nullptr;
    };
    h.PlayerName = []
    {
        Tarsel::User* u = RootUser();
        return u ? u->Data.Name : std::string("Player");
    };
    h.HasLootbox = [] { return TarselGame::Exist() && TarselGame::I().HasLootbox(); };
    h.LobbyExists = [] { return LobbyGameMode::Exist(); };
    h.PlayerSkin = []
    {
        Tarsel::User* u = RootUser();
        return u ? u->Data.ActiveSkin : std::string();
    };
    h.RecordMatch = [](int Score, int Seconds)
    {
        if (Tarsel::User* u = RootUser()) u->GameOver_UpdateStats(Score, Seconds);
    };
    h.ReportLevelStart = []
    {
        if (!TarselGame::Exist()) return;
        TarselGame& g = TarselGame::I();
        if (Tarsel::Analytics* a = g.Analytics.Get())
            a->LevelStart(g.User ? g.User->GetStat(Constants::UserStatsUIDs::Games) : 0);
    };
    h.GoToLobby = []
    {
        if (TarselGame::Exist()) TarselGame::I().LoadLobby();
    };
    Pelorin::Inventory::Hooks.SaveProfile = [] { TarselGame::Save(); };
    PlayerController::SetLengthCoefficientSource(
        []
        {
            Tarsel::User* u = RootUser();
            return u ? u->InitialSizeCoef : 1.0f;
        });
    LobbyWorm::SetActiveSkinSource(
        []
        {
            Tarsel::User* u = RootUser();
            return u ? u->Data.ActiveSkin : std::string(Constants::Default::DefaultSkin);
        });
}

void TarselGame::ClearHooks()
{
    auto& h = UIServices::Hooks();
    h.RootExists = nullptr;
    h.UserInventory = nullptr;
    h.PlayerName = nullptr;
    h.HasLootbox = nullptr;
    h.LobbyExists = nullptr;
    h.PlayerSkin = nullptr;
    h.RecordMatch = nullptr;
    h.ReportLevelStart = nullptr;
    h.GoToLobby = nullptr;
    Pelorin::Inventory::Hooks.SaveProfile = nullptr;
    PlayerController::SetLengthCoefficientSource(nullptr);
    LobbyWorm::SetActiveSkinSource(nullptr);
}

// ---- start-up -----------------------------------------------------------------------------------

void TarselGame::Step(std::string_view Name)
{
    if (StartUpObserver) StartUpObserver(Name);
}

void TarselGame::StartUp()
{
    if (bStarted) return;
    bStarted = true;
    Pelorin::AManager<TarselGame>::StartUp();
    Log::Info("Application start-up", GetGameObject().GetName());

    Step("User");
    if (Tarsel::User* u = User.Get()) u->BeginPlay();

    Step("Analytics");
    if (Tarsel::Analytics* a = Analytics.Get()) a->Init();

    // The loot-box controller starts here once the game has one (with GrantReward as its reward handler).

    Step("Locale");
    if (Pelorin::Locale* l = Locale.Get())
    {
        LocaleToken = EventToken::Make();
        l->OnInitDone.Add(LocaleToken,
                          [self = Ref<TarselGame>(this)](bool ok)
                          {
                              if (TarselGame* g = self.Get()) g->OnLocaleReady(ok);
                          });
        l->Init();
    }

    // The advertisements start here once the game has them.

    Step("Haptics");
    Haptics::SetEnabled(SavedHapticsOn());

    Step("Save");
    Save();
}

void TarselGame::OnStart()
{
    LoadingGameMode* mode = FindObjectOfType<LoadingGameMode>(true);
    if (!mode) return; // a root made on demand: nothing to wait for
    Loading = mode;
    mode->EventOnLoadingComplete.Add(this, &TarselGame::Loader_EventOnLoadingComplete);
}

void TarselGame::Loader_EventOnLoadingComplete()
{
    if (LoadingGameMode* mode = Loading.Get())
        mode->EventOnLoadingComplete.Remove(this, &TarselGame::Loader_EventOnLoadingComplete);
    Loading = nullptr;
    LoadLobby();
    Haptics::SetEnabled(SavedHapticsOn());
}

void TarselGame::OnLocaleReady(bool)
{
    if (Pelorin::Locale* l = Locale.Get()) l->OnInitDone.Remove(LocaleToken);
    // Local notifications start here once the game has them.
}

void TarselGame::LoadLobby()
{
    Scenes::Load(Constants::Scenes::LOBBY);
    if (Tarsel::User* u = User.Get()) u->InitialSizeCoef = 1;
}

void TarselGame::GrantReward(const std::vector<Pelorin::Item>* Reward)
{
    if (!Reward || Reward->empty()) return;
    Tarsel::User* u = User.Get();
    if (!u || !u->Inv) return;
    std::vector<Pelorin::Item> items = *Reward;
    u->Inv->Add(items, true);
    if (LobbyGameMode::Exist())
        if (Tarsel::UILobby* lobby = LobbyGameMode::I().UILobby.Get()) lobby->ShowOpenedBoxReward(items);
}

bool TarselGame::HasLootbox() const
{
    return false;
}

void TarselGame::Save()
{
    if (Tarsel::User* u = RootUser()) u->Save();
}

bool TarselGame::HasAdsfree()
{
    Tarsel::User* u = RootUser();
    return u && u->Inv && u->Inv->HasItem(Constants::Ads::Adsfree, 1, Constants::Ads::Adsfree);
}

int TarselGame::GetStat(std::string_view Key)
{
    Tarsel::User* u = RootUser();
    return u ? u->GetStat(Key) : 0;
}

void TarselGame::OnDestroy()
{
    if (Instance.Get() != this) return;
    if (LoadingGameMode* mode = Loading.Get())
        mode->EventOnLoadingComplete.Remove(this, &TarselGame::Loader_EventOnLoadingComplete);
    if (Pelorin::Locale* l = Locale.Get()) l->OnInitDone.Remove(LocaleToken);
    ClearHooks();
}

} // namespace Tarsel
