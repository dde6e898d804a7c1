#include "framework/core/Constants.h"

namespace Pelorin::Constants
{

std::string LangCode(Lang lang)
{
    switch (lang)
    {
    case Lang::en: return "en";
    case Lang::ru: return "ru";
    default: break;
    }
    // An unknown number read from the store still names a (missing) file: the number itself.
    return std::to_string(static_cast<int>(lang));
}

bool TryParseLang(std::string_view code, Lang& out)
{
    if (code == "en")
    {
        out = Lang::en;
        return true;
    }
    if (code == "ru")
    {
        out = Lang::ru;
        return true;
    }
    return false;
}

} // namespace Pelorin::Constants
