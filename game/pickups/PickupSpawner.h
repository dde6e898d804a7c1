// PickupSpawner: keeps the part of the arena around the player's worm supplied with food and boosts.
//
// It works inside its own circle trigger, which the scene keeps centred on the player's view (the
// spawner rides on the object that follows the player's worm) and whose radius grows with the camera:
// ColliderRadius × AimOrthoSize / StartCamSize. It places a first scatter of food (one item per
// frame) when the match starts and after the player's revive, a batch of food ahead of the player
// every 1.5 seconds, one boost ahead every 5 seconds, moves every pickup that drops out of the circle
// to the rim ahead of the player (or back to its pool when that point lies outside the game area),
// and turns the footprint of every worm that dies inside the circle into food (two items per point,
// a point every 0.05 seconds).
//
// All pickups come from the object pool: food under "Pickup_Food", each boost under its own tag. A tag
// without a pool, or an exhausted pool, places nothing and the routines go on.
//
// The match calls BeginPlay once the worms are ready, SetNewRadius on every score change of the
// player's worm, SpawnRandomFood after the player's revive and SpawnFoodOnPoints with the footprint of
// every worm that dies. The scene values are read from ValuesAddress when the component is created.
#pragma once

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/components/Collider2D.h"
#include "game/match/PlaygroundConfigSO.h"

namespace Tarsel
{

class Move2D;
class PickupItem;

class PickupSpawner : public Engine::ComponentT<PickupSpawner>
{
public:
    /// A float range: both ends included.
    struct FloatRange
    {
        float X = 0;
        float Y = 0;
    };

    PickupSpawner() { bReceivesUpdate = false; }
    PickupSpawner(const PickupSpawner&) = default;

    /// Ranges of the values file (a value outside is logged and the component keeps its own values):
    /// ColliderRadius MinColliderRadius..MaxColliderRadius, the free zone and batch scatter radius
    /// 0..MaxColliderRadius, InitialFoodAmountAround 0..MaxFoodAmount, SpawnAheadAmount
    /// 0..MaxBatchAmount, SpawnAheadScatterAngle -180..181, SpawnAheadRadiusFraction 0..1 (every
    /// pair with Y >= X), at most 64 boost tags.
    static constexpr float MinColliderRadius = 1, MaxColliderRadius = 1000;
    static constexpr int MaxFoodAmount = 2000, MaxBatchAmount = 100;

    /// Radius of the circle at the camera size the match started with.
    float ColliderRadius = 60;
    /// No food of a first scatter lands closer than this to the player's worm.
    int InitialFoodFreeZoneRadiusAroundThePawn = 5;
    /// Food items of a first scatter (X inclusive, Y exclusive).
    IntRange InitialFoodAmountAround{40, 60};
    /// Turn, in whole degrees, of a recycled pickup's direction from the player's heading.
    IntRange SpawnAheadScatterAngle{-60, 61};
    /// How far ahead batches and boosts appear, as a fraction of the current radius.
    FloatRange SpawnAheadRadiusFraction{0.5f, 0.9f};
    /// Food items of one ahead batch.
    IntRange SpawnAheadAmount{3, 7};
    /// Radius of the disc one ahead batch is scattered over.
    FloatRange BatchScatterRadius{1.5f, 4.0f};
    /// Pool tags of the boosts that may be placed; one is drawn uniformly per boost.
    std::vector<std::string> AvailableBoostPickups;
    /// Half-extent of the usable arena (half the arena size minus 3 on each axis).
    Engine::Vec2 GameAreaBounds{};
    Engine::Ref<Move2D> PlayerMove;
    /// The camera's target size when the match began.
    float StartCamSize = 1;
    /// The circle, found on the same object at creation.
    Engine::Ref<Engine::CircleCollider2D> SpawnCircle;
    float ConstantFoodSpawnDelay = 1.5f;
    float ConstantBoostSpawnDelay = 5.0f;
    /// The JSON asset with the scene values above (empty: keep the values set on the component).
    std::string ValuesAddress = "Config/PickupSpawner.json";

    /// Starts the spawner for a match: stores the player's motion, the start camera size and the
    /// game-area bounds, sets the radius, scatters the first food and starts the ahead routines.
    /// A second call restarts the ahead routines (never two of each).
    void BeginPlay(Move2D* PlayerMoveToSet, float AimOrthoSize, Engine::Vec2 GameAreaSize);
    /// The circle's radius becomes ColliderRadius × AimOrthoSize / StartCamSize (ignored before BeginPlay
    /// and for a size that is not positive).
    void SetNewRadius(float AimOrthoSize);
    /// A new first scatter around the player's worm.
    void SpawnRandomFood();
    /// Turns a dead worm's footprint into food over the following frames.
    void SpawnFoodOnPoints(std::vector<Engine::Vec2> Positions);
    /// An empty list for the next SpawnFoodOnPoints, taken from the lists earlier footprints gave back
    /// when one is kept, so that a death in play needs no new memory for its points.
    std::vector<Engine::Vec2> TakePointsList();
    /// Keeps `Lists` footprint lists with room for `Points` each from now on (at least SpareListPoints;
    /// at most 4,096 lists and 2,048 points, larger requests are cut to those), so that that many deaths
    /// whose food is still appearing need no new memory.
    void ReserveFootprints(std::size_t Lists, std::size_t Points);

    /// Squared distance from the spawner's centre below the square of the current radius.
    bool InsideSpawner(Engine::Vec2 Pos) const;
    /// |x| < GameAreaBounds.x and |y| < GameAreaBounds.y (the arena is centred on the origin).
    bool InsideGameArea(Engine::Vec2 Pos) const;
    float CurrentRadius() const;
    bool IsStarted() const { return bStarted; }

    /// Places `Amount` food items at Position + a random point of the disc of ScatterRadius (z = 0) and
    /// shows them. Returns how many the pool handed out.
    int SpawnFood(int Amount, Engine::Vec2 Position, float ScatterRadius, bool bAnimate);
    /// Places one boost of the pool `BoostUID` at Pos and shows it animated; null when none was handed out.
    PickupItem* SpawnBoost(const std::string& BoostUID, Engine::Vec2 Pos);
    /// The recycling rule for a pickup that left the circle (see the header comment).
    void MovePickupAheadThePlayer(PickupItem* Item);
    /// Reads the scene values from a JSON asset; false (and an error) when it cannot be read.
    bool LoadValues(const std::string& Address);
    /// Takes the values of a parsed values file (`Address` names it in messages); false (and an error
    /// per problem) when one is of the wrong kind or out of range, and then none is taken.
    bool ApplyValues(const Pelorin::Json& Values, const std::string& Address);

    void OnCreate() override;
    void OnTriggerEnd(Engine::Collider2D& other) override;

private:
    Engine::Routine SpawnRandomFoodInsideCollider(int Amount, float Offset, bool bAnimate);
    Engine::Routine SpawnFoodOnPointsRoutine(std::vector<Engine::Vec2> Positions);
    Engine::Routine AheadFoodRoutine();
    Engine::Routine AheadBoostRoutine();
    /// Spawner position + the player's heading × current radius × a fraction of SpawnAheadRadiusFraction.
    Engine::Vec2 AheadPoint() const;
    Engine::Vec2 PlayerHeading() const;
    Engine::Vec2 Centre() const;

    /// Keeps a footprint list for reuse.
    void GivePointsList(std::vector<Engine::Vec2>&& List);
    /// Footprint lists kept for reuse: at least MaxSpareLists and the lists reserved, or as many as were
    /// ever taken and not yet given back at once (half of MaxSpareLists get room for SpareListPoints up
    /// front).
    std::vector<std::vector<Engine::Vec2>> SpareLists;
    static constexpr std::size_t MaxSpareLists = 16, SpareListPoints = 256;
    std::size_t ListsInUse = 0, PeakListsInUse = 0, ReservedLists = 0;
    /// Broadphase partners the circle has room for from BeginPlay on.
    static constexpr std::size_t SpawnerPartners = 1024;

    bool bStarted = false;
    Engine::RoutineHandle AheadFoodHandle;
    Engine::RoutineHandle AheadBoostHandle;
};

} // namespace Tarsel
