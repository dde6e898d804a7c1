// Registration of the game's scenes and templates. The executable calls RegisterGame once at start
// (static libraries drop objects nobody references, so nothing registers itself).
#pragma once

namespace Tarsel
{

/// Registers the scene "Playground" and the templates "Configs", "BP_PlayerController",
/// "BP_AIController", "BP_Worm", "BP_WormBody", "BP_PawnTail", "VFX_INVULNERABILITY",
/// "DeltaScoreVisual" and the pickups' templates, and the match's report section.
void RegisterGame();

/// Sorting layers of the arena, lowest drawn first.
namespace SortingLayers
{
inline constexpr int Background = 0;
inline constexpr int Pickups = 1;
inline constexpr int Worms = 2;
inline constexpr int Effects = 3;
inline constexpr int Popups = 4;
} // namespace SortingLayers

/// Names the arena's extra physics layer ("Spawner") and sets which layers touch: heads touch walls,
/// bodies, heads and pickups; pickups touch catchers (head layer) and the spawner circle; walls,
/// bodies and pickups never touch their own kind or each other.
void ConfigureArenaPhysics();

} // namespace Tarsel
