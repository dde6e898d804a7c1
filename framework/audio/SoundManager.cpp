/*
 * Keeps the on/off settings in the preference store and copies them to the two sources on Init and
 * on each mute switch. A request by sound type goes to the shared tables, which pick the clip and
 * enforce the gap; a delayed one waits first, then takes the same path. Init also hooks scene
 * loads, and OnDestroy unhooks them.
 */
#include "framework/audio/SoundManager.h"

#include <algorithm>
#include <climits>

#include "engine/core/Prefs.h"
#include "engine/scene/World.h"

namespace Pelorin
{
namespace
{
constexpr std::string_view SoundVolumeKey = "SOUND_VOLUME";
constexpr std::string_view MusicVolumeKey = "BG_MUSIC_VOLUME";

// An unset key reads as 1, so sound starts on. Clamping before the cast keeps a large stored
// number from wrapping.
int StoredInt(std::string_view key) { return int(std::clamp<int64_t>(Engine::Prefs::GetInt(key, 1), INT_MIN, INT_MAX)); }
} // namespace

void SoundManager::Init()
{
    Tables.ClearDelays();
    if (SFXSource) SFXSource->SetVolume(float(SFCVolume()));
    if (MusicSource) MusicSource->SetVolume(float(BGMusicVolume()));
    // The flag lets Init run again without adding the handler twice.
    if (!bSubscribed)
    {
        Engine::Scenes::EventSceneLoaded().Add(this, &SoundManager::Scenes_EventSceneLoaded);
        bSubscribed = true;
    }
    Instance = this;
}

void SoundManager::OnDestroy()
{
    if (bSubscribed) Engine::Scenes::EventSceneLoaded().Remove(this, &SoundManager::Scenes_EventSceneLoaded);
    bSubscribed = false;
}

// Play times count from the scene's load, so old ones must go: a leftover 300 would block a play
// at 5 seconds, as 300 + 0.2 is not below 5.
void SoundManager::Scenes_EventSceneLoaded(const std::string&) { Tables.PrepareDelays(); }

void SoundManager::SetSoundsTable(const SoundsTable& table, const std::optional<SoundClip>& BgMusicClip)
{
    Tables.TypeClipTable.emplace(table.begin(), table.end());
    if (BgMusicClip && MusicSource)
    {
        MusicSource->Clip = BgMusicClip;
        MusicSource->Play();
    }
}

void SoundManager::SwitchMuteSFX()
{
    SFCVolume(1 - SFCVolume());
    if (SFXSource) SFXSource->SetVolume(float(SFCVolume()));
}

void SoundManager::SwitchMuteMusic()
{
    BGMusicVolume(1 - BGMusicVolume());
    if (!MusicSource) return;
    // The volume is set before Play, because Play hands the source's current volume to the server.
    MusicSource->SetVolume(float(BGMusicVolume()));
    if (BGMusicVolume() == 1) MusicSource->Play();
}

void SoundManager::TemporaryDisableSounds(bool bDisable)
{
    // The stored settings are only read here, which is what lets the second call restore them.
    if (SFCVolume() == 0) return;
    // Coming back gives each source its stored setting, so muted music stays muted.
    if (SFXSource) SFXSource->SetVolume(bDisable ? 0.0f : float(SFCVolume()));
    if (MusicSource) MusicSource->SetVolume(bDisable ? 0.0f : float(BGMusicVolume()));
}

bool SoundManager::PlaySound(int Sound, int Index)
{
    return Tables.PlaySound(Sound, Index, SFXSource ? &*SFXSource : nullptr, IsMuted(), GlobalSoundDelayValue);
}

void SoundManager::PlaySound(const SoundClip& Clip)
{
    if (SFXSource) SFXSource->PlayOneShot(Clip);
}

void SoundManager::PlaySoundWithDelay(int sound, int Index, float delay)
{
    StartRoutine(DelayedPlay(sound, Index, delay));
}

Engine::Routine SoundManager::DelayedPlay(int sound, int Index, float delay)
{
    co_await Engine::Wait::Seconds(delay);
    // Mute state and gap are judged now, after the wait, not when the delay was requested.
    PlaySound(sound, Index);
}

bool SoundManager::IsMuted() { return SFCVolume() == 0; }
bool SoundManager::IsMusicMuted() { return BGMusicVolume() == 0; }
int SoundManager::SFCVolume() { return StoredInt(SoundVolumeKey); }
void SoundManager::SFCVolume(int Value) { Engine::Prefs::SetInt(SoundVolumeKey, Value); }
int SoundManager::BGMusicVolume() { return StoredInt(MusicVolumeKey); }
void SoundManager::BGMusicVolume(int Value) { Engine::Prefs::SetInt(MusicVolumeKey, Value); }

} // namespace Pelorin
