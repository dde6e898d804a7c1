// SoundManager: the older sound manager, keyed by integer sound types and fed with a ready table.
// Its volume settings are integers 0/1 under the same keys Audio stores as floats ("SOUND_VOLUME",
// "BG_MUSIC_VOLUME"); the store keeps one type per key, so one installation uses one of the two
// managers. Inert until Init(); each loaded scene empties its delay table.
#pragma once

#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "framework/audio/AudioSource.h"
#include "framework/audio/SoundTables.h"

namespace Pelorin
{

class SoundManager : public Engine::ComponentT<SoundManager>
{
public:
    using SoundsTable = std::unordered_map<int, std::vector<SoundClip>>;

    static SoundManager* I() { return Instance.Get(); }
    static SoundManager* Get() { return I(); }

    std::optional<AudioSource> SFXSource{AudioSource::Channel::Effects};
    std::optional<AudioSource> MusicSource{AudioSource::Channel::Music};
    float GlobalSoundDelayValue = 0.2f;

    /// New empty delay table, source volumes from the stored integers, empties the delay table on
    /// every scene load from now on, and I() = this.
    void Init();
    /// Replaces the clip table; with a music clip, sets it on the music source and starts it.
    void SetSoundsTable(const SoundsTable& table, const std::optional<SoundClip>& BgMusicClip);
    /// Flips the stored effects setting (1 - value) and applies it.
    void SwitchMuteSFX();
    /// Flips the stored music setting, applies it, and starts the music when it is now on.
    void SwitchMuteMusic();
    /// While effects are on: silences both sources, or gives each back its stored setting.
    void TemporaryDisableSounds(bool bDisable);

    bool PlaySound(int Sound, int Index = -1);
    void PlaySound(const SoundClip& Clip);
    void PlaySoundWithDelay(int sound, int Index, float delay);

    static bool IsMuted();
    static bool IsMusicMuted();
    static int SFCVolume();
    static void SFCVolume(int Value);
    static int BGMusicVolume();
    static void BGMusicVolume(int Value);

    const auto& SoundDelayTable() const { return Tables.SoundDelayTable; }

    SoundManager() = default;
    SoundManager(const SoundManager& o)
        : Engine::ComponentT<SoundManager>(o), SFXSource(o.SFXSource), MusicSource(o.MusicSource),
          GlobalSoundDelayValue(o.GlobalSoundDelayValue)
    {
    }
    void OnDestroy() override;

private:
    void Scenes_EventSceneLoaded(const std::string& scene);
    Engine::Routine DelayedPlay(int sound, int Index, float delay);
    Detail::SoundTables<int> Tables;
    bool bSubscribed = false;
    static inline Engine::Ref<SoundManager> Instance;
};

} // namespace Pelorin
