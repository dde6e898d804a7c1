// The sound of a match: the arena's clip list and music (SceneAudio), and the PlayAudio a worm carries
// so its deaths and revives are heard. Pickups carry their own PlayAudio (PickupTemplates).
//
// Sound identifiers (clip "S_<Id>" or "S_<Id>_<n>"): Eat (four clips, one drawn per bite), Boost,
// Shield, Death, Revive, and the match screen's Click, Tick, Coin, Win, Lose and Popup.
#pragma once

namespace Engine
{
class GameObject;
}

namespace Tarsel::MatchAudio
{

/// The clips of the arena, in the order SceneAudio lists them.
inline constexpr const char* ArenaClips[] = {"S_Eat_1",  "S_Eat_2", "S_Eat_3",  "S_Eat_4", "S_Boost",
                                             "S_Shield", "S_Death", "S_Revive", "S_Click", "S_Tick",
                                             "S_Coin",   "S_Win",   "S_Lose",   "S_Popup"};
inline constexpr const char* ArenaMusic = "M_Playground";

/// Adds the arena's SceneAudio to `Go` during the scene's build. When no sound manager runs yet (the
/// arena started on its own) an Audio manager is added beside it and initialised first, so the clips
/// and the music reach it when the scene starts.
void AddSceneAudio(Engine::GameObject& Go);
/// Adds to a worm's head the PlayAudio that sounds "Death" when the worm leaves play and "Revive" when
/// it comes back, on screen only. The head, not the worm's root, since the root stays where the worm
/// was first spawned.
void AddWormSounds(Engine::GameObject& Head);

} // namespace Tarsel::MatchAudio
