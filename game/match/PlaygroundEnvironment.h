// PlaygroundEnvironment: the arena: a rectangle of Size centred on the origin, a tiled background,
// four walls on the "Borders" layer and the spawn points (children of SpawnPoints), with the two
// rules that pick where a worm enters play (GetSpawnPoint) or re-enters it away from the player
// (GetRespawnPoint: the next point in turn farther than 75 units from the player's head).
#pragma once

#include <vector>

#include "engine/Engine.h"
#include "engine/components/Rendering.h"

namespace Tarsel
{

class PlaygroundEnvironment : public Engine::ComponentT<PlaygroundEnvironment>
{
public:
    PlaygroundEnvironment() { bReceivesUpdate = false; }
    PlaygroundEnvironment(const PlaygroundEnvironment&) = default;

    /// Arena width and height in world units.
    Engine::Vec2 Size{100, 100};
    /// The background, drawn tiled over the whole arena.
    Engine::Ref<Engine::SpriteRenderer> BG;
    /// The walls, in the order left, right, top, bottom (further entries are ignored).
    std::vector<Engine::Ref<Engine::GameObject>> Borders;
    /// Parent whose direct children are the spawn points.
    Engine::Ref<Engine::GameObject> SpawnPoints;
    std::vector<Engine::Ref<Engine::GameObject>> AvailableSpawnPoints;
    int SpawnPointIndex = -1;
    int RespawnPointIndex = 0;
    /// Rotation of the point last handed out by either rule: a worm placed there faces that way
    /// (the arena's points face into open space).
    Engine::Quat LastSpawnRotation{};

    /// Background, then borders, then spawn points.
    void Init();
    Engine::Vec2 GetSize() const { return Size; }
    /// The spawn rule: the points in turn from a random start. Zero (and an error) without points.
    Engine::Vec3 GetSpawnPoint();
    /// The respawn rule.
    Engine::Vec3 GetRespawnPoint();
    int SpawnPointCount() const { return static_cast<int>(AvailableSpawnPoints.size()); }

private:
    void InitBG();
    void ConfigureBorders();
    void InitAvailablePoints();
    Engine::Routine LoadBG(std::string Address);
};

} // namespace Tarsel
