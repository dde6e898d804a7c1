// Registration of the game's scenes and templates. The executable calls RegisterGame once at start
// (static libraries drop objects nobody references, so nothing registers itself).
#pragma once

namespace Tarsel
{

/// The first scene of the executable: it starts the application root and moves on to the lobby.
inline constexpr const char* LoadingSceneName = "Loading";

/// Registers the scenes "Loading", "Lobby" and "Playground", the templates "Configs", "BP_PlayerController",
/// "BP_AIController", "BP_Worm", "BP_WormBody", "BP_PawnTail", "VFX_INVULNERABILITY",
/// "DeltaScoreVisual", "SettingsPanel" and the pickups' templates, and the match's report section.
void RegisterGame();
/// The loading scene, the lobby and the lobby's pop-up templates (part of RegisterGame).
void RegisterLobbyScenes();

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
