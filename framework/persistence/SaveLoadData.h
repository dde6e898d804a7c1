// Text and JSON resources shipped with the application. A resource is named by its file name without
// extension ("Locale_en") and found anywhere below the resource folder (the content folder unless a
// test sets another). Only .json, .txt and .bytes files are resources; names never reach outside.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "framework/core/Json.h"

namespace Pelorin::SaveLoadData
{
/// The folder searched for resources.
const std::string& ResourceRoot();
void SetResourceRoot(std::string folder);

/// Largest resource read (language files and other texts); a bigger file is refused with an error.
constexpr std::uintmax_t MaxResourceBytes = 8u << 20;
/// The text of the resource `FileName`, or nullopt when there is none (or it is over MaxResourceBytes).
std::optional<std::string> LoadTextFileFromRes(std::string_view FileName);

/// The resource parsed as JSON into T; nullopt when the text is missing or empty, and (after an
/// error naming the resource) when it is not JSON of T's shape.
template <typename T> std::optional<T> LoadObjectFromJSONRes(std::string_view FileName)
{
    auto text = LoadTextFileFromRes(FileName);
    if (!text || text->empty()) return std::nullopt;
    std::string error;
    auto j = JsonRead::Parse(*text, &error);
    if (!j)
    {
        Engine::Log::Error(error, FileName);
        return std::nullopt;
    }
    try
    {
        return j->template get<T>();
    }
    catch (const std::exception& e)
    {
        Engine::Log::Error(e.what(), FileName);
        return std::nullopt;
    }
}
} // namespace Pelorin::SaveLoadData
