// Render server: fonts, the glyph cache and text.
//
// Glyphs are rendered once per (weight, size bucket, outline, code point) with SDL_ttf, trimmed to
// their ink and packed into the shared atlas pages, the text page first (the page of the sheet
// whose sidecar says "glyphs": true); a text is then a run of quads that batches with the images
// around it. Requested sizes go to the next larger bucket and the quads are scaled down,
// which keeps the cache bounded while the camera zooms smoothly.
#include "engine/render/RenderServer.h"

#include "engine/core/ContentDir.h"
#include "engine/render/CameraMath.h"
#include "engine/render/internal/RenderImpl.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace Engine
{

using namespace RenderInternal;

namespace
{
// Index 0 is the regular weight and 1 the bold one; FontPaths, FontData and Faces are indexed the
// same way.
constexpr const char* FontFiles[2] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"};

// Packs the cache key as code point in bits 0-20, bucket in 21-25, outline in 26-29 and weight in
// bit 30. A bucket must stay below 32 and an outline below 16, or fields overlap and glyphs share
// keys. Bold, bucket 3, outline 2 and 'A' (0x41) give 0x48600041.
uint32_t GlyphKey(bool bold, int bucket, int outline, char32_t cp)
{
    return (uint32_t(bold) << 30) | (uint32_t(outline) << 26) | (uint32_t(bucket) << 21) |
           (uint32_t(cp) & 0x1FFFFF);
}

// Characters without ink. GetGlyph marks them as rasterized at once, so they still advance the pen
// but never reach the renderer or take atlas space.
bool IsBlank(char32_t c)
{
    return c == U' ' || c == 0xA0 || c == 0x2009 || c == 0x200B || c < 0x20;
}
} // namespace

// ---- Fonts ---------------------------------------------------------------------------------------------

bool RenderServer::Impl::OpenFonts()
{
    if (TTF_Init() != 0)
    {
        Log::Error(std::string("Cannot start SDL_ttf: ") + TTF_GetError() + "; texts are not drawn.",
                   "RenderServer");
        return false;
    }
    // Records that TTF_Init succeeded, so that CloseFonts balances it with one TTF_Quit, also when
    // this function later returns false. GetFace opens nothing while it is unset.
    bOwnsTtf = true;
    std::vector<std::string> dirs;
    // Folders are tried in this order for each weight separately, so the regular and the bold face
    // may come from different places.
    if (!Config.FontDir.empty()) dirs.push_back(Config.FontDir);
    dirs.push_back(ContentDir() + "/Fonts");
    dirs.push_back("/usr/share/fonts/truetype/dejavu");
    for (int w = 0; w < 2; ++w)
    {
        FontPaths[w].clear();
        for (const std::string& d : dirs)
        {
            // The error_code overload reports an unreadable folder as "not a file" instead of
            // throwing, and the search goes on.
            std::error_code ec;
            std::string candidate = (std::filesystem::path(d) / FontFiles[w]).string();
            if (std::filesystem::is_regular_file(candidate, ec))
            {
                FontPaths[w] = candidate;
                break;
            }
        }
    }
    // A missing bold file falls back to the regular one. The reverse does not hold: without the
    // regular file the function fails even if the bold one was found.
    if (FontPaths[1].empty()) FontPaths[1] = FontPaths[0];
    if (FontPaths[0].empty())
    {
        Log::Error(std::string("Font ") + FontFiles[0] +
                       " was found in none of the font folders; texts are not drawn.",
                   "RenderServer");
        return false;
    }
    // Every size bucket opens its own face; reading the file once keeps that off the disk.
    for (int w = 0; w < 2; ++w)
    {
        // Opening at the end makes tellg return the file size. A failed open counts as size 0, and
        // the failed read further down leaves the data empty, which GetFace treats as no font.
        // That costs only the texts of this weight; the function still returns true.
        std::ifstream in(FontPaths[w], std::ios::binary | std::ios::ate);
        const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
        FontData[w].resize(size > 0 ? static_cast<size_t>(size) : 0);
        in.seekg(0);
        if (!in.read(FontData[w].data(), static_cast<std::streamsize>(FontData[w].size())))
            FontData[w].clear();
        if (FontData[w].empty())
            Log::Error("Cannot read font '" + FontPaths[w] + "'; its texts are not drawn.", "RenderServer");
    }
    return true;
}

void RenderServer::Impl::CloseFonts()
{
    // The order matters: open faces still read from FontData and need SDL_ttf running, so they are
    // closed before the buffers are cleared and before TTF_Quit. Resetting each Face also clears
    // bTried, so a later OpenFonts gets a new attempt.
    for (auto& weight : Faces)
        for (auto& bucket : weight)
            for (Face& f : bucket)
            {
                if (f.Font) TTF_CloseFont(f.Font);
                f = Face{};
            }
    Glyphs.clear();
    Kerning.clear();
    FontData[0].clear();
    FontData[1].clear();
    if (bOwnsTtf) TTF_Quit();
    bOwnsTtf = false;
}

int RenderServer::Impl::BucketFor(float pixelSize)
{
    // Takes the first bucket that is large enough, which relies on FontBuckets being in ascending
    // order. The 0.01 tolerance keeps a size with a small rounding error, such as 32.005 for a 32
    // bucket, from jumping to the next one. Sizes above the largest bucket use that one and are
    // scaled up.
    for (size_t i = 0; i < FontBuckets.size(); ++i)
        if (static_cast<float>(FontBuckets[i]) >= pixelSize - 0.01f) return static_cast<int>(i);
    return static_cast<int>(FontBuckets.size()) - 1;
}

RenderServer::Impl::Face* RenderServer::Impl::GetFace(bool bold, int bucket, int outline)
{
    // Faces open on first use. Each outline width has a face of its own because SDL_ttf keeps the
    // outline as a setting of the font. The indices are not checked: bucket must come from
    // BucketFor and outline from the clamp in EmitText.
    Face& f = Faces[bold ? 1 : 0][bucket][outline];
    if (f.Font) return &f;
    if (f.bTried || !bOwnsTtf) return nullptr;
    // Set before the attempt, so a face that cannot open is tried once and not again for every
    // character.
    f.bTried = true;
    const std::string& path = FontPaths[bold ? 1 : 0];
    const std::vector<char>& data = FontData[bold ? 1 : 0];
    if (data.empty()) return nullptr;
    // The 1 hands the stream to SDL_ttf to free, but the font bytes are not copied: FontData must
    // stay unchanged for as long as the face is open.
    f.Font = TTF_OpenFontRW(SDL_RWFromConstMem(data.data(), static_cast<int>(data.size())), 1,
                            FontBuckets[static_cast<size_t>(bucket)]);
    if (!f.Font)
    {
        WarnOnce("font-open", LogLevel::Error, "Cannot open font '" + path + "': " + TTF_GetError());
        return nullptr;
    }
    if (outline > 0) TTF_SetFontOutline(f.Font, outline);
    f.Ascent = TTF_FontAscent(f.Font);
    f.LineSkip = TTF_FontLineSkip(f.Font);
    return &f;
}

// ---- Glyphs --------------------------------------------------------------------------------------------

RenderServer::Impl::Glyph* RenderServer::Impl::GetGlyph(bool bold, int bucket, int outline, char32_t cp,
                                                        bool raster)
{
    // A record is filled in two stages: metrics at the first lookup, ink only when raster is set.
    // Measuring and wrapping therefore never use atlas space. The result is null only when the
    // plain face cannot be opened, and nothing is cached then.
    const uint32_t key = GlyphKey(bold, bucket, outline, cp);
    auto it = Glyphs.find(key);
    if (it == Glyphs.end())
    {
        Glyph g;
        if (outline > 0)
        {
            // Outlined glyphs advance like plain ones; only their ink differs.
            Glyph* plain = GetGlyph(bold, bucket, 0, cp, false);
            if (!plain) return nullptr;
            g.Advance = plain->Advance;
            g.Drawn = plain->Drawn;
        }
        else
        {
            Face* f = GetFace(bold, bucket, 0);
            if (!f) return nullptr;
            // Control characters get Drawn 0, hence no advance and no ink. A character the font
            // lacks is drawn as '?', but stays cached under its own code point, so the font is
            // asked about it once.
            if (cp < 0x20)
                g.Drawn = 0;
            else if (TTF_GlyphIsProvided32(f->Font, cp))
                g.Drawn = cp;
            else
                g.Drawn = U'?';
            int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
            if (g.Drawn && TTF_GlyphMetrics32(f->Font, g.Drawn, &minx, &maxx, &miny, &maxy, &advance) == 0)
                g.Advance = static_cast<float>(advance);
        }
        if (!g.Drawn || IsBlank(g.Drawn)) g.bRasterized = true;
        it = Glyphs.emplace(key, g).first;
    }
    Glyph& g = it->second; // node references survive rehashing
    if (raster && !g.bRasterized) RasterGlyph(g, bold, bucket, outline);
    return &g;
}

bool RenderServer::Impl::RasterGlyph(Glyph& g, bool bold, int bucket, int outline)
{
    g.bRasterized = true; // also after a failure: never retried every frame
    Face* f = GetFace(bold, bucket, outline);
    if (!f || !Renderer) return false;
    // Rendered in white so that the vertex colour alone decides the final colour; fill, outline
    // and shadow can then tint the same atlas pixels differently.
    SDL_Surface* s = TTF_RenderGlyph32_Blended(f->Font, g.Drawn, SDL_Color{255, 255, 255, 255});
    if (!s) return false;
    // The ink scan and the upload below both read 32-bit pixels with alpha in the top byte, so any
    // other format is converted first.
    if (s->format->format != SDL_PIXELFORMAT_ARGB8888)
    {
        SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(s);
        s = c;
        if (!s) return false;
    }
    SDL_LockSurface(s);
    // SDL gives the pitch in bytes; the row step in pixels can be larger than the surface width.
    const int pitch = s->pitch / 4;
    const uint32_t* px = static_cast<const uint32_t*>(s->pixels);
    // The bounds start inverted. A surface without ink leaves r at -1, below l, so no atlas space
    // is taken and EmitText only advances the pen.
    int l = s->w, r = -1, t = s->h, b = -1;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            if (px[y * pitch + x] >> 24)
            {
                l = std::min(l, x);
                r = std::max(r, x);
                t = std::min(t, y);
                b = std::max(b, y);
            }
    bool ok = true;
    if (r >= l)
    {
        const int w = r - l + 1, h = b - t + 1;
        if (outline == 0)
        {
            // SDL_ttf puts the pen at x = -min(0, minx) of the surface and the baseline at the ascent.
            int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
            TTF_GlyphMetrics32(f->Font, g.Drawn, &minx, &maxx, &miny, &maxy, &adv);
            // Offsets run from the pen and the baseline to the ink's top-left pixel, y down. With
            // minx -2 and ink from column 0, OffX is -2; with ink from row 5 and an ascent of 20,
            // OffY is -15, which is 15 pixels above the baseline.
            g.OffX = static_cast<int16_t>(l + std::min(0, minx));
            g.OffY = static_cast<int16_t>(t - f->Ascent);
        }
        else
        {
            // The stroke grows the ink evenly on every side: centre it on the plain glyph's ink.
            const Glyph* plain = GetGlyph(bold, bucket, 0, g.Drawn, true);
            // For a plain width of 10 and an outlined width of 14, the shift is floor(-2 + 0.5) =
            // -2, two pixels to the left. The plain glyph has to be fetched before UploadScratch
            // is filled below, because rasterizing it writes to the same buffer.
            const int pw = plain ? plain->W : 0, ph = plain ? plain->H : 0;
            g.OffX = static_cast<int16_t>((plain ? plain->OffX : 0) +
                                          static_cast<int>(std::floor((pw - w) * 0.5f + 0.5f)));
            g.OffY = static_cast<int16_t>((plain ? plain->OffY : 0) +
                                          static_cast<int>(std::floor((ph - h) * 0.5f + 0.5f)));
        }
        int page = -1, ax = 0, ay = 0;
        // The two extra pixels per axis hold the transparent border. Page, position and size are
        // written only on success, so a glyph that was being moved to a new text page keeps its
        // old place when there is no room.
        if (!AllocateOnPage(w + 2, h + 2, page, ax, ay, TextPage))
        {
            WarnOnce("glyphs-full", LogLevel::Warning,
                     "The glyph atlas is full; some characters are not drawn.");
            ok = false;
        }
        else
        {
            // A transparent texel around the ink gives soft, bleed-free edges under filtering.
            const int pw2 = w + 2;
            // The buffer is reused between glyphs, so it is zeroed in full; the ink is then copied
            // one pixel in from the left and the top, which leaves the border clear.
            UploadScratch.assign(static_cast<size_t>(pw2) * (h + 2), 0u);
            for (int y = 0; y < h; ++y)
                std::copy(px + (t + y) * pitch + l, px + (t + y) * pitch + l + w,
                          UploadScratch.data() + static_cast<size_t>(y + 1) * pw2 + 1);
            SDL_Rect rect{ax, ay, pw2, h + 2};
            SDL_UpdateTexture(Pages[static_cast<size_t>(page)].Tex, &rect, UploadScratch.data(), pw2 * 4);
            g.Page = static_cast<int16_t>(page);
            // The stored position skips the border, so texture coordinates and quad sizes cover
            // the ink alone.
            g.AtlasX = static_cast<uint16_t>(ax + 1);
            g.AtlasY = static_cast<uint16_t>(ay + 1);
            g.W = static_cast<uint16_t>(w);
            g.H = static_cast<uint16_t>(h);
        }
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return ok;
}

void RenderServer::Impl::SetTextPage(int page)
{
    // Without this return, glyphs that landed on another page because the text page was full would
    // be rasterized and uploaded again after each repeated call.
    if (page == TextPage) return;
    TextPage = page;
    // Glyphs drawn so far stay where they are (texts of this frame may use them); each is placed
    // on the text page again the next time it is drawn.
    for (auto& [key, g] : Glyphs)
        if (g.Page >= 0 && g.Page != page) g.bRasterized = false;
}

int RenderServer::Impl::KerningPx(bool bold, int bucket, char32_t prev, char32_t cur)
{
    // A prev of 0 marks the start of a line, where nothing is kerned.
    if (!prev || !cur) return 0;
    // Layout: cur in bits 0-20, prev in 21-41, bucket in 42-46, weight in bit 47. Outline is left
    // out because every pass uses the plain face's kerning. The value is in bucket pixels; callers
    // multiply it by their scale.
    const uint64_t key = (uint64_t(bold) << 47) | (uint64_t(bucket) << 42) |
                         (uint64_t(prev & 0x1FFFFF) << 21) | uint64_t(cur & 0x1FFFFF);
    if (auto it = Kerning.find(key); it != Kerning.end()) return it->second;
    int k = 0;
    const Glyph* a = GetGlyph(bold, bucket, 0, prev, false);
    const Glyph* b = GetGlyph(bold, bucket, 0, cur, false);
    Face* f = GetFace(bold, bucket, 0);
    // Asks for the pair as drawn, so a substituted character is kerned as '?'. Zero results are
    // cached as well, which spares the font a second query.
    if (a && b && f && a->Drawn && b->Drawn) k = TTF_GetFontKerningSizeGlyphs32(f->Font, a->Drawn, b->Drawn);
    Kerning.emplace(key, static_cast<int16_t>(k));
    return k;
}

// ---- Layout --------------------------------------------------------------------------------------------

float RenderServer::Impl::LayoutText(std::string_view utf8, const TextStyle& style, float pixelSize,
                                     float wrapPx, int& bucket, float& lineHeight, float& firstLineHeight)
{
    // Cleared before the early returns so that a failed layout leaves no lines of the previous
    // text. A return of 0 means nothing to draw, and the heights are not set then. Lines holds
    // index ranges into Cps; both are shared buffers that the next layout overwrites.
    Lines.clear();
    if (!(pixelSize > 0) || utf8.empty()) return 0;
    bucket = BucketFor(pixelSize);
    const bool bold = style.Bold;
    Face* f = GetFace(bold, bucket, 0);
    if (!f) return 0;
    // Converts bucket pixels to requested pixels: a size of 24 served by a 32 bucket gives 0.75.
    const float scale = pixelSize / static_cast<float>(FontBuckets[static_cast<size_t>(bucket)]);
    DecodeUtf8(utf8, Cps);
    const int bk = bucket;
    // Must add up kerning and advance exactly as EmitText moves its pen, or lines would wrap and
    // align by widths that differ from the drawn ones.
    auto advance = [this, bold, bk, scale](char32_t prev, char32_t cur) -> float
    {
        const Glyph* g = GetGlyph(bold, bk, 0, cur, false);
        if (!g) return 0.0f;
        return (g->Advance + static_cast<float>(KerningPx(bold, bk, prev, cur))) * scale;
    };
    BreakLines(std::span<const char32_t>(Cps), wrapPx, advance, Lines);
    firstLineHeight = static_cast<float>(f->LineSkip) * scale;
    // Spacing applies from the second line on, so it adds no space to a single line. Zero or
    // negative spacing counts as 1.
    lineHeight = firstLineHeight * (style.LineSpacing > 0 ? style.LineSpacing : 1.0f);
    return scale;
}

void RenderServer::Impl::EmitText(std::string_view utf8, const TextStyle& style, float pixelSize,
                                  float wrapPx, const Rect& box, bool anchored, const Affine& toScreen,
                                  const Rect& cull, const TextTarget& target)
{
    int bucket = 0;
    float lineH = 0, firstH = 0;
    const float scale = LayoutText(utf8, style, pixelSize, wrapPx, bucket, lineH, firstH);
    if (!(scale > 0) || Lines.empty()) return;
    const bool bold = style.Bold;
    float blockW = 0;
    for (const TextLine& l : Lines)
        blockW = std::max(blockW, l.Width);
    // Three lines with a first height of 20 and a spacing of 1.5 give 20 + 2 * 30 = 80.
    const float blockH = firstH + static_cast<float>(Lines.size() - 1) * lineH;
    Rect b = box;
    // Anchored text ignores the given box and builds one of the block's own size around the
    // origin, which toScreen then carries to the anchor. Bottom alignment, for example, puts the
    // block's lower edge at y 0.
    if (anchored)
    {
        b.W = blockW;
        b.H = blockH;
        b.X = style.Align == TextAlign::Left ? 0
                                             : (style.Align == TextAlign::Center ? -blockW * 0.5f : -blockW);
        b.Y = style.VAlign == TextVAlign::Top
                  ? 0
                  : (style.VAlign == TextVAlign::Middle ? -blockH * 0.5f : -blockH);
    }
    float top = b.Y;
    if (style.VAlign == TextVAlign::Middle) top = b.Y + (b.H - blockH) * 0.5f;
    if (style.VAlign == TextVAlign::Bottom) top = b.Y + b.H - blockH;
    // Cannot be null here: LayoutText returns a scale above 0 only after opening this same face.
    const Face* f = GetFace(bold, bucket, 0);
    const float ascent = static_cast<float>(f->Ascent) * scale;

    // Whole pixels keep unscaled, unrotated text crisp.
    const bool snap =
        scale == 1.0f && toScreen.A == 1.0f && toScreen.D == 1.0f && toScreen.B == 0 && toScreen.C == 0;

    int outline = 0;
    const int bucketPx = FontBuckets[static_cast<size_t>(bucket)];
    if (style.OutlineWidth > 0)
    {
        // The outline is rasterized at bucket size, so its width is converted back: 2 pixels at
        // scale 0.5 become 4. Less than half a bucket pixel is dropped. The upper limit is an
        // eighth of the bucket, 4 for a 32 bucket, but at least 1 and at most MaxOutlinePx.
        const float ob = style.OutlineWidth / scale;
        if (ob >= 0.5f)
            outline = std::clamp(static_cast<int>(std::lround(ob)), 1,
                                 std::max(1, std::min(MaxOutlinePx, bucketPx / 8)));
    }
    struct Pass
    {
        int Outline;
        PackedColor Col;
        float Dx, Dy;
    } passes[3];
    int passCount = 0;
    // Shadow and outline fade along with the text: a shadow alpha of 0.4 under a tint alpha of 0.5
    // is drawn at 0.2.
    const float alpha = std::clamp(style.Tint.A, 0.0f, 1.0f);
    // Passes are stored back to front: shadow, outline, fill. The shadow uses the outline's width
    // so that it matches the whole silhouette, and the fill is always present.
    if (style.ShadowColor.A > 0 && alpha > 0)
        passes[passCount++] = {outline, Pack(style.ShadowColor.WithAlpha(style.ShadowColor.A * alpha)),
                               style.ShadowOffset.X, style.ShadowOffset.Y};
    if (outline > 0)
        passes[passCount++] = {outline, Pack(style.OutlineColor.WithAlpha(style.OutlineColor.A * alpha)), 0,
                               0};
    passes[passCount++] = {0, Pack(style.Tint), 0, 0};

    PodBuffer<int>& idx = target.bWorld ? WorldIdx : UiIdx;
    // Remembers where this text's indices begin; FinishDraw needs it to tell them from those of
    // earlier draws.
    const size_t mark = idx.size();
    GeometrySink sink(Verts, idx);
    sink.Transform = toScreen;
    sink.Cull = cull;
    SetTexel(sink, {1.0f / PageSize, 1.0f / PageSize});
    SDL_Texture* current = nullptr;
    bool opened = false;
    const float inv = 1.0f / static_cast<float>(PageSize);
    // Passes form the outer loop, so the shadows and outlines of the whole text lie beneath every
    // letter's fill instead of covering the neighbouring letter.
    for (int pi = 0; pi < passCount; ++pi)
    {
        const Pass& pass = passes[pi];
        sink.Tint = pass.Col;
        for (size_t li = 0; li < Lines.size(); ++li)
        {
            const TextLine& line = Lines[li];
            float x = b.X;
            if (style.Align == TextAlign::Center) x = b.X + (b.W - line.Width) * 0.5f;
            if (style.Align == TextAlign::Right) x = b.X + b.W - line.Width;
            float baseline = top + ascent + static_cast<float>(li) * lineH;
            if (snap)
            {
                // Rounding the line start is enough: at scale 1 the advances, kerning and glyph
                // offsets are whole pixels, so the pen stays on the grid.
                x = std::round(x);
                baseline = std::round(baseline);
            }
            float pen = x;
            char32_t prev = 0;
            for (uint32_t i = line.Begin; i < line.End; ++i)
            {
                const char32_t cp = Cps[i];
                // Kerning comes before the glyph is placed, as it shifts the current character
                // towards or away from the previous one. It applies even if the glyph is then
                // skipped.
                pen += static_cast<float>(KerningPx(bold, bucket, prev, cp)) * scale;
                prev = cp;
                const Glyph* g = GetGlyph(bold, bucket, pass.Outline, cp, true);
                if (!g) continue;
                if (g->W > 0 && g->Page >= 0)
                {
                    SDL_Texture* tex = Pages[static_cast<size_t>(g->Page)].Tex;
                    // Glyphs of one text can lie on several pages, so a run is requested only when
                    // the texture changes. Nothing is opened for a text without ink.
                    if (!opened || tex != current)
                    {
                        UseRun(target.bWorld, tex, BlendAlpha, target.Key);
                        current = tex;
                        opened = true;
                    }
                    // The pass offset moves the quad but not the pen, so the shadow keeps the same
                    // letter spacing as the fill.
                    const float x0 = pen + g->OffX * scale + pass.Dx,
                                y0 = baseline + g->OffY * scale + pass.Dy;
                    sink.AddQuad(x0, y0, x0 + g->W * scale, y0 + g->H * scale,
                                 {g->AtlasX * inv, g->AtlasY * inv, (g->AtlasX + g->W) * inv,
                                  (g->AtlasY + g->H) * inv});
                }
                pen += g->Advance * scale;
            }
        }
    }
    if (opened) FinishDraw(target.bWorld, mark, sink);
}

// ---- Public text calls -------------------------------------------------------------------------------

void RenderServer::DrawUiText(const UiTextDraw& d)
{
    Impl& p = *P;
    if (!p.CheckInFrame("DrawUiText")) return;
    // A box without a positive width cannot wrap; its text is laid out on unbroken lines.
    const float wrap = d.Wrap && d.Box.W > 0 ? d.Box.W : 0.0f;
    p.EmitText(d.Text, d.Style, d.Style.Size, wrap, d.Box, false, Affine{}, p.UiCull(), {false, 0});
}

void RenderServer::DrawWorldText(const WorldTextDraw& d)
{
    Impl& p = *P;
    if (!p.CheckInFrame("DrawWorldText")) return;
    const Vec2 screen = ScreenSize();
    // World units are turned into pixels by this factor; a camera that gives zero, a negative
    // value or NaN draws nothing.
    const float k = CameraMath::PixelsPerUnit(p.Cam, screen);
    if (!(k > 0)) return;
    TextStyle s = d.Style;
    // Works on a copy of the style, whose lengths are in world units: a size of 0.5 at 100 pixels
    // per unit becomes 50 pixels.
    s.Size *= k;
    s.OutlineWidth *= k;
    s.ShadowOffset = s.ShadowOffset * k;
    const Vec2 anchor = CameraMath::WorldToScreen(p.Cam, screen, d.Position);
    // An angle of zero keeps exactly 1 and 0, which the equality tests for snapping in EmitText
    // depend on.
    float c = 1.0f, sn = 0.0f;
    if (d.AngleDegrees != 0)
    {
        c = std::cos(d.AngleDegrees * Deg2Rad);
        sn = std::sin(d.AngleDegrees * Deg2Rad);
    }
    // Text space is x right, y down (screen-like); rotate counter-clockwise on screen about the anchor.
    Affine m;
    m.A = c;
    m.C = sn;
    m.B = -sn;
    m.D = c;
    m.Tx = anchor.X;
    m.Ty = anchor.Y;
    p.EmitText(d.Text, s, s.Size, d.MaxWidth > 0 ? d.MaxWidth * k : 0.0f, Rect{}, true, m, p.ScreenRect(),
               {true, SortKey(d.SortingLayer, d.SortingOrder)});
}

Vec2 RenderServer::MeasureText(std::string_view utf8, const TextStyle& style, float maxWidth)
{
    // Uses the same layout as drawing, so the measured block matches the drawn one. It works
    // outside a frame and rasterizes no glyphs, but overwrites the shared Lines and Cps.
    Impl& p = *P;
    int bucket = 0;
    float lineH = 0, firstH = 0;
    const float scale = p.LayoutText(utf8, style, style.Size, maxWidth, bucket, lineH, firstH);
    if (!(scale > 0) || p.Lines.empty()) return {};
    float w = 0;
    for (const auto& l : p.Lines)
        w = std::max(w, l.Width);
    return {w, firstH + static_cast<float>(p.Lines.size() - 1) * lineH};
}

Vec2 RenderServer::MeasureText(std::string_view utf8, float pixelSize, bool bold, float maxWidth)
{
    TextStyle s;
    s.Size = pixelSize;
    s.Bold = bold;
    return MeasureText(utf8, s, maxWidth);
}

} // namespace Engine
