// Facts and services of the device: language, web pages, version, haptics.
#pragma once

#include <string>

namespace Engine::Device
{
/// Two-letter code of the platform's first preferred language ("en", "ru", ...); "en" when unknown.
/// The TARSEL_LANG environment variable overrides it.
std::string SystemLanguage();
/// Opens a page in the system browser; in headless mode only logs it. Returns false on failure.
bool OpenUrl(const std::string& url);
/// The application's version text ("0.1.0").
std::string AppVersion();
/// True when running without a display.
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
/// Plays a pulse when haptics are on (a logged pulse on the desktop).
void Play(Pulse pulse);
void SetEnabled(bool enabled);
bool IsEnabled();
/// Pulses played so far of a kind (tests).
int Count(Pulse pulse);
void ResetCounts();
} // namespace Engine::Haptics
