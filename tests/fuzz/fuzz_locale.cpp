// Fuzzes the language file reader: any text as a shipped language file, read the way start-up and a
// language change read it, then looked up and turned into time postfixes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "framework/core/TimerFormat.h"
#include "framework/locale/Locale.h"
#include "framework/locale/LocaleData.h"
#include "framework/persistence/SaveLoadData.h"

namespace P = Pelorin;
namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fs::path dir = []
    {
        Engine::Log::SetConsoleEnabled(false);
        fs::path d = fs::temp_directory_path() / ("pelorin-fuzz-locale-" + std::to_string(::getpid()));
        fs::create_directories(d);
        P::SaveLoadData::SetResourceRoot(d.string());
        return d;
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    Engine::Log::ClearCapture();

    // The record reader alone.
    if (auto j = P::JsonRead::Parse(text))
    {
        try
        {
            const P::LocaleData d = j->get<P::LocaleData>();
            for (const auto& e : d.Data)
                (void)e.LString.size();
            (void)d.GetFileName(true);
        }
        catch (const std::exception&)
        {
        }
    }

    // The component's start-up and change routines over the same text as both language files: a world
    // per input is slow, so one input in 256 (by a hash of its bytes) takes this path.
    uint32_t h = 2166136261u;
    for (size_t k = 0; k < size; ++k)
        h = (h ^ data[k]) * 16777619u;
    if (h % 256 != 0) return 0;
    std::ofstream(dir / "Locale_en.json", std::ios::binary | std::ios::trunc) << text;
    std::ofstream(dir / "Locale_ru.json", std::ios::binary | std::ios::trunc) << text;
    Engine::Prefs::ResetForTests();
    Engine::Prefs::SetInt("Lang", size % 3); // en, ru, and a number naming no language
    Engine::World::Reset();
    P::Locale* loc = Engine::GameObject::Create("Locale")->AddComponent<P::Locale>();
    loc->Init();
    for (int i = 0; i < 4; ++i)
        Engine::World::Get().Step(1.0f / 60.0f);
    loc->ChangeLanguage(P::Constants::Lang::ru);
    for (int i = 0; i < 3; ++i)
        Engine::World::Get().Step(1.0f / 60.0f);
    (void)P::Locale::GetText("SID_BUY");
    (void)P::Locale::GetText(text.substr(0, 64));
    (void)P::TimerFormat::ShortTime(93784.0);
    P::TimerFormat::SetTimePostfixes({"d", "h", "m", "s"});
    Engine::World::Reset();
    return 0;
}
