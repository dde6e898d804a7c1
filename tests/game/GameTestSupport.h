// Shared set-up for the game's tests: a fresh world with the game's templates registered, the
// arena's physics layers, a test configuration holder and the pools a worm needs. Helpers make
// controllers and worms through the real templates, and load the real arena scene.
#pragma once

#include <functional>

#include "engine/Engine.h"
#include "engine/components/Collider2D.h"
#include "engine/device/Device.h"
#include "engine/input/Input.h"
#include "framework/pool/TheObjectPool.h"
#include "game/app/Configs.h"
#include "game/control/AIController.h"
#include "game/control/PlayerController.h"
#include "game/match/Playground.h"
#include "game/scenes/GameScenes.h"
#include "game/worm/Move2D.h"
#include "game/worm/Pawn.h"
#include "game/worm/PawnBody.h"
#include "game/worm/PawnHead.h"
#include "tests/engine/scene/TestWorld.h"

namespace TarselTest
{

/// Growth curves of the tests: length 3 + score / 10, scale 1 (constant), turning speed 3, camera
/// size 10 + score / 10.
inline Tarsel::WormPointsSO TestCurves()
{
    Tarsel::WormPointsSO p;
    p.Length = Engine::Curve::Linear(0, 3, 1000, 103);
    p.Scale = Engine::Curve::Constant(1);
    p.RotationSpeed = Engine::Curve::Constant(3);
    p.CameraOrtho = Engine::Curve::Linear(0, 10, 1000, 110);
    return p;
}

class GameTest : public EngineTest::WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        Tarsel::RegisterGame();
        Tarsel::ConfigureArenaPhysics();
        Engine::Input::Reset();
        Engine::Haptics::ResetCounts();
        Engine::Haptics::SetEnabled(true);
    }
    void TearDown() override
    {
        Engine::Input::Reset();
        WorldTest::TearDown();
    }

    /// A configuration holder with the test curves; `edit` may change it before it registers.
    Tarsel::Configs* MakeConfigs(const std::function<void(Tarsel::Configs&)>& edit = {})
    {
        Engine::CreationScope scope;
        Engine::GameObject* go = Engine::GameObject::Create("Configs");
        auto* c = go->AddComponent<Tarsel::Configs>();
        c->PlayConfig.InitialTarselLength = 3;
        c->PlayConfig.TarselAmount = 3;
        c->PlayConfig.TarselConfig = TestCurves();
        c->AllEffects.Data = {{.UID = "Invulnerability", .ImplUID = "INVULNERABILITY", .Duration = 3, .bUnique = true},
                              {.UID = "CameraFOVInc", .ImplUID = "CAM_FOV_MF", .Duration = 10, .FVals = {1.5f}}};
        c->AllEffects.OnLoaded();
        if (edit) edit(*c);
        return c;
    }

    /// The pools a worm uses, small and growing.
    void MakePools()
    {
        Engine::CreationScope scope;
        Engine::GameObject* go = Engine::GameObject::Create("TheObjectPool");
        auto* pool = go->AddComponent<Pelorin::TheObjectPool>();
        using RP = Pelorin::TheObjectPool::ResizePolicy;
        auto add = [&](const char* tag, int size, RP policy) {
            Pelorin::TheObjectPool::Pool d{.Tag = tag, .Size = size, .Resize = policy};
            d.Templates.emplace_back(Pelorin::TheObjectPool::TemplateFromAddress(tag, &go->GetTransform()));
            pool->Pools.push_back(std::move(d));
        };
        add("BP_WormBody", 64, RP::GROW);
        add("BP_PawnTail", 4, RP::GROW);
        add("VFX_INVULNERABILITY", 4, RP::GROW);
        add("DeltaScoreVisual", 4, RP::REUSE);
    }

    template <typename C> C* MakeController(const char* templ)
    {
        Engine::GameObject* go = Engine::Templates::Instantiate(templ);
        return go ? go->GetComponent<C>() : nullptr;
    }

    /// A worm from "BP_Worm" at `pos`, started by `owner` (its BeginPlay).
    Tarsel::Pawn* MakeWorm(Tarsel::PawnController* owner, Engine::Vec3 pos, int id)
    {
        Engine::GameObject* go = Engine::Templates::Instantiate("BP_Worm");
        go->GetTransform().SetPosition(pos);
        auto* worm = go->GetComponent<Tarsel::Pawn>();
        worm->ID = id;
        if (owner) owner->BeginPlay(worm);
        return worm;
    }

    /// A box collider on `layer` at `pos` (a wall, or any object a head may touch).
    Engine::BoxCollider2D* MakeBox(const char* layer, Engine::Vec3 pos, Engine::Vec2 size = {2, 2})
    {
        Engine::GameObject* go = Engine::GameObject::Create(layer);
        go->SetLayer(layer);
        go->GetTransform().SetPosition(pos);
        auto* box = go->AddComponent<Engine::BoxCollider2D>();
        box->SetSize(size);
        return box;
    }

    static int InUse(const char* tag)
    {
        Pelorin::TheObjectPool::PoolStats s;
        return Pelorin::TheObjectPool::I().GetStats(tag, s) ? s.InUse : -1;
    }

    /// Loads the real arena scene and steps until the match is built (or `maxFrames` pass).
    Tarsel::Playground* LoadArena(int maxFrames = 600)
    {
        Engine::Scenes::LoadNow("Playground");
        for (int i = 0; i < maxFrames; ++i)
        {
            Step();
            if (Tarsel::Playground::Exist() &&
                (Tarsel::Playground::I().TarselState || !Tarsel::Playground::I().FailureReason.empty()))
                break;
        }
        return Tarsel::Playground::Exist() ? &Tarsel::Playground::I() : nullptr;
    }
};

} // namespace TarselTest
