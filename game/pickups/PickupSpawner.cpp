/*
 * Keeps food and boosts lying around the player by placing pooled pickups and recycling those left
 * behind. BeginPlay sizes the circle, scatters the first food and starts two endless routines that
 * place food and boosts in the direction the player is heading. A pickup that leaves the circle is
 * moved to the rim ahead, or given back to its pool when that point is outside the arena.
 * Footprints of dead worms arrive as point lists, which go from TakePointsList through
 * SpawnFoodOnPoints back to the spare lists. Resizing and recycling do nothing until BeginPlay has
 * run.
 */
#include "game/pickups/PickupSpawner.h"

#include <tuple>

#include <algorithm>
#include <cmath>

#include "engine/assets/Assets.h"
#include "engine/core/Ranges.h"
#include "framework/core/ExtensionMethods.h"
#include "framework/pool/PoolExtensionMethods.h"
#include "framework/pool/TheObjectPool.h"
#include "game/app/Constants.h"
#include "game/pickups/PickupItem.h"
#include "game/pickups/PickupReport.h"
#include "game/worm/Move2D.h"

namespace Tarsel
{
using namespace Engine;

namespace
{
int Draw(const IntRange& r)
{
    // AheadBoostRoutine relies on this same whole-number draw leaving out its upper bound, since
    // it passes a list's size to get an index.
    return Random::Range(r.X, r.Y);
}
float Draw(const PickupSpawner::FloatRange& r)
{
    return Random::Range(r.X, r.Y);
}

/// Torn down with the scene or already handed back: no spawner work may touch it.
bool GoingAway(const GameObject& go)
{
    return go.bDestroyFinished || go.IsDestroyQueued() || !go.ActiveInHierarchy();
}
} // namespace

// ---- creation and scene values ------------------------------------------------------------------

void PickupSpawner::OnCreate()
{
    SpawnCircle = GetComponent<CircleCollider2D>();
    if (!SpawnCircle) Log::Error("Unable to find the spawner's circle collider!", GetGameObject().GetName());
    // Values from the address replace the component's own ones; an empty address leaves them as
    // they are.
    if (!ValuesAddress.empty()) LoadValues(ValuesAddress);
    PickupReport::Install();
    // Room for the footprints of several deaths at once, made now rather than at the first death.
    SpareLists.reserve(MaxSpareLists);
    // Only half of the places are filled now. Once these lists are all out, TakePointsList hands
    // out a fresh list with no room reserved.
    for (std::size_t i = 0; i < MaxSpareLists / 2; ++i)
        SpareLists.emplace_back().reserve(SpareListPoints);
}

bool PickupSpawner::LoadValues(const std::string& Address)
{
    std::string text, why;
    std::optional<Pelorin::Json> j;
    // j stays empty when the text cannot be loaded or parsed, so the one test below covers both
    // cases as well as JSON that is not an object.
    if (Assets::LoadText(Address, text)) j = Pelorin::JsonRead::Parse(text, &why);
    if (!j || !j->is_object())
    {
        Log::Error("[ERROR] Spawner values " + Address + " could not be read; the component's values stay",
                   GetGameObject().GetName());
        return false;
    }
    return ApplyValues(*j, Address);
}

// Takes all of the values or none: they are read straight into the members, then checked, and
// either failure puts the earlier ones back. A key that is absent keeps its present value, because
// each read passes that value as the default.
bool PickupSpawner::ApplyValues(const Pelorin::Json& values, const std::string& Address)
{
    const Pelorin::Json* j = &values;
    if (!j->is_object())
    {
        Log::Error("[ERROR] Spawner values " + Address +
                       " are not a JSON object; the component's values stay",
                   GetGameObject().GetName());
        return false;
    }
    // Kept to put back when the file holds a value out of range: half-read values are never used.
    const auto before = std::tuple(ColliderRadius, InitialFoodFreeZoneRadiusAroundThePawn,
                                   InitialFoodAmountAround, SpawnAheadScatterAngle, SpawnAheadRadiusFraction,
                                   SpawnAheadAmount, BatchScatterRadius, AvailableBoostPickups);
    try
    {
        using namespace Pelorin::JsonRead;
        auto intRange = [&](const char* key, IntRange& r)
        {
            // Either end may be given alone: {"X": 5} over a range of 2 to 9 gives 5 to 9. {"X":
            // 12} would give 12 to 9, which the order check below turns down.
            if (auto it = j->find(key); it != j->end()) r = {Int(*it, "X", r.X), Int(*it, "Y", r.Y)};
        };
        auto floatRange = [&](const char* key, FloatRange& r)
        {
            if (auto it = j->find(key); it != j->end()) r = {Float(*it, "X", r.X), Float(*it, "Y", r.Y)};
        };
        ColliderRadius = Float(*j, "ColliderRadius", ColliderRadius);
        InitialFoodFreeZoneRadiusAroundThePawn =
            Int(*j, "InitialFoodFreeZoneRadiusAroundThePawn", InitialFoodFreeZoneRadiusAroundThePawn);
        intRange("InitialFoodAmountAround", InitialFoodAmountAround);
        intRange("SpawnAheadScatterAngle", SpawnAheadScatterAngle);
        floatRange("SpawnAheadRadiusFraction", SpawnAheadRadiusFraction);
        intRange("SpawnAheadAmount", SpawnAheadAmount);
        floatRange("BatchScatterRadius", BatchScatterRadius);
        if (auto it = j->find("AvailableBoostPickups"); it != j->end())
        {
            if (!it->is_array()) throw Pelorin::RecordError("AvailableBoostPickups is not a list");
            // The file's list replaces the old one instead of adding to it. An empty list is
            // allowed and means that AheadBoostRoutine places nothing.
            AvailableBoostPickups.clear();
            for (const auto& tag : *it)
                if (tag.is_string()) AvailableBoostPickups.push_back(tag.get<std::string>());
        }
    }
    catch (const Pelorin::RecordError& e)
    {
        Log::Error("[ERROR] Spawner values " + Address + ": " + e.what() + "; the component's values stay",
                   GetGameObject().GetName());
        // Needed even when the first bad key comes late: the members before it already hold new
        // values, and the boost list may have been cleared.
        std::tie(ColliderRadius, InitialFoodFreeZoneRadiusAroundThePawn, InitialFoodAmountAround,
                 SpawnAheadScatterAngle, SpawnAheadRadiusFraction, SpawnAheadAmount, BatchScatterRadius,
                 AvailableBoostPickups) = before;
        return false;
    }
    // Problems are gathered first and logged together, so one load names every value that has to
    // be corrected.
    std::vector<std::string> problems;
    Engine::RangeCheck check(Address, problems);
    auto range = [&](const char* key, double x, double y, double lo, double hi, bool whole)
    {
        // The ends are compared only once both have passed their own limits, so a single bad
        // number is not also reported as a wrong order.
        if (check.Number(std::string(key) + ".X", x, lo, hi, whole) &&
            check.Number(std::string(key) + ".Y", y, lo, hi, whole) && y < x)
            check.Problem(std::string("\"") + key + ".Y\" is below \"" + key + ".X\"");
    };
    check.Number("ColliderRadius", ColliderRadius, MinColliderRadius, MaxColliderRadius);
    check.Number("InitialFoodFreeZoneRadiusAroundThePawn", InitialFoodFreeZoneRadiusAroundThePawn, 0,
                 MaxColliderRadius);
    range("InitialFoodAmountAround", InitialFoodAmountAround.X, InitialFoodAmountAround.Y, 0, MaxFoodAmount,
          true);
    range("SpawnAheadScatterAngle", SpawnAheadScatterAngle.X, SpawnAheadScatterAngle.Y, -180, 181, true);
    range("SpawnAheadRadiusFraction", SpawnAheadRadiusFraction.X, SpawnAheadRadiusFraction.Y, 0, 1, false);
    range("SpawnAheadAmount", SpawnAheadAmount.X, SpawnAheadAmount.Y, 0, MaxBatchAmount, true);
    range("BatchScatterRadius", BatchScatterRadius.X, BatchScatterRadius.Y, 0, MaxColliderRadius, false);
    check.Count("AvailableBoostPickups", AvailableBoostPickups.size(), 0, 64);
    if (!check.Ok())
    {
        for (const std::string& p : problems)
            Log::Error("[ERROR] Configuration: " + p + "; the spawner keeps its own values",
                       GetGameObject().GetName());
        std::tie(ColliderRadius, InitialFoodFreeZoneRadiusAroundThePawn, InitialFoodAmountAround,
                 SpawnAheadScatterAngle, SpawnAheadRadiusFraction, SpawnAheadAmount, BatchScatterRadius,
                 AvailableBoostPickups) = before;
        return false;
    }
    return true;
}

// ---- geometry -----------------------------------------------------------------------------------

float PickupSpawner::CurrentRadius() const
{
    const CircleCollider2D* c = SpawnCircle.Get();
    // Without a collider the base radius stands in, so the placing code still has a circle to work
    // with.
    return c ? c->Radius() : ColliderRadius;
}

Vec2 PickupSpawner::Centre() const
{
    return GetTransform().Position().XY();
}

bool PickupSpawner::InsideSpawner(Vec2 Pos) const
{
    const float r = CurrentRadius();
    // Squared lengths save the square root. The rim counts as outside: with radius 10 at the
    // origin, (6, 8) gives 100 < 100, which is false.
    return (Pos - Centre()).SqrLength() < r * r;
}

bool PickupSpawner::InsideGameArea(Vec2 Pos) const
{
    // GameAreaBounds holds half extents, so the arena is taken to be centred on the world's
    // origin.
    return std::fabs(Pos.X) < GameAreaBounds.X && std::fabs(Pos.Y) < GameAreaBounds.Y;
}

Vec2 PickupSpawner::PlayerHeading() const
{
    const Move2D* m = PlayerMove.Get();
    // Without a player the heading is zero, and AheadPoint then falls on the centre itself.
    return m ? m->CurrentMoveDirection.Normalized() : Vec2{};
}

Vec2 PickupSpawner::AheadPoint() const
{
    // The fraction runs from 0 at the centre to 1 at the rim: radius 20 and a draw of 0.5 give a
    // point 10 units ahead.
    return Centre() + PlayerHeading() * (CurrentRadius() * Draw(SpawnAheadRadiusFraction));
}

// ---- the match's operations ---------------------------------------------------------------------

void PickupSpawner::BeginPlay(Move2D* PlayerMoveToSet, float AimOrthoSize, Vec2 GameAreaSize)
{
    PlayerMove = PlayerMoveToSet;
    if (AimOrthoSize > 0)
        StartCamSize = AimOrthoSize;
    else
        Log::Error("[ERROR] The spawner was started with camera size " + std::to_string(AimOrthoSize) +
                       "; its circle keeps its base radius",
                   GetGameObject().GetName());
    // Half the size less a margin of 3 on each side: an arena of 100 by 60 gives 47 by 27. A side
    // of 6 or less leaves no valid point, so nothing is placed.
    GameAreaBounds = {GameAreaSize.X * 0.5f - 3.0f, GameAreaSize.Y * 0.5f - 3.0f};
    if (CircleCollider2D* c = SpawnCircle.Get())
    {
        // Set before any food is placed, because PickupFood::Show sends back food that lies
        // outside this circle.
        c->SetRadius(ColliderRadius);
        // The circle pairs with every pickup near the player: room for hundreds up front.
        Physics2D::ReservePartners(c, SpawnerPartners);
    }
    bStarted = true;
    SpawnRandomFood();
    // Stopped first so that a second BeginPlay replaces the two loops; otherwise both pairs would
    // run and place twice as much.
    if (AheadFoodHandle) StopRoutine(AheadFoodHandle);
    if (AheadBoostHandle) StopRoutine(AheadBoostHandle);
    AheadFoodHandle = StartRoutine(AheadFoodRoutine());
    AheadBoostHandle = StartRoutine(AheadBoostRoutine());
}

void PickupSpawner::SetNewRadius(float AimOrthoSize)
{
    // Before BeginPlay there is no start size to scale from.
    if (!bStarted || !(StartCamSize > 0) || !(AimOrthoSize > 0)) return;
    // Scaled from the base radius, not the present one, so repeated calls do not add up: base 20,
    // start size 10 and a new size of 15 give 30 however often this is called.
    if (CircleCollider2D* c = SpawnCircle.Get()) c->SetRadius(ColliderRadius * AimOrthoSize / StartCamSize);
}

void PickupSpawner::SpawnRandomFood()
{
    StartRoutine(SpawnRandomFoodInsideCollider(
        Draw(InitialFoodAmountAround), static_cast<float>(InitialFoodFreeZoneRadiusAroundThePawn), true));
}

void PickupSpawner::SpawnFoodOnPoints(std::vector<Vec2> Positions)
{
    if (Positions.empty())
    {
        // Even an unused list is handed back, since this is what lowers the count of lists in use.
        GivePointsList(std::move(Positions));
        return;
    }
    StartRoutine(SpawnFoodOnPointsRoutine(std::move(Positions)));
}

std::vector<Vec2> PickupSpawner::TakePointsList()
{
    // Counted before the peak is taken, so the peak includes this list. Each list taken here
    // should end in SpawnFoodOnPoints, which sees to its return.
    PeakListsInUse = std::max(PeakListsInUse, ++ListsInUse);
    if (SpareLists.empty()) return {};
    std::vector<Vec2> list = std::move(SpareLists.back());
    SpareLists.pop_back();
    // Clearing drops the old points but keeps the memory, which is the reason for reusing lists.
    list.clear();
    return list;
}

// ---- placing ------------------------------------------------------------------------------------

int PickupSpawner::SpawnFood(int Amount, Vec2 Position, float ScatterRadius, bool bAnimate)
{
    int placed = 0;
    for (int i = 0; i < Amount; ++i)
    {
        const Vec2 p = Position + Random::InsideUnitCircle() * ScatterRadius;
        GameObject* go =
            Pelorin::TheObjectPool::Get(Constants::PickUps::PickupFood, Vec3(p, 0), Quat::Identity(), true);
        // An exhausted pool stays exhausted for the rest of this batch.
        if (!go) break;
        // Counts what the pool handed out, before Show, so food that Show sends straight back is
        // included.
        ++placed;
        if (PickupItem* item = go->GetComponent<PickupItem>()) item->Show(bAnimate);
    }
    PickupReport::Figures& f = PickupReport::Get();
    f.FoodPlaced += placed;
    // With 5 wanted and 3 placed, 2 are refused. The lower limit of 0 keeps a negative Amount from
    // reducing the total.
    f.FoodRefused += std::max(0, Amount - placed);
    return placed;
}

PickupItem* PickupSpawner::SpawnBoost(const std::string& BoostUID, Vec2 Pos)
{
    GameObject* go = Pelorin::TheObjectPool::Get(BoostUID, Vec3(Pos, 0), Quat::Identity(), true);
    if (!go) return nullptr;
    PickupItem* item = go->GetComponent<PickupItem>();
    if (!item) return nullptr;
    item->Show(true);
    ++PickupReport::Get().BoostsPlaced;
    return item;
}

// Places at most one piece per frame to spread the work, so an Amount of 200 takes 200 frames.
Routine PickupSpawner::SpawnRandomFoodInsideCollider(int Amount, float Offset, bool bAnimate)
{
    for (int i = 0; i < Amount; ++i)
    {
        const Vec2 p = Random::InsideUnitCircle();
        const Move2D* move = PlayerMove.Get();
        // Read anew each frame, so the scatter follows a player who moves while it is still
        // running.
        const Vec2 centre = move ? move->GetTransform().Position().XY() : Centre();
        // With an offset the piece lands in a ring that leaves the worm's surroundings free;
        // normalising p keeps only its direction, and the distance is drawn separately. Without
        // one it lands anywhere in the full disc.
        const Vec2 candidate = Offset > 0 ? centre + p.Normalized() * Random::Range(Offset, ColliderRadius)
                                          : centre + p * ColliderRadius;
        // A candidate outside the arena is skipped, not drawn again, so a start near a wall yields
        // less food than Amount.
        if (InsideGameArea(candidate)) SpawnFood(1, candidate, 1.0f, bAnimate);
        co_await Wait::NextFrame();
    }
}

// The list is taken by value so that the routine owns it across its waits; a reference could
// outlive the caller's list.
Routine PickupSpawner::SpawnFoodOnPointsRoutine(std::vector<Vec2> Positions)
{
    for (const Vec2& pos : Positions)
    {
        // Tested when the point's turn comes, as the circle may have moved since the death.
        // Skipped points cost no wait: 10 points with 4 outside give 12 pieces over 0.3 seconds.
        if (!InsideSpawner(pos)) continue;
        SpawnFood(2, pos, 1.0f, false);
        co_await Wait::Seconds(0.05f);
    }
    GivePointsList(std::move(Positions));
}

void PickupSpawner::GivePointsList(std::vector<Vec2>&& List)
{
    // As many lists are kept as were ever in use at once, so that a run of deaths costs nothing
    // the second time.
    if (ListsInUse > 0) --ListsInUse;
    if (SpareLists.size() < std::max({MaxSpareLists, PeakListsInUse, ReservedLists}))
        SpareLists.push_back(std::move(List));
}

void PickupSpawner::ReserveFootprints(std::size_t Lists, std::size_t Points)
{
    Lists = std::min<std::size_t>(Lists, 4096);
    // Never less room than the lists made up front: worms grow in play.
    Points = std::clamp<std::size_t>(Points, SpareListPoints, 2048);
    // Only ever raised, so a later, smaller request does not lower the number of lists
    // GivePointsList keeps.
    ReservedLists = std::max(ReservedLists, Lists);
    // Room for every list, the ones out in use included, so that giving them back never grows the
    // spare list either.
    if (SpareLists.capacity() < ReservedLists + ListsInUse) SpareLists.reserve(ReservedLists + ListsInUse);
    // Lists already waiting may have been made with less room, so they are brought up to the new
    // size as well.
    for (std::vector<Vec2>& list : SpareLists)
        if (list.capacity() < Points) list.reserve(Points);
    // Only waiting lists count towards the target: with 12 waiting and 40 asked for, 28 are made.
    while (SpareLists.size() < Lists)
        SpareLists.emplace_back().reserve(Points);
}

Routine PickupSpawner::AheadFoodRoutine()
{
    for (;;)
    {
        // Checked after every wait, so the loop ends by itself once the object is inactive;
        // BeginPlay starts it again.
        if (!GetGameObject().ActiveInHierarchy()) co_return;
        const Vec2 ahead = AheadPoint();
        if (InsideGameArea(ahead))
        {
            const int amount = Draw(SpawnAheadAmount);
            SpawnFood(amount, ahead, Draw(BatchScatterRadius), true);
        }
        // Outside the condition on purpose: a round with no valid point must still wait, or the
        // loop would never give control back.
        co_await Wait::Seconds(ConstantFoodSpawnDelay);
    }
}

Routine PickupSpawner::AheadBoostRoutine()
{
    for (;;)
    {
        if (!GetGameObject().ActiveInHierarchy()) co_return;
        const Vec2 ahead = AheadPoint();
        // The list is tested before the draw, since an empty one has no index to pick.
        if (InsideGameArea(ahead) && !AvailableBoostPickups.empty())
        {
            // The tag is read where it is kept, not copied.
            const int pick = Random::Range(0, static_cast<int>(AvailableBoostPickups.size()));
            SpawnBoost(AvailableBoostPickups[static_cast<std::size_t>(pick)], ahead);
        }
        co_await Wait::Seconds(ConstantBoostSpawnDelay);
    }
}

// ---- recycling ----------------------------------------------------------------------------------

void PickupSpawner::OnTriggerEnd(Collider2D& other)
{
    // Colliders without a PickupItem leave the circle unnoticed.
    if (PickupItem* item = other.GetGameObject().GetComponent<PickupItem>()) MovePickupAheadThePlayer(item);
}

void PickupSpawner::MovePickupAheadThePlayer(PickupItem* Item)
{
    // A collected item is still flying to its catcher and must be neither moved nor pooled from
    // here.
    if (!Item || Item->bPickudUp) return;
    // Contacts also end when a pickup goes back to its pool or the scene is torn down.
    if (!bStarted || GoingAway(GetGameObject()) || GoingAway(Item->GetGameObject())) return;
    PickupReport::Figures& f = PickupReport::Get();
    ++f.Recycled;
    const float angle = static_cast<float>(Draw(SpawnAheadScatterAngle));
    const Vec2 dir = Pelorin::ExtensionMethods::Rotate(PlayerHeading(), angle).Normalized();
    // The new place is on the rim, turned from the heading by the drawn angle: centre (5, 0),
    // radius 20, heading right and angle 0 give (25, 0).
    const Vec2 point = Centre() + dir * CurrentRadius();
    if (InsideGameArea(point))
    {
        // The same object is reused where it stands, without a trip through the pool, so the count
        // of pickups alive does not change.
        Item->GetTransform().SetPosition(Vec3(point, 0));
        return;
    }
    ++f.RecycledToPool;
    Pelorin::PoolExtensionMethods::PoolDestroy(Ref<GameObject>(&Item->GetGameObject()));
}

} // namespace Tarsel
