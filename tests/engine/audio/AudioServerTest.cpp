/*
 * Checks the audio server in silent mode, using WAV files that the tests write themselves. The
 * fixture makes a temporary folder with two clips, clears the log capture and opens the server;
 * TearDown shuts it down and removes the folder. Tests load clips by path to get ids, then play
 * them and read back counts, the current music and lengths. The server and the log are global, so
 * SetUp and TearDown must bracket each test to keep state from leaking into the next.
 */
#include "engine/audio/AudioServer.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace AudioServer = Engine::AudioServer;
namespace Log = Engine::Log;
using Engine::ClipId;

namespace
{
// Appends the lowest byte first, as WAV headers need on any host: 44100 is 0xAC44, so four bytes
// come out as 44 AC 00 00.
void PutLE(std::string& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

/// Writes a PCM WAV file of silence.
void WriteSilentWav(const std::string& path, int rate, int channels, int bits, double seconds)
{
    // Adding 0.5 rounds to the nearest frame, so a product such as 44100 * 0.05 that lands just
    // under 2205 does not lose one.
    const uint32_t frames = static_cast<uint32_t>(rate * seconds + 0.5);
    const uint32_t dataBytes = frames * channels * (bits / 8);
    std::string w = "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for
    // the data header make 36.
    PutLE(w, 36 + dataBytes, 4);
    w += "WAVEfmt ";
    PutLE(w, 16, 4);
    PutLE(w, 1, 2); // PCM
    PutLE(w, channels, 2);
    PutLE(w, rate, 4);
    // Bytes per second, then bytes per frame: 44100 Hz stereo at 16 bits gives 176400 and 4.
    PutLE(w, rate * channels * (bits / 8), 4);
    PutLE(w, channels * (bits / 8), 2);
    PutLE(w, bits, 2);
    w += "data";
    PutLE(w, dataBytes, 4);
    // 8-bit WAV samples are unsigned, so silence is the midpoint 0x80; 16-bit samples are signed
    // and rest at zero.
    w.append(dataBytes, bits == 8 ? '\x80' : '\0');
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(w.data(), 1, w.size(), f);
    std::fclose(f);
}

class Audio : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the X characters in place, so this has to be a writable array and not
        // a pointer to a literal.
        char dir[] = "/tmp/tarsel-audio-XXXXXX";
        ASSERT_NE(::mkdtemp(dir), nullptr);
        Dir = dir;
        OneSecond = Dir + "/second.wav";
        HalfSecondLowRate = Dir + "/half.wav";
        WriteSilentWav(OneSecond, 44100, 2, 16, 1.0);
        WriteSilentWav(HalfSecondLowRate, 22050, 1, 8, 0.5);
        // Tests count messages exactly, so what earlier tests logged has to go first.
        Log::ClearCapture();
        ASSERT_TRUE(AudioServer::Init(true));
    }
    void TearDown() override
    {
        AudioServer::Shutdown();
        std::filesystem::remove_all(Dir);
    }
    std::string Dir, OneSecond, HalfSecondLowRate;
};
} // namespace

TEST_F(Audio, SilentModeLoadsClipsWithTheirLength)
{
    EXPECT_TRUE(AudioServer::IsSilent());
    ClipId second = AudioServer::LoadClip(OneSecond);
    ASSERT_TRUE(second);
    EXPECT_NEAR(AudioServer::ClipLength(second), 1.0f, 0.001f);
    // Another rate, channel count and sample size: the length stays in seconds.
    ClipId half = AudioServer::LoadClip(HalfSecondLowRate);
    ASSERT_TRUE(half);
    EXPECT_NE(half, second);
    EXPECT_NEAR(AudioServer::ClipLength(half), 0.5f, 0.005f);
    // Loading a path again gives the id it already has.
    EXPECT_EQ(AudioServer::LoadClip(OneSecond), second);
    EXPECT_EQ(AudioServer::ClipLength(ClipId{}), 0.0f);
}

TEST_F(Audio, MissingFileGivesEmptyIdAndLogs)
{
    const std::string missing = Dir + "/nope.ogg";
    ClipId clip = AudioServer::LoadClip(missing);
    EXPECT_FALSE(clip);
    EXPECT_EQ(AudioServer::ClipLength(clip), 0.0f);
    ASSERT_EQ(Log::CountContaining("Audio clip not loaded: " + missing), 1u);
    for (auto& e : Log::Captured())
    {
        if (e.Message.find(missing) != std::string::npos)
        {
            EXPECT_EQ(e.Level, Engine::LogLevel::Error);
        }
    }
    // A failed path is not remembered as loaded: once the file exists, it loads.
    const std::string late = Dir + "/late.wav";
    EXPECT_FALSE(AudioServer::LoadClip(late));
    std::filesystem::copy_file(OneSecond, late);
    EXPECT_TRUE(AudioServer::LoadClip(late));
}

TEST_F(Audio, PlaysAreCountedAndMusicReplacesMusic)
{
    ClipId a = AudioServer::LoadClip(OneSecond);
    ClipId b = AudioServer::LoadClip(HalfSecondLowRate);
    ASSERT_TRUE(a && b);
    // More overlapping one-shots than there are channels: every one counts, the oldest are cut.
    for (int i = 0; i < 40; ++i)
        AudioServer::PlayOneShot(a, 0.5f);
    // An empty id plays nothing and is not counted, so the total stays at 40.
    AudioServer::PlayOneShot(ClipId{});
    EXPECT_EQ(AudioServer::OneShotCount(), 40);

    AudioServer::PlayMusic(a);
    EXPECT_EQ(AudioServer::CurrentMusic(), a);
    AudioServer::PlayMusic(b, 0.8f);
    EXPECT_EQ(AudioServer::CurrentMusic(), b);
    // Replacing the music counts as a start of its own: one for a, one for b.
    EXPECT_EQ(AudioServer::MusicStartCount(), 2);
    AudioServer::StopMusic();
    EXPECT_FALSE(AudioServer::CurrentMusic());

    AudioServer::PlayMusic(a);
    // An empty id stops the music that plays and logs an error, but adds no start: the 3 below are
    // a, b and a again.
    AudioServer::PlayMusic(ClipId{});
    EXPECT_FALSE(AudioServer::CurrentMusic());
    EXPECT_EQ(AudioServer::MusicStartCount(), 3);
    EXPECT_EQ(Log::CountContaining("PlayMusic without a loaded clip"), 1u);

    AudioServer::ResetCounts();
    EXPECT_EQ(AudioServer::OneShotCount(), 0);
    EXPECT_EQ(AudioServer::MusicStartCount(), 0);
}

TEST_F(Audio, NonLoopingMusicEndsByItselfAndLoopingMusicKeepsPlaying)
{
    const std::string shortClip = Dir + "/short.wav";
    WriteSilentWav(shortClip, 44100, 2, 16, 0.05);
    ClipId blip = AudioServer::LoadClip(shortClip);
    ASSERT_TRUE(blip);
    AudioServer::PlayMusic(blip, 1.0f, true);
    // Six times the clip's 50 ms, so music that is still current must have looped.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(AudioServer::CurrentMusic(), blip);

    AudioServer::PlayMusic(blip, 1.0f, false);
    // Polls up to a deadline instead of sleeping a fixed time, so a slow machine passes and music
    // that never ends still fails.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (AudioServer::CurrentMusic() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(AudioServer::CurrentMusic());
}

TEST_F(Audio, ReopeningKeepsClipsAndShutdownForgetsThem)
{
    ClipId clip = AudioServer::LoadClip(OneSecond);
    AudioServer::SetMusicVolume(0.25f);
    // A second Init without a Shutdown keeps ids and lengths valid.
    ASSERT_TRUE(AudioServer::Init(true));
    EXPECT_EQ(AudioServer::LoadClip(OneSecond), clip);
    EXPECT_NEAR(AudioServer::ClipLength(clip), 1.0f, 0.001f);
    AudioServer::PlayOneShot(clip);
    EXPECT_EQ(AudioServer::OneShotCount(), 1);

    AudioServer::Shutdown();
    // Shutdown drops clips and counts, while the volume set above outlives it.
    EXPECT_EQ(AudioServer::ClipLength(clip), 0.0f);
    EXPECT_EQ(AudioServer::OneShotCount(), 0);
    EXPECT_EQ(AudioServer::MusicVolume(), 0.25f);
    // Without a device a WAV still reports its length.
    ClipId again = AudioServer::LoadClip(OneSecond);
    ASSERT_TRUE(again);
    EXPECT_NEAR(AudioServer::ClipLength(again), 1.0f, 0.001f);
}
