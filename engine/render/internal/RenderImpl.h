// Internal to the render server; no compatibility promised.
// The state behind RenderServer, shared by its source files:
//   RenderServer.cpp  - lifetime, window and target, camera, frame assembly and submission to SDL,
//                       reading pixels back
//   RenderTextures.cpp - textures, atlas pages, sprite and atlas sidecars
//   RenderDraw.cpp    - world sprites and meshes, UI images and rects
//   RenderText.cpp    - fonts, the glyph cache, text layout and drawing
#pragma once

#include "engine/core/Log.h"
#include "engine/render/RenderServer.h"
#include "engine/render/internal/Geometry.h"
#include "engine/render/internal/RadixSort.h"
#include "engine/render/internal/SkylinePacker.h"
#include "engine/render/internal/TextLayout.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct _TTF_Font;

namespace Engine
{

struct RenderServer::Impl
{
    // ---- Constants -----------------------------------------------------------------------------
    static constexpr int MaxAtlasedSide = 512; ///< larger images get a texture of their own
    static constexpr int PreferredPageSize = 2048;
    static constexpr int MaxPages = 8;
    static constexpr int MaxTilesPerDraw = 20000;
    static constexpr int MaxOutlinePx = 8;
    static constexpr std::array<int, 25> FontBuckets = {8,  9,  10, 11, 12, 14, 16, 18, 20, 22, 24,  26, 28,
                                                        32, 36, 40, 44, 48, 56, 64, 72, 80, 96, 112, 128};

    // ---- Session -------------------------------------------------------------------------------
    RenderConfig Config;
    bool bInit = false;
    bool bHeadless = false;
    bool bOwnsVideo = false;
    bool bOwnsTtf = false;
    SDL_Window* Window = nullptr;
    SDL_Renderer* Renderer = nullptr;
    SDL_Surface* Backing = nullptr; ///< headless: the software renderer's own surface
    SDL_Texture* Frame = nullptr;   ///< every frame is drawn here, then shown
    int ScreenW = 0, ScreenH = 0;
    int PendingW = 0, PendingH = 0; ///< a resize that arrived during a frame
    float Ratio = 1.0f;
    float Insets[4] = {0, 0, 0, 0}; ///< left, top, right, bottom
    uint32_t Generation = 0;
    bool bLinearFilter = false;
    bool bSoftwareRaster = false;
    bool bFrameReady = false; ///< a frame has been drawn into Frame
    CameraState Cam;

    // ---- Textures ------------------------------------------------------------------------------
    struct TextureEntry
    {
        SDL_Texture* Tex = nullptr;
        int Page = -1;            ///< atlas page, or -1 for a texture of its own
        int X = 0, Y = 0;         ///< position inside the SDL texture
        int W = 0, H = 0;         ///< size of the image
        float InvW = 0, InvH = 0; ///< 1 / size of the SDL texture
        bool bOpaque = false;     ///< every pixel has full alpha: drawn untinted, it can be copied
        /// Pixels (W x H) of a small image not placed yet: it is packed where it is first drawn.
        std::vector<uint32_t> Pending;
        /// An opaque small image keeps its pixels once placed, for tinted copies (TintedCopy).
        std::vector<uint32_t> Source;
        uint8_t TintedCopies = 0; ///< copies made of this image
    };
    struct AtlasPage
    {
        SDL_Texture* Tex = nullptr;
        RenderInternal::SkylinePacker Packer;
        RenderInternal::UvRect White; ///< a block of opaque white texels
        /// Bands of ClearBand rows already cleared: a new texture holds garbage, and a band is cleared
        /// (all but the reserved corner, which its image fills) before the first image or glyph is
        /// placed in it.
        std::vector<bool> Cleared;
        int ReserveW = 0, ReserveH = 0;
    };
    static constexpr int ClearBand = 64;
    std::vector<TextureEntry> Textures; ///< index 0 unused (the empty id)
    std::unordered_map<std::string, uint32_t> TextureByPath;
    std::unordered_set<std::string> FailedPaths;
    std::unordered_map<std::string, SpriteAtlas> Atlases;
    /// Sprites of image files with their sidecar read, by path: loading one again reads nothing.
    std::unordered_map<std::string, Sprite> SpritesByPath;
    std::vector<AtlasPage> Pages;
    int PageSize = PreferredPageSize;
    bool bPagesExhausted = false;
    /// The page glyphs are packed into first (the page of the sheet that shares its texture with
    /// the texts), or -1: the first page with room.
    int TextPage = -1;
    std::vector<uint32_t> UploadScratch;
    std::vector<uint32_t> ClearScratch; ///< one band of zero texels

    /// The entry of a valid id (placed or not yet), else null.
    const TextureEntry* Entry(TextureId id) const;
    TextureEntry* Entry(TextureId id);
    /// Puts an image not placed yet on a page: the text page first for a UI draw (`ui`), else the
    /// first page with room; a texture of its own when every page is full. False when it cannot
    /// be drawn at all.
    bool Place(TextureEntry& e, bool ui);
    /// Uploads e's pixels (with an extruded edge) into room on a page, trying `preferred` first.
    bool PlaceOnPage(TextureEntry& e, const uint32_t* argb, int pitchPixels, int preferred);
    /// A page made for e at its top-left corner (a sheet too large to share one).
    bool PlaceOnOwnPage(TextureEntry& e, const uint32_t* argb, int pitchPixels);
    bool MakeOwnTexture(TextureEntry& e, const uint32_t* argb, int pitchPixels);
    /// A copy of an opaque small image with `tint` multiplied in as the software renderer's colour
    /// modulation does it, so that a tinted floor can be copied instead of modulated texel by
    /// texel; made once per image and tint (a few per image). The empty id when there is none.
    TextureId TintedCopy(TextureId id, RenderInternal::PackedColor tint);
    static constexpr int MaxTintedCopies = 4;
    std::unordered_map<uint64_t, uint32_t> TintedCopyIds; ///< (image, tint) -> texture index
    std::vector<uint32_t> TintScratch;
    /// Registers ARGB8888 pixels as a texture: a small image is kept until it is first drawn (see
    /// Place), a larger one gets a texture of its own. With `withGlyphs` the image is placed at once
    /// and its page becomes the text page; an image too large to share a page then gets a page made
    /// for it, at its top-left corner, when it fits one.
    /// `opaque` is 1 or 0 when the caller knows whether every pixel is opaque, -1 to have the pixels
    /// looked at.
    TextureId AddTexture(const uint32_t* argb, int w, int h, int pitchPixels, bool withGlyphs = false,
                         int opaque = -1);
    /// Space for a w x h image on some page, trying `preferred` first; false when every page is full.
    bool AllocateOnPage(int w, int h, int& page, int& x, int& y, int preferred = -1);
    /// Clears the bands of rows y..y+h of a page not cleared yet.
    void ClearBands(AtlasPage& page, int y, int h);
    /// A new page; its top-left `reserveW` x `reserveH` texels are kept for an image placed there.
    bool CreatePage(int reserveW = 0, int reserveH = 0);
    /// Glyphs are packed into `page` from now on; those cached on other pages are rasterized there
    /// again when next drawn, so that texts keep to one texture.
    void SetTextPage(int page);
    void DestroyTextures();
    /// Texture and coordinates of plain white; the first page is made on demand.
    SDL_Texture* WhiteTexture(RenderInternal::UvRect& uv);
    /// Plain white for a UI draw: preferably from the page the last UI draw used, so that rects
    /// between texts and images do not break their batch.
    SDL_Texture* UiWhiteTexture(RenderInternal::UvRect& uv);
    /// Where a sprite's pixels are: its SDL texture and UVs ((U0,V0) at the bottom-left). False
    /// (after a warning) for a stale id. `pixelSize` receives the rect's size in texels. The empty
    /// texture gives plain white, for a UI draw (`ui`) from the page the UI last drew from.
    bool ResolveSprite(const Sprite& sprite, SDL_Texture*& tex, RenderInternal::UvRect& uv, Vec2& pixelSize,
                       bool ui = false);
    /// Sets the sink's software-rasterizer compensation for a texture with texels of `texel` UV units.
    void SetTexel(RenderInternal::GeometrySink& sink, Vec2 texel) const
    {
        sink.SoftwareRaster = bSoftwareRaster;
        sink.TexelU = texel.X;
        sink.TexelV = texel.Y;
    }
    Vec2 LastTexel;           ///< UV size of one texel of the texture ResolveSprite last returned
    bool bLastOpaque = false; ///< the image ResolveSprite last returned has no transparent pixel
    std::string ResolvePath(const std::string& path) const;

    // ---- Fonts and glyphs ----------------------------------------------------------------------
    struct Glyph
    {
        float Advance = 0;
        int16_t OffX = 0, OffY = 0; ///< ink corner from the pen on the baseline, +Y down
        uint16_t W = 0, H = 0;      ///< ink size; 0 for blanks
        uint16_t AtlasX = 0, AtlasY = 0;
        int16_t Page = -1;
        bool bRasterized = false;
        char32_t Drawn = 0; ///< the code point actually drawn ('?' stands in for missing ones)
    };
    struct Face
    {
        _TTF_Font* Font = nullptr;
        bool bTried = false;
        int Ascent = 0;
        int LineSkip = 0;
    };
    std::string FontPaths[2];
    std::vector<char> FontData[2]; ///< the font files, shared by the faces of every size
    Face Faces[2][FontBuckets.size()][MaxOutlinePx + 1];
    std::unordered_map<uint32_t, Glyph> Glyphs;
    std::unordered_map<uint64_t, int16_t> Kerning;
    std::vector<char32_t> Cps;
    std::vector<RenderInternal::TextLine> Lines;

    bool OpenFonts();
    void CloseFonts();
    Face* GetFace(bool bold, int bucket, int outline);
    static int BucketFor(float pixelSize);
    /// Metrics of a glyph (rasterized too when `raster`); null when the font is unavailable.
    Glyph* GetGlyph(bool bold, int bucket, int outline, char32_t cp, bool raster);
    bool RasterGlyph(Glyph& g, bool bold, int bucket, int outline);
    int KerningPx(bool bold, int bucket, char32_t prev, char32_t cur);
    /// Decodes and breaks `utf8` into Cps and Lines at the bucket of `pixelSize`. Returns the scale
    /// from bucket pixels to the requested size, or 0 when nothing can be laid out.
    float LayoutText(std::string_view utf8, const TextStyle& style, float pixelSize, float wrapPx,
                     int& bucket, float& lineHeight, float& firstLineHeight);
    struct TextTarget
    {
        bool bWorld = false;
        uint64_t Key = 0;
    };
    /// Lays out and emits a text. `box` is in text space (x right, y down, pixels of the requested
    /// size) when `anchored` is false; when true the block is placed around the origin by alignment.
    void EmitText(std::string_view utf8, const TextStyle& style, float pixelSize, float wrapPx,
                  const Rect& box, bool anchored, const RenderInternal::Affine& toScreen, const Rect& cull,
                  const TextTarget& target);

    // ---- Frame ---------------------------------------------------------------------------------
    struct Run
    {
        SDL_Texture* Tex = nullptr;
        uint8_t Blend = 0;
        int Clip = -1;
        uint64_t Key = 0;
        uint32_t IndexStart = 0;
        uint32_t IndexCount = 0;
    };
    struct Batch
    {
        SDL_Texture* Tex = nullptr;
        uint8_t Blend = 0;
        int Clip = -1;
        bool bUi = false;
        uint32_t Start = 0; ///< into SortedIdx
        uint32_t Count = 0;
    };
    bool bInFrame = false;
    RenderInternal::PodBuffer<RenderInternal::Vertex> Verts;
    RenderInternal::PodBuffer<int> WorldIdx, UiIdx, SortedIdx;
    std::vector<Run> WorldRuns, UiRuns;
    std::vector<RenderInternal::SortEntry> SortA, SortB;
    std::vector<Batch> Batches;
    std::vector<uint32_t> UiRunBatch;    ///< the batch each UI run joined
    std::vector<Rect> UiRunBox;          ///< screen box of each UI run
    std::vector<uint32_t> UiRunMaxBatch; ///< the highest batch among UI runs up to this one
    std::vector<uint32_t> BatchFill;     ///< per batch: indices placed so far
    std::vector<int> ClipStack;          ///< indices into Clips
    std::vector<Rect> Clips; ///< every clip pushed this frame, already intersected with its parent
    int CurrentClip = -1;
    /// World draws sorted below this key are hidden by an opaque draw covering the whole screen.
    uint64_t CoverKey = 0;
    bool bCovered = false;
    FrameStats Stats, Building;

    bool CheckInFrame(const char* what);
    /// Makes the last run of the world (with `key`) or of the UI carry this texture and blend, opening
    /// a new run when needed; indices appended afterwards belong to it.
    void UseRun(bool world, SDL_Texture* tex, uint8_t blend, uint64_t key);
    /// Sets the index count of the last run and drops it if it is empty.
    void CloseRun(bool world);
    /// Counts a finished draw: geometry emitted since `indexMark` of the world or UI indices.
    void FinishDraw(bool world, size_t indexMark, const RenderInternal::GeometrySink& sink);
    Rect ScreenRect() const { return {0, 0, static_cast<float>(ScreenW), static_cast<float>(ScreenH)}; }
    Rect UiCull() const;
    void BuildBatches();
    void SubmitBatches();
    void ApplyResize(int w, int h);
    bool CreateFrameTarget();

    // ---- Diagnostics ---------------------------------------------------------------------------
    std::unordered_set<std::string> Warned;
    void WarnOnce(std::string_view key, LogLevel level, std::string_view message);
};

/// Blend mode ids stored in runs.
enum : uint8_t
{
    BlendAlpha = 0,
    BlendAdd = 1,
    BlendCopy = 2 ///< opaque pixels replace what is below (alpha blending would give the same)
};

/// Affine from world units to screen pixels for the camera, with the draw's rotation, scale and flips.
RenderInternal::Affine WorldAffine(const CameraState& cam, Vec2 screen, Vec3 position, float angleDegrees,
                                   Vec2 scale);

} // namespace Engine
