// The audio server over SDL2_mixer.
//
// Channel 0 is reserved for music; channels 1..N-1 form the effects group that one-shots take in
// turn (the oldest is cut when all are busy). Silent mode opens SDL's "dummy" driver, so clips load
// and convert through the same mixer path as with a real device and nothing reaches a speaker. When
// even that cannot be opened, the server runs without a mixer: WAV clips still report their length
// (decoded by SDL alone), plays are still counted.
#include "engine/audio/AudioServer.h"

#include "engine/core/Background.h"
#include "engine/core/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include <algorithm>
#include <string_view>
#include <vector>

namespace Engine
{
namespace
{
constexpr int MixChannels = 32;
constexpr int MusicChannel = 0;
constexpr int EffectsGroup = 1;

struct Clip
{
    std::string Path;
    Mix_Chunk* Chunk = nullptr;
    float Length = 0.0f;
};

struct State
{
    bool bAudioSubsystem = false;
    bool bMixerOpen = false;
    bool bSilent = true;
    std::vector<Clip> Clips; // index + 1 is the ClipId
    float EffectsVolume = 1.0f;
    float MusicVolume = 1.0f;
    float MusicTrackVolume = 1.0f;
    float ChannelVolume[MixChannels] = {}; // per-play volume of each effects channel
    ClipId Music;
    bool bMusicLoops = false;
    int OneShots = 0;
    int MusicStarts = 0;
};
State G;
/// Counts the mixer's openings and closings, so that a clip loaded ahead for an earlier mixer is not
/// taken for the current one. Outlives Shutdown.
int MixerChanges = 0;

/// Volumes come from stored settings: NaN counts as silence (std::clamp would pass it through, and
/// turning it into a mixer level would be undefined).
float Clamp01(float v)
{
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}
int MixVolume(float v)
{
    return static_cast<int>(Clamp01(v) * MIX_MAX_VOLUME + 0.5f);
}

Clip* Find(ClipId id)
{
    if (!id || id.Index > G.Clips.size()) return nullptr;
    return &G.Clips[id.Index - 1];
}

/// Seconds of sound in a chunk converted to the opened device format.
float ChunkLength(const Mix_Chunk* chunk)
{
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (!chunk || !Mix_QuerySpec(&frequency, &format, &channels) || frequency <= 0 || channels <= 0)
        return 0.0f;
    const int frameBytes = (SDL_AUDIO_BITSIZE(format) / 8) * channels;
    if (frameBytes <= 0) return 0.0f;
    return static_cast<float>(chunk->alen / static_cast<Uint32>(frameBytes)) / static_cast<float>(frequency);
}

/// Length of a WAV file without a mixer; 0 and logged when it cannot be read.
bool WavLength(const std::string& path, float& length)
{
    SDL_AudioSpec wavFormat;
    Uint8* data = nullptr;
    Uint32 bytes = 0;
    if (!SDL_LoadWAV(path.c_str(), &wavFormat, &data, &bytes)) return false;
    const int frameBytes = (SDL_AUDIO_BITSIZE(wavFormat.format) / 8) * wavFormat.channels;
    length =
        frameBytes > 0 && wavFormat.freq > 0
            ? static_cast<float>(bytes / static_cast<Uint32>(frameBytes)) / static_cast<float>(wavFormat.freq)
            : 0.0f;
    SDL_FreeWAV(data);
    return true;
}

/// Loads the sound of `clip` for the mixer state given (open or not); false (SDL's reason in
/// SDL_GetError) on failure. Reads no server state, so a background thread may call it.
bool LoadInto(Clip& clip, bool mixerOpen)
{
    if (mixerOpen)
    {
        // Opening the file first keeps SDL's reason for a missing file ("Couldn't open ...").
        SDL_RWops* file = SDL_RWFromFile(clip.Path.c_str(), "rb");
        if (!file) return false;
        clip.Chunk = Mix_LoadWAV_RW(file, 1);
        if (!clip.Chunk) return false;
        clip.Length = ChunkLength(clip.Chunk);
        return true;
    }
    return WavLength(clip.Path, clip.Length);
}
bool LoadInto(Clip& clip)
{
    return LoadInto(clip, G.bMixerOpen);
}

/// A clip loaded ahead, for the mixer of one opening; the chunk is freed unless LoadClip adopts it.
struct ReadyClip
{
    Clip Loaded;
    int MixerOpening = 0;
    ReadyClip() = default;
    ReadyClip(const ReadyClip&) = delete;
    ReadyClip& operator=(const ReadyClip&) = delete;
    ~ReadyClip()
    {
        if (Loaded.Chunk) Mix_FreeChunk(Loaded.Chunk);
    }
};

std::string PreloadKey(const std::string& path)
{
    return "clip:" + path;
}

void FreeChunks()
{
    for (Clip& c : G.Clips)
    {
        if (c.Chunk) Mix_FreeChunk(c.Chunk);
        c.Chunk = nullptr;
    }
}

/// Sends stderr to /dev/null while it lives (when `on`).
class StderrHold
{
public:
    explicit StderrHold(bool on)
    {
        if (!on) return;
        std::fflush(stderr);
        Saved = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        if (Saved < 0 || null < 0 || dup2(null, STDERR_FILENO) < 0)
        {
            if (Saved >= 0) close(Saved);
            Saved = -1;
        }
        if (null >= 0) close(null);
    }
    ~StderrHold()
    {
        if (Saved < 0) return;
        std::fflush(stderr);
        dup2(Saved, STDERR_FILENO);
        close(Saved);
    }
    StderrHold(const StderrHold&) = delete;
    StderrHold& operator=(const StderrHold&) = delete;

private:
    int Saved = -1;
};

/// Why the last OpenMixer failed.
std::string OpenError;

bool OpenMixer(bool silent)
{
    // The driver is chosen when SDL's audio subsystem starts, so the hint goes first. Without it SDL
    // falls back to its SDL_AUDIODRIVER environment variable and then its own choice.
    if (silent)
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    else
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    {
        OpenError = std::string("SDL audio could not start: ") + SDL_GetError();
        return false;
    }
    G.bAudioSubsystem = true;
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0)
    {
        OpenError = std::string("the audio device could not be opened: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        G.bAudioSubsystem = false;
        return false;
    }
    G.bMixerOpen = true;
    ++MixerChanges;
    Mix_AllocateChannels(MixChannels);
    Mix_ReserveChannels(1);
    Mix_GroupChannels(1, MixChannels - 1, EffectsGroup);
    return true;
}

void CloseMixer()
{
    if (G.bMixerOpen)
    {
        Mix_HaltChannel(-1);
        FreeChunks();
        Mix_CloseAudio();
        G.bMixerOpen = false;
        ++MixerChanges;
    }
    if (G.bAudioSubsystem)
    {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        G.bAudioSubsystem = false;
    }
}

void ApplyMusicVolume()
{
    if (G.bMixerOpen) Mix_Volume(MusicChannel, MixVolume(G.MusicVolume * G.MusicTrackVolume));
}
} // namespace

namespace AudioServer
{
bool Init(bool silent)
{
    CloseMixer();
    // OGG support is loaded on first use when this fails; a missing decoder shows up when a clip loads.
    if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0)
        Log::Info(std::string("Audio: OGG decoder not preloaded: ") + Mix_GetError());

    bool opened = false;
    {
        // The sound library prints a line of its own on stderr for every device it fails to probe;
        // those are held back while the device opens, and a failure is said once, below.
        StderrHold hold(!silent);
        opened = OpenMixer(silent);
    }
    if (!opened && !silent)
    {
        Log::Warning("Audio: " + OpenError + "; continuing without sound");
        opened = OpenMixer(true);
    }
    if (!opened && silent) Log::Warning("Audio: " + OpenError);
    const char* driver = G.bMixerOpen ? SDL_GetCurrentAudioDriver() : nullptr;
    G.bSilent = !driver || std::string_view(driver) == "dummy";
    if (!G.bMixerOpen) Log::Warning("Audio: no mixer available; clips report their length but nothing plays");

    // Clips loaded before keep their ids and are converted for the new device.
    for (Clip& c : G.Clips)
        if (!LoadInto(c)) Log::Error("Audio clip could not be reloaded: " + c.Path + ": " + SDL_GetError());
    for (int ch = 1; ch < MixChannels; ++ch)
        G.ChannelVolume[ch] = 1.0f;
    G.Music = {};
    return silent ? G.bMixerOpen : !G.bSilent;
}

void Shutdown()
{
    CloseMixer();
    Mix_Quit();
    const float effects = G.EffectsVolume, music = G.MusicVolume; // settings outlive the device
    G = State{};
    G.EffectsVolume = effects;
    G.MusicVolume = music;
}

bool IsSilent()
{
    return G.bSilent;
}

ClipId LoadClip(const std::string& path)
{
    for (std::size_t i = 0; i < G.Clips.size(); ++i)
        if (G.Clips[i].Path == path) return ClipId{static_cast<uint32_t>(i + 1)};
    if (path.empty())
    {
        Log::Error("Audio clip not loaded: empty path");
        return {};
    }
    Clip clip;
    clip.Path = path;
    if (auto ready = std::static_pointer_cast<ReadyClip>(Background::Take(PreloadKey(path)));
        ready && ready->MixerOpening == MixerChanges)
    {
        clip = ready->Loaded;
        ready->Loaded.Chunk = nullptr; // adopted
        G.Clips.push_back(clip);
        return ClipId{static_cast<uint32_t>(G.Clips.size())};
    }
    if (!LoadInto(clip))
    {
        Log::Error("Audio clip not loaded: " + path + ": " + SDL_GetError());
        return {};
    }
    G.Clips.push_back(clip);
    return ClipId{static_cast<uint32_t>(G.Clips.size())};
}

void PreloadClip(const std::string& path)
{
    // Other formats go through decoders the mixer starts on first use, which is not for a worker.
    if (path.size() < 4 || path.compare(path.size() - 4, 4, ".wav") != 0) return;
    for (const Clip& c : G.Clips)
        if (c.Path == path) return;
    // SDL detects the processor's features once, unguarded, on first use: done here on the main
    // thread, so that workers never race there (a lost race leaves SDL without converters).
    static const bool featuresKnown = SDL_HasSSE2() || true;
    (void)featuresKnown;
    const bool mixerOpen = G.bMixerOpen;
    const int opening = MixerChanges;
    Background::Start(PreloadKey(path),
                      [path, mixerOpen, opening]() -> Background::Result
                      {
                          auto ready = std::make_shared<ReadyClip>();
                          ready->Loaded.Path = path;
                          ready->MixerOpening = opening;
                          if (!LoadInto(ready->Loaded, mixerOpen)) return nullptr;
                          return ready;
                      });
}

float ClipLength(ClipId clip)
{
    const Clip* c = Find(clip);
    return c ? c->Length : 0.0f;
}

void PlayOneShot(ClipId clip, float volume)
{
    const Clip* c = Find(clip);
    if (!c) return;
    ++G.OneShots;
    if (!c->Chunk) return;
    int channel = Mix_GroupAvailable(EffectsGroup);
    if (channel < 0)
    {
        channel = Mix_GroupOldest(EffectsGroup);
        if (channel < 0) return;
        Mix_HaltChannel(channel);
    }
    // The volume is set while the channel is idle, so no sample plays at the previous one-shot's level.
    G.ChannelVolume[channel] = Clamp01(volume);
    Mix_Volume(channel, MixVolume(G.EffectsVolume * G.ChannelVolume[channel]));
    Mix_PlayChannel(channel, c->Chunk, 0);
}

void PlayMusic(ClipId clip, float volume, bool loop)
{
    const Clip* c = Find(clip);
    if (!c)
    {
        Log::Warning("Audio: PlayMusic without a loaded clip; music stopped");
        StopMusic();
        return;
    }
    ++G.MusicStarts;
    G.Music = clip;
    G.bMusicLoops = loop;
    G.MusicTrackVolume = Clamp01(volume);
    if (!c->Chunk) return;
    Mix_HaltChannel(MusicChannel);
    ApplyMusicVolume();
    Mix_PlayChannel(MusicChannel, c->Chunk, loop ? -1 : 0);
}

void StopMusic()
{
    if (G.bMixerOpen) Mix_HaltChannel(MusicChannel);
    G.Music = {};
}

void SetMusicVolume(float volume)
{
    G.MusicVolume = Clamp01(volume);
    ApplyMusicVolume();
}

void SetEffectsVolume(float volume)
{
    G.EffectsVolume = Clamp01(volume);
    if (!G.bMixerOpen) return;
    for (int ch = 1; ch < MixChannels; ++ch)
        Mix_Volume(ch, MixVolume(G.EffectsVolume * G.ChannelVolume[ch]));
}

float MusicVolume()
{
    return G.MusicVolume;
}
float EffectsVolume()
{
    return G.EffectsVolume;
}

ClipId CurrentMusic()
{
    // A track that was not looping ends by itself; the mixer knows when.
    const Clip* c = Find(G.Music);
    if (c && c->Chunk && !G.bMusicLoops && !Mix_Playing(MusicChannel)) G.Music = {};
    return G.Music;
}

int OneShotCount()
{
    return G.OneShots;
}
int MusicStartCount()
{
    return G.MusicStarts;
}

void ResetCounts()
{
    G.OneShots = 0;
    G.MusicStarts = 0;
}
} // namespace AudioServer

} // namespace Engine
