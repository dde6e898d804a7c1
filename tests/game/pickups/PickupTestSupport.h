// A small headless arena for pickups, effects and AI worms: the game's templates with the pickup and AI
// templates of this area, the worm and pickup pools, an optional spawner and a match manager that is
// not started (its state is set by hand), so each test builds exactly what it needs.
#pragma once

#include <memory>
#include <string>

#include "framework/pool/PoolExtensionMethods.h"
#include "framework/pool/TheObjectPool.h"
#include "game/app/Constants.h"
#include "game/control/AIController.h"
#include "game/control/AIPerception.h"
#include "game/match/PlaygroundState.h"
#include "game/pickups/Effects.h"
#include "game/pickups/PickupItem.h"
#include "game/pickups/PickupReport.h"
#include "game/pickups/PickupSpawner.h"
#include "game/pickups/PickupTemplates.h"
#include "game/worm/PickupCatcher.h"
#include "tests/game/GameTestSupport.h"

namespace TarselTest
{

/// The effect records of the tests (SpeedUp drains 5 points a second, the button 5 as well).
inline std::vector<Tarsel::FEffect> TestEffects()
{
    return {
        {.UID = "Invulnerability", .ImplUID = "INVULNERABILITY", .Duration = 10, .bUnique = true},
        {.UID = "SpeedUp",
         .ImplUID = "SPEED_MF",
         .bTicking = true,
         .Duration = 6,
         .bUnique = true,
         .FVals = {2, -5}},
        {.UID = "SpeedUpButton",
         .ImplUID = "SPEED_MF",
         .bTicking = true,
         .Duration = 600,
         .bUnique = true,
         .FVals = {1.8f, -5}},
        {.UID = "CameraFOVInc", .ImplUID = "CAM_FOV_MF", .Duration = 10, .bUnique = true, .FVals = {1.5f}},
        {.UID = "PickupRadiusInc",
         .ImplUID = "PICKUP_RADIUS_MF",
         .Duration = 10,
         .bUnique = true,
         .FVals = {2}},
        {.UID = "Stacking", .ImplUID = "SPEED_MF", .Duration = 4, .FVals = {2}},
        {.UID = "Once", .ImplUID = "SPEED_MF", .Duration = 0, .FVals = {2}},
    };
}

class PickupTest : public GameTest
{
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        Tarsel::PickupTemplates::Register();
        Engine::Templates::Register("BP_AIController", Tarsel::AIController::BuildTemplate);
        Tarsel::PickupReport::Reset();
    }

    /// Gives `c` the test effects; spawn invulnerability (the first record) off unless asked.
    static void UseTestEffects(Tarsel::Configs& c, bool bSpawnInvulnerability)
    {
        c.AllEffects.Data = TestEffects();
        if (!bSpawnInvulnerability) c.AllEffects.Data.erase(c.AllEffects.Data.begin());
        c.AllEffects.OnLoaded();
    }

    /// A shop entry for the skin `uid` at a price of 1.
    static Tarsel::ShopItemData SkinItem(const char* uid)
    {
        Tarsel::ShopItemData d;
        d.UID = uid;
        d.ItemWithPrice = Pelorin::ItemWithPrice("Skin", uid, 1);
        return d;
    }

    /// The configuration holder with the test effects; spawn invulnerability off unless asked.
    Tarsel::Configs* MakeEffectConfigs(bool bSpawnInvulnerability = false)
    {
        return MakeConfigs([bSpawnInvulnerability](Tarsel::Configs& c)
                           { UseTestEffects(c, bSpawnInvulnerability); });
    }

    /// The worm pools and the pickup pools (LIMIT, as in the arena).
    void MakeAllPools(int FoodSize = 64, int BoostSize = 4)
    {
        Engine::CreationScope scope;
        Engine::GameObject* go = Engine::GameObject::Create("TheObjectPool");
        auto* pool = go->AddComponent<Pelorin::TheObjectPool>();
        using RP = Pelorin::TheObjectPool::ResizePolicy;
        for (auto [tag, size, policy] :
             {std::tuple{"BP_WormBody", 128, RP::GROW}, std::tuple{"BP_PawnTail", 8, RP::GROW},
              std::tuple{"VFX_INVULNERABILITY", 8, RP::GROW}, std::tuple{"DeltaScoreVisual", 4, RP::REUSE}})
        {
            Pelorin::TheObjectPool::Pool d{.Tag = tag, .Size = size, .Resize = policy};
            d.Templates.emplace_back(Pelorin::TheObjectPool::TemplateFromAddress(tag, &go->GetTransform()));
            pool->Pools.push_back(std::move(d));
        }
        Tarsel::PickupTemplates::AddPools(*pool, FoodSize, BoostSize);
    }

    /// A match manager that never starts its own flow, with a running state of the given controllers.
    Tarsel::Playground* MakeMatch(Tarsel::PlayerController* Player, bool bRunning = true)
    {
        Engine::CreationScope scope;
        Engine::GameObject* go = Engine::GameObject::Create("Playground");
        auto* m = go->AddComponent<Tarsel::Playground>();
        m->SetEnabled(false);
        m->TarselState = std::make_shared<Tarsel::PlaygroundState>();
        if (Player) m->TarselState->AddController(Player);
        m->TarselState->bRunning = bRunning;
        return m;
    }

    /// A spawner circle of `Radius` at `Pos` (its values set here, not read from content).
    Tarsel::PickupSpawner* MakeSpawner(float Radius = 60, Engine::Vec3 Pos = {})
    {
        Engine::CreationScope scope;
        Engine::GameObject* go = Engine::GameObject::Create("PickupSpawner");
        go->SetLayer("Spawner");
        go->GetTransform().SetPosition(Pos);
        go->AddComponent<Engine::CircleCollider2D>()->SetRadius(Radius);
        auto* s = go->AddComponent<Tarsel::PickupSpawner>();
        s->ValuesAddress.clear();
        s->ColliderRadius = Radius;
        s->SpawnAheadAmount = {0, 1};
        s->AvailableBoostPickups.clear();
        return s;
    }

    /// A pickup from its pool at `Pos`, shown at once.
    Tarsel::PickupItem* Place(std::string_view Tag, Engine::Vec3 Pos)
    {
        Engine::GameObject* go = Pelorin::TheObjectPool::Get(Tag, Pos, Engine::Quat::Identity(), true);
        auto* item = go ? go->GetComponent<Tarsel::PickupItem>() : nullptr;
        if (item) item->Show(false);
        return item;
    }
    Tarsel::PickupItem* PlaceFood(Engine::Vec3 Pos)
    {
        return Place(Tarsel::Constants::PickUps::PickupFood, Pos);
    }

    /// A worm standing still at `Pos`, steered by a controller of the template (not yet active).
    template <typename C> Tarsel::Pawn* StillWorm(const char* Template, Engine::Vec3 Pos, int ID)
    {
        Tarsel::Pawn* w = MakeWorm(MakeController<C>(Template), Pos, ID);
        w->Move->Speed = 0;
        return w;
    }
    Tarsel::AIController* AIOf(Tarsel::Pawn* w)
    {
        return dynamic_cast<Tarsel::AIController*>(w->Controller.Get());
    }

    static int FoodInUse() { return InUse("Pickup_Food"); }
};

} // namespace TarselTest
