// The two audio outputs a sound manager drives, over the engine's audio server: the effects source
// (overlapping one-shots) and the music source (one looping clip). A source remembers its volume and
// clip; SoundClip is a loaded clip with its asset name, which groups clips under sound identifiers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/audio/AudioServer.h"

namespace Pelorin
{

struct SoundClip
{
    std::string Name;   ///< the clip's asset name, e.g. "S_Eat_1"
    Engine::ClipId Id;  ///< the loaded clip; empty when loading failed
    float Length = 0;   ///< seconds

    /// Loads the clip asset `address` (e.g. "S_Eat_1"); the name is the address's last segment
    /// without extension. A failed load (logged by the engine) gives an empty Id but keeps the name.
    static SoundClip Load(std::string_view address);
    /// A clip already loaded (tests, generated sounds).
    static SoundClip FromId(std::string name, Engine::ClipId id);
    bool operator==(const SoundClip& o) const { return Name == o.Name && Id == o.Id; }
};

class AudioSource
{
public:
    enum class Channel
    {
        Effects,
        Music
    };
    explicit AudioSource(Channel channel) : Which(channel) {}

    Channel GetChannel() const { return Which; }
    float Volume() const { return Vol; }
    /// Applies the volume (0..1) to the channel at once.
    void SetVolume(float volume);

    /// Effects: plays `clip` once over whatever else plays.
    void PlayOneShot(const SoundClip& clip);
    /// Music: the clip that Play starts.
    std::optional<SoundClip> Clip;
    /// Music: starts looping Clip (nothing without one).
    void Play();
    void Stop();

private:
    Channel Which;
    float Vol = 1.0f;
};

} // namespace Pelorin
