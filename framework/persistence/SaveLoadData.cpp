/*
 * Finds a named text resource by walking the resource folder and returns its bytes.
 * LoadTextFileFromRes checks the name, lets Find pick the file, and then checks the size before
 * reading. The folder is shared state behind Root, and each load walks it again, so a new root
 * takes effect at the next call.
 */
#include "framework/persistence/SaveLoadData.h"

#include "engine/core/ContentDir.h"
#include "engine/core/Log.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace Pelorin::SaveLoadData
{
namespace fs = std::filesystem;

namespace
{
std::string& Root()
{
    static std::string root = Engine::ContentDir();
    return root;
}

bool IsResourceExtension(const fs::path& p)
{
    const std::string e = p.extension().string();
    return e == ".json" || e == ".txt" || e == ".bytes";
}

/// The first matching file in path order, so the choice never depends on directory listing order.
std::optional<fs::path> Find(std::string_view name)
{
    std::error_code ec;
    std::optional<fs::path> best;
    // The error_code forms of the constructor and of increment keep file system errors from
    // throwing; an error ends the walk, and the best match so far is returned.
    fs::recursive_directory_iterator it(Root(), fs::directory_options::skip_permission_denied, ec), end;
    for (; !ec && it != end; it.increment(ec))
    {
        const fs::path& p = it->path();
        // The stem drops only the last extension, so "a.b.json" is found as "a.b".
        if (!IsResourceExtension(p) || p.stem().string() != name) continue;
        std::error_code fe;
        if (!it->is_regular_file(fe)) continue;
        if (!best || p < *best) best = p;
    }
    return best;
}
} // namespace

const std::string& ResourceRoot()
{
    return Root();
}
void SetResourceRoot(std::string folder)
{
    Root() = std::move(folder);
}

std::optional<std::string> LoadTextFileFromRes(std::string_view FileName)
{
    // A resource name is a bare file name: no folders, so a name can never point outside.
    if (FileName.empty() || FileName.find_first_of("/\\") != std::string_view::npos || FileName == "." ||
        FileName == "..")
        return std::nullopt;
    auto path = Find(FileName);
    if (!path) return std::nullopt;
    std::error_code ec;
    // The limit is 8 * 1048576 = 8388608 bytes, and a file of exactly that size is still read. If
    // the size can't be determined, opening the file decides.
    if (const auto size = fs::file_size(*path, ec); !ec && size > MaxResourceBytes)
    {
        Engine::Log::Error("[ERROR] Resource " + path->string() + " has " + std::to_string(size) +
                           " bytes; at most " + std::to_string(MaxResourceBytes) + " are read");
        return std::nullopt;
    }
    std::ifstream in(*path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace Pelorin::SaveLoadData
