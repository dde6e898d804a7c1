// Repeating-key XOR over UTF-8 bytes, carried as standard Base64 text: the scrambling of saved records.
// It keeps casual edits out of the saves; it is not protection against a determined reader.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Pelorin::XOREncryption
{
/// data[i] ^= key[i mod key length]. Its own inverse. An empty key leaves the data unchanged.
void Encode(std::string& data, std::string_view key);
/// UTF-8 text -> scrambled -> Base64. An empty key yields the empty text and logs an error.
std::string Encrypt(std::string_view value, std::string_view key);
/// Base64 -> unscrambled bytes (the UTF-8 text). Invalid Base64 or an empty key yield nullopt
/// (logged by the caller, who knows which record it was).
std::optional<std::string> Decrypt(std::string_view value, std::string_view key);
} // namespace Pelorin::XOREncryption
