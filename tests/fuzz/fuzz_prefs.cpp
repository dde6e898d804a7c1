// Fuzzes the preferences file reader: any bytes as the text of <dataDir>/prefs.json. Every input goes
// through the decoder in memory and must write out and read back the same; one input in 64 also takes
// the whole path through a real folder (opened as the next start would open it, an unreadable file
// moved aside, changed, flushed, reopened).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"

namespace fs = std::filesystem;
namespace Prefs = Engine::Prefs;

namespace
{
void Require(bool ok)
{
    if (!ok) __builtin_trap();
}

void ThroughAFolder(const fs::path& dir, const uint8_t* data, size_t size)
{
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        fs::remove(e.path(), ec);
    std::ofstream(dir / "prefs.json", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    Require(Prefs::Open(dir.string())); // no one else holds this folder
    const std::string s = Prefs::GetString("Lang", "en");
    Prefs::SetString("fuzz", s);
    Require(Prefs::Flush());
    Prefs::ResetForTests();
    Require(Prefs::Open(dir.string()));
    Require(Prefs::GetString("fuzz") == s);
    Prefs::ResetForTests();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fs::path dir = []
    {
        Engine::Log::SetConsoleEnabled(false);
        // Memory-backed when there is one.
        const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path d = base / ("tarsel-fuzz-prefs-" + std::to_string(::getpid()));
        fs::create_directories(d);
        std::atexit(
            []
            {
                std::error_code ec;
                fs::remove_all(dir, ec);
            });
        return d;
    }();
    Engine::Log::ClearCapture();
    Prefs::ResetForTests();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (Prefs::LoadFileText(text))
    {
        const int64_t i = Prefs::GetInt("SFXOnOff", 1);
        const float f = Prefs::GetFloat("SOUND_VOLUME", 1.0f);
        const std::string once = Prefs::FileText();
        Prefs::ResetForTests();
        Require(Prefs::LoadFileText(once));
        Require(Prefs::FileText() == once);
        Require(Prefs::GetInt("SFXOnOff", 1) == i);
        const float back = Prefs::GetFloat("SOUND_VOLUME", 1.0f);
        Require(back == f || (back != back && f != f));
    }
    Prefs::ResetForTests();
    // A cheap hash of the input picks the ones that also take the folder path.
    uint32_t h = 2166136261u;
    for (size_t k = 0; k < size; ++k)
        h = (h ^ data[k]) * 16777619u;
    if (h % 64 == 0) ThroughAFolder(dir, data, size);
    return 0;
}
