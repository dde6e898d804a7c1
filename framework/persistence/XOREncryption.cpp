/*
 * Scrambles text with a repeating key and carries it as Base64, since the raw result can hold any
 * byte value. Encrypt and Decrypt share Encode and differ in the order of the steps.
 */
#include "framework/persistence/XOREncryption.h"

#include "engine/core/Log.h"
#include "framework/core/Base64.h"

namespace Pelorin::XOREncryption
{

void Encode(std::string& data, std::string_view key)
{
    if (key.empty()) return;
    const std::size_t n = key.size();
    // With key byte 0x6B, 0x41 becomes 0x2A, and a second pass turns 0x2A back into 0x41.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = char(uint8_t(data[i]) ^ uint8_t(key[i % n]));
}

std::string Encrypt(std::string_view value, std::string_view key)
{
    if (key.empty())
    {
        Engine::Log::Error("[ERROR] Encryption key is empty!", "XOREncryption");
        return {};
    }
    std::string bytes(value);
    Encode(bytes, key);
    return Base64::Encode(bytes);
}

std::optional<std::string> Decrypt(std::string_view value, std::string_view key)
{
    if (key.empty()) return std::nullopt;
    auto bytes = Base64::Decode(value);
    if (!bytes) return std::nullopt;
    Encode(*bytes, key);
    return bytes;
}

} // namespace Pelorin::XOREncryption
