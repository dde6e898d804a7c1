/*
 * Answers questions about the machine from environment variables and SDL, and turns haptic pulses
 * into log lines with a count per kind. The headless answer is kept once worked out or set, and
 * decides whether OpenUrl reaches the browser or just logs. The language comes from a chain of
 * sources in which the first usable name wins. This state sits in plain globals without a lock.
 */
#include "engine/device/Device.h"

#include "engine/core/Log.h"

#include <SDL.h>

#include <cctype>
#include <cstdlib>
#include <optional>
#include <string_view>

#ifndef TARSEL_VERSION
#define TARSEL_VERSION "0.0.0"
#endif

namespace Engine::Device
{
namespace
{
// Empty until the first IsHeadless or SetHeadless; after that, changes to the environment go
// unnoticed.
std::optional<bool> GHeadless;

/// The language part of a locale name ("ru_RU.UTF-8", "pt-BR", "EN") in lower case; empty for names
/// that carry no language ("C", "POSIX", "").
std::string LanguageOf(const char* locale)
{
    // getenv gives null for an unset variable, so callers can pass its result straight in.
    if (!locale) return {};
    std::string lang;
    for (const char* p = locale; *p && std::isalpha(static_cast<unsigned char>(*p)); ++p)
        lang += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    // One letter was taken per character, so this is the character that stopped the loop, at the
    // furthest the terminator. "ru_RU.UTF-8" stops at '_' and gives "ru"; "en1" stops at '1' and
    // is refused, as is "POSIX" for its five letters.
    const char end = locale[lang.size()];
    const bool separated = end == '\0' || end == '_' || end == '-' || end == '.' || end == '@' || end == ':';
    if (lang.size() < 2 || lang.size() > 3 || !separated || lang == "c") return {};
    return lang;
}

std::string PlatformLanguage()
{
    std::string lang;
    if (SDL_Locale* locales = SDL_GetPreferredLocales())
    {
        // SDL ends the list with an entry whose language is null, and the whole list is released
        // by one SDL_free.
        for (SDL_Locale* l = locales; l->language && lang.empty(); ++l)
            lang = LanguageOf(l->language);
        SDL_free(locales);
    }
    return lang;
}

bool DetectHeadless()
{
    const char* video = std::getenv("SDL_VIDEODRIVER");
    // Checked before the display variables, so a dummy driver counts as headless even on a desktop
    // session.
    if (video && (std::string_view(video) == "dummy" || std::string_view(video) == "offscreen")) return true;
#if defined(__linux__) || defined(__FreeBSD__)
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display.
    return !(x11 && *x11) && !(wayland && *wayland);
#else
    return false;
#endif
}
} // namespace

std::string SystemLanguage()
{
    // An unusable override such as "C" falls through to the next source.
    if (std::string lang = LanguageOf(std::getenv("TARSEL_LANG")); !lang.empty()) return lang;
    if (std::string lang = PlatformLanguage(); !lang.empty()) return lang;
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (std::string lang = LanguageOf(std::getenv(var)); !lang.empty()) return lang;
    return "en";
}

bool OpenUrl(const std::string& url)
{
    if (url.empty())
    {
        Log::Warning("Open URL: no address given");
        return false;
    }
    if (IsHeadless())
    {
        Log::Info("Open URL: " + url);
        // Reported as success, so callers behave as they would with a browser.
        return true;
    }
    if (SDL_OpenURL(url.c_str()) != 0)
    {
        Log::Warning("Open URL failed: " + url + ": " + SDL_GetError());
        return false;
    }
    return true;
}

std::string AppVersion()
{
    return TARSEL_VERSION;
}

bool IsHeadless()
{
    if (!GHeadless) GHeadless = DetectHeadless();
    return *GHeadless;
}

void SetHeadless(bool headless)
{
    GHeadless = headless;
}
} // namespace Engine::Device

namespace Engine::Haptics
{
namespace
{
bool GEnabled = true;
// Indexed by the value of Pulse, so a new kind needs a larger array.
int GCounts[3] = {0, 0, 0};

/// The whole log line of a pulse, a constant so that playing one builds no text.
std::string_view PulseLine(Pulse pulse)
{
    switch (pulse)
    {
    case Pulse::Success:
        return "Haptic pulse: success";
    case Pulse::Failure:
        return "Haptic pulse: failure";
    case Pulse::Light:
        return "Haptic pulse: light";
    }
    return "Haptic pulse: ?";
}
} // namespace

void Play(Pulse pulse)
{
    if (!GEnabled) return;
    ++GCounts[static_cast<int>(pulse)];
    // The desktop has no actuator: the pulse is the log line.
    Log::Debug(PulseLine(pulse));
}

void SetEnabled(bool enabled)
{
    GEnabled = enabled;
}
bool IsEnabled()
{
    return GEnabled;
}
int Count(Pulse pulse)
{
    return GCounts[static_cast<int>(pulse)];
}

void ResetCounts()
{
    for (int& c : GCounts)
        c = 0;
}
} // namespace Engine::Haptics
