// Audio: sound effects by text identifier and one music clip per scene. Each scene's SceneAudio hands
// over the scene's clips; clips named "S_" + identifier (optionally + "_" + anything) are grouped under
// the identifier, and one request plays one clip of the group. A minimum gap per identifier keeps a
// sound from stacking. Volumes are stored settings ("SOUND_VOLUME", "BG_MUSIC_VOLUME", floats 0..1).
//
// The manager is inert until Init() runs: before that I() is null and every request through it is
// dropped. The scene set-up calls Init() on the scene's (or the surviving) Audio component.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"
#include "framework/audio/AudioSource.h"
#include "framework/audio/SoundTables.h"

namespace Pelorin
{

class SceneAudio;

/// The identifier of a clip by the naming rule, or nullopt when the name does not follow it:
/// "S_Eat_1" -> "Eat", "S_Eat" -> "Eat", "S__x" -> "_x"; "Eat_1", "s_Eat" and "S_" -> none.
std::optional<std::string> ParseSoundName(std::string_view clipName);

class Audio : public Engine::ComponentT<Audio>
{
public:
    /// The initialised manager, or null before Init().
    static Audio* I() { return Instance.Get(); }
    static Audio* Get() { return I(); }

    std::optional<AudioSource> SFXSource{AudioSource::Channel::Effects};
    std::optional<AudioSource> MusicSource{AudioSource::Channel::Music};
    /// Minimum seconds between two plays of one identifier; 0 or less: the length of the clip to play.
    float GlobalSoundDelayValue = 0.1f;

    /// New empty delay table, source volumes from the stored settings, and I() = this.
    void Init();
    /// Rebuilds the clip and delay tables from the scene's clips and starts its music (when it has one).
    void InitSoundTableForScene(const SceneAudio* A);

    /// Stores the volume and applies it to the source.
    void SetSFXVolume(float Value);
    void SetMusicVolume(float Value);
    /// Silences effects while something else has the sound (an advertisement) and restores the stored
    /// effects volume afterwards. Does nothing while effects are muted. Music is not touched.
    void TemporaryDisableSounds(bool bDisable);

    /// Plays one clip of `Sound` (random when Index < 0); true when a clip started.
    bool PlaySound(std::string_view Sound, int Index = -1);
    /// Plays the clip once on the effects source: no volume check, no gap.
    void PlaySound(const SoundClip& Clip);
    /// After `delay` seconds of game time, PlaySound(sound, Index).
    void PlaySoundWithDelay(std::string sound, int Index, float delay);

    static bool IsMuted();      ///< "SOUND_VOLUME" is 0
    static bool IsMusicMuted(); ///< "BG_MUSIC_VOLUME" is 0
    /// The stored volumes, read and written without touching the sources.
    static float SFXVolume();
    static void SFXVolume(float Value);
    static float BGMusicVolume();
    static void BGMusicVolume(float Value);
    /// Remembered volumes ("LastActiveSFXVolume", "LastActiveBGVolume", default 1).
    static float LastActiveSFXVolume();
    static void LastActiveSFXVolume(float Value);
    static float LastActiveBGVolume();
    static void LastActiveBGVolume(float Value);

    /// Clips by identifier; none until a scene's clips are given.
    const auto& TypeClipTable() const { return Tables.TypeClipTable; }
    /// Scene time of the last play by identifier.
    const auto& SoundDelayTable() const { return Tables.SoundDelayTable; }

    Audio() = default;
    Audio(const Audio& o)
        : Engine::ComponentT<Audio>(o), SFXSource(o.SFXSource), MusicSource(o.MusicSource),
          GlobalSoundDelayValue(o.GlobalSoundDelayValue)
    {
    }

private:
    Engine::Routine DelayedPlay(std::string sound, int Index, float delay);
    Detail::SoundTables<std::string> Tables;
    static inline Engine::Ref<Audio> Instance;
};

/// The sound clips of one scene and its music. When it first runs it hands them to Audio::I().
class SceneAudio : public Engine::ComponentT<SceneAudio>
{
public:
    std::vector<SoundClip> AllClips;
    std::optional<SoundClip> BGMusic;

    SceneAudio() { bReceivesUpdate = false; }
    void OnCreate() override;
};

} // namespace Pelorin
