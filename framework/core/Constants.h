// Constant tables shared by the framework: languages, preference keys and item types.
#pragma once

#include <string>
#include <string_view>

namespace Pelorin::Constants
{

/// Languages of the texts. Saved under "Lang" as the number; the code ("en", "ru") names the language files.
enum class Lang : int
{
    en = 0,
    ru = 1,
    NUM = 2 ///< count of languages
};

/// The code of a language ("en", "ru"); a value outside the known languages gives its number as text.
std::string LangCode(Lang lang);
/// The language named exactly by `code` ("en", "ru"); false for any other text.
bool TryParseLang(std::string_view code, Lang& out);

/// Preference keys of the framework.
namespace UserPrefKeys
{
inline constexpr std::string_view User = "USER_PROFILE";
inline constexpr std::string_view UserEKey = "WA320XTPC";
inline constexpr std::string_view Lang = "Lang";
inline constexpr std::string_view VisitedTime = "VisitedTime";
inline constexpr std::string_view LastActiveTime = "LastActiveTime";
} // namespace UserPrefKeys

/// Item types the framework itself treats specially.
namespace ItemTypes
{
inline constexpr std::string_view Resource = "Resource";
inline constexpr std::string_view Powerup = "Powerup";
inline constexpr std::string_view Skin = "Skin";
inline constexpr std::string_view LootBox = "LootBox";
} // namespace ItemTypes

} // namespace Pelorin::Constants
