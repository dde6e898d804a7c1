#include "game/match/PlaygroundInitialize.h"

#include <numbers>

#include "engine/assets/Assets.h"
#include "game/app/Configs.h"
#include "game/control/AIController.h"
#include "game/control/AIPerception.h"
#include "game/control/PlayerController.h"
#include "game/match/Playground.h"
#include "game/match/PlaygroundEnvironment.h"
#include "game/match/PlaygroundState.h"
#include "game/pickups/PickupSpawner.h"
#include "game/ui/UIServices.h"
#include "game/worm/Pawn.h"
#include "game/worm/PawnHead.h"

namespace Tarsel
{
using namespace Engine;

namespace
{
/// Room made at set-up for what crowds and runs of deaths need in play, sized from the worms made
/// and the arena: each AI sight gets room for twice the segments the arena's mean density puts in a
/// sight circle (a crowd is denser than the mean), and the spawner keeps a footprint list per worm
/// with room for the longest worm. Lists that still fill up grow in play as before.
void ReserveForCrowds(const PlaygroundState& State)
{
    if (!Playground::Exist()) return;
    const PlaygroundEnvironment* env = Playground::I().Env.Get();
    std::size_t segments = 0, longest = 0;
    for (const Ref<PawnController>& c : State.AllControllers)
        if (const PawnController* pc = c.Get())
            if (const Pawn* p = pc->MyPawn.Get())
            {
                const auto n = static_cast<std::size_t>(std::max(0, p->BodyCount()));
                segments += n;
                longest = std::max(longest, n);
            }
    if (env && env->GetSize().X > 0 && env->GetSize().Y > 0)
    {
        const double density = static_cast<double>(segments) / (double(env->GetSize().X) * env->GetSize().Y);
        for (const Ref<PawnController>& c : State.AllControllers)
            if (const auto* ai = dynamic_cast<const AIController*>(c.Get()))
                if (AIPerception* sight = ai->Perception.Get())
                {
                    const double r = sight->Radius();
                    sight->ReserveCrowd(static_cast<std::size_t>(2.0 * density * std::numbers::pi * r * r));
                }
    }
    if (PickupSpawner* spawner = Playground::I().PickupSpawner.Get())
        spawner->ReserveFootprints(State.AllControllers.size(), longest + 1);
}
} // namespace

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
    if (const auto& problems = Configs::I().LoadProblems; !problems.empty())
    {
        const std::size_t more = problems.size() - 1;
        Fail("Bad configuration: " + problems.front() +
             (more ? " (and " + std::to_string(more) + " more in the log)" : std::string()));
        co_return;
    }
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
    co_await CreateControllers(state, amount);
    if (!state->PController)
    {
        Fail("The player controller template \"BP_PlayerController\" could not be made");
        co_return;
    }
    co_await CreateWorms(state);
    // Without the player's worm there is no match to play (a template that loads but makes no worm).
    if (!state->PController || !state->PController->MyPawn)
    {
        Fail("The worm template \"BP_Worm\" made no worm for the player");
        co_return;
    }
    ReserveForCrowds(*state);
    // Room for the colliders pooled objects make at their first hand-out and for the pairs of a
    // crowded match, so that the physics server's lists do not grow in play.
    Physics2D::Reserve(2 * static_cast<std::size_t>(Physics2D::Server().Stats().Colliders) + 4096);
    // Worms die and come back in the same frame, their routines stopped and started again: room
    // for many of them at once.
    World::Get().ReserveRoutines(4 * state->AllControllers.size() + 64);
    EventOnInitResult.Raise(state);
}

Routine PlaygroundInitialize::CacheSkins()
{
    const auto* skins = Configs::GetAllSkins();
    if (!skins) co_return;
    // Copied: the list belongs to the holder, which may change while the loads wait.
    const std::vector<Pelorin::ItemWithPrice> items = *skins;
    struct Loading
    {
        PawnSkin Skin;
        AssetHandle<Sprite> Parts[3];
    };
    std::vector<Loading> loads;
    loads.reserve(items.size());
    static constexpr const char* Parts[3] = {"T_Head_", "T_Body_", "T_Tail_"};
    auto address = [](int part, const std::string& uid)
    { return std::string("TarselSkins[") + Parts[part] + uid + "]"; };
    // A skin may come without a tail; that is no error. Asking first brings the atlas into memory
    // whatever an earlier match left there, so every request below is answered alike in every match.
    std::vector<char> hasTail;
    hasTail.reserve(items.size());
    for (const Pelorin::ItemWithPrice& item : items)
        hasTail.push_back(!item.Data.UID.empty() && Assets::Exists(address(2, item.Data.UID)));
    for (std::size_t k = 0; k < items.size(); ++k)
    {
        Loading& l = loads.emplace_back();
        l.Skin.UID = items[k].Data.UID;
        if (l.Skin.UID.empty()) continue;
        for (int i = 0; i < 3; ++i)
            if (i < 2 || hasTail[k]) l.Parts[i] = Assets::LoadSpriteAsync(address(i, l.Skin.UID));
    }
    auto allDone = [&loads]
    {
        for (const Loading& l : loads)
            for (const AssetHandle<Sprite>& h : l.Parts)
                if (h && !h->Done()) return false;
        return true;
    };
    if (!allDone()) co_await Wait::Until(allDone);
    for (Loading& l : loads)
    {
        std::optional<Sprite>* slots[3] = {&l.Skin.Head, &l.Skin.Body, &l.Skin.Tail};
        for (int i = 0; i < 3; ++i)
            if (l.Parts[i] && l.Parts[i]->Succeeded()) *slots[i] = l.Parts[i]->Result;
        if (ExtensionMethods::IsValid(l.Skin) && Playground::Exist())
            Playground::I().CachedSkins.push_back(l.Skin);
    }
}

Routine PlaygroundInitialize::CreateControllers(std::shared_ptr<PlaygroundState> State, int Amount)
{
    auto player = Assets::LoadTemplateAsync("BP_PlayerController");
    auto ai = Amount > 1 ? Assets::LoadTemplateAsync("BP_AIController") : nullptr;
    if (!player->Done() || (ai && !ai->Done()))
        co_await Wait::Until([&] { return player->Done() && (!ai || ai->Done()); });
    GameObject* parent = ControllerContainer.Get();
    for (int i = 0; i < Amount; ++i)
    {
        const auto& handle = i == 0 ? player : ai;
        if (!handle->Succeeded()) continue;
        GameObject* go = Templates::Instantiate(handle->Result, parent ? &parent->GetTransform() : nullptr);
        if (!go) continue;
        if (auto* wc = go->GetComponent<PawnController>()) State->AddController(wc);
    }
}

Routine PlaygroundInitialize::CreateWorms(std::shared_ptr<PlaygroundState> State)
{
    auto handle = Assets::LoadTemplateAsync("BP_Worm");
    if (!handle->Done()) co_await handle;
    if (!handle->Succeeded()) co_return;
    // Copied: a controller list that changes while worms are made must not move under the loop.
    const std::vector<Ref<PawnController>> owners(State->AllControllers.begin(), State->AllControllers.end());
    for (int i = 0; i < static_cast<int>(owners.size()); ++i)
        CreateWorm(handle->Result, owners[static_cast<std::size_t>(i)].Get(), i);
}

void PlaygroundInitialize::CreateWorm(const std::string& Template, PawnController* owner, int ID)
{
    if (!owner || !Playground::Exist()) return;
    GameObject* parent = PawnsContainer.Get();
    GameObject* go = Templates::Instantiate(Template, parent ? &parent->GetTransform() : nullptr);
    if (!go) return;
    Playground& match = Playground::I();
    PlaygroundEnvironment* env = match.Env.Get();
    if (env) go->GetTransform().SetPosition(env->GetSpawnPoint());
    Pawn* worm = go->GetComponent<Pawn>();
    if (!worm) return;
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
    // Computer worms never wear the player's skin while another one is cached.
    worm->SetSkin(bPlayer ? match.GetCachedSkin(uid) : match.GetCachedSkinForAI());
    if (bPlayer) match.PlayerSkinUID = worm->CurrentSkin.UID;
}

} // namespace Tarsel
