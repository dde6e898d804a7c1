/*
 * Loads a configuration asset as text and parses it, collecting failures as messages rather than
 * throwing or logging them itself. Logging is a separate step the caller takes with the gathered
 * list.
 */
#include "framework/meta/ConfigAssetReader.h"

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"

namespace Pelorin::Detail
{

std::optional<Json> ReadConfigAsset(std::string_view address, std::vector<std::string>& problems)
{
    std::string text;
    if (!Engine::Assets::LoadText(address, text))
    {
        problems.push_back(std::string(address) + " could not be read");
        return std::nullopt;
    }
    std::string why;
    auto parsed = JsonRead::Parse(text, &why);
    // On a parse failure, parsed is already empty and is returned as it is; earlier problems in
    // the list are kept.
    if (!parsed) problems.push_back(std::string(address) + " is not valid JSON: " + why);
    return parsed;
}

void LogConfigProblems(std::string_view address, const std::vector<std::string>& problems)
{
    for (const std::string& p : problems)
        Engine::Log::Error("[ERROR] Configuration: " + std::string(address) + ": " + p, address);
}

} // namespace Pelorin::Detail
