/*
 * Checks how the device layer picks a language from environment variables, how opening a URL
 * behaves in headless mode, and how haptic pulses are counted and logged. The language tests hold
 * one guard object for their whole body, which empties the variables first and restores them at
 * scope end. The other tests read state shared by the whole process, the log capture and the pulse
 * counters, so they clear it before they act.
 */
#include "engine/device/Device.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace Device = Engine::Device;
namespace Haptics = Engine::Haptics;
namespace Log = Engine::Log;

namespace
{
/// Sets the language environment for one test and puts the previous one back afterwards.
class LanguageEnvironment
{
public:
    LanguageEnvironment()
    {
        for (const char* name : Names)
        {
            const char* v = std::getenv(name);
            // Copied at once, because the pointer from getenv may not survive the unsetenv below.
            // An empty optional keeps "was not set" apart from "was set to an empty string".
            Saved.push_back(v ? std::optional<std::string>(v) : std::nullopt);
            ::unsetenv(name);
        }
    }
    ~LanguageEnvironment()
    {
        for (size_t i = 0; i < Names.size(); ++i)
        {
            // Saved[i] belongs to Names[i]: the constructor pushes one entry per name, in the same
            // order.
            if (Saved[i])
                ::setenv(Names[i], Saved[i]->c_str(), 1);
            else
                ::unsetenv(Names[i]);
        }
    }
    static void Set(const char* name, const char* value) { ::setenv(name, value, 1); }

private:
    // Only variables listed here are cleared and put back, so a test that sets another one would
    // leak it into later tests.
    static inline const std::vector<const char*> Names = {
        "TARSEL_LANG", "LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES", "SDL_PREFERRED_LOCALES"};
    std::vector<std::optional<std::string>> Saved;
};
} // namespace

TEST(Device, LanguageOverrideWinsOverTheSystemLocale)
{
    LanguageEnvironment env;
    env.Set("LANG", "en_US.UTF-8");
    env.Set("TARSEL_LANG", "ru");
    EXPECT_EQ(Device::SystemLanguage(), "ru");
    env.Set("TARSEL_LANG", "RU_ru.UTF-8");
    EXPECT_EQ(Device::SystemLanguage(), "ru");
    // An override that names no language is ignored.
    env.Set("TARSEL_LANG", "C");
    EXPECT_EQ(Device::SystemLanguage(), "en");
}

TEST(Device, LanguageComesFromTheLocaleAndDefaultsToEnglish)
{
    LanguageEnvironment env;
    env.Set("LANG", "ru_RU.UTF-8");
    EXPECT_EQ(Device::SystemLanguage(), "ru");
    // Both the country and the "@euro" modifier have to be dropped to leave "de".
    env.Set("LANG", "de_DE@euro");
    EXPECT_EQ(Device::SystemLanguage(), "de");
    env.Set("LANG", "C.UTF-8");
    EXPECT_EQ(Device::SystemLanguage(), "en");
    ::unsetenv("LANG");
    EXPECT_EQ(Device::SystemLanguage(), "en");
}

TEST(Device, HeadlessOpenUrlOnlyLogs)
{
    Log::ClearCapture();
    Device::SetHeadless(true);
    EXPECT_TRUE(Device::IsHeadless());
    EXPECT_TRUE(Device::OpenUrl("https://pages.test/privacy"));
    EXPECT_EQ(Log::CountExact("Open URL: https://pages.test/privacy"), 1u);
    EXPECT_FALSE(Device::OpenUrl(""));
}

TEST(Haptics, PulsesAreCountedAndLoggedOnlyWhileOn)
{
    Log::ClearCapture();
    Haptics::ResetCounts();
    EXPECT_TRUE(Haptics::IsEnabled()) << "haptics start switched on";
    Haptics::Play(Haptics::Pulse::Success);
    Haptics::Play(Haptics::Pulse::Success);
    Haptics::Play(Haptics::Pulse::Failure);
    EXPECT_EQ(Haptics::Count(Haptics::Pulse::Success), 2);
    EXPECT_EQ(Haptics::Count(Haptics::Pulse::Failure), 1);
    EXPECT_EQ(Haptics::Count(Haptics::Pulse::Light), 0);
    EXPECT_EQ(Log::CountExact("Haptic pulse: success"), 2u);
    EXPECT_EQ(Log::CountExact("Haptic pulse: failure"), 1u);
    // The last entry captured comes from the Failure pulse played above.
    EXPECT_EQ(Log::Captured().back().Level, Engine::LogLevel::Debug)
        << "pulses stay off the console by default";

    Haptics::SetEnabled(false);
    EXPECT_FALSE(Haptics::IsEnabled());
    Haptics::Play(Haptics::Pulse::Failure);
    // Still 1 from before the switch-off: a pulse played while off is neither counted nor logged.
    EXPECT_EQ(Haptics::Count(Haptics::Pulse::Failure), 1);
    EXPECT_EQ(Log::CountExact("Haptic pulse: failure"), 1u);

    // The switch outlives this test, so it goes back on, the state the first check expects.
    Haptics::SetEnabled(true);
    Haptics::ResetCounts();
    EXPECT_EQ(Haptics::Count(Haptics::Pulse::Success), 0);
}
