// The arena scene "Playground": camera with its following rig and gradient plane, the object pools,
// the match manager, the environment (background, walls, spawn points), the match set-up with its
// containers, the pickup spawner and the match screen.
#include "engine/app/App.h"
#include "engine/assets/Assets.h"
#include "engine/components/Collider2D.h"
#include "engine/components/Rendering.h"
#include "framework/core/ExtensionMethods.h"
#include "framework/pool/TheObjectPool.h"
#include "game/app/Constants.h"
#include "game/control/Autopilot.h"
#include "game/control/PlayerInput.h"
#include "game/match/MatchCamera.h"
#include "game/match/MatchReport.h"
#include "game/match/Playground.h"
#include "game/match/PlaygroundEnvironment.h"
#include "game/match/PlaygroundInitialize.h"
#include "game/pickups/MatchAudio.h"
#include "game/pickups/PickupSpawner.h"
#include "game/pickups/PickupTemplates.h"
#include "game/scenes/GameScenes.h"
#include "game/scenes/GameTemplates.h"
#include "game/ui/UIPlayground.h"
#include "game/worm/DeathBurst.h"

namespace Tarsel
{
using namespace Engine;
using Pelorin::TheObjectPool;

namespace
{
constexpr float ArenaSize = 240.0f;
constexpr float StartOrthoSize = 14.0f;
constexpr float SpawnSwirlDegrees = 45.0f;
/// Worms stand still while the loading overlay fades (0.5 s) and a moment more; a revived worm while
/// the revive offer closes.
constexpr float StartHoldSeconds = 0.8f;
constexpr float ReviveHoldSeconds = 0.5f;

void AddPool(TheObjectPool& pool, std::string_view tag, std::initializer_list<std::string_view> templates,
             int size, TheObjectPool::ResizePolicy policy)
{
    TheObjectPool::Pool desc{.Tag = std::string(tag), .Size = size, .Resize = policy};
    for (std::string_view t : templates)
        if (GameObject* go = TheObjectPool::TemplateFromAddress(t, &pool.GetGameObject().GetTransform()))
            desc.Templates.emplace_back(go);
    pool.Pools.push_back(std::move(desc));
}

void BuildPlayground()
{
    ConfigureArenaPhysics();

    GameObject* camGo = GameObject::Create("Main Camera");
    camGo->SetTag("MainCamera");
    camGo->GetTransform().SetPosition({0, 0, -10});
    auto* cam = camGo->AddComponent<Camera>();
    cam->OrthographicSize = StartOrthoSize;
    cam->Background = Color::Hex(0x0E1626);
    auto* rig = camGo->AddComponent<CameraRig>();
    rig->OrthographicSize = StartOrthoSize;
    rig->Damping = 0.1f;
    auto* vcam = camGo->AddComponent<VCamOrthoSmoothChange>();
    vcam->VCam = rig;
    auto* plane = camGo->AddComponent<CameraBGPlane>();
    plane->bOrtho = true;
    plane->FarClip = 20;
    plane->Scale = 4;

    GameObject* messageGo = GameObject::Create("Match Message", &camGo->GetTransform());
    messageGo->GetTransform().SetLocalPosition({0, 3.0f, 10});
    auto* message = messageGo->AddComponent<TextMesh>();
    message->Style.Size = 1.0f;
    message->Style.Bold = true;
    message->Style.Tint = Color::White();
    message->Style.OutlineWidth = 0.08f;
    message->Style.Align = TextAlign::Center;
    message->Style.VAlign = TextVAlign::Middle;
    message->SortingLayer = 100;
    message->SetEnabled(false);

    GameObject* poolGo = GameObject::Create("TheObjectPool");
    auto* pool = poolGo->AddComponent<TheObjectPool>();
    using RP = TheObjectPool::ResizePolicy;
    // Segments and tails must never be taken from a living worm, so their pools grow instead.
    AddPool(*pool, "BP_WormBody", {"BP_WormBody"}, 1200, RP::GROW);
    AddPool(*pool, "BP_PawnTail", {"BP_PawnTail"}, 24, RP::GROW);
    AddPool(*pool, "VFX_INVULNERABILITY", {"VFX_INVULNERABILITY"}, 24, RP::GROW);
    AddPool(*pool, DeathBurst::PoolTag, {DeathBurst::PoolTag}, 8, RP::REUSE);
    AddPool(*pool, "DeltaScoreVisual", {"DeltaScoreVisual"}, 12, RP::REUSE);
    PickupTemplates::AddPools(*pool);

    GameObject* envGo = GameObject::Create("PlaygroundEnvironment");
    auto* env = envGo->AddComponent<PlaygroundEnvironment>();
    env->Size = {ArenaSize, ArenaSize};
    GameObject* bgGo = GameObject::Create("BG", &envGo->GetTransform());
    auto* bg = bgGo->AddComponent<SpriteRenderer>();
    bg->SortingLayer = SortingLayers::Background;
    bg->SortingOrder = -100;
    bg->Tint = Color::Hex(0x2E4A3A);
    env->BG = bg;
    const char* wallNames[4] = {"Border_Left", "Border_Right", "Border_Top", "Border_Bottom"};
    for (int i = 0; i < 4; ++i)
    {
        GameObject* wall = GameObject::Create(wallNames[i], &envGo->GetTransform());
        wall->SetLayer("Borders");
        // Left and right walls stand on their side; their length runs along local X.
        if (i < 2) wall->GetTransform().SetRotation(Quat::FromZ(90));
        auto* r = wall->AddComponent<SpriteRenderer>();
        r->SortingLayer = SortingLayers::Background;
        r->SortingOrder = 10;
        if (auto sprite = Assets::LoadSprite("Assets/Tarsel/Art/Playground/T_Wall.png"))
        {
            r->Image = *sprite;
            r->Mode = DrawMode::Sliced;
        }
        else
            r->Tint = Color::Hex(0xC8553D);
        r->Size = {ArenaSize, 3.0f};
        wall->AddComponent<BoxCollider2D>();
        env->Borders.emplace_back(wall);
    }
    GameObject* points = GameObject::Create("SpawnPoints", &envGo->GetTransform());
    // Every point faces 45 degrees off the arena's centre, so worms set off into open space (at least
    // 148 units from a wall) along a swirl rather than into each other in the middle.
    const float grid[4] = {-90, -30, 30, 90};
    for (float y : grid)
        for (float x : grid)
        {
            GameObject* p = GameObject::Create("SpawnPoint", &points->GetTransform());
            p->GetTransform().SetLocalPosition({x, y, 0});
            const Vec2 inward = Vec2{-x, -y}.Normalized();
            p->GetTransform().SetRotation(
                Quat::LookUp(Pelorin::ExtensionMethods::Rotate(inward, SpawnSwirlDegrees)));
        }
    env->SpawnPoints = points;

    GameObject* initGo = GameObject::Create("PlaygroundInitialize");
    auto* init = initGo->AddComponent<PlaygroundInitialize>();
    init->PawnsContainer = GameObject::Create("Pawns", &initGo->GetTransform());
    init->ControllerContainer = GameObject::Create("Controllers", &initGo->GetTransform());

    // The spawner works around the player's view, so it rides on the camera (at the arena's depth).
    GameObject* spawnerGo = GameObject::Create("PickupSpawner", &camGo->GetTransform());
    spawnerGo->GetTransform().SetLocalPosition({0, 0, 10});
    spawnerGo->SetLayer("Spawner");
    spawnerGo->AddComponent<CircleCollider2D>()->SetRadius(60);
    auto* spawner = spawnerGo->AddComponent<PickupSpawner>();

    GameObject* uiGo = GameObject::Create("UIPlayground");
    auto* ui = uiGo->AddComponent<UIPlayground>();
    uiGo->AddComponent<PointerJoystick>();
    uiGo->AddComponent<EscapeKey>();
    ui->MessageText = message;

    GameObject* matchGo = GameObject::Create("Playground");
    auto* match = matchGo->AddComponent<Playground>();
    match->MainCam = cam;
    match->Env = env;
    match->PlaygroundUI = ui;
    match->PickupSpawner = spawner;
    match->TarselInit = init;
    match->VCam = vcam;
    match->StartHoldSeconds = StartHoldSeconds;
    match->ReviveHoldSeconds = ReviveHoldSeconds;
    MatchAudio::AddSceneAudio(*matchGo);
    matchGo->AddComponent<MatchReport::MatchSampler>();
    if (Engine::App::Options().bAutoplay) Autopilot::Install();
}
} // namespace

/// Cell size of the worm-body layer's grid in world units: a few times a segment's fat box.
constexpr float BodyGridCell = 4.0f;

void ConfigureArenaPhysics()
{
    PhysicsServer& s = Physics2D::Server();
    if (s.LayerIndex("Spawner") < 0) s.SetLayerName(6, "Spawner");
    const int borders = s.LayerIndex("Borders"), body = s.LayerIndex("WormBody"),
              head = s.LayerIndex("WormHead"), pickups = s.LayerIndex("Pickups"),
              spawner = s.LayerIndex("Spawner");
    s.SetLayersCollide(borders, borders, false);
    s.SetLayersCollide(borders, body, false);
    s.SetLayersCollide(borders, pickups, false);
    s.SetLayersCollide(body, body, false);
    s.SetLayersCollide(body, pickups, false);
    s.SetLayersCollide(pickups, pickups, false);
    for (int other = 0; other < LayerCount; ++other)
        if (other != pickups) s.SetLayersCollide(spawner, other, false);
    // Body segments are many and small and never pair among themselves: a grid places a moving one
    // in constant time where a tree walks its whole height.
    s.SetLayerGrid(body, BodyGridCell);
    (void)head;
}

void RegisterGame()
{
    RegisterGameTemplates();
    DeathBurst::RegisterTemplate();
    Scenes::Register(Constants::Scenes::ZADARODU, BuildPlayground);
    RegisterLobbyScenes();
    MatchReport::Install();
}

} // namespace Tarsel
