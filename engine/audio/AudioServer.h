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
/// Opens the device; `silent` opens none. Safe to call again: reopens, and clips loaded before keep
/// their ids. When no device opens, the server logs a warning and runs silent. Returns whether the
/// asked-for mode runs: a device for sound, the mixer without a device for silent.
bool Init(bool silent);
/// Closes the device and forgets every clip and count (the two volumes stay). Ids handed out before
/// read as unloaded.
void Shutdown();
bool IsSilent();
/// Loads a WAV or OGG file. Failure logs and returns the empty id. Loading one path twice returns the same
/// id.
ClipId LoadClip(const std::string& path);
/// Starts loading the WAV file `path` on a background thread for the mixer opened now, so that a later
/// LoadClip of the same path finds it ready; the clip is the same as without it, and a file that fails
/// there is loaded (and its failure logged) by LoadClip as usual. Other files are left to LoadClip.
/// Main thread, after Init.
void PreloadClip(const std::string& path);
/// Length of a clip in seconds (0 for the empty id).
float ClipLength(ClipId clip);
/// Plays a one-shot on the effects source, overlapping others (the oldest is cut when all channels are
/// busy); volume 0..1, scaled by the effects volume. The empty id plays nothing.
void PlayOneShot(ClipId clip, float volume = 1.0f);
/// Starts looping `clip` on the music source (replacing what plays); volume 0..1, scaled by the
/// music volume. The empty id stops the music and logs a warning.
void PlayMusic(ClipId clip, float volume = 1.0f, bool loop = true);
void StopMusic();
void SetMusicVolume(float volume);
void SetEffectsVolume(float volume);
float MusicVolume();
float EffectsVolume();
/// The clip on the music source; empty when stopped or when a non-looping track has ended.
ClipId CurrentMusic();
/// Plays so far (tests, reports), counted in silent mode too; a play of the empty id is not counted.
int OneShotCount();
int MusicStartCount();
void ResetCounts();
} // namespace AudioServer

} // namespace Engine
