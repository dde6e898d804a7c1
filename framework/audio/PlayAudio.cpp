/*
 * Turns enabling, disabling and button clicks into play requests, each looking up its manager when
 * it fires, so a request made before one exists is dropped. PlayAudio stays hooked to its button
 * from enable to disable, ButtonClickSound from creation to destruction, and both remember the
 * button so that they unhook the same one.
 */
#include "framework/audio/PlayAudio.h"

#include "engine/components/Rendering.h"
#include "engine/scene/GameObject.h"
#include "framework/audio/Audio.h"
#include "framework/audio/SoundManager.h"
#include "framework/core/ExtensionMethods.h"

namespace Pelorin
{

void PlayAudio::OnEnable()
{
    if (!OnClickSound.empty())
        if (Engine::Button* b = GetComponent<Engine::Button>())
        {
            ClickSource = b;
            b->EventOnClick.Add(this, &PlayAudio::Button_EventOnClick);
        }
    Request(OnEnableSound);
}

void PlayAudio::OnDisable()
{
    // Goes by the remembered button, not OnClickSound, whose text may have changed since OnEnable.
    if (Engine::Button* b = ClickSource.Get()) b->EventOnClick.Remove(this, &PlayAudio::Button_EventOnClick);
    ClickSource = nullptr;
    Request(OnDisableSound);
}

void PlayAudio::Button_EventOnClick() { Request(OnClickSound); }

void PlayAudio::Request(const std::string& uid)
{
    if (uid.empty()) return;
    Audio* audio = Audio::I();
    if (!audio) return;
    // Without a main camera the view test is skipped and the sound plays.
    if (bOnScreenOnly)
        if (Engine::Camera* cam = Engine::Camera::Main();
            cam && !ExtensionMethods::IsOnScreen(cam, GetTransform().Position(), 0, 0))
            return;
    audio->PlaySound(uid, -1);
}

void ButtonClickSound::OnCreate()
{
    if (Engine::Button* b = GetComponent<Engine::Button>())
    {
        Button = b;
        b->EventOnClick.Add(this, &ButtonClickSound::Button_EventOnClick);
    }
}

void ButtonClickSound::OnDestroy()
{
    if (Engine::Button* b = Button.Get()) b->EventOnClick.Remove(this, &ButtonClickSound::Button_EventOnClick);
}

void ButtonClickSound::Button_EventOnClick()
{
    if (SoundManager* m = SoundManager::I()) m->PlaySound(0, -1);
}

} // namespace Pelorin
