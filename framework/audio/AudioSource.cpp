/*
 * Passes clip and volume requests to the audio server, with the channel a source was built for
 * choosing the server call. Clips get their length from the server as they are made, and a source
 * keeps its own volume, which Play sends again when it starts the music.
 */
#include "framework/audio/AudioSource.h"

#include <algorithm>
#include <filesystem>

#include "engine/assets/Assets.h"

namespace Pelorin
{

SoundClip SoundClip::Load(std::string_view address)
{
    SoundClip c;
    // Only the last extension goes, so a dot inside a name counts: "S_Eat.1" becomes "S_Eat".
    c.Name = std::filesystem::path(std::string(address)).stem().string();
    c.Id = Engine::Assets::LoadClip(address);
    c.Length = Engine::AudioServer::ClipLength(c.Id);
    return c;
}

SoundClip SoundClip::FromId(std::string name, Engine::ClipId id)
{
    return {std::move(name), id, Engine::AudioServer::ClipLength(id)};
}

void AudioSource::SetVolume(float volume)
{
    Vol = std::clamp(volume, 0.0f, 1.0f);
    if (Which == Channel::Effects)
        Engine::AudioServer::SetEffectsVolume(Vol);
    else
        Engine::AudioServer::SetMusicVolume(Vol);
}

void AudioSource::PlayOneShot(const SoundClip& clip)
{
    // The channel volume is applied by the server; each shot plays at full strength within it.
    if (clip.Id) Engine::AudioServer::PlayOneShot(clip.Id, 1.0f);
}

void AudioSource::Play()
{
    if (Which == Channel::Music && Clip && Clip->Id) Engine::AudioServer::PlayMusic(Clip->Id, Vol, true);
}

void AudioSource::Stop()
{
    if (Which == Channel::Music) Engine::AudioServer::StopMusic();
}

} // namespace Pelorin
