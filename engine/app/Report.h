// The run report written by `--report FILE` at exit: the loop's own figures plus sections that
// other rooms add. Providers run once, when the report is written, so they can read final state.
#pragma once

#include <functional>
#include <string_view>

#include "engine/core/Json.h"

namespace Engine::Report
{
/// The JSON object of a section, made on first use ("match", "pickups", ...).
Json& Section(std::string_view name);
/// Adds a function that fills in figures just before the report is written (added once per name).
void AddProvider(std::string_view name, std::function<void(Json& report)> provider);
/// The whole report as it stands (providers not run).
Json& Root();
/// Runs the providers and returns the report.
Json Build();
void Clear();
} // namespace Engine::Report
