/*
 * Plays sounds by id and keeps the volume settings. Prefs holds the volumes, and the setters also
 * pass them to the sources, so both must be written together. When a SceneAudio is created it
 * hands its clips to the Audio instance, if there is one, which groups them by the id in their
 * names for PlaySound to look up.
 */
#include "framework/audio/Audio.h"

#include "engine/core/Prefs.h"
#include "engine/scene/World.h"

namespace Pelorin
{
namespace
{
// Keys of the saved settings: renaming one loses the stored value, and the getter falls back to 1.
constexpr std::string_view SoundVolumeKey = "SOUND_VOLUME";
constexpr std::string_view MusicVolumeKey = "BG_MUSIC_VOLUME";
constexpr std::string_view LastSfxKey = "LastActiveSFXVolume";
constexpr std::string_view LastBgKey = "LastActiveBGVolume";
} // namespace

// "S_Hit_01" and "S_Hit" both give "Hit". A name without the "S_" prefix, or with nothing after
// it, gives no id; in "S__x" the leading underscore does not split, so the id is "_x".
std::optional<std::string> ParseSoundName(std::string_view clipName)
{
    if (clipName.size() <= 2 || clipName.substr(0, 2) != "S_") return std::nullopt;
    const std::string_view rest = clipName.substr(2);
    const std::size_t underscore = rest.find('_');
    if (underscore == std::string_view::npos || underscore == 0) return std::string(rest);
    return std::string(rest.substr(0, underscore));
}

void Audio::Init()
{
    Tables.ClearDelays();
    if (SFXSource) SFXSource->SetVolume(SFXVolume());
    if (MusicSource) MusicSource->SetVolume(BGMusicVolume());
    Instance = this;
}

void Audio::InitSoundTableForScene(const SceneAudio* A)
{
    // Replaces the old table before the null check, so the last scene's clips are gone even when
    // loading fails.
    Tables.TypeClipTable.emplace();
    Tables.ClearDelays();
    if (!A)
    {
        Engine::Log::Error("Unable to load sounds for Current Scene! " + Engine::Scenes::ActiveName(), "Audio");
        return;
    }
    // Clips that share an id collect in one list in AllClips order: "S_Hit_1" and "S_Hit_2" both
    // go under "Hit". Names without an id are skipped.
    for (const SoundClip& clip : A->AllClips)
        if (auto id = ParseSoundName(clip.Name)) (*Tables.TypeClipTable)[*id].push_back(clip);
    Tables.PrepareDelays();
    // A scene without music leaves the source as it is, so music already playing is not stopped
    // here.
    if (A->BGMusic && MusicSource)
    {
        MusicSource->Clip = A->BGMusic;
        MusicSource->Play();
    }
}

void Audio::SetSFXVolume(float Value)
{
    SFXVolume(Value);
    if (SFXSource) SFXSource->SetVolume(Value);
}

void Audio::SetMusicVolume(float Value)
{
    BGMusicVolume(Value);
    if (MusicSource) MusicSource->SetVolume(Value);
}

void Audio::TemporaryDisableSounds(bool bDisable)
{
    const float stored = SFXVolume();
    // A stored volume of 0 is silent either way. Only the source is changed below: Prefs keeps the
    // level, IsMuted does not see the pause, and a SetSFXVolume call ends it.
    if (stored == 0 || !SFXSource) return;
    // Coming back restores the player's own level, not full volume.
    SFXSource->SetVolume(bDisable ? 0.0f : stored);
}

bool Audio::PlaySound(std::string_view Sound, int Index)
{
    return Tables.PlaySound(Sound, Index, SFXSource ? &*SFXSource : nullptr, IsMuted(), GlobalSoundDelayValue);
}

void Audio::PlaySound(const SoundClip& Clip)
{
    // Skips the table, the mute check and the delay of the overload above; only the source's
    // volume applies.
    if (SFXSource) SFXSource->PlayOneShot(Clip);
}

// Takes the string by value because the routine outlives this call, and a view could dangle by the
// time it resumes.
void Audio::PlaySoundWithDelay(std::string sound, int Index, float delay)
{
    StartRoutine(DelayedPlay(std::move(sound), Index, delay));
}

Engine::Routine Audio::DelayedPlay(std::string sound, int Index, float delay)
{
    co_await Engine::Wait::Seconds(delay);
    // Looked up after the wait, so the table and mute state of that moment decide, not those at
    // the time of the request.
    PlaySound(sound, Index);
}

// Muted is not a flag of its own: it means the stored volume is exactly 0.
bool Audio::IsMuted() { return SFXVolume() == 0; }
bool Audio::IsMusicMuted() { return BGMusicVolume() == 0; }
float Audio::SFXVolume() { return Engine::Prefs::GetFloat(SoundVolumeKey, 1.0f); }
void Audio::SFXVolume(float Value) { Engine::Prefs::SetFloat(SoundVolumeKey, Value); }
float Audio::BGMusicVolume() { return Engine::Prefs::GetFloat(MusicVolumeKey, 1.0f); }
void Audio::BGMusicVolume(float Value) { Engine::Prefs::SetFloat(MusicVolumeKey, Value); }
float Audio::LastActiveSFXVolume() { return Engine::Prefs::GetFloat(LastSfxKey, 1.0f); }
void Audio::LastActiveSFXVolume(float Value) { Engine::Prefs::SetFloat(LastSfxKey, Value); }
float Audio::LastActiveBGVolume() { return Engine::Prefs::GetFloat(LastBgKey, 1.0f); }
void Audio::LastActiveBGVolume(float Value) { Engine::Prefs::SetFloat(LastBgKey, Value); }

void SceneAudio::OnCreate()
{
    if (Audio* a = Audio::I()) a->InitSoundTableForScene(this);
}

} // namespace Pelorin
