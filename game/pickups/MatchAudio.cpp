#include "game/pickups/MatchAudio.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "framework/audio/Audio.h"
#include "framework/audio/PlayAudio.h"

namespace Tarsel::MatchAudio
{

void AddSceneAudio(Engine::GameObject& Go)
{
    // The scene audio hands its clips over when it is created: fill it first.
    Engine::CreationScope scope;
    if (!Pelorin::Audio::I()) Go.AddComponent<Pelorin::Audio>()->Init();
    auto* scene = Go.AddComponent<Pelorin::SceneAudio>();
    for (const char* clip : ArenaClips)
        scene->AllClips.push_back(Pelorin::SoundClip::Load(clip));
    scene->BGMusic = Pelorin::SoundClip::Load(ArenaMusic);
}

void AddWormSounds(Engine::GameObject& Head)
{
    auto* a = Head.AddComponent<Pelorin::PlayAudio>();
    a->OnDisableSound = "Death";
    a->OnEnableSound = "Revive";
    a->bOnScreenOnly = true;
}

} // namespace Tarsel::MatchAudio
