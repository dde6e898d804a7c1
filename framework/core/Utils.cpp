/*
 * Opens web and store pages through the device layer, using values from the framework settings,
 * and offers an XOR transform for text.
 */
#include "framework/core/Utils.h"

#include "engine/core/Log.h"
#include "engine/device/Device.h"
#include "framework/core/FrameworkSettings.h"

namespace Pelorin::Utils
{

void OpenURL(const std::string& url, const std::string& /*pageTitle*/) { Engine::Device::OpenUrl(url); }

std::string GameStoreUrl() { return "market://details?id=" + FrameworkSettings::Get().StoreAppId; }

void OpenGameStoreUrl() { OpenURL(GameStoreUrl()); }

void OpenTermsAndPrivacyUrl()
{
    const std::string& url = FrameworkSettings::Get().PrivacyPolicyUrl;
    if (url.empty())
    {
        Engine::Log::Warning("No privacy policy page is configured", "Utils");
        return;
    }
    OpenURL(url);
}

std::u16string XorEncryption(std::u16string_view EncryptMe, int Key)
{
    std::u16string r(EncryptMe);
    // Only the low 16 bits count, so key 0x10041 acts as 0x0041 and turns 0x61 into 0x20. Applying
    // the same key again restores the text.
    const char16_t k = char16_t(unsigned(Key) & 0xFFFFu);
    for (char16_t& c : r) c = char16_t(c ^ k);
    return r;
}

} // namespace Pelorin::Utils
