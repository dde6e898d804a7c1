/*
 * Finds files by address in a catalog of the content folder and loads text, JSON, sprites, clips
 * and template instances. Loaders that need a file go through Resolve, which scans the folder on
 * first use. The asynchronous forms wrap their work in closures queued in Pending, and Pump,
 * hooked into the world's BeforeUpdate phase, runs them on a later frame. Everything shared sits
 * in one static Catalog used without a lock, so calls must come from one thread.
 */
#include "engine/assets/Assets.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>

#include "engine/components/Rendering.h"
#include "engine/core/ContentDir.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/RenderServer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace fs = std::filesystem;

namespace Engine::Assets
{
namespace
{
// ByAddress has to stay an ordered map: FilesIn reads a folder as the run of neighbouring keys
// that share its prefix.
struct Catalog
{
    std::string Root;
    bool bScanned = false;
    std::map<std::string, std::string, std::less<>> ByAddress; ///< relative path, path without extension
    std::map<std::string, std::string, std::less<>> ByStem;
    std::set<std::string, std::less<>> AmbiguousStems;
    // Holds the missing addresses and the "ambiguous:" keys already logged, so that each message
    // appears once.
    std::set<std::string, std::less<>> Reported;
    std::map<std::string, SpriteAtlas, std::less<>> Atlases;
    std::vector<std::function<bool()>> Pending; ///< returns true when finished
    int64_t LastPumpFrame = -1;
    uint64_t Activity = 0; ///< loads asked for plus loads completed
};

Catalog& C()
{
    static Catalog c;
    // An empty Root means none is chosen, so SetContentRoot("") brings back ContentDir() on the
    // next access.
    if (c.Root.empty())
    {
        c.Root = ContentDir();
    }
    return c;
}

void Scan()
{
    Catalog& c = C();
    if (c.bScanned) return;
    // Set before the work, so a missing folder is logged once and not at each Resolve;
    // SetContentRoot clears it.
    c.bScanned = true;
    c.ByAddress.clear();
    c.ByStem.clear();
    c.AmbiguousStems.clear();
    std::error_code ec;
    if (!fs::is_directory(c.Root, ec))
    {
        Log::Error("Content folder not found: " + c.Root);
        return;
    }
    // The error_code overloads report failures without throwing. An error while opening or
    // advancing ends the walk, and the files indexed until then stay usable.
    for (auto it = fs::recursive_directory_iterator(c.Root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    {
        if (!it->is_regular_file(ec)) continue;
        fs::path p = it->path();
        std::string rel = fs::relative(p, c.Root, ec).generic_string();
        std::string full = p.string();
        c.ByAddress[rel] = full;
        std::string noExt = (fs::path(rel).parent_path() / p.stem()).generic_string();
        // A file Art/x.png gets the keys "Art/x.png" and "Art/x". emplace leaves an existing key
        // alone, so with Art/x.wav beside it "Art/x" stays with whichever file the walk met first.
        c.ByAddress.emplace(noExt, full);
        std::string stem = p.stem().string();
        // Sidecars (x.atlas.json, x.sprite.json) never shadow the image they describe.
        if (p.extension() == ".json" && (stem.ends_with(".atlas") || stem.ends_with(".sprite"))) continue;
        // The first file met keeps the stem and later ones only mark it ambiguous: A/x.png
        // followed by B/x.png leaves "x" at A/x.png. Directory order is unspecified, so the winner
        // can differ between machines.
        if (auto s = c.ByStem.find(stem); s != c.ByStem.end() && s->second != full)
            c.AmbiguousStems.insert(stem);
        else
            c.ByStem[stem] = full;
    }
}

void ReportMissing(std::string_view address, std::string_view what)
{
    Catalog& c = C();
    std::string key(address);
    // The key is the address alone, so a second failure of the same address for another reason
    // stays silent.
    if (c.Reported.insert(key).second)
        Log::Error("Asset not found: '" + key + "'" + (what.empty() ? "" : " (" + std::string(what) + ")"));
}

bool ReadFile(const std::string& path, std::string& out)
{
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::ostringstream ss;
    // An empty file still succeeds: inserting nothing sets the fail bit of ss only, and str() then
    // gives an empty string.
    ss << f.rdbuf();
    out = ss.str();
    return true;
}

void DropPending()
{
    // The closures are dropped without being run, so handles still held for them keep bDone false.
    C().Pending.clear();
}

void EnsurePumpHook()
{
    static bool done = false;
    if (done) return;
    done = true;
    World::Get().AddHook(World::Phase::BeforeUpdate, &Pump);
    World::Get().AddHook(World::Phase::Reset, &DropPending);
}

// Queues work and returns the handle it will fill. The closure shares ownership of the handle, so
// the load is carried out even if the caller lets go of it.
template <typename T> AssetHandle<T> Enqueue(std::string_view address, std::function<bool(T&)> work)
{
    EnsurePumpHook();
    auto h = std::make_shared<AssetOperation<T>>();
    h->Address = address;
    ++C().Activity;
    // A load asked for in frame 10 is put back by each Pump while the count is 10 or less, and
    // runs at the first Pump that sees 11.
    int64_t frame = Time::FrameCount();
    C().Pending.push_back(
        [work, frame, h]() mutable
        {
            // Completes on a later frame than the one that asked.
            if (Time::FrameCount() <= frame) return false;
            // bDone is set after Result and bSucceeded, so anything that looks at the handle while
            // work runs still finds it waiting.
            h->bSucceeded = work(h->Result);
            h->bDone = true;
            h.reset();
            return true;
        });
    return h;
}
} // namespace

void SetContentRoot(const std::string& dir)
{
    // The address maps are rebuilt by the next Scan. Pending is left alone, so loads queued
    // earlier resolve against the new root when they run.
    Catalog& c = C();
    c.Root = dir;
    c.bScanned = false;
    c.Reported.clear();
    c.Atlases.clear();
}

const std::string& ContentRoot()
{
    return C().Root;
}

std::string Resolve(std::string_view address)
{
    Scan();
    Catalog& c = C();
    // Path keys win over stems. A file x.png directly in the root has the path key "x", so that
    // address finds it without an ambiguity warning even if other folders hold an x too.
    if (auto it = c.ByAddress.find(address); it != c.ByAddress.end()) return it->second;
    if (c.AmbiguousStems.count(address))
    {
        // The prefix keeps this warning apart from a missing-asset entry for the same address in
        // the shared set.
        std::string key = "ambiguous:" + std::string(address);
        if (c.Reported.insert(key).second)
            Log::Warning("Asset address '" + std::string(address) +
                         "' matches several files; using the first");
    }
    if (auto it = c.ByStem.find(address); it != c.ByStem.end()) return it->second;
    return {};
}

namespace
{
std::optional<Sprite> LoadSpriteImpl(std::string_view address, bool report);
}

bool Exists(std::string_view address)
{
    // Checking an atlas entry loads and caches the atlas if it is not in memory yet, so this can
    // cost far more than a lookup.
    if (auto open = address.find('['); open != std::string_view::npos && address.back() == ']')
        return LoadSpriteImpl(address, false).has_value();
    return !Resolve(address).empty();
}

bool LoadText(std::string_view address, std::string& out)
{
    std::string path = Resolve(address);
    std::error_code ec;
    // An empty path counts as size 0 and falls through to the missing report below. A file of
    // exactly 16777216 bytes is still read. When the size cannot be had, ec is set and reading is
    // tried anyway.
    if (const auto size = path.empty() ? 0 : fs::file_size(path, ec); !ec && size > MaxTextBytes)
    {
        Log::Error("[ERROR] Asset '" + std::string(address) + "' has " + std::to_string(size) +
                   " bytes; texts of at most " + std::to_string(MaxTextBytes) + " are read");
        return false;
    }
    if (path.empty() || !ReadFile(path, out))
    {
        ReportMissing(address, "text");
        return false;
    }
    return true;
}

bool LoadJson(std::string_view address, Json& out)
{
    std::string text, error;
    if (!LoadText(address, text)) return false;
    if (!ParseJson(text, out, &error))
    {
        Log::Error("Asset '" + std::string(address) + "' is not valid JSON: " + error);
        return false;
    }
    return true;
}

std::optional<Sprite> LoadSprite(std::string_view address)
{
    return LoadSpriteImpl(address, true);
}

namespace
{
std::optional<Sprite> LoadSpriteImpl(std::string_view address, bool report)
{
    Catalog& c = C();
    auto open = address.find('[');
    if (open != std::string_view::npos && address.size() > open + 1 && address.back() == ']')
    {
        std::string_view atlasName = address.substr(0, open);
        // For "UI[Play]", open is 2 and the size 8, so the name starts at 3 and has 8 - 2 - 2 = 4
        // characters.
        std::string_view spriteName = address.substr(open + 1, address.size() - open - 2);
        auto it = c.Atlases.find(atlasName);
        if (it == c.Atlases.end())
        {
            std::string path = Resolve(atlasName);
            // Files that differ only in extension share the key without it, so "Art/UI" may lead
            // to Art/UI.wav. Asking again for "Art/UI.png" picks the image; if there is none, the
            // first path is kept.
            if (path.empty() || !path.ends_with(".png"))
            {
                std::string alt = Resolve(std::string(atlasName) + ".png");
                if (!alt.empty()) path = alt;
            }
            if (path.empty())
            {
                if (report) ReportMissing(address, "atlas");
                return std::nullopt;
            }
            // Cached under the name as written, so "UI" and "Art/UI" make two entries even for one
            // file. The entry stays until SetContentRoot, whatever LoadAtlas returned, and is not
            // loaded again.
            it = c.Atlases.emplace(std::string(atlasName), Render::Server().LoadAtlas(path)).first;
        }
        if (auto s = it->second.Find(spriteName)) return s;
        if (report) ReportMissing(address, "sprite in atlas");
        return std::nullopt;
    }
    std::string path = Resolve(address);
    if (path.empty())
    {
        if (report) ReportMissing(address, "sprite");
        return std::nullopt;
    }
    Sprite s = Render::Server().LoadSprite(path);
    if (!s.Texture)
    {
        if (report) ReportMissing(address, "unreadable image");
        return std::nullopt;
    }
    return s;
}
} // namespace

ClipId LoadClip(std::string_view address)
{
    std::string path = Resolve(address);
    if (path.empty())
    {
        ReportMissing(address, "audio clip");
        return {};
    }
    // The audio server looks clips up by path, so different addresses of one file share a single
    // id.
    return AudioServer::LoadClip(path);
}

AssetHandle<Sprite> LoadSpriteAsync(std::string_view address)
{
    // A sprite of an atlas already in memory needs no work: its handle is done before it is returned,
    // so a routine awaiting it goes on in the same frame.
    if (auto open = address.find('['); open != std::string_view::npos && address.back() == ']')
        if (C().Atlases.count(address.substr(0, open)))
        {
            auto h = std::make_shared<AssetOperation<Sprite>>();
            h->Address = address;
            // Counts the request only: this load never enters Pending, so Pump adds nothing for
            // its completion.
            ++C().Activity;
            if (auto s = LoadSprite(address))
            {
                h->Result = *s;
                h->bSucceeded = true;
            }
            h->bDone = true;
            return h;
        }
    // The work runs on a later frame, when the characters behind the caller's view may be gone, so
    // the closure owns a copy. The loaders below do the same.
    std::string a(address);
    return Enqueue<Sprite>(address,
                           [a](Sprite& out)
                           {
                               auto s = LoadSprite(a);
                               if (s) out = *s;
                               return s.has_value();
                           });
}

// Asynchronous here means deferred: the file is read inside Pump, on the thread that calls it, and
// takes its time from that frame.
AssetHandle<std::string> LoadTextAsync(std::string_view address)
{
    std::string a(address);
    return Enqueue<std::string>(address, [a](std::string& out) { return LoadText(a, out); });
}

AssetHandle<std::string> LoadTemplateAsync(std::string_view address)
{
    std::string a(address);
    return Enqueue<std::string>(address,
                                [a](std::string& out)
                                {
                                    // Checked on completion, so a template registered after the
                                    // request but before that frame still counts.
                                    if (!Templates::Exists(a))
                                    {
                                        ReportMissing(a, "template");
                                        return false;
                                    }
                                    out = a;
                                    return true;
                                });
}

AssetHandle<Ref<GameObject>> InstantiateAsync(std::string_view address, Transform* parent)
{
    std::string a(address);
    Ref<GameObject> parentRef(parent ? &parent->GetGameObject() : nullptr);
    // A null parentRef alone could mean that no parent was asked for or that it was destroyed;
    // this flag tells the two apart, so an orphan is not created at the top level.
    bool hadParent = parent != nullptr;
    return Enqueue<Ref<GameObject>>(address,
                                    [a, parentRef, hadParent](Ref<GameObject>& out)
                                    {
                                        if (!Templates::Exists(a))
                                        {
                                            ReportMissing(a, "template");
                                            return false;
                                        }
                                        if (hadParent && !parentRef)
                                            return false; // the parent went away meanwhile
                                        out = Templates::Instantiate(a, parentRef ? &parentRef->GetTransform()
                                                                                  : nullptr);
                                        return static_cast<bool>(out);
                                    });
}

void ReleaseInstance(GameObject* instance)
{
    Destroy(instance);
}

namespace
{
/// Full paths of the files under `folders` whose extension is one of `extensions`, largest first
/// (ties by path), each once.
std::vector<std::string> FilesIn(const std::vector<std::string>& folders,
                                 std::initializer_list<const char*> extensions)
{
    Scan();
    const Catalog& c = C();
    std::vector<std::pair<std::uintmax_t, std::string>> found;
    std::set<std::string> seen;
    for (const std::string& folder : folders)
    {
        // The closing slash keeps "Art" from matching "Art2/x.png". An empty folder name gives an
        // empty prefix, which covers the whole catalog.
        const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
        for (auto it = c.ByAddress.lower_bound(prefix);
             it != c.ByAddress.end() && it->first.starts_with(prefix); ++it)
        {
            const std::string ext = fs::path(it->second).extension().string();
            bool wanted = false;
            for (const char* e : extensions)
                wanted = wanted || ext == e;
            // Each file can appear under two keys, with and without extension, and the folders may
            // overlap; seen lets it through once.
            if (!wanted || !seen.insert(it->second).second) continue;
            std::error_code ec;
            const std::uintmax_t size = fs::file_size(it->second, ec);
            // A file whose size cannot be read counts as 0 and sorts to the end.
            found.emplace_back(ec ? 0 : size, it->second);
        }
    }
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b)
              { return a.first != b.first ? a.first > b.first : a.second < b.second; });
    std::vector<std::string> paths;
    for (auto& f : found)
        paths.push_back(std::move(f.second));
    return paths;
}
} // namespace

void PreloadImages(const std::vector<std::string>& folders)
{
    for (const std::string& path : FilesIn(folders, {".png", ".jpg", ".jpeg"}))
        RenderServer::PreloadImage(path);
}

void PreloadSounds(const std::vector<std::string>& folders)
{
    // Only WAV is listed because PreloadClip ignores paths with another ending.
    for (const std::string& path : FilesIn(folders, {".wav"}))
        AudioServer::PreloadClip(path);
}

void Pump()
{
    Catalog& c = C();
    if (c.Pending.empty()) return;
    std::vector<std::function<bool()>> work;
    // Work may queue further loads, which would invalidate iterators over Pending. Swapping the
    // list out first keeps the loop valid, and new loads wait for the next Pump.
    work.swap(c.Pending);
    for (auto& w : work)
        if (!w())
            c.Pending.push_back(std::move(w));
        else
            ++c.Activity;
}

int Pending()
{
    // While Pump is running, the batch taken out is not counted, except for loads already put
    // back.
    return static_cast<int>(C().Pending.size());
}

uint64_t LoadActivity()
{
    // A queued load adds one when asked for and one when it completes, failed or not, so three of
    // them raise the count by six.
    return C().Activity;
}

} // namespace Engine::Assets
