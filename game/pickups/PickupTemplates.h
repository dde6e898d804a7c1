// The pickup templates and their pools.
//
// Templates: "BP_PickupFood_0".."_5" (six looks of one food) and one boost per pool tag of
// Constants::PickUps ("BP_Pickup_Boost_SpeedUp" ...). Each carries a PoolObject, one circle trigger on
// the "Pickups" layer, its pickup component and a PlayAudio that sounds when the pickup leaves play on
// screen (eaten food "Eat", boosts "Boost", the invulnerability boost "Shield").
//
// Pools: every pool is LIMIT, so a match never holds more pickups than the pools were built with,
// however long it runs. An exhausted food pool places nothing until food is eaten or recycled; the
// spawner keeps the visible food fresh by moving what falls out of its circle ahead of the player.
#pragma once

#include <string>
#include <string_view>

namespace Pelorin
{
class TheObjectPool;
}

namespace Tarsel::PickupTemplates
{

/// Number of food looks ("BP_PickupFood_0".."_5").
inline constexpr int FoodLooks = 6;
/// Objects of the food pool: about three screens' worth at the widest camera, and room for the food
/// of several long worms dying at once.
inline constexpr int FoodPoolSize = 900;
/// Objects of each boost pool.
inline constexpr int BoostPoolSize = 8;

/// The template address of a boost's pool tag: "BP_" + tag.
std::string BoostTemplate(std::string_view PoolTag);
/// Registers the food and boost templates (replacing any registered under the same addresses).
void Register();
/// Appends the food pool and one pool per boost tag to the scene's pool manager (before it is created).
void AddPools(Pelorin::TheObjectPool& Pool, int FoodSize = FoodPoolSize, int BoostSize = BoostPoolSize);

} // namespace Tarsel::PickupTemplates
