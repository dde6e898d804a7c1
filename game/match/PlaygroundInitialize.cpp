#include "game/match/PlaygroundInitialize.h"

#include "engine/assets/Assets.h"
#include "game/app/Configs.h"
#include "game/control/PlayerController.h"
#include "game/match/Playground.h"
#include "game/match/PlaygroundEnvironment.h"
#include "game/match/PlaygroundState.h"
#include "game/ui/UIServices.h"
#include "game/worm/Pawn.h"
#include "game/worm/PawnHead.h"

namespace Tarsel
{
using namespace Engine;

void PlaygroundInitialize::InitPlease()
{
    if (bStarted) return;
    bStarted = true;
    if (Playground::Exist())
        if (PlaygroundEnvironment* env = Playground::I().Env.Get()) env->Init();
    StartRoutine(BuildMatch());
}

void PlaygroundInitialize::Fail(const std::string& Reason)
{
    Log::Error("[ERROR] " + Reason, GetGameObject().GetName());
    EventOnInitFailed.Raise(Reason);
}

Routine PlaygroundInitialize::BuildMatch()
{
    auto state = std::make_shared<PlaygroundState>();
    if (!Configs::Exist() || !Playground::Exist())
    {
        Fail("No configuration holder or match manager in the arena");
        co_return;
    }
    // A match needs at least one worm, somewhere to put it and a skin to draw it with; each is
    // checked before anything is created, so a bad configuration leaves nothing half-built.
    const int amount = Configs::I().PlayConfig.TarselAmount;
    if (amount < 1)
    {
        Fail("TarselAmount is " + std::to_string(amount) +
             " in Config/PlaygroundConfig.json; at least 1 worm is needed");
        co_return;
    }
    PlaygroundEnvironment* env = Playground::I().Env.Get();
    if (!env || env->SpawnPointCount() == 0)
    {
        Fail("The arena has no spawn points");
        co_return;
    }
    co_await CacheSkins();
    if (!Playground::Exist() || Playground::I().CachedSkins.empty())
    {
        Fail("No worm skin could be loaded (the shop's skin list in Config/ShopConfig.json and the atlas "
             "\"TarselSkins\" must give at least one skin with a head and a body sprite)");
        co_return;
    }
    for (int i = 0; i < amount; ++i)
        co_await CreateController(state, i == 0);
    if (!state->PController)
    {
        Fail("The player controller template \"BP_PlayerController\" could not be made");
        co_return;
    }
    for (int i = 0; i < static_cast<int>(state->AllControllers.size()); ++i)
        co_await CreateWorm(state->AllControllers[static_cast<std::size_t>(i)], i);
    // Without the player's worm there is no match to play (a template that loads but makes no worm).
    if (!state->PController || !state->PController->MyPawn)
    {
        Fail("The worm template \"BP_Worm\" made no worm for the player");
        co_return;
    }
    EventOnInitResult.Raise(state);
}

Routine PlaygroundInitialize::CacheSkins()
{
    const auto* skins = Configs::GetAllSkins();
    if (!skins) co_return;
    // Copied: the list belongs to the holder, which may change while the loads wait.
    const std::vector<Pelorin::ItemWithPrice> items = *skins;
    for (const Pelorin::ItemWithPrice& item : items)
    {
        auto skin = std::make_shared<PawnSkin>();
        skin->UID = item.Data.UID;
        co_await ExtensionMethods::LoadSkin(skin);
        if (ExtensionMethods::IsValid(*skin) && Playground::Exist())
            Playground::I().CachedSkins.push_back(*skin);
    }
}

Routine PlaygroundInitialize::CreateController(std::shared_ptr<PlaygroundState> State, bool bPlayer)
{
    auto handle = Assets::LoadTemplateAsync(bPlayer ? "BP_PlayerController" : "BP_AIController");
    co_await handle;
    if (!handle->Succeeded()) co_return;
    GameObject* parent = ControllerContainer.Get();
    GameObject* go = Templates::Instantiate(handle->Result, parent ? &parent->GetTransform() : nullptr);
    if (!go) co_return;
    if (auto* wc = go->GetComponent<PawnController>()) State->AddController(wc);
}

Routine PlaygroundInitialize::CreateWorm(Ref<PawnController> Owner, int ID)
{
    auto handle = Assets::LoadTemplateAsync("BP_Worm");
    co_await handle;
    if (!handle->Succeeded()) co_return;
    PawnController* owner = Owner.Get();
    if (!owner || !Playground::Exist()) co_return;
    GameObject* parent = PawnsContainer.Get();
    GameObject* go = Templates::Instantiate(handle->Result, parent ? &parent->GetTransform() : nullptr);
    if (!go) co_return;
    Playground& match = Playground::I();
    PlaygroundEnvironment* env = match.Env.Get();
    if (env) go->GetTransform().SetPosition(env->GetSpawnPoint());
    Pawn* worm = go->GetComponent<Pawn>();
    if (!worm) co_return;
    // The worm starts facing the way its spawn point faces.
    if (env && worm->Head) worm->Head->GetTransform().SetRotation(env->LastSpawnRotation);
    worm->ID = ID;
    owner->BeginPlay(worm);
    const bool bPlayer = dynamic_cast<PlayerController*>(owner) != nullptr;
    std::string uid = bPlayer ? UIServices::PlayerSkin() : std::string();
    if (!bPlayer && Configs::Exist())
    {
        const IntRange r = Configs::I().PlayConfig.InitialRoomScoreRange;
        worm->UpdateScore(Random::Range(r.X, r.Y));
    }
    // The player's active skin comes from the application root's profile; an arena on its own
    // lets the player wear a random cached skin.
    worm->SetSkin(match.GetCachedSkin(uid));
}

} // namespace Tarsel
