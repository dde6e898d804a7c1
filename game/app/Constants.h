// The game's fixed names and identifiers: scene names, pool tags of pickups, item types and UIDs,
// statistic keys, rate-us preference keys and answers, and the boost-to-effect mapping.
#pragma once

#include <string>
#include <string_view>

namespace Tarsel::Constants
{

namespace Scenes
{
inline constexpr std::string_view LOBBY = "Lobby";
inline constexpr std::string_view ZADARODU = "Playground";
} // namespace Scenes

/// Pool tags of the pickups.
namespace PickUps
{
inline constexpr std::string_view PickupFood = "Pickup_Food";
inline constexpr std::string_view SpeedBoost = "Pickup_Boost_SpeedUp";
inline constexpr std::string_view PickupRadius = "Pickup_Boost_PickupRadius";
inline constexpr std::string_view CameraFOV = "Pickup_Boost_CamFOV";
inline constexpr std::string_view Invulnerability = "Pickup_Boost_Invulnerability";
} // namespace PickUps

/// Item types and UIDs of the inventory.
namespace Inv
{
inline constexpr std::string_view ResType = "Resource";
inline constexpr std::string_view Powerup = "Powerup";
inline constexpr std::string_view Skin = "Skin";
inline constexpr std::string_view Soft = "SOFT";
inline constexpr std::string_view Rating = "RATING";
} // namespace Inv

namespace Default
{
/// The skin every new player owns and wears.
inline constexpr std::string_view DefaultSkin = "1";
} // namespace Default

namespace Ads
{
/// Type and UID of the item that switches interstitial and banner advertisements off.
inline constexpr std::string_view Adsfree = "ADSFREE";
inline constexpr std::string_view AdsLootBoxShop = "SUPPLY_SHOP";
} // namespace Ads

namespace UserStatsUIDs
{
inline constexpr std::string_view BestScore = "BestScore";
inline constexpr std::string_view BestTime = "BestTime";
inline constexpr std::string_view Kills = "Kills";
inline constexpr std::string_view Games = "Games";
inline constexpr std::string_view TotalPlayTime = "TotalPlayTime";
} // namespace UserStatsUIDs

namespace RateUs
{
inline constexpr std::string_view LastRateUsShown = "LastRateUsShown";
inline constexpr std::string_view RateType = "RateType";
inline constexpr std::string_view LastRatedVersion = "LastRatedVersion";
inline constexpr std::string_view Dislike = "DISLIKE";
inline constexpr std::string_view Like = "LIKE";
inline constexpr std::string_view Unsure = "UNSURE";
} // namespace RateUs

/// The effect implementation identifier of a boost item UID ("SpeedUp" -> "SPEED_MF"), which is also
/// the suffix of the boost's icon name. Exact, case-sensitive comparison; empty (none) for anything else.
std::string GetBoostImplUID(std::string_view BoostUID);

} // namespace Tarsel::Constants
