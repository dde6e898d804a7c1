/*
 * Drives the settings pop-up. The haptics, sound and music handlers change the service and then
 * call Refresh, which reads the state back from the services, so the panel keeps no copy that
 * could drift. A language change refreshes through a one-shot listener on the locale's change
 * event instead.
 */
#include "game/ui/lobby/SettingsPanel.h"

#include "engine/core/Prefs.h"
#include "engine/device/Device.h"
#include "framework/audio/Audio.h"
#include "framework/core/FrameworkSettings.h"
#include "framework/core/Utils.h"
#include "framework/locale/Locale.h"
#include "game/app/LobbyGameMode.h"
#include "game/app/TarselGame.h"
#include "game/ui/lobby/UILobby.h"

namespace Tarsel
{
using namespace Engine;
using Pelorin::Audio;

namespace
{
void Pair(const Ref<GameObject>& On, const Ref<GameObject>& Off, bool bOn)
{
    if (GameObject* g = On.Get()) g->SetActive(bOn);
    if (GameObject* g = Off.Get()) g->SetActive(!bOn);
}

/// Mutes (0) or brings back the volume last used before muting.
void SwitchVolume(bool bSfx)
{
    const float now = bSfx ? Audio::SFXVolume() : Audio::BGMusicVolume();
    float next = 0;
    if (now > 0)
    {
        // The audible level is stored before muting so the next click can restore it: 0.4 goes to
        // 0, then back to 0.4.
        if (bSfx)
            Audio::LastActiveSFXVolume(now);
        else
            Audio::LastActiveBGVolume(now);
    }
    else
    {
        next = bSfx ? Audio::LastActiveSFXVolume() : Audio::LastActiveBGVolume();
        // With no remembered level, a click meant to unmute would set 0 again, so full volume is
        // used.
        if (next <= 0) next = 1;
    }
    // Without a live Audio object the static setters take the value, so the switch still flips.
    if (Audio* a = Audio::I())
    {
        if (bSfx)
            a->SetSFXVolume(next);
        else
            a->SetMusicVolume(next);
    }
    else if (bSfx)
        Audio::SFXVolume(next);
    else
        Audio::BGMusicVolume(next);
}

// An empty address is logged, with What naming the page, and nothing is opened.
void OpenPage(const std::string& Url, std::string_view What)
{
    if (Url.empty())
    {
        Log::Error("[ERROR] No address is set for the " + std::string(What) + " page", "SettingsPanel");
        return;
    }
    Pelorin::Utils::OpenURL(Url);
}
} // namespace

void SettingsPanel::Init()
{
    Show();
    Refresh();
}

void SettingsPanel::Refresh()
{
    Pair(VibroOn, VibroOff, Haptics::IsEnabled());
    Pair(SoundOn, SoundOff, !Audio::IsMuted());
    Pair(MusicOn, MusicOff, !Audio::IsMusicMuted());
    // English is marked when no locale object exists.
    Pelorin::Constants::Lang lang = Pelorin::Constants::Lang::en;
    if (Pelorin::Locale* l = Pelorin::Locale::I()) lang = l->CurrentLanguage();
    if (GameObject* g = LangEnMark.Get()) g->SetActive(lang == Pelorin::Constants::Lang::en);
    if (GameObject* g = LangRuMark.Get()) g->SetActive(lang == Pelorin::Constants::Lang::ru);
}

void SettingsPanel::OnVibroClick()
{
    SetHaptics(!Haptics::IsEnabled());
    // Tested after the flip, so the pulse plays when haptics have just been turned on, not off.
    if (Haptics::IsEnabled()) Haptics::Play(Haptics::Pulse::Light);
    Refresh();
}

void SettingsPanel::OnSoundClick()
{
    SwitchVolume(true);
    Refresh();
}

void SettingsPanel::OnMusicClick()
{
    SwitchVolume(false);
    Refresh();
}

void SettingsPanel::OnLanguageClick(Pelorin::Constants::Lang Lang)
{
    Pelorin::Locale* l = Pelorin::Locale::I();
    if (!l)
    {
        Log::Error("[ERROR] The texts are not loaded; the language cannot change", GetGameObject().GetName());
        return;
    }
    // Returns before subscribing; with no change to wait for, the listener would linger until some
    // later one.
    if (l->CurrentLanguage() == Lang) return;
    EventToken token = EventToken::Make();
    // Subscribed before ChangeLanguage, so an event raised inside that call is not missed. The
    // listener removes itself by its token when it first runs, and holds the panel through a Ref
    // because the panel may be closed by then.
    l->OnLanguageChangedEvent.Add(token,
                                  [token, self = Ref<SettingsPanel>(this)]
                                  {
                                      if (Pelorin::Locale* loc = Pelorin::Locale::I())
                                          loc->OnLanguageChangedEvent.Remove(token);
                                      if (SettingsPanel* p = self.Get()) p->Refresh();
                                  });
    l->ChangeLanguage(Lang);
}

void SettingsPanel::OnPrivacyClick()
{
    OpenPage(Pelorin::FrameworkSettings::Get().PrivacyPolicyUrl, "privacy policy");
}

void SettingsPanel::OnTermsClick()
{
    OpenPage(Pelorin::FrameworkSettings::Get().TermsOfServiceUrl, "terms of service");
}

void SettingsPanel::OnCloseFinish()
{
    Pelorin::PopupPanel::OnCloseFinish();
    if (LobbyGameMode::Exist())
        if (UILobby* lobby = LobbyGameMode::I().UILobby.Get()) lobby->Despawn(this);
    Engine::Destroy(&GetGameObject());
}

} // namespace Tarsel
