// Internal helper of the meta frameworks: reads a JSON configuration asset by address. Promises
// nothing beyond this folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/Json.h"

namespace Pelorin::Detail
{

/// The parsed asset, or none with one problem appended ("<address> could not be read" or
/// "<address> is not valid JSON: <reason>").
std::optional<Json> ReadConfigAsset(std::string_view address, std::vector<std::string>& problems);

/// Logs every problem as "[ERROR] Configuration: <address>: <problem>".
void LogConfigProblems(std::string_view address, const std::vector<std::string>& problems);

} // namespace Pelorin::Detail
