/*
 * Assembles the services on the root object, connects the rest of the game to them through hooks,
 * and starts them in a fixed sequence. Init finds or adds the components and installs the hooks;
 * StartUp later loads the profile first, because the later services ask for its statistics and
 * items. Screens, shop, loot boxes and match code call the hooks, which look up the current root
 * on each call and fall back to a neutral answer when there is none. Rewards travel from the
 * loot-box controller through GrantReward into the inventory and then to the lobby screen.
 * OnDestroy takes the subscriptions and hooks down again.
 */
#include "game/app/TarselGame.h"

#include <map>

#include "engine/app/Report.h"
#include "engine/core/Prefs.h"
#include "engine/device/Device.h"
#include "framework/items/Inventory.h"
#include "framework/locale/Locale.h"
#include "framework/meta/lootbox/LootBoxController.h"
#include "framework/persistence/Persistence.h"
#include "game/app/Configs.h"
#include "game/app/Constants.h"
#include "game/app/LoadingGameMode.h"
#include "game/app/LobbyGameMode.h"
#include "game/app/User.h"
#include "game/control/PlayerController.h"
#include "game/services/ServicesHooks.h"
#include "game/services/ads/AdsManager.h"
#include "game/services/analytics/Analytics.h"
#include "game/services/notifications/TarselNotifications.h"
#include "game/services/review/TarselUtils.h"
#include "game/ui/UIServices.h"
#include "game/ui/lobby/UILobby.h"
#include "game/ui/lobby/UIResources.h"
#include "game/ui/lobby/boxes/LobbyBoxes.h"
#include "game/ui/shop/ShopServices.h"
#include "game/worm/LobbyWorm.h"

namespace Tarsel
{
using namespace Engine;

namespace
{
constexpr std::string_view VibrationKey = "Vibration";

// Reuses a component that the scene already placed on the object and adds one only when it is
// absent, so a service prepared in the scene keeps its settings and is not doubled.
template <typename C> C* Ensure(GameObject& go)
{
    if (C* c = go.GetComponent<C>()) return c;
    return go.AddComponent<C>();
}

User* RootUser()
{
    return TarselGame::Exist() ? TarselGame::I().User.Get() : nullptr;
}

/// Scene loads of this run, by name, for the run report.
std::map<std::string, int, std::less<>>& SceneLoads()
{
    // Being a local static, the map is built on first use and outlives any root, so the counts
    // cover the whole run.
    static std::map<std::string, int, std::less<>> m;
    return m;
}

void CountSceneLoad(const std::string& Name)
{
    // A name not seen before is inserted with 0 and then raised, so the first load of a scene
    // counts as 1.
    ++SceneLoads()[Name];
}

/// The "app" section of the run report: scene loads and the profile as it stands at the end.
void InstallReport()
{
    // The root is made inside the first scene's build, before that scene's load is announced.
    Scenes::EventSceneLoaded().Remove(&CountSceneLoad);
    // Together with the removal above, this leaves exactly one subscription even when another root
    // is made later in the run; otherwise each load would be counted twice.
    Scenes::EventSceneLoaded().Add(&CountSceneLoad);
    Report::AddProvider("app",
                        [](Json& report)
                        {
                            Json& a = report["app"];
                            Json scenes = Json::object();
                            for (const auto& [name, n] : SceneLoads())
                                scenes[name] = n;
                            a["scenes_loaded"] = std::move(scenes);
                            a["root"] = TarselGame::Exist();
                            // A run that ends in the arena ends with a match that has started and not
                            // finished.
                            a["match_in_progress"] = Scenes::ActiveName() == Constants::Scenes::ZADARODU;
                            User* u = RootUser();
                            // Without a user the section still holds the scene counts and the root
                            // flag, but has no "profile" entry.
                            if (!u) return;
                            Json stats = Json::object();
                            for (const auto& [uid, v] : u->Data.StatsData.Data)
                                stats[uid] = v;
                            const Pelorin::Item* soft =
                                u->Inv ? u->Inv->GetUserItem(Constants::Inv::ResType, Constants::Inv::Soft)
                                       : nullptr;
                            a["profile"] = {{"name", u->Data.Name},
                                            {"active_skin", u->Data.ActiveSkin},
                                            {"soft", soft ? soft->Amount : 0},
                                            {"stats", std::move(stats)}};
                        });
}
} // namespace

bool SavedHapticsOn()
{
    return Prefs::GetInt(VibrationKey, 0) == 1;
}

// The setting is written to two stores as well as the device. SavedHapticsOn reads only the Prefs
// copy, so that is the one that decides the state at the next start.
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
    // This component and the next have no field on the root. StartUp later reaches the attribution
    // component through the reference held by Analytics.
    Ensure<AttributionComp>(go);
    Ensure<EventAnalyticsComp>(go);
    Analytics = Ensure<Tarsel::Analytics>(go);
    Locale = Ensure<Pelorin::Locale>(go);
    LBController = Ensure<Pelorin::LootBoxController>(go);
    GameNotificationsManager = Ensure<TarselNotifications>(go);
    Ads = Ensure<AdsManager>(go);
    TarselUtils = Ensure<Tarsel::TarselUtils>(go);
    // Has to come after the components exist: the ads and review hooks are bound here to the
    // actual objects, and would be skipped if Ads or TarselUtils were still unset.
    InstallHooks();
    InstallReport();
}

// The lambdas written here capture nothing and find the root, user or lobby when they are called.
// They can therefore be installed before the profile is loaded, and they keep answering with a
// fallback once the root is gone.
void TarselGame::InstallHooks()
{
    auto& h = UIServices::Hooks();
    h.RootExists = [] { return TarselGame::Exist(); };
    h.UserInventory = []() -> Pelorin::Inventory*
    {
        Tarsel::User* u = RootUser();
        // Lends a plain pointer while the user keeps ownership, so callers must handle null and
        // should ask again rather than store it.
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
        // Sends the number of games finished before this match. With 4 games on the profile the
        // start reports 4; at the end User raises the statistic to 5 and reports 5 - 1, so both
        // events carry the same number.
        if (Tarsel::Analytics* a = g.Analytics.Get())
            a->LevelStart(g.User ? g.User->GetStat(Constants::UserStatsUIDs::Games) : 0);
    };
    h.GoToLobby = []
    {
        if (TarselGame::Exist()) TarselGame::I().LoadLobby();
    };
    if (AdsManager* ads = Ads.Get()) InstallAdsHooks(*ads);
    if (Tarsel::TarselUtils* utils = TarselUtils.Get()) InstallReviewHook(*utils);
    Pelorin::Inventory::Hooks.SaveProfile = [] { TarselGame::Save(); };
    Pelorin::Inventory::Hooks.AddLootBox = [](const std::string& uid)
    {
        Pelorin::LootBoxController* c = TarselGame::Exist() ? TarselGame::I().LBController.Get() : nullptr;
        // -1 tells the inventory that there was no controller to take the box.
        return c ? c->AddBox(uid) : -1;
    };
    auto& boxes = LobbyBoxes::Hooks();
    boxes.Controller = []() -> Pelorin::LootBoxController*
    { return TarselGame::Exist() ? TarselGame::I().LBController.Get() : nullptr; };
    boxes.ShowOpenNowBoxPanel = [](int Slot, const std::string& Time)
    {
        // Boxes can report while another scene is shown, so the lobby and its screen are both
        // checked, and the call is dropped when either is absent.
        if (LobbyGameMode::Exist())
            if (Tarsel::UILobby* lobby = LobbyGameMode::I().UILobby.Get())
                lobby->ShowOpenNowBoxPanel(Slot, Time);
    };
    boxes.ShowOpenedBoxReward = [](const std::vector<Pelorin::Item>& Reward)
    {
        if (LobbyGameMode::Exist())
            if (Tarsel::UILobby* lobby = LobbyGameMode::I().UILobby.Get()) lobby->ShowOpenedBoxReward(Reward);
    };
    boxes.IncreaseLength = []
    {
        if (LobbyGameMode::Exist()) LobbyGameMode::I().IncreaseLength();
    };
    boxes.AdBusy = []
    {
        const AdsManager* ads = TarselGame::Exist() ? TarselGame::I().Ads.Get() : nullptr;
        return ads && ads->IsBusy();
    };
    boxes.FlyReward = [](Vec3 From, const Pelorin::Item& Reward)
    {
        if (!LobbyGameMode::Exist()) return;
        Tarsel::UILobby* lobby = LobbyGameMode::I().UILobby.Get();
        Tarsel::UIResources* counter = lobby ? lobby->UIResources.Get() : nullptr;
        // The step back needs the counter, so without one the flying icons are skipped as well.
        // With 150 shown and a reward of 50 the counter drops to 100 first; with 30 shown the
        // difference of -20 is held at 0.
        if (!counter) return;
        // The counter already shows the new amount: it steps back and the icons count it up again.
        counter->Display(std::max(0, counter->Soft - Reward.Amount));
        lobby->SetResVFXForItem(From, Reward);
    };
    PlayerController::SetLengthCoefficientSource(
        []
        {
            Tarsel::User* u = RootUser();
            // 1.0 leaves the length unscaled and is also the value LoadLobby restores, so a match
            // without a root starts like one without an offer.
            return u ? u->InitialSizeCoef : 1.0f;
        });
    LobbyWorm::SetActiveSkinSource(
        []
        {
            Tarsel::User* u = RootUser();
            // Falls back to the default skin, since the lobby worm needs something to wear,
            // whereas the skin hooks for the interface and the shop answer with an empty string.
            return u ? u->Data.ActiveSkin : std::string(Constants::Default::DefaultSkin);
        });
    auto& shop = ShopServices::Hooks();
    shop.ActiveSkin = []
    {
        Tarsel::User* u = RootUser();
        return u ? u->Data.ActiveSkin : std::string();
    };
    shop.WearSkin = [](const std::string& UID)
    {
        if (Tarsel::User* u = RootUser())
        {
            u->Data.ActiveSkin = UID;
            // Saved at once so that the choice survives a restart. On the next load
            // User::BeginPlay keeps it only if the inventory holds that skin.
            u->Save();
        }
    };
    shop.ResourceEffect = [](Engine::Vec3 From, const Pelorin::Item& Granted)
    {
        if (!LobbyGameMode::Exist()) return;
        // Only plays the effect, unlike FlyReward above, which first sets the counter back by the
        // amount.
        if (Tarsel::UILobby* lobby = LobbyGameMode::I().UILobby.Get()) lobby->SetResVFXForItem(From, Granted);
    };
}

// Mirrors InstallHooks. The interface hooks are cleared one by one, so a hook added there needs
// its own line here, or it would stay installed after the root is destroyed.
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
    ClearServicesHooks();
    Pelorin::Inventory::Hooks.SaveProfile = nullptr;
    Pelorin::Inventory::Hooks.AddLootBox = nullptr;
    LobbyBoxes::Hooks() = {};
    PlayerController::SetLengthCoefficientSource(nullptr);
    LobbyWorm::SetActiveSkinSource(nullptr);
    ShopServices::Hooks() = {};
}

// ---- start-up -----------------------------------------------------------------------------------

void TarselGame::Step(std::string_view Name)
{
    if (StartUpObserver) StartUpObserver(Name);
}

void TarselGame::StartUp()
{
    if (bStarted) return;
    // Set before any work, so a call that arrives while start-up is still running also returns at
    // once. A second pass would subscribe the handlers below twice and grant every reward double.
    bStarted = true;
    Pelorin::AManager<TarselGame>::StartUp();
    Log::Info("Application start-up", GetGameObject().GetName());

    Step("User");
    // The profile comes first because the ads and review hosts below read the games statistic from
    // it, and saving writes the profile only after it has been loaded.
    if (Tarsel::User* u = User.Get()) u->BeginPlay();

    Step("Analytics");
    if (Tarsel::Analytics* a = Analytics.Get()) a->Init();

    Step("LootBoxes");
    if (Pelorin::LootBoxController* c = LBController.Get())
    {
        // The loading scene may not have supplied the configuration, as with a root made on
        // demand, so it is created from its template before it is read.
        if (!Configs::Exist()) Templates::Instantiate("Configs");
        if (const Pelorin::LootBoxConfigSO* cfg = Configs::GetLootBoxSettings())
            c->Data = *cfg;
        else
            Log::Error("[ERROR] No loot-box configuration: the player has no box slots",
                       GetGameObject().GetName());
        // Runs after the configuration has been copied in, because the slots are set up from it.
        // It also runs after the error above, so a missing configuration does not stop start-up.
        c->BeginPlay();
        c->EventOnLootBoxOpenReward.Add(this, &TarselGame::LBController_EventOnLootBoxOpenReward);
        Report::AddProvider("loot_boxes",
                            [](Json& report)
                            {
                                Pelorin::LootBoxController* lb =
                                    TarselGame::Exist() ? TarselGame::I().LBController.Get() : nullptr;
                                // The provider outlives the root, so it looks the controller up
                                // when the report is written and leaves the section out if there
                                // is none.
                                if (!lb) return;
                                Json& s = report["loot_boxes"];
                                s["boxes_added"] = lb->Stats.BoxesAdded;
                                s["boxes_opened"] = lb->Stats.BoxesOpened;
                                Json byType = Json::object();
                                for (const auto& [key, amount] : lb->Stats.Rewards)
                                    byType[key] = amount;
                                s["rewards"] = std::move(byType);
                                // Empty slots are written as null instead of being skipped, so a
                                // position in the list matches the slot number. A filled slot
                                // becomes its UID, a colon and the number of its state.
                                Json slots = Json::array();
                                for (const auto& b : lb->PlayerBoxes.Slots)
                                    slots.push_back(Pelorin::IsEmpty(b)
                                                        ? Json(nullptr)
                                                        : Json(b->UID + ":" + std::to_string(int(b->State))));
                                s["slots"] = std::move(slots);
                            });
        SetBoxTimer(true); // the next scene is the lobby
    }

    Step("Locale");
    if (Pelorin::Locale* l = Locale.Get())
    {
        // A lambda cannot be named again for removal, so the token identifies this subscription to
        // OnLocaleReady and OnDestroy.
        LocaleToken = EventToken::Make();
        l->OnInitDone.Add(LocaleToken,
                          [self = Ref<TarselGame>(this)](bool ok)
                          {
                              if (TarselGame* g = self.Get()) g->OnLocaleReady(ok);
                          });
        // Called after the handler is attached, so a load that finishes inside Init is still
        // noticed.
        l->Init();
    }

    Step("Ads");
    if (AdsManager* ads = Ads.Get())
    {
        AdsHost host;
        host.HasAdsfree = [] { return TarselGame::HasAdsfree(); };
        host.GamesPlayed = [] { return TarselGame::GetStat(Constants::UserStatsUIDs::Games); };
        // The callbacks that need this particular root hold a Ref and test it on each call, since
        // an advertisement can end after the root has been destroyed.
        host.VideoAdWatched = [self = Ref<TarselGame>(this)](bool bIsRewarded, const std::string& Placement)
        {
            if (TarselGame* g = self.Get())
                if (Tarsel::Analytics* a = g->Analytics.Get()) a->VideoAdWatched(bIsRewarded, Placement);
        };
        host.InterstitialFinished = [self = Ref<TarselGame>(this)]
        {
            if (TarselGame* g = self.Get())
                if (Tarsel::Analytics* a = g->Analytics.Get())
                    if (Tarsel::AttributionComp* attribution = a->AttributionComp.Get())
                        attribution->OnInterShown();
        };
        ads->Init(std::move(host));
    }
    if (Tarsel::TarselUtils* utils = TarselUtils.Get())
        utils->Init({.RootExists = [] { return TarselGame::Exist(); },
                     .GamesPlayed = [] { return TarselGame::GetStat(Constants::UserStatsUIDs::Games); }});

    Step("Haptics");
    Haptics::SetEnabled(SavedHapticsOn());

    Step("Save");
    // User::BeginPlay does not write the profile it has just loaded or created, so this first save
    // stores a new player's record or a corrected skin.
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
    // Detached before the scene change so that a repeated signal cannot load the lobby again;
    // clearing Loading then leaves OnDestroy nothing to undo.
    if (LoadingGameMode* mode = Loading.Get())
        mode->EventOnLoadingComplete.Remove(this, &TarselGame::Loader_EventOnLoadingComplete);
    Loading = nullptr;
    LoadLobby();
    Haptics::SetEnabled(SavedHapticsOn());
}

// The success flag is ignored, so notifications start even when the texts failed to load.
void TarselGame::OnLocaleReady(bool)
{
    // Makes the handler run once per subscription; the check below also keeps the notifications
    // from being started twice.
    if (Pelorin::Locale* l = Locale.Get()) l->OnInitDone.Remove(LocaleToken);
    if (TarselNotifications* n = GameNotificationsManager.Get(); n && !n->Initialized())
    {
        n->LootBoxes = []() -> const Pelorin::LootBoxController*
        { return TarselGame::Exist() ? TarselGame::I().LBController.Get() : nullptr; };
        n->Init();
    }
}

void TarselGame::LBController_EventOnLootBoxOpenReward(
    const Pelorin::FLootBox&, int, const std::optional<std::vector<Pelorin::Item>>& Reward)
{
    // Turns the optional into a pointer, with null for an opening that carried no reward, which
    // GrantReward ignores.
    GrantReward(Reward ? &*Reward : nullptr);
}

void TarselGame::SetBoxTimer(bool bOn)
{
    Pelorin::LootBoxController* c = LBController.Get();
    // The controller offers a toggle, so the current state is compared first; repeated requests
    // for the same state change nothing.
    if (c && c->IsTicking() != bOn) c->ToggleTickRoutine(bOn);
}

void TarselGame::LoadLobby()
{
    SetBoxTimer(true);
    Scenes::Load(Constants::Scenes::LOBBY);
    // Ends the length offer of the previous match, so an increase bought in the lobby counts for
    // one match only.
    if (Tarsel::User* u = User.Get()) u->InitialSizeCoef = 1;
}

void TarselGame::GrantReward(const std::vector<Pelorin::Item>* Reward)
{
    if (!Reward || Reward->empty()) return;
    Tarsel::User* u = User.Get();
    if (!u || !u->Inv) return;
    // Works on a copy, so the list that is added and then shown no longer depends on the caller's.
    std::vector<Pelorin::Item> items = *Reward;
    u->Inv->Add(items, true);
    if (LobbyGameMode::Exist())
        if (Tarsel::UILobby* lobby = LobbyGameMode::I().UILobby.Get()) lobby->ShowOpenedBoxReward(items);
}

bool TarselGame::HasLootbox() const
{
    const Pelorin::LootBoxController* c = LBController.Get();
    return c && c->HasOrdinaryBox();
}

void TarselGame::Save()
{
    if (Tarsel::User* u = RootUser()) u->Save();
}

bool TarselGame::HasAdsfree()
{
    Tarsel::User* u = RootUser();
    // The same constant serves as UID and as type, with an amount of 1 in between.
    return u && u->Inv && u->Inv->HasItem(Constants::Ads::Adsfree, 1, Constants::Ads::Adsfree);
}

int TarselGame::GetStat(std::string_view Key)
{
    Tarsel::User* u = RootUser();
    return u ? u->GetStat(Key) : 0;
}

void TarselGame::OnDestroy()
{
    // Only the registered root may clean up. A spare one destroyed beside it would otherwise clear
    // the hooks the live root depends on.
    if (Instance.Get() != this) return;
    if (LoadingGameMode* mode = Loading.Get())
        mode->EventOnLoadingComplete.Remove(this, &TarselGame::Loader_EventOnLoadingComplete);
    if (Pelorin::Locale* l = Locale.Get()) l->OnInitDone.Remove(LocaleToken);
    if (Pelorin::LootBoxController* c = LBController.Get())
        c->EventOnLootBoxOpenReward.Remove(this, &TarselGame::LBController_EventOnLootBoxOpenReward);
    ClearHooks();
}

} // namespace Tarsel
