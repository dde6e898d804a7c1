// The audio server: clips, an effects source for overlapping one-shots and one looping music source.
// It knows nothing of scene objects. In silent mode (headless, tests) nothing is opened or heard but
// clips still load, report their length, and plays are counted.
#pragma once

#include <cstdint>
#include <string>

namespace Engine
{

struct ClipId
{
    uint32_t Index = 0; ///< 0 is "no clip"
    explicit operator bool() const { return Index != 0; }
    bool operator==(const ClipId&) const = default;
};

namespace AudioServer
{
/// Opens the device; `silent` opens none. Safe to call again (reopens).
bool Init(bool silent);
void Shutdown();
bool IsSilent();
/// Loads a WAV or OGG file. Failure logs and returns the empty id. Loading one path twice returns the same id.
ClipId LoadClip(const std::string& path);
/// Length of a clip in seconds (0 for the empty id).
float ClipLength(ClipId clip);
/// Plays a one-shot on the effects source, overlapping others; volume 0..1.
void PlayOneShot(ClipId clip, float volume = 1.0f);
/// Starts looping `clip` on the music source (replacing what plays); volume 0..1.
void PlayMusic(ClipId clip, float volume = 1.0f, bool loop = true);
void StopMusic();
void SetMusicVolume(float volume);
void SetEffectsVolume(float volume);
ClipId CurrentMusic();
/// Plays so far (tests, reports).
int OneShotCount();
int MusicStartCount();
} // namespace AudioServer

} // namespace Engine
