// Small components that trigger sounds from scene objects: PlayAudio (identifiers through Audio, on
// enable, disable and click) and ButtonClickSound (sound type 0 through SoundManager on every click).
#pragma once

#include <string>

#include "engine/scene/Component.h"
#include "engine/ui/Selectable.h"

namespace Pelorin
{

class PlayAudio : public Engine::ComponentT<PlayAudio>
{
public:
    std::string OnEnableSound;  ///< played when the object is enabled; empty plays nothing
    std::string OnDisableSound; ///< played when it is disabled
    std::string OnClickSound;   ///< played on each click of the button on the same object
    /// When set, nothing plays while the object is outside the main camera's view.
    bool bOnScreenOnly = false;

    PlayAudio() { bReceivesUpdate = false; }
    PlayAudio(const PlayAudio& o)
        : Engine::ComponentT<PlayAudio>(o), OnEnableSound(o.OnEnableSound), OnDisableSound(o.OnDisableSound),
          OnClickSound(o.OnClickSound), bOnScreenOnly(o.bOnScreenOnly)
    {
    }

    void OnEnable() override;
    void OnDisable() override;

private:
    void Button_EventOnClick();
    void Request(const std::string& uid);
    Engine::Ref<Engine::Button> ClickSource;
};

class ButtonClickSound : public Engine::ComponentT<ButtonClickSound>
{
public:
    ButtonClickSound() { bReceivesUpdate = false; }
    ButtonClickSound(const ButtonClickSound& o) : Engine::ComponentT<ButtonClickSound>(o) {}

    void OnCreate() override;
    void OnDestroy() override;

private:
    void Button_EventOnClick();
    Engine::Ref<Engine::Button> Button;
};

} // namespace Pelorin
