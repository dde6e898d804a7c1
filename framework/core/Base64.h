// Base64 text for binary data: the standard alphabet with "=" padding (RFC 4648 section 4) and the
// URL-safe alphabet used inside web tokens (section 5).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Pelorin::Base64
{
/// Standard alphabet, padded with "=", no line breaks.
std::string Encode(std::string_view bytes);
/// Strict standard decoding: the length is a multiple of 4, "=" only as the last one or two
/// characters, no white space. Anything else yields nullopt.
std::optional<std::string> Decode(std::string_view text);
/// URL-safe alphabet ("-" and "_"); missing "=" padding is filled in first. Invalid text yields nullopt.
std::optional<std::string> DecodeUrl(std::string_view text);
} // namespace Pelorin::Base64
