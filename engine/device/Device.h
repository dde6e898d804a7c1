// Facts and services of the device: language, web pages, version, haptics.
#pragma once

#include <string>

namespace Engine::Device
{
/// Two-letter code of the platform's first preferred language ("en", "ru", ...); "en" when unknown.
/// The TARSEL_LANG environment variable overrides it (a code or a locale name such as "ru_RU.UTF-8").
std::string SystemLanguage();
/// Opens a page in the system browser; in headless mode only logs it. Returns false on failure.
bool OpenUrl(const std::string& url);
/// The application's version text ("0.1.0").
std::string AppVersion();
/// True when running without a display. Until SetHeadless is called it is guessed from the
/// environment: SDL_VIDEODRIVER "dummy" or "offscreen", or (on Linux) neither DISPLAY nor WAYLAND_DISPLAY.
bool IsHeadless();
void SetHeadless(bool headless);
} // namespace Engine::Device

namespace Engine::Haptics
{
enum class Pulse
{
    Success,
    Failure,
    Light
};
/// Plays a pulse when haptics are on (on the desktop, the debug line "Haptic pulse: success",
/// "... failure" or "... light"); when off, nothing happens and nothing is counted. On by default.
void Play(Pulse pulse);
void SetEnabled(bool enabled);
bool IsEnabled();
/// Pulses played so far of a kind (tests).
int Count(Pulse pulse);
void ResetCounts();
} // namespace Engine::Haptics
