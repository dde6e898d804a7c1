// Fuzzes the readers of saved player state: enciphered records (Base64, XOR, JSON into records),
// plain older saves, the visit-hour histogram and the date-time text form.
//
// Input: the first byte picks where the rest goes; the rest is the stored text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "framework/items/ItemStore.h"
#include "framework/persistence/Persistence.h"
#include "framework/persistence/XOREncryption.h"

namespace P = Pelorin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool once = [] {
        Engine::Log::SetConsoleEnabled(false);
        return true;
    }();
    (void)once;
    if (size == 0) return 0;
    Engine::Prefs::ResetForTests();
    Engine::Log::ClearCapture();
    Engine::Prefs::SetString("WA320XTPC", "0f8fad5b-d9cb-469f-a165-70867728950e");
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

    switch (data[0] % 5)
    {
    case 0: // the stored enciphered text itself
        Engine::Prefs::SetString("K_cr", text);
        break;
    case 1: // any JSON text, enciphered under the install's key as a save would be
        Engine::Prefs::SetString("K_cr", P::XOREncryption::Encrypt(text, P::Persistence::CryptoKey()));
        break;
    case 2: // an older plain save
        Engine::Prefs::SetString("K", text);
        break;
    case 3:
        Engine::Prefs::SetString("VisitedTime", text);
        break;
    default:
        Engine::Prefs::SetString("LastActiveTime", text);
        break;
    }

    (void)P::Persistence::GetEncrypted<int>("K", 0);
    (void)P::Persistence::GetEncrypted<bool>("K", false);
    (void)P::Persistence::GetEncrypted<P::Item>("K", P::Item{});
    auto store = P::Persistence::GetEncrypted<std::optional<P::ItemStore>>("K", std::nullopt);
    if (store) P::Persistence::SaveEncrypted("K", *store); // whatever was read can be written again

    const int hour = P::Persistence::GetMostVisitedTime();
    if (hour < 0 || hour > 23) __builtin_trap();
    (void)P::Persistence::GetLastActiveTime();
    (void)P::Persistence::GetTimeFromPersist(text);
    P::Persistence::AddVisitedTime(Engine::DateTime{});
    (void)P::XOREncryption::Decrypt(text, "k");
    return 0;
}
