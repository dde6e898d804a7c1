/*
 * Lays out the arena and hands out the places where worms enter it. Init prepares the background,
 * the walls and the list of spawn points, and must run before either point rule is of use. The two
 * rules keep separate turn counters over the same list, but both write LastSpawnRotation, which
 * the caller reads right after placing a worm.
 */
#include "game/match/PlaygroundEnvironment.h"

#include "engine/assets/Assets.h"
#include "engine/components/Collider2D.h"
#include "framework/core/ExtensionMethods.h"
#include "game/app/Configs.h"
#include "game/control/PlayerController.h"
#include "game/match/Playground.h"
#include "game/worm/Pawn.h"

namespace Tarsel
{
using namespace Engine;

void PlaygroundEnvironment::Init()
{
    InitBG();
    ConfigureBorders();
    InitAvailablePoints();
}

void PlaygroundEnvironment::InitBG()
{
    // The tiling is set up before the configuration is consulted, so the image already assigned
    // covers the arena when no name is available or the load fails.
    SpriteRenderer* bg = BG.Get();
    if (bg)
    {
        bg->Mode = DrawMode::Tiled;
        bg->Size = Size;
    }
    if (!Configs::Exist()) return;
    const std::string name = Pelorin::ExtensionMethods::Random(Configs::I().PlayConfig.AvailableBGs);
    if (name.empty()) return;
    StartRoutine(LoadBG("Assets/Tarsel/Art/Playground/BGs/T_BGTile_" + name + ".jpg"));
}

// Takes the address by value, since the string built by the caller is a temporary. The renderer is
// looked up again after the wait because it may be gone by then.
Routine PlaygroundEnvironment::LoadBG(std::string Address)
{
    auto handle = Assets::LoadSpriteAsync(Address);
    co_await handle;
    if (handle->Succeeded())
        if (SpriteRenderer* bg = BG.Get()) bg->Image = handle->Result;
}

void PlaygroundEnvironment::ConfigureBorders()
{
    if (Borders.size() < 4)
    {
        Log::Error("Border objects are not set!", GetGameObject().GetName());
        return;
    }
    // Thickness comes from the first wall and serves all four: its own height if set, otherwise
    // its image's height, or 1 without a renderer.
    float t = 1.0f;
    if (GameObject* first = Borders[0].Get())
        if (auto* r = first->GetComponent<SpriteRenderer>())
            t = r->Size.Y > 0 ? r->Size.Y : SpriteSize(r->Image).Y;
    // Left and right walls run along the arena's height, top and bottom along its width, so the
    // four close the rectangle whatever its proportions.
    const Vec2 sizes[4] = {{Size.Y, t}, {Size.Y, t}, {Size.X, t}, {Size.X, t}};
    // For a Size of 200 by 100 the left wall is 100 long at x -100 and the top one 200 long at y
    // 50. Length is always the wall's local X, and nothing here rotates the walls, so the side
    // walls rely on the rotation their objects already have.
    const Vec3 places[4] = {{-Size.X / 2, 0, 0}, {Size.X / 2, 0, 0}, {0, Size.Y / 2, 0}, {0, -Size.Y / 2, 0}};
    for (int i = 0; i < 4; ++i)
    {
        GameObject* wall = Borders[static_cast<std::size_t>(i)].Get();
        if (!wall) continue;
        if (auto* r = wall->GetComponent<SpriteRenderer>()) r->Size = sizes[i];
        if (auto* box = wall->GetComponent<BoxCollider2D>()) box->SetSize(sizes[i]);
        wall->GetTransform().SetPosition(places[i]);
    }
}

void PlaygroundEnvironment::InitAvailablePoints()
{
    GameObject* parent = SpawnPoints.Get();
    if (!parent) return;
    AvailableSpawnPoints.clear();
    for (Transform* child : parent->GetTransform().GetChildren())
        AvailableSpawnPoints.emplace_back(&child->GetGameObject());
    SpawnPointIndex = Random::Range(0, static_cast<int>(AvailableSpawnPoints.size()));
}

Vec3 PlaygroundEnvironment::GetSpawnPoint()
{
    const int n = SpawnPointCount();
    if (n == 0)
    {
        Log::Error("[ERROR] The arena has no spawn points!", GetGameObject().GetName());
        return {};
    }
    // Brings any index into 0 to n-1, negative ones included: -1 with 4 points becomes 3.
    SpawnPointIndex = ((SpawnPointIndex % n) + n) % n;
    Vec3 result{};
    if (GameObject* p = AvailableSpawnPoints[static_cast<std::size_t>(SpawnPointIndex)].Get())
    {
        result = p->GetTransform().Position();
        LastSpawnRotation = p->GetTransform().Rotation();
    }
    // Moves on even when the point's object is gone; that turn gives the zero position and leaves
    // the last rotation unchanged.
    ++SpawnPointIndex;
    return result;
}

Vec3 PlaygroundEnvironment::GetRespawnPoint()
{
    Vec3 player{};
    if (Playground::Exist())
        if (const auto& state = Playground::I().TarselState)
            if (PlayerController* pc = state->PController.Get())
                if (Pawn* p = pc->MyPawn.Get()) player = p->POS();
    // A position of exactly zero is taken to mean that no player worm was found, so the plain
    // spawn rule decides.
    if (player.XY().IsZero()) return GetSpawnPoint();
    const int n = SpawnPointCount();
    for (int i = 0; i < n; ++i)
    {
        // Steps before testing, so successive respawns go on from the last point used. Without
        // points the loop never runs, which also avoids a division by zero.
        RespawnPointIndex = (RespawnPointIndex + 1) % n;
        if (GameObject* p = AvailableSpawnPoints[static_cast<std::size_t>(RespawnPointIndex)].Get())
        {
            const Vec3 pos = p->GetTransform().Position();
            // Compares squares to avoid a root: 5625 is 75 times 75. A point 70 away gives 4900
            // and is passed over, one 80 away gives 6400 and is taken.
            if ((pos - player).XY().SqrLength() > 5625.0f)
            {
                LastSpawnRotation = p->GetTransform().Rotation();
                return pos;
            }
        }
    }
    // No point was far enough away, so the next one in the spawn order is used whatever its
    // distance.
    return GetSpawnPoint();
}

} // namespace Tarsel
