/*
 * Exercises the two sound managers and the components that feed them, on generated silent clips
 * instead of shipped assets. A scene object hands its clips and music to the initialised manager,
 * a play request passes the mute and gap checks, and the audio server's one-shot counter shows
 * whether a sound really started. Most checks therefore compare the counter before and after a
 * call. Gaps run on game time, so a test moves them along by stepping the world. Manager fixtures
 * build on one audio fixture, which must set up the world and server before any clip is loaded.
 */
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "FrameworkTestSupport.h"
#include "engine/audio/AudioServer.h"
#include "engine/components/Rendering.h"
#include "engine/ui/Selectable.h"
#include "framework/audio/Audio.h"
#include "framework/audio/PlayAudio.h"
#include "framework/audio/SoundManager.h"

namespace P = Pelorin;
namespace fs = std::filesystem;
using Engine::GameObject;
namespace AS = Engine::AudioServer;

namespace
{
// Appends the low `bytes` bytes of `v`, lowest first, as WAV headers require whatever the host's
// byte order: 16 in four bytes becomes 10 00 00 00.
void PutLE(std::string& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i) out += char((v >> (8 * i)) & 0xFF);
}

/// A silent mono 16-bit PCM clip of `seconds`, loaded under `name`.
P::SoundClip MakeClip(const fs::path& dir, const std::string& name, double seconds)
{
    // Adding 0.5 rounds to the nearest frame, so a product that lands just under a whole number
    // does not lose one. For 0.3 s this gives 2400 frames and 4800 bytes, two per frame.
    const uint32_t rate = 8000, frames = uint32_t(rate * seconds + 0.5), bytes = frames * 2;
    std::string w = "RIFF";
    // The RIFF size leaves out its own first 8 bytes: the remaining 36 header bytes plus the
    // samples, 4836 for a 0.3 s clip.
    PutLE(w, 36 + bytes, 4);
    w += "WAVEfmt ";
    // The format block: its length of 16, PCM, one channel, the sample rate, bytes per second
    // (16000), bytes per frame and bits per sample. Order and widths are fixed by the WAV format.
    PutLE(w, 16, 4);
    PutLE(w, 1, 2);
    PutLE(w, 1, 2);
    PutLE(w, rate, 4);
    PutLE(w, rate * 2, 4);
    PutLE(w, 2, 2);
    PutLE(w, 16, 2);
    w += "data";
    PutLE(w, bytes, 4);
    w.append(bytes, '\0');
    const fs::path path = dir / (name + ".wav");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the server reads it.
    std::ofstream(path, std::ios::binary) << w;
    return P::SoundClip::FromId(name, AS::LoadClip(path.string()));
}

// Clips named to cover the naming rule: three share the identifier Eat, and Plain lacks the `S_`
// prefix. No manager is created here, so tests of the time before Init use this fixture directly.
class AudioFixture : public PelorinTest::WorldTest
{
protected:
    fs::path Dir;
    P::SoundClip Eat1, Eat2, Eat, Long, Plain, Music1, Music2;

    void SetUp() override
    {
        WorldTest::SetUp();
        AS::Init(true);
        // The process id keeps test processes running side by side out of each other's files.
        Dir = fs::temp_directory_path() / ("pelorin-audio-" + std::to_string(::getpid()));
        fs::create_directories(Dir);
        Eat1 = MakeClip(Dir, "S_Eat_1", 0.3);
        Eat2 = MakeClip(Dir, "S_Eat_2", 0.8);
        Eat = MakeClip(Dir, "S_Eat", 0.3);
        Long = MakeClip(Dir, "S_Long", 0.8);
        Plain = MakeClip(Dir, "Eat_1", 0.3);
        Music1 = MakeClip(Dir, "M_Lobby", 1.0);
        Music2 = MakeClip(Dir, "M_Arena", 1.0);
        // A fatal failure in SetUp skips the test body, so a clip that did not load is reported
        // here and not as a puzzling count later.
        ASSERT_TRUE(Eat1.Id && Eat2.Id && Long.Id);
        ASSERT_NEAR(Eat2.Length, 0.8f, 0.01f);
    }
    void TearDown() override
    {
        WorldTest::TearDown();
        AS::StopMusic();
        std::error_code ec;
        // The overload with an error code does not throw, so a failed clean-up cannot fail the
        // test.
        fs::remove_all(Dir, ec);
    }
    // The server's running total; tests use differences, never the absolute value.
    static int Shots() { return AS::OneShotCount(); }
};

class Audio : public AudioFixture
{
protected:
    P::Audio* A = nullptr;
    void SetUp() override
    {
        AudioFixture::SetUp();
        A = GameObject::Create("Audio")->AddComponent<P::Audio>();
        A->Init();
    }
    // Stands for entering a scene. The creation scope holds back the component's activation until
    // it closes, so the manager receives the clips and music assigned here and not empty fields.
    P::SceneAudio* Scene(std::vector<P::SoundClip> clips, std::optional<P::SoundClip> music = std::nullopt)
    {
        Engine::CreationScope scope;
        auto* s = GameObject::Create("SceneAudio")->AddComponent<P::SceneAudio>();
        s->AllClips = std::move(clips);
        s->BGMusic = std::move(music);
        return s;
    }
};

class SoundManager : public AudioFixture
{
protected:
    P::SoundManager* M = nullptr;
    void SetUp() override
    {
        AudioFixture::SetUp();
        M = GameObject::Create("SoundManager")->AddComponent<P::SoundManager>();
    }
};
} // namespace

// The prefix is case-sensitive and needs at least one character after it. The identifier ends at
// the first underscore beyond its own first character: `S_Eat_big_3` gives Eat, while `S__x` gives
// `_x` because the leading underscore counts as that first character.
TEST(ParseSoundName, NamingRule)
{
    struct Case
    {
        const char* Name;
        const char* Id; ///< nullptr: not a sound clip
    } cases[] = {{"S_Eat_1", "Eat"}, {"S_Eat_2", "Eat"}, {"S_Eat", "Eat"}, {"S_Eat_big_3", "Eat"},
                 {"S__x", "_x"},     {"S_A_", "A"},     {"Eat_1", nullptr}, {"s_Eat", nullptr},
                 {"S_", nullptr},    {"S", nullptr},    {"", nullptr}};
    for (const auto& c : cases)
    {
        auto id = P::ParseSoundName(c.Name);
        EXPECT_EQ(id.has_value(), c.Id != nullptr) << c.Name;
        if (id && c.Id)
        {
            EXPECT_EQ(*id, c.Id) << c.Name;
        }
    }
}

TEST_F(Audio, SceneClipsAreGroupedByIdentifier)
{
    Scene({Eat1, Eat2, Eat, Plain, Long});
    ASSERT_TRUE(A->TypeClipTable().has_value());
    const auto& t = *A->TypeClipTable();
    EXPECT_EQ(t.size(), 2u);
    // The group keeps the order of the scene's list, which the index passed to PlaySound relies
    // on.
    EXPECT_EQ(t.at("Eat"), (std::vector<P::SoundClip>{Eat1, Eat2, Eat}));
    EXPECT_EQ(t.at("Long").size(), 1u);
    EXPECT_EQ(t.count("Eat_1"), 0u);
}

// The default gap is longer than 0.05 s and no longer than 0.15 s. The refused request in between
// adds nothing to the count.
TEST_F(Audio, RepeatsOfOneIdentifierKeepTheirGap)
{
    Scene({Eat1, Eat2});
    const int before = Shots();
    EXPECT_TRUE(A->PlaySound("Eat", -1));
    Step(3); // 0.05 s
    EXPECT_FALSE(A->PlaySound("Eat", -1));
    Step(6); // 0.15 s after the first
    EXPECT_TRUE(A->PlaySound("Eat", -1));
    EXPECT_EQ(Shots() - before, 2);
}

// With a gap of 0 the wait depends on the requested clip, not on the one played last. Clip 1 plays
// at 0 s, is refused at about 0.5 and 0.75 s and plays again at 0.85 s. Half a second later clip 0
// is accepted, although the 0.8 s clip before it would still be sounding.
TEST_F(Audio, ZeroGapMeansTheLengthOfTheClipAboutToPlay)
{
    A->GlobalSoundDelayValue = 0;
    Scene({Eat1, Eat2}); // 0.3 s and 0.8 s
    EXPECT_TRUE(A->PlaySound("Eat", 1));
    StepSeconds(0.5);
    EXPECT_FALSE(A->PlaySound("Eat", 1)) << "the 0.8 s clip needs more than 0.8 s";
    StepSeconds(0.25);
    EXPECT_FALSE(A->PlaySound("Eat", 1));
    StepSeconds(0.1);
    EXPECT_TRUE(A->PlaySound("Eat", 1));
    StepSeconds(0.5);
    EXPECT_TRUE(A->PlaySound("Eat", 0)) << "the 0.3 s clip about to play sets the gap";
}

TEST_F(Audio, IndexChoosesTheClipAndUnknownRequestsPlayNothing)
{
    const P::SoundClip silent = P::SoundClip::FromId("S_Eat_0", Engine::ClipId{}); // a clip that failed to load
    // The clip without a loaded id keeps its place in the group, so Eat2 stays at index 1.
    Scene({silent, Eat2});
    const int before = Shots();
    EXPECT_FALSE(A->PlaySound("Eat", 5));
    EXPECT_FALSE(A->PlaySound("Nope", -1));
    // PlaySound takes the identifier, not the clip's name.
    EXPECT_FALSE(A->PlaySound("Eat_1", -1));
    EXPECT_EQ(Shots(), before);
    EXPECT_TRUE(A->PlaySound("Eat", 1));
    EXPECT_EQ(Shots(), before + 1) << "index 1 is the loaded clip";
    // 12 frames are 0.2 s, enough to clear the gap; otherwise the next request would be refused
    // for the wrong reason.
    Step(12);
    // True means the request was accepted, not that a sound started: the counter stays put for an
    // empty clip.
    EXPECT_TRUE(A->PlaySound("Eat", 0));
    EXPECT_EQ(Shots(), before + 1) << "index 0 is the clip that failed to load";
}

TEST_F(Audio, MutedEffectsPlayNothingButAClipGivenDirectly)
{
    Scene({Eat1});
    A->SetSFXVolume(0);
    EXPECT_TRUE(P::Audio::IsMuted());
    // The fallback of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(Engine::Prefs::GetFloat("SOUND_VOLUME", -1), 0.0f);
    const int before = Shots();
    EXPECT_FALSE(A->PlaySound("Eat", -1));
    // The overload taking a clip skips the mute check that stops requests by identifier.
    A->PlaySound(Eat1);
    EXPECT_EQ(Shots(), before + 1);
}

TEST_F(Audio, VolumesAndTemporarySilence)
{
    A->SetSFXVolume(0.5f);
    EXPECT_FLOAT_EQ(A->SFXSource->Volume(), 0.5f);
    A->TemporaryDisableSounds(true);
    EXPECT_FLOAT_EQ(A->SFXSource->Volume(), 0.0f);
    A->TemporaryDisableSounds(false);
    EXPECT_FLOAT_EQ(A->SFXSource->Volume(), 0.5f) << "back to the player's level, not full volume";

    A->SetSFXVolume(0);
    A->TemporaryDisableSounds(false);
    EXPECT_FLOAT_EQ(A->SFXSource->Volume(), 0.0f) << "muted effects stay muted";

    A->SetMusicVolume(0.25f);
    EXPECT_FLOAT_EQ(A->MusicSource->Volume(), 0.25f);
    EXPECT_TRUE(!P::Audio::IsMusicMuted());
    P::Audio::BGMusicVolume(0.75f);
    EXPECT_FLOAT_EQ(A->MusicSource->Volume(), 0.25f) << "the stored value alone does not touch the source";
    // Still the default of 1: setting the effects volume to 0.5 and then 0 did not record a last
    // active level.
    EXPECT_FLOAT_EQ(P::Audio::LastActiveSFXVolume(), 1.0f);
    P::Audio::LastActiveSFXVolume(0.3f);
    EXPECT_FLOAT_EQ(Engine::Prefs::GetFloat("LastActiveSFXVolume"), 0.3f);

    // Init takes the stored levels.
    P::Audio* other = GameObject::Create("Other")->AddComponent<P::Audio>();
    other->Init();
    EXPECT_FLOAT_EQ(other->SFXSource->Volume(), 0.0f);
    // The stored 0.75 wins over the 0.25 still set on the first manager's source.
    EXPECT_FLOAT_EQ(other->MusicSource->Volume(), 0.75f);
}

TEST_F(Audio, EachSceneBringsItsMusicAndASceneWithoutKeepsThePrevious)
{
    Scene({}, Music1);
    EXPECT_EQ(AS::CurrentMusic(), Music1.Id);
    Scene({Eat1});
    EXPECT_EQ(AS::CurrentMusic(), Music1.Id);
    Scene({}, Music2);
    EXPECT_EQ(AS::CurrentMusic(), Music2.Id);
}

// No time passes between the two plays, so the second succeeds only because a new scene table
// clears the gaps. A null scene is logged and leaves nothing to play.
TEST_F(Audio, NewSceneTablesForgetThePreviousGaps)
{
    Scene({Eat1});
    EXPECT_TRUE(A->PlaySound("Eat", -1));
    Scene({Eat1});
    EXPECT_TRUE(A->PlaySound("Eat", -1));
    A->InitSoundTableForScene(nullptr);
    EXPECT_EQ(Engine::Log::CountContaining("Unable to load sounds for Current Scene! "), 1u);
    EXPECT_FALSE(A->PlaySound("Eat", -1));
}

TEST_F(Audio, DelayedPlay)
{
    Scene({Eat1});
    const int before = Shots();
    A->PlaySoundWithDelay("Eat", -1, 0.5f);
    StepSeconds(0.4);
    EXPECT_EQ(Shots(), before);
    StepSeconds(0.2);
    EXPECT_EQ(Shots(), before + 1);
}

// Both accessors stay null until Init, even though the component already exists, and a scene
// arriving earlier is not picked up.
TEST_F(AudioFixture, NothingBeforeInit)
{
    P::Audio* a = GameObject::Create("Audio")->AddComponent<P::Audio>();
    EXPECT_EQ(P::Audio::I(), nullptr);
    EXPECT_EQ(P::Audio::Get(), nullptr);
    P::SceneAudio* s = GameObject::Create("S")->AddComponent<P::SceneAudio>();
    (void)s;
    EXPECT_FALSE(a->TypeClipTable().has_value()) << "a scene's clips wait for an initialised manager";
    a->Init();
    EXPECT_EQ(P::Audio::I(), a);
}

TEST_F(SoundManager, PlaysByTypeAndForgetsGapsOnSceneLoad)
{
    // Keeps the manager alive through the scene load below, which would otherwise destroy it.
    Engine::DontDestroyOnLoad(&M->GetGameObject());
    M->Init();
    EXPECT_EQ(P::SoundManager::I(), M);
    M->SetSoundsTable({{0, {Eat1}}, {1, {Long}}}, Music1);
    EXPECT_EQ(AS::CurrentMusic(), Music1.Id);
    EXPECT_TRUE(M->PlaySound(0));
    EXPECT_FALSE(M->PlaySound(0));
    Step(6); // 0.1 s: still within the 0.2 s gap
    EXPECT_FALSE(M->PlaySound(0));

    Engine::Scenes::Register("SmNext", [] {});
    ASSERT_TRUE(Engine::Scenes::LoadNow("SmNext"));
    EXPECT_TRUE(M->SoundDelayTable()->empty());
    // The sound table itself survives the load; only the gaps are dropped.
    EXPECT_TRUE(M->PlaySound(0)) << "gaps do not carry over into the next scene";
}

TEST_F(SoundManager, MuteSwitchesAndTemporarySilence)
{
    M->Init();
    M->SetSoundsTable({{0, {Eat1}}}, Music1);
    M->SwitchMuteMusic();
    EXPECT_EQ(Engine::Prefs::GetInt("BG_MUSIC_VOLUME", -1), 0);
    EXPECT_FLOAT_EQ(M->MusicSource->Volume(), 0.0f);
    M->TemporaryDisableSounds(true);
    EXPECT_FLOAT_EQ(M->SFXSource->Volume(), 0.0f);
    M->TemporaryDisableSounds(false);
    EXPECT_FLOAT_EQ(M->SFXSource->Volume(), 1.0f);
    EXPECT_FLOAT_EQ(M->MusicSource->Volume(), 0.0f) << "muted music stays muted";

    const int starts = AS::MusicStartCount();
    M->SwitchMuteMusic();
    EXPECT_FLOAT_EQ(M->MusicSource->Volume(), 1.0f);
    // Unmuting starts the track again and does not merely raise the volume.
    EXPECT_EQ(AS::MusicStartCount(), starts + 1);

    M->SwitchMuteSFX();
    EXPECT_TRUE(P::SoundManager::IsMuted());
    EXPECT_FALSE(M->PlaySound(0));
    M->TemporaryDisableSounds(true);
    EXPECT_FLOAT_EQ(M->MusicSource->Volume(), 1.0f) << "nothing happens while effects are off";
}

// The scene-loaded event outlives the manager, so a handler left behind would run on a destroyed
// object. The count is relative because others may listen too.
TEST_F(SoundManager, StopsListeningWhenDestroyed)
{
    M->Init();
    const int listeners = Engine::Scenes::EventSceneLoaded().ListenerCount();
    Engine::DestroyImmediate(&M->GetGameObject());
    EXPECT_EQ(Engine::Scenes::EventSceneLoaded().ListenerCount(), listeners - 1);
    EXPECT_EQ(P::SoundManager::I(), nullptr);
}

// ---- sound triggers on scene objects ----

namespace
{
// Open, Close and Tap are separate identifiers, so enabling, clicking and disabling within one
// frame do not block each other through the gap. The tagged camera is what on-screen triggers are
// measured against.
class SoundTriggers : public Audio
{
protected:
    void SetUp() override
    {
        Audio::SetUp();
        Scene({Eat1, Long, MakeClip(Dir, "S_Open", 0.2), MakeClip(Dir, "S_Close", 0.2), MakeClip(Dir, "S_Tap", 0.2)});
        GameObject* cam = GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->AddComponent<Engine::Camera>();
    }
    // Position and sound names must be set before the scope closes, since activation at that point
    // already plays the enable sound.
    static P::PlayAudio* Trigger(Engine::Vec3 at, bool onScreenOnly, bool withButton)
    {
        Engine::CreationScope scope;
        GameObject* g = GameObject::Create("Trigger");
        g->GetTransform().SetPosition(at);
        if (withButton) g->AddComponent<Engine::Button>();
        auto* p = g->AddComponent<P::PlayAudio>();
        p->OnEnableSound = "Open";
        p->OnDisableSound = "Close";
        p->OnClickSound = "Tap";
        p->bOnScreenOnly = onScreenOnly;
        return p;
    }
};
} // namespace

TEST_F(SoundTriggers, PlayAudioPlaysOnEnableDisableAndClick)
{
    int shots = Shots();
    P::PlayAudio* p = Trigger({0, 0, 0}, false, true);
    EXPECT_EQ(Shots(), ++shots) << "enable";
    p->GetComponent<Engine::Button>()->Click();
    EXPECT_EQ(Shots(), ++shots) << "click";
    p->GetGameObject().SetActive(false);
    EXPECT_EQ(Shots(), ++shots) << "disable";
    p->GetGameObject().SetActive(true);
    // Half a second lets the gaps run out. The count is then read afresh, so whatever re-enabling
    // played does not matter.
    Step(30);
    shots = Shots();
    p->GetComponent<Engine::Button>()->Click();
    EXPECT_EQ(Shots(), shots + 1) << "one click handler after re-enabling, not two";
}

TEST_F(SoundTriggers, OnScreenOnlyTriggerIsSilentOutOfView)
{
    const int shots = Shots();
    P::PlayAudio* far = Trigger({1000, 0, 0}, true, false);
    EXPECT_EQ(Shots(), shots);
    P::PlayAudio* near = Trigger({0, 0, 0}, true, false);
    EXPECT_EQ(Shots(), shots + 1);
    (void)far;
    (void)near;
    // This trigger ignores visibility, yet Open has just played at the origin. Its request is
    // refused by the gap and dropped, not played once the gap ends.
    Trigger({1000, 0, 0}, false, false);
    Step(30);
    EXPECT_EQ(Shots(), shots + 1) << "same identifier within its gap";
}

// Clicks must pass through both kinds of trigger without a manager to call.
TEST_F(AudioFixture, TriggersDoNothingWithoutAnInitialisedManager)
{
    const int shots = Shots();
    GameObject* g = GameObject::Create("T");
    auto* b = g->AddComponent<Engine::Button>();
    auto* p = g->AddComponent<P::PlayAudio>();
    p->OnClickSound = "Eat";
    g->AddComponent<P::ButtonClickSound>();
    b->Click();
    EXPECT_EQ(Shots(), shots);
}

TEST_F(SoundManager, ButtonClickSoundPlaysTypeZero)
{
    M->Init();
    M->SetSoundsTable({{0, {Eat1}}}, std::nullopt);
    GameObject* g = GameObject::Create("Btn");
    auto* b = g->AddComponent<Engine::Button>();
    g->AddComponent<P::ButtonClickSound>();
    const int shots = Shots();
    b->Click();
    EXPECT_EQ(Shots(), shots + 1);
    // Only the component goes; the button lives on, so its listener count shows that the handler
    // was removed.
    Engine::DestroyImmediate(g->GetComponent<P::ButtonClickSound>());
    EXPECT_EQ(b->EventOnClick.ListenerCount(), 0) << "the handler leaves with the component";
}
