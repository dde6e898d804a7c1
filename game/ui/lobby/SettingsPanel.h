// The settings pop-up of the lobby: haptics, sound effects and music switches, the language, and the
// publisher's privacy-policy and terms-of-service pages (addresses from the framework settings).
// It is made from the template "SettingsPanel" each time it opens and removes itself once closed.
//
// Switches show the state in force: haptics as the haptic service has it (which the start-up set from
// the saved "Vibration"), sound and music as their stored volumes. Flipping haptics stores "Vibration"
// (1 on, 0 off) and the framework's "VibrOnOff" alike.
#pragma once

#include "engine/Engine.h"
#include "framework/core/Constants.h"
#include "framework/ui/PopupPanel.h"

namespace Tarsel
{

class SettingsPanel : public Engine::ComponentT<SettingsPanel, Pelorin::PopupPanel>
{
public:
    SettingsPanel()
    {
        BackgroundAlpha = 0.82f;
        DeleteOnClose = true;
    }
    SettingsPanel(const SettingsPanel&) = default;

    /// The two looks of each switch; exactly one of a pair is active.
    Engine::Ref<Engine::GameObject> VibroOn, VibroOff;
    Engine::Ref<Engine::GameObject> SoundOn, SoundOff;
    Engine::Ref<Engine::GameObject> MusicOn, MusicOff;
    /// The marks of the chosen language.
    Engine::Ref<Engine::GameObject> LangEnMark, LangRuMark;

    /// Shows the pop-up with every switch in its current state.
    void Init();
    void OnVibroClick();
    void OnSoundClick();
    void OnMusicClick();
    void OnLanguageClick(Pelorin::Constants::Lang Lang);
    void OnPrivacyClick();
    void OnTermsClick();
    /// Puts every switch in its current state.
    void Refresh();

protected:
    void OnCloseFinish() override;
};

} // namespace Tarsel
