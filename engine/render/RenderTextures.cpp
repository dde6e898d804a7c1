// Render server: textures, the shared atlas pages small images and glyphs are packed into, and the
// json sidecars of sprites and sprite sheets.
#include "engine/core/Background.h"
#include "engine/core/ContentDir.h"
#include "engine/render/RenderServer.h"

#include "engine/render/internal/RenderImpl.h"

#include <SDL.h>
#include <SDL_image.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <utility>

namespace Engine
{

using namespace RenderInternal;
using Json = nlohmann::json;

namespace
{
// An empty file still succeeds with an empty string, which the json parse in the callers then
// rejects. False means the file could not be opened.
bool ReadTextFile(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

// The error_code overload reports a bad path or a denied lookup as false instead of throwing. A
// directory counts as no file.
bool FileExists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

/// `X.png` -> `X` + suffix; a name without the extension keeps its whole name.
std::string SidecarPath(const std::string& imagePath, const char* suffix)
{
    // Just the last extension goes: `ui/hero.png` with `.sprite.json` gives `ui/hero.sprite.json`,
    // and `a.b.png` gives `a.b.sprite.json`.
    std::filesystem::path p(imagePath);
    if (p.has_extension()) p.replace_extension();
    return p.string() + suffix;
}

// A missing key and a value of another type both give the fallback, without a warning. Range
// checks are left to the caller.
float NumberOr(const Json& obj, const char* key, float fallback)
{
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_number()) return fallback;
    return it->get<float>();
}

/// Reads `count` numbers from obj[key] when it is an array of exactly that many numbers.
bool ReadNumbers(const Json& obj, const char* key, float* out, size_t count, bool& malformed)
{
    // A missing key returns false without touching `malformed`, since these keys are optional. A
    // key that is present but has the wrong shape sets it, so that the caller can warn once for
    // the whole entry.
    auto it = obj.find(key);
    if (it == obj.end()) return false;
    if (!it->is_array() || it->size() != count)
    {
        malformed = true;
        return false;
    }
    // Every element is checked before the first is written, so `out` is either filled completely
    // or left untouched.
    for (size_t i = 0; i < count; ++i)
        if (!(*it)[i].is_number())
        {
            malformed = true;
            return false;
        }
    for (size_t i = 0; i < count; ++i)
        out[i] = (*it)[i].get<float>();
    return true;
}

/// Pivot, border and ppu keys shared by sprite and atlas entries.
void ReadSpriteExtras(const Json& obj, float sheetPpu, Sprite& s, bool& malformed)
{
    // Left uninitialised on purpose: the values are read only after ReadNumbers has filled both.
    // The same holds for `border`. When a read fails, the sprite keeps the pivot or border it came
    // with.
    float pivot[2];
    if (ReadNumbers(obj, "pivot", pivot, 2, malformed)) s.Pivot = {pivot[0], pivot[1]};
    float border[4];
    if (ReadNumbers(obj, "border", border, 4, malformed))
        for (int i = 0; i < 4; ++i)
            s.Border[i] = std::max(0.0f, border[i]);
    // An entry without its own ppu takes the sheet's. Zero or a negative number counts as
    // malformed and leaves PixelsPerUnit as it was, so a scale by it cannot divide by zero on
    // account of the json.
    float ppu = NumberOr(obj, "ppu", sheetPpu);
    if (ppu > 0)
        s.PixelsPerUnit = ppu;
    else
        malformed = true;
}
} // namespace

// ---- Pages and entries -------------------------------------------------------------------------------

const RenderServer::Impl::TextureEntry* RenderServer::Impl::Entry(TextureId id) const
{
    // The generation check turns away ids from another session, whose index could now belong to a
    // different image. The bounds check must come before the index is used.
    if (!id || id.Generation != Generation || id.Index >= Textures.size()) return nullptr;
    // An entry is live when it has a texture or still holds pixels waiting for their first draw.
    // One whose placement failed has neither and reads as invalid. The pointer returned lasts
    // until Textures grows, which AddTexture can cause.
    const TextureEntry& e = Textures[id.Index];
    return e.Tex || !e.Pending.empty() ? &e : nullptr;
}

RenderServer::Impl::TextureEntry* RenderServer::Impl::Entry(TextureId id)
{
    // Shares the lookup with the const overload. Casting const away is allowed here because this
    // object is itself not const.
    return const_cast<TextureEntry*>(std::as_const(*this).Entry(id));
}

// Builds a page in a fixed order: reserved corner, white texels, then the push into Pages. A
// reserved size above zero keeps the top-left corner for one large image; the packer hands out the
// rest.
bool RenderServer::Impl::CreatePage(int reserveW, int reserveH)
{
    if (static_cast<int>(Pages.size()) >= MaxPages || !Renderer) return false;
    SDL_Texture* tex =
        SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, PageSize, PageSize);
    if (!tex)
    {
        WarnOnce("page-failed", LogLevel::Warning,
                 std::string("Cannot create an atlas page: ") + SDL_GetError());
        return false;
    }
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, bLinearFilter ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    // Without a reserved width there is no reserved height either, so ClearBands can go by
    // ReserveH alone to tell whether a band touches the corner.
    reserveW = std::clamp(reserveW, 0, PageSize);
    reserveH = reserveW > 0 ? std::clamp(reserveH, 0, PageSize) : 0;
    AtlasPage page;
    page.Tex = tex;
    // Rounds up so that a partial last band gets a flag too: 100 rows in bands of 32 give (100 +
    // 31) / 32 = 4 bands, the last one 4 rows high.
    page.Cleared.assign(static_cast<size_t>((PageSize + ClearBand - 1) / ClearBand), false);
    page.ReserveW = reserveW;
    page.ReserveH = reserveH;
    page.Packer.Reset(PageSize, PageSize);
    int wx = 0, wy = 0;
    if (reserveW > 0 && reserveH > 0) page.Packer.Insert(reserveW, reserveH, wx, wy); // an empty page: (0, 0)
    // Each page carries its own 4x4 white block, so solid shapes can share a texture with the
    // images beside them. On failure the texture is destroyed here because it is not in Pages yet
    // and DestroyTextures would not find it.
    if (!page.Packer.Insert(4, 4, wx, wy))
    {
        SDL_DestroyTexture(tex);
        return false;
    }
    // Must run before the upload below: clearing the band afterwards would wipe the white texels.
    ClearBands(page, wy, 4);
    const uint32_t white[16] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                                0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                                0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    SDL_Rect wr{wx, wy, 4, 4};
    SDL_UpdateTexture(tex, &wr, white, 16);
    // The inner 2x2 texels: white under any filtering.
    const float inv = 1.0f / static_cast<float>(PageSize);
    // For a block at (0, 0) the range runs from texel 1 to texel 3, leaving a white texel on each
    // side for the filter to read.
    page.White = {(wx + 1) * inv, (wy + 1) * inv, (wx + 3) * inv, (wy + 3) * inv};
    Pages.push_back(std::move(page));
    return true;
}

void RenderServer::Impl::ClearBands(AtlasPage& page, int y, int h)
{
    // Only bands something is placed in are cleared (filtering at an image's edge reads its own
    // extruded border, never past it), so a page costs little until it fills.
    const int first = std::max(0, y / ClearBand);
    // The last row is y + h - 1, so a block that ends exactly on a band's edge does not clear the
    // next one. With bands of 32, y = 30 and h = 10 cover rows 30 to 39, which are bands 0 and 1.
    const int last = std::min(static_cast<int>(page.Cleared.size()) - 1, (y + h - 1) / ClearBand);
    for (int b = first; b <= last; ++b)
    {
        // A band is cleared once, at its first use. Clearing it again would erase the images
        // already placed in it.
        if (page.Cleared[static_cast<size_t>(b)]) continue;
        page.Cleared[static_cast<size_t>(b)] = true;
        const int top = b * ClearBand, rows = std::min(ClearBand, PageSize - top);
        // Example: a corner 50 rows high and bands of 32. In band 1 `top` is 32, so 18 rows lie
        // beside the corner and are cleared to its right alone; the other 14 are cleared across
        // the full width. The corner itself is skipped because its image overwrites all of it.
        const int reserved = std::clamp(page.ReserveH - top, 0, rows); // rows beside the reserved corner
        // Holds one full band of zeros. Nothing else writes to it, so after the first call the
        // resize has no work to do.
        ClearScratch.resize(static_cast<size_t>(PageSize) * ClearBand, 0u);
        if (reserved > 0 && page.ReserveW < PageSize)
        {
            SDL_Rect r{page.ReserveW, top, PageSize - page.ReserveW, reserved};
            SDL_UpdateTexture(page.Tex, &r, ClearScratch.data(), PageSize * 4);
        }
        if (rows > reserved)
        {
            SDL_Rect r{0, top + reserved, PageSize, rows - reserved};
            SDL_UpdateTexture(page.Tex, &r, ClearScratch.data(), PageSize * 4);
        }
    }
}

// Finds room for a block in three steps: the preferred page, the other pages in order, then a new
// page. `preferred` may be -1 for no preference. Each success clears the bands under the block, so
// the caller has to upload its pixels after this returns.
bool RenderServer::Impl::AllocateOnPage(int w, int h, int& page, int& x, int& y, int preferred)
{
    if (preferred >= 0 && preferred < static_cast<int>(Pages.size()) &&
        Pages[static_cast<size_t>(preferred)].Packer.Insert(w, h, x, y))
    {
        page = preferred;
        ClearBands(Pages[static_cast<size_t>(preferred)], y, h);
        return true;
    }
    for (size_t i = 0; i < Pages.size(); ++i)
        if (static_cast<int>(i) != preferred && Pages[i].Packer.Insert(w, h, x, y))
        {
            page = static_cast<int>(i);
            ClearBands(Pages[i], y, h);
            return true;
        }
    // Once creation has failed, the flag stops further attempts until DestroyTextures resets it.
    // Existing pages are still searched above, so small gaps keep being filled.
    if (bPagesExhausted || !CreatePage())
    {
        if (!bPagesExhausted)
            WarnOnce("pages-full", LogLevel::Warning,
                     "Every atlas page is full; further images get textures of their own and cost more draw "
                     "calls.");
        bPagesExhausted = true;
        return false;
    }
    page = static_cast<int>(Pages.size()) - 1;
    // A block that does not fit beside the white texels of an empty page fails here. The new page
    // stays in Pages for later images.
    if (!Pages.back().Packer.Insert(w, h, x, y)) return false;
    ClearBands(Pages.back(), y, h);
    return true;
}

namespace
{
// `pitchPixels` counts pixels, not bytes, as it does for all the helpers that take ARGB data here.
// The scan ends at the first pixel whose alpha is below 255.
bool AllOpaque(const uint32_t* argb, int w, int h, int pitchPixels)
{
    for (int yy = 0; yy < h; ++yy)
    {
        const uint32_t* row = argb + static_cast<size_t>(yy) * pitchPixels;
        for (int xx = 0; xx < w; ++xx)
            if ((row[xx] >> 24) != 0xFFu) return false;
    }
    return true;
}
} // namespace

// Registers an image and picks when it gets its texture. Small plain images wait for their first
// draw; sheets shared with glyphs are placed at once, because the text page must be known; large
// plain images get their own texture at once. The source pixels are not needed after the call.
TextureId RenderServer::Impl::AddTexture(const uint32_t* argb, int w, int h, int pitchPixels, bool withGlyphs,
                                         int opaque)
{
    TextureEntry e;
    e.W = w;
    e.H = h;
    // A negative `opaque` means unknown and costs a scan of the pixels. Callers that already know
    // pass 0 or 1, as LoadTextureFile does for a preloaded image.
    e.bOpaque = opaque < 0 ? AllOpaque(argb, w, h, pitchPixels) : opaque > 0;
    const bool small = w <= MaxAtlasedSide && h <= MaxAtlasedSide;
    if (small && !withGlyphs)
    {
        // Packed where it is first drawn: images the UI draws join the text page, so that they
        // batch with the texts beside them; the world's go to the first page with room.
        e.Pending.resize(static_cast<size_t>(w) * h);
        // Drops any padding at the row ends, so Pending has a pitch of exactly W, which Place and
        // TintedCopy rely on.
        for (int yy = 0; yy < h; ++yy)
            std::copy(argb + static_cast<size_t>(yy) * pitchPixels,
                      argb + static_cast<size_t>(yy) * pitchPixels + w,
                      e.Pending.data() + static_cast<size_t>(yy) * w);
    }
    else if (!(small && PlaceOnPage(e, argb, pitchPixels, -1)) &&
             !(withGlyphs && PlaceOnOwnPage(e, argb, pitchPixels)))
    {
        if (withGlyphs)
            WarnOnce("glyph-sheet-alone", LogLevel::Warning,
                     "A sheet that shares its texture with the texts fits no atlas page (" +
                         std::to_string(w) + " x " + std::to_string(h) + " pixels, pages of " +
                         std::to_string(PageSize) +
                         "); its images and the texts are drawn from separate textures.");
        // Returns before the push, so a failed image leaves no entry behind and uses up no index.
        if (!MakeOwnTexture(e, argb, pitchPixels)) return {};
    }
    // May move the whole array, which invalidates pointers obtained from Entry.
    Textures.push_back(std::move(e));
    if (withGlyphs && Textures.back().Page >= 0) SetTextPage(Textures.back().Page);
    return {static_cast<uint32_t>(Textures.size() - 1), Generation};
}

// Copies the image with a border into a shared page and points the entry at it. The entry is left
// unchanged when no page has room, so the caller can go on to another kind of texture.
bool RenderServer::Impl::PlaceOnPage(TextureEntry& e, const uint32_t* argb, int pitchPixels, int preferred)
{
    const int w = e.W, h = e.H;
    int page = -1, px = 0, py = 0;
    if (!AllocateOnPage(w + 2, h + 2, page, px, py, preferred)) return false;
    // One texel of extruded edge on every side keeps neighbours out of filtered samples.
    const int pw = w + 2, ph = h + 2;
    UploadScratch.resize(static_cast<size_t>(pw) * ph);
    for (int yy = 0; yy < ph; ++yy)
    {
        // Clamping repeats the first and last rows: for h = 3, the five rows written come from
        // source rows 0, 0, 1, 2, 2. The first and last columns are doubled the same way below,
        // which fills the corners too.
        const uint32_t* src = argb + static_cast<size_t>(std::clamp(yy - 1, 0, h - 1)) * pitchPixels;
        uint32_t* dst = UploadScratch.data() + static_cast<size_t>(yy) * pw;
        dst[0] = src[0];
        std::copy(src, src + w, dst + 1);
        dst[pw - 1] = src[w - 1];
    }
    SDL_Rect r{px, py, pw, ph};
    SDL_UpdateTexture(Pages[static_cast<size_t>(page)].Tex, &r, UploadScratch.data(), pw * 4);
    e.Tex = Pages[static_cast<size_t>(page)].Tex;
    e.Page = page;
    // X and Y point at the image itself, past the border: a block at (10, 20) puts the image at
    // (11, 21). Texture coordinates are worked out from these.
    e.X = px + 1;
    e.Y = py + 1;
    e.InvW = e.InvH = 1.0f / static_cast<float>(PageSize);
    return true;
}

bool RenderServer::Impl::PlaceOnOwnPage(TextureEntry& e, const uint32_t* argb, int pitchPixels)
{
    // The size tests come first in the condition below, so a sheet that cannot fit creates no
    // page. The height must stay below PageSize because one extra row is needed; a width equal to
    // PageSize is accepted and simply gets no right border.
    const int w = e.W, h = e.H;
    // A sheet too large to share a page gets one of its own, at its top-left corner, whose rest
    // takes the glyphs. The corner's texture edges clamp as the image's own texture would; the
    // right and bottom edges are extruded by one texel. The first page stays a plain one:
    // untextured world meshes sample the white texels in its corner, where the texture's edge
    // keeps the software rasterizer's samples white even off a large triangle.
    if (w > PageSize || h >= PageSize || bPagesExhausted || (Pages.empty() && !CreatePage()) ||
        !CreatePage(std::min(w + 1, PageSize), h + 1))
        return false;
    // The page just created is the last one. CreatePage reserved the corner in an empty packer, so
    // the image goes to (0, 0) without asking for a position.
    const int page = static_cast<int>(Pages.size()) - 1;
    const int pw = std::min(w + 1, PageSize), ph = h + 1;
    UploadScratch.resize(static_cast<size_t>(pw) * ph);
    for (int yy = 0; yy < ph; ++yy)
    {
        // Repeats just the bottom row: for h = 3 the four rows come from source rows 0, 1, 2, 2.
        // The block matches the reserved corner exactly, so no uncleared texels remain in it.
        const uint32_t* src = argb + static_cast<size_t>(std::min(yy, h - 1)) * pitchPixels;
        uint32_t* dst = UploadScratch.data() + static_cast<size_t>(yy) * pw;
        std::copy(src, src + w, dst);
        if (pw > w) dst[w] = src[w - 1];
    }
    SDL_Rect r{0, 0, pw, ph};
    SDL_UpdateTexture(Pages[static_cast<size_t>(page)].Tex, &r, UploadScratch.data(), pw * 4);
    e.Tex = Pages[static_cast<size_t>(page)].Tex;
    e.Page = page;
    e.X = e.Y = 0;
    e.InvW = e.InvH = 1.0f / static_cast<float>(PageSize);
    return true;
}

// Fallback for images that are too large or that no page could take. Each one has a texture to
// itself, so drawing it breaks a batch.
bool RenderServer::Impl::MakeOwnTexture(TextureEntry& e, const uint32_t* argb, int pitchPixels)
{
    SDL_Texture* tex =
        SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, e.W, e.H);
    if (!tex)
    {
        Log::Error(std::string("Cannot create a texture: ") + SDL_GetError(), "RenderServer");
        return false;
    }
    // SDL wants the pitch in bytes, hence the factor 4.
    SDL_UpdateTexture(tex, nullptr, argb, pitchPixels * 4);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, bLinearFilter ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    e.Tex = tex;
    // A negative page marks the entry as the owner of its texture; DestroyTextures frees it on
    // that basis. The inverse sizes below belong to this texture, not to a page.
    e.Page = -1;
    e.X = e.Y = 0;
    e.InvW = 1.0f / static_cast<float>(e.W);
    e.InvH = 1.0f / static_cast<float>(e.H);
    return true;
}

// Gives a waiting entry its texture at first draw. `ui` steers it to the text page first, if there
// is one, and other pages remain possible. It does not change Textures, so pointers to entries
// stay good across the call.
bool RenderServer::Impl::Place(TextureEntry& e, bool ui)
{
    if (e.Tex) return true;
    if (e.Pending.empty()) return false;
    const bool ok =
        PlaceOnPage(e, e.Pending.data(), e.W, ui ? TextPage : -1) || MakeOwnTexture(e, e.Pending.data(), e.W);
    // Opaque images keep their pixels, because TintedCopy needs them after the upload. For the
    // others the memory is released.
    if (ok && e.bOpaque)
        e.Source = std::move(e.Pending);
    else if (ok)
    {
        e.Pending.clear();
        e.Pending.shrink_to_fit();
    }
    else
        e.Pending = {}; // never tried again every frame; the id reads as invalid from now on
    return ok;
}

// Makes a copy of an opaque image with the tint multiplied into its pixels, or returns the copy
// made earlier for the same tint. An empty id means no copy is available, so callers must be ready
// to draw the original.
TextureId RenderServer::Impl::TintedCopy(TextureId id, PackedColor tint)
{
    const TextureEntry* e = Entry(id);
    if (!e || !e->bOpaque) return {};
    // The index fills the upper 32 bits and the colour the lower 24: index 2 with tint (255, 128,
    // 0) gives 0x0000000200FF8000. The tint's alpha is not part of the key and does not affect the
    // copy.
    const uint64_t key =
        (uint64_t(id.Index) << 32) | (uint32_t(tint.R) << 16) | (uint32_t(tint.G) << 8) | tint.B;
    if (auto it = TintedCopyIds.find(key); it != TintedCopyIds.end()) return {it->second, Generation};
    // The pixels sit in Pending before the first draw and in Source after it. Images that were
    // placed at load time have neither, so they get no copies. The count limits how many tints one
    // image can spend memory and page space on.
    const std::vector<uint32_t>& px = e->Source.empty() ? e->Pending : e->Source;
    if (px.empty() || e->TintedCopies >= MaxTintedCopies) return {};
    TintScratch.resize(px.size());
    for (size_t i = 0; i < px.size(); ++i)
    {
        const uint32_t c = px[i];
        // Integer scaling that rounds down: a channel of 200 under a tint of 128 gives 25600 / 255
        // = 100. A tint of 255 leaves the channel as it is.
        const uint32_t r = ((c >> 16) & 0xFFu) * tint.R / 255u, g = ((c >> 8) & 0xFFu) * tint.G / 255u,
                       b = (c & 0xFFu) * tint.B / 255u;
        TintScratch[i] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
    const int w = e->W, h = e->H;
    // Counted before AddTexture, while the index still leads straight to the entry; `e` may dangle
    // once the copy has been added.
    ++Textures[id.Index].TintedCopies;
    const TextureId copy = AddTexture(TintScratch.data(), w, h, w); // invalidates e
    if (copy) TintedCopyIds.emplace(key, copy.Index);
    return copy;
}

// Frees the textures and empties every cache that stores an index into Textures. An index left
// behind in one of them would point at whatever image takes that slot next.
void RenderServer::Impl::DestroyTextures()
{
    // Entries on a page merely borrow its texture, so they are skipped here and the page's texture
    // is destroyed once, in the loop below.
    for (TextureEntry& e : Textures)
        if (e.Tex && e.Page < 0) SDL_DestroyTexture(e.Tex);
    for (AtlasPage& page : Pages)
        SDL_DestroyTexture(page.Tex);
    Textures.clear();
    Pages.clear();
    TextureByPath.clear();
    FailedPaths.clear();
    Atlases.clear();
    SpritesByPath.clear();
    // Lets pages be created again after a reset, even if the limit had been reached before.
    bPagesExhausted = false;
    TextPage = -1;
    TintedCopyIds.clear();
    TintScratch = {};
    UploadScratch.clear();
    UploadScratch.shrink_to_fit();
    ClearScratch.clear();
    ClearScratch.shrink_to_fit();
}

// Uses the first page, creating it if needed, so untextured shapes can be drawn before any image
// is loaded.
SDL_Texture* RenderServer::Impl::WhiteTexture(UvRect& uv)
{
    if (Pages.empty() && !CreatePage())
    {
        uv = {};
        return nullptr; // SDL draws untextured geometry in its vertex colours
    }
    uv = Pages[0].White;
    return Pages[0].Tex;
}

// Prefers the white texels on the page the last UI run draws from, so a solid shape can continue
// that run without a texture change. A run that uses a texture of its own matches no page and
// falls through to the first page.
SDL_Texture* RenderServer::Impl::UiWhiteTexture(UvRect& uv)
{
    if (!UiRuns.empty())
        for (const AtlasPage& page : Pages)
            if (page.Tex == UiRuns.back().Tex)
            {
                uv = page.White;
                return page.Tex;
            }
    return WhiteTexture(uv);
}

// Turns a sprite into a texture, coordinates and a size in pixels. It also leaves LastTexel and
// bLastOpaque describing the same texture; the next call overwrites them, so they must be read
// before it. On failure the outputs are not set.
bool RenderServer::Impl::ResolveSprite(const Sprite& sprite, SDL_Texture*& tex, UvRect& uv, Vec2& pixelSize,
                                       bool ui)
{
    if (!sprite.Texture)
    {
        // Comes before the texel size is read, as this call may create the first page.
        tex = ui ? UiWhiteTexture(uv) : WhiteTexture(uv);
        LastTexel = Pages.empty() ? Vec2{} : Vec2{1.0f / PageSize, 1.0f / PageSize};
        bLastOpaque = false;
        bool hasRect = sprite.PixelRect.W > 0 && sprite.PixelRect.H > 0;
        pixelSize = hasRect ? Vec2{sprite.PixelRect.W, sprite.PixelRect.H} : Vec2{1, 1};
        return true;
    }
    TextureEntry* e = Entry(sprite.Texture);
    // The first draw is where a waiting image gets its texture. If that fails, the draw is skipped
    // like one with a stale id.
    if (e && !Place(*e, ui)) e = nullptr;
    if (!e)
    {
        WarnOnce("stale-texture", LogLevel::Warning,
                 "A draw used a texture id that is not valid in this session; such draws are skipped.");
        return false;
    }
    Rect r = sprite.PixelRect;
    // A rect without a positive size means the whole image.
    if (r.W <= 0 || r.H <= 0) r = {0, 0, static_cast<float>(e->W), static_cast<float>(e->H)};
    // Keeps the coordinates inside the image, which on a shared page also keeps its neighbours
    // from showing.
    float x0 = std::clamp(r.X, 0.0f, static_cast<float>(e->W)),
          x1 = std::clamp(r.X + r.W, 0.0f, static_cast<float>(e->W));
    float y0 = std::clamp(r.Y, 0.0f, static_cast<float>(e->H)),
          y1 = std::clamp(r.Y + r.H, 0.0f, static_cast<float>(e->H));
    tex = e->Tex;
    LastTexel = {e->InvW, e->InvH};
    bLastOpaque = e->bOpaque;
    pixelSize = {r.W, r.H};
    // Moves from image to texture space: an image at X = 11, 16 texels wide, on a page 512 wide
    // gives U0 = 11/512 and U1 = 27/512. In a texture of its own X is 0 and the image spans 0 to
    // 1.
    uv.U0 = (e->X + x0) * e->InvW;
    uv.U1 = (e->X + x1) * e->InvW;
    // Image rows run downwards, so V0 is the larger value and V1 the smaller.
    uv.V0 = (e->Y + y1) * e->InvH; // bottom edge
    uv.V1 = (e->Y + y0) * e->InvH;
    return true;
}

namespace
{
/// Reads the size a PNG file declares in its header without decoding it. False with a reason when the
/// file is a PNG whose size is zero or beyond MaxImageSide / MaxImagePixels; other files pass (the
/// decoder judges them).
bool ImageHeaderFits(const std::string& path, std::string& why)
{
    std::ifstream in(path, std::ios::binary);
    unsigned char h[24] = {};
    // Files shorter than 24 bytes pass as well; the decoder then reports what is wrong with them.
    if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return true;
    static const unsigned char Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // In a PNG the IHDR chunk comes first: its type stands at byte 12, the width at 16 and the
    // height at 20.
    if (std::memcmp(h, Signature, 8) != 0 || std::memcmp(h + 12, "IHDR", 4) != 0) return true;
    // PNG stores numbers with the high byte first: 00 00 01 00 reads as 256. Built from shifts,
    // the result does not depend on the processor's byte order.
    auto be32 = [&](int at)
    {
        return (uint32_t(h[at]) << 24) | (uint32_t(h[at + 1]) << 16) | (uint32_t(h[at + 2]) << 8) |
               uint32_t(h[at + 3]);
    };
    // Held in 64 bits so that the product of two 32-bit sizes cannot wrap around and slip under
    // the pixel limit.
    const uint64_t w = be32(16), hgt = be32(20);
    if (w == 0 || hgt == 0 || w > RenderServer::MaxImageSide || hgt > RenderServer::MaxImageSide ||
        w * hgt > RenderServer::MaxImagePixels)
    {
        why = "its header claims " + std::to_string(w) + " x " + std::to_string(hgt) + " pixels; at most " +
              std::to_string(RenderServer::MaxImageSide) + " a side and " +
              std::to_string(RenderServer::MaxImagePixels) + " in all are read";
        return false;
    }
    return true;
}
} // namespace

namespace
{
// Lets unique_ptr release surfaces through SDL, which has to free what it allocated.
struct SurfaceFree
{
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

/// An image file decoded to ARGB8888, with whether every pixel is opaque.
struct DecodedImage
{
    std::unique_ptr<SDL_Surface, SurfaceFree> Argb;
    bool bOpaque = false;
};

/// Decodes a file as LoadTexture does, touching no render state (so any thread may call it). Null when
/// the header is refused or decoding fails; the caller then learns why by loading it itself.
std::shared_ptr<DecodedImage> DecodeImageFile(const std::string& resolved)
{
    if (std::string why; !ImageHeaderFits(resolved, why)) return nullptr;
    SDL_Surface* loaded = IMG_Load(resolved.c_str());
    if (!loaded) return nullptr;
    // Makes a new surface, so the decoded one can be freed straight away whether or not the
    // conversion worked.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!argb) return nullptr;
    auto out = std::make_shared<DecodedImage>();
    out->Argb.reset(argb);
    // SDL asks for a lock before the pixels of some surfaces are read; for the rest it costs next
    // to nothing.
    SDL_LockSurface(argb);
    out->bOpaque = AllOpaque(static_cast<const uint32_t*>(argb->pixels), argb->w, argb->h, argb->pitch / 4);
    SDL_UnlockSurface(argb);
    return out;
}

// The prefix keeps image jobs apart from other background work filed under the same path.
std::string PreloadKey(const std::string& resolved)
{
    return "image:" + resolved;
}
} // namespace

// Starts decoding on a worker; LoadTextureFile later collects the result and does the part that
// touches render state. It looks the result up under the resolved path, while this function uses
// the path as given, so pass one that ResolvePath would return unchanged.
void RenderServer::PreloadImage(const std::string& path)
{
    // The decoders start here, on the main thread: a worker would otherwise start them while another
    // one reads the set of started decoders. SDL also detects the processor's features once, unguarded,
    // on first use: two workers racing there can leave it with none, and then no sound converts.
    static const bool decodersStarted = (IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG), SDL_HasSSE2(), true);
    (void)decodersStarted;
    // The path is captured by value because the job may outlive the caller's string. The cast to
    // void keeps the original deleter, so the surface is still freed properly if nobody collects
    // it.
    Background::Start(PreloadKey(path),
                      [path] { return std::static_pointer_cast<void>(DecodeImageFile(path)); });
}

// Tries the path as given, then relative paths under the content directory. If neither exists, the
// original comes back, and the failure surfaces when the file is opened.
std::string RenderServer::Impl::ResolvePath(const std::string& path) const
{
    if (FileExists(path)) return path;
    std::filesystem::path p(path);
    if (p.is_relative())
    {
        std::string inContent = (std::filesystem::path(ContentDir()) / p).string();
        if (FileExists(inContent)) return inContent;
    }
    return path;
}

// ---- Public texture calls ----------------------------------------------------------------------------

TextureId RenderServer::LoadTexture(const std::string& path)
{
    return LoadTextureFile(path, false);
}

// Looks in the caches first, then for a preloaded image, and decodes the file itself last. For a
// path already loaded `withGlyphs` has no effect; LoadAtlas deals with that case.
TextureId RenderServer::LoadTextureFile(const std::string& path, bool withGlyphs)
{
    Impl& p = *P;
    if (!p.bInit)
    {
        Log::Error("LoadTexture('" + path + "') before Init; returning no texture.", "RenderServer");
        return {};
    }
    // Keyed by the path as requested, not as resolved, so two spellings of one file give two
    // textures.
    if (auto it = p.TextureByPath.find(path); it != p.TextureByPath.end()) return {it->second, p.Generation};
    // A path that failed is not tried or logged again until DestroyTextures clears the set.
    if (p.FailedPaths.count(path)) return {};
    const std::string resolved = p.ResolvePath(path);
    // Null when nothing was preloaded or the decoding failed. Both cases continue with the normal
    // load below, which reports the reason.
    if (auto ready = std::static_pointer_cast<DecodedImage>(Background::Take(PreloadKey(resolved))))
    {
        SDL_Surface* argb = ready->Argb.get();
        SDL_LockSurface(argb);
        TextureId id = p.AddTexture(static_cast<const uint32_t*>(argb->pixels), argb->w, argb->h,
                                    argb->pitch / 4, withGlyphs, ready->bOpaque ? 1 : 0);
        SDL_UnlockSurface(argb);
        if (id)
        {
            p.TextureByPath.emplace(path, id.Index);
            return id;
        }
    }
    // Checked before decoding, so an image with an enormous declared size does not get its memory
    // allocated.
    if (std::string why; !ImageHeaderFits(resolved, why))
    {
        Log::Error("Cannot load texture '" + path + "': " + why, "RenderServer");
        p.FailedPaths.insert(path);
        return {};
    }
    SDL_Surface* loaded = IMG_Load(resolved.c_str());
    if (!loaded)
    {
        Log::Error("Cannot load texture '" + path + "': " + IMG_GetError(), "RenderServer");
        p.FailedPaths.insert(path);
        return {};
    }
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    // Stays empty if the conversion failed, so that failure and one in AddTexture share the error
    // path below.
    TextureId id;
    if (argb)
    {
        SDL_LockSurface(argb);
        id = p.AddTexture(static_cast<const uint32_t*>(argb->pixels), argb->w, argb->h, argb->pitch / 4,
                          withGlyphs);
        SDL_UnlockSurface(argb);
        SDL_FreeSurface(argb);
    }
    if (!id)
    {
        Log::Error("Cannot load texture '" + path + "': " + SDL_GetError(), "RenderServer");
        p.FailedPaths.insert(path);
        return {};
    }
    p.TextureByPath.emplace(path, id.Index);
    return id;
}

// Makes a texture from raw bytes. There is no path to cache it by, so each successful call adds a
// new entry, even for equal pixels.
TextureId RenderServer::MakeTexture(int width, int height, std::span<const uint8_t> rgba)
{
    Impl& p = *P;
    if (!p.bInit)
    {
        Log::Error("MakeTexture before Init; returning no texture.", "RenderServer");
        return {};
    }
    // The sign tests come first, as a negative size would turn into a huge number in the size_t
    // product. A 2 x 2 image needs exactly 16 bytes.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4)
    {
        Log::Error("MakeTexture: " + std::to_string(width) + "x" + std::to_string(height) + " needs " +
                       std::to_string(std::max(0, width) * std::max(0, height) * 4) + " bytes of RGBA, got " +
                       std::to_string(rgba.size()) + ".",
                   "RenderServer");
        return {};
    }
    std::vector<uint32_t> argb(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < argb.size(); ++i)
    {
        const uint8_t* s = rgba.data() + i * 4;
        // Reorders the bytes from R, G, B, A to a packed ARGB value: 10 20 30 FF in hex becomes
        // 0xFF102030.
        argb[i] = (uint32_t(s[3]) << 24) | (uint32_t(s[0]) << 16) | (uint32_t(s[1]) << 8) | uint32_t(s[2]);
    }
    return p.AddTexture(argb.data(), width, height, width);
}

// Also true for an image that is still waiting for its first draw.
bool RenderServer::IsValid(TextureId texture) const
{
    return P->Entry(texture) != nullptr;
}

// Known from the moment of loading, before the image is placed. An invalid id gives a zero size.
Vec2 RenderServer::TextureSize(TextureId texture) const
{
    const Impl::TextureEntry* e = P->Entry(texture);
    return e ? Vec2{static_cast<float>(e->W), static_cast<float>(e->H)} : Vec2{};
}

Sprite RenderServer::WholeSprite(TextureId texture, float pixelsPerUnit, Vec2 pivot) const
{
    Sprite s;
    s.Texture = texture;
    Vec2 size = TextureSize(texture);
    s.PixelRect = {0, 0, size.X, size.Y};
    s.Pivot = pivot;
    // A scale of zero or less is replaced by 100, so sprites made here have a positive one.
    s.PixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f;
    return s;
}

Sprite RenderServer::LoadSprite(const std::string& path)
{
    // The cached sprite includes the values of its sidecar, so later edits to that file have no
    // effect until DestroyTextures empties the cache.
    if (auto it = P->SpritesByPath.find(path); it != P->SpritesByPath.end()) return it->second;
    Sprite s = LoadSpriteFile(path);
    // Only what loaded is kept, so a file that appears later is still found.
    if (s.Texture && P->bInit) P->SpritesByPath.emplace(path, s);
    return s;
}

Sprite RenderServer::LoadSpriteFile(const std::string& path)
{
    // Starts from the whole image with default values; the sidecar then replaces only what it
    // states correctly.
    Sprite s = WholeSprite(LoadTexture(path));
    // Two names are accepted: for `hero.png` first `hero.sprite.json`, then
    // `hero.png.sprite.json`.
    std::string sidecar = P->ResolvePath(SidecarPath(path, ".sprite.json"));
    if (!FileExists(sidecar)) sidecar = P->ResolvePath(path + ".sprite.json");
    std::string text;
    // A sprite without a sidecar is normal, so nothing is logged.
    if (!FileExists(sidecar) || !ReadTextFile(sidecar, text)) return s;
    // With exceptions turned off, a syntax error yields a discarded value, which is tested next.
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object())
    {
        Log::Warning("Sprite sidecar '" + sidecar + "' is not a json object; using defaults.",
                     "RenderServer");
        return s;
    }
    bool malformed = false;
    ReadSpriteExtras(j, 100.0f, s, malformed);
    if (malformed)
        Log::Warning("Sprite sidecar '" + sidecar +
                         "' has malformed ppu, pivot or border values; those are ignored.",
                     "RenderServer");
    return s;
}

// Loads a sheet and cuts it into named sprites from its sidecar. Bad entries are skipped one by
// one, so the rest of the sheet stays usable. The result is cached and returned by value.
SpriteAtlas RenderServer::LoadAtlas(const std::string& pngPath)
{
    Impl& p = *P;
    if (auto it = p.Atlases.find(pngPath); it != p.Atlases.end()) return it->second;
    SpriteAtlas atlas;
    if (!p.bInit)
    {
        atlas.Texture = LoadTexture(pngPath); // logs
        return atlas;
    }
    const std::string sidecar = p.ResolvePath(SidecarPath(pngPath, ".atlas.json"));
    std::string text;
    // Read before the image, because the "glyphs" key decides how the texture is placed.
    const bool hasSidecar = ReadTextFile(sidecar, text);
    Json j = hasSidecar ? Json::parse(text, nullptr, false) : Json();
    const bool isObject = !j.is_discarded() && j.is_object();
    bool withGlyphs = false;
    if (auto g = isObject ? j.find("glyphs") : j.end(); isObject && g != j.end())
    {
        if (g->is_boolean())
            withGlyphs = g->get<bool>();
        else
            Log::Warning("Atlas sidecar '" + sidecar + "': \"glyphs\" must be true or false; ignored.",
                         "RenderServer");
    }
    // Has to be taken before the load, which adds the path to the same map.
    const bool known = p.TextureByPath.count(pngPath) > 0;
    atlas.Texture = LoadTextureFile(pngPath, withGlyphs);
    if (withGlyphs && known)
    {
        // Loaded before as a plain texture: its page (if it is on one) still takes the glyphs.
        if (Impl::TextureEntry* e = p.Entry(atlas.Texture); e && p.Place(*e, false) && e->Page >= 0)
            p.SetTextPage(e->Page);
        else if (e)
            Log::Warning("Atlas '" + pngPath +
                             "' was loaded as a texture of its own before its sidecar asked to share it with "
                             "the texts; they are drawn from separate textures.",
                         "RenderServer");
    }
    const Vec2 texSize = TextureSize(atlas.Texture);
    if (!hasSidecar)
    {
        Log::Error("Atlas sidecar '" + sidecar + "' is missing; the atlas has no sprites.", "RenderServer");
        // Failed sheets are cached too, so the error is logged once and not at each request.
        p.Atlases.emplace(pngPath, atlas);
        return atlas;
    }
    auto sprites = isObject ? j.find("sprites") : j.end();
    if (!isObject || sprites == j.end() || !sprites->is_object())
    {
        Log::Error("Atlas sidecar '" + sidecar + "' is not a json object with a \"sprites\" object.",
                   "RenderServer");
        p.Atlases.emplace(pngPath, atlas);
        return atlas;
    }
    float sheetPpu = NumberOr(j, "ppu", 100.0f);
    if (!(sheetPpu > 0))
    {
        Log::Warning("Atlas sidecar '" + sidecar + "': \"ppu\" must be above 0; using 100.", "RenderServer");
        sheetPpu = 100.0f;
    }
    for (auto it = sprites->begin(); it != sprites->end(); ++it)
    {
        const std::string& name = it.key();
        const Json& v = it.value();
        const char* keys[4] = {"x", "y", "w", "h"};
        float rect[4];
        bool ok = v.is_object();
        // Stops at the first missing or non-numeric key. The values in `rect` are read below only
        // when all four were filled.
        for (int k = 0; ok && k < 4; ++k)
        {
            auto f = v.find(keys[k]);
            ok = f != v.end() && f->is_number();
            if (ok) rect[k] = f->get<float>();
        }
        if (!ok || rect[2] <= 0 || rect[3] <= 0)
        {
            Log::Warning("Atlas '" + sidecar + "': sprite '" + name +
                             "' needs numbers x, y and positive w, h; skipped.",
                         "RenderServer");
            continue;
        }
        Sprite s;
        s.Texture = atlas.Texture;
        s.PixelRect = {rect[0], rect[1], rect[2], rect[3]};
        // Without a texture there is no size to check against, so the rect is kept as written.
        if (atlas.Texture)
        {
            // Cuts the rect to the image: on one 64 wide, x = 60 with w = 10 becomes 60 to 64, a
            // sprite 4 wide. At x = 70 both ends clamp to 64 and the sprite is skipped as empty.
            float x0 = std::clamp(rect[0], 0.0f, texSize.X), y0 = std::clamp(rect[1], 0.0f, texSize.Y);
            float x1 = std::clamp(rect[0] + rect[2], 0.0f, texSize.X),
                  y1 = std::clamp(rect[1] + rect[3], 0.0f, texSize.Y);
            if (x1 - x0 <= 0 || y1 - y0 <= 0)
            {
                Log::Warning("Atlas '" + sidecar + "': sprite '" + name +
                                 "' lies outside the image; skipped.",
                             "RenderServer");
                continue;
            }
            if (x0 != rect[0] || y0 != rect[1] || x1 != rect[0] + rect[2] || y1 != rect[1] + rect[3])
                Log::Warning("Atlas '" + sidecar + "': sprite '" + name +
                                 "' reaches past the image; cut to fit.",
                             "RenderServer");
            s.PixelRect = {x0, y0, x1 - x0, y1 - y0};
        }
        bool malformed = false;
        // The sprite's own ppu wins over the sheet's. Malformed extras cost just those values; the
        // sprite itself is still added.
        ReadSpriteExtras(v, sheetPpu, s, malformed);
        if (malformed)
            Log::Warning("Atlas '" + sidecar + "': sprite '" + name +
                             "' has malformed ppu, pivot or border values; those are ignored.",
                         "RenderServer");
        atlas.Sprites.emplace(name, s);
    }
    p.Atlases.emplace(pngPath, atlas);
    return atlas;
}

} // namespace Engine
