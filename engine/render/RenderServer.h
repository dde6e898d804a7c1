// The render server: the window (or an offscreen target when headless), textures, sprites and
// atlases, text, orthographic camera math, batched frame drawing and screenshots.
//
// It knows nothing of scene objects: sprite-renderer, camera and UI components hold TextureIds and
// Sprites and submit draws each frame. One instance is owned by the engine; everything runs on the
// main thread. No call throws: failures are logged and answered with a safe value.
//
// A frame:
//     server.BeginFrame(camera);
//     server.DrawSprite(...); server.DrawMesh(...); server.DrawWorldText(...);   // any order
//     server.DrawUiSprite(...); server.PushClip(r); server.DrawUiText(...); server.PopClip();
//     server.EndFrame();   // sorts world draws, batches, draws
//     server.Present();    // shows it; ReadPixel and SaveScreenshot read this frame
//
// Batching: images up to 512 px a side (and all glyphs) are packed into shared atlas pages, so draws
// of different small images still share one SDL texture; consecutive draws with the same texture and
// blend mode become one SDL_RenderGeometry call. Larger images keep a texture of their own, except
// the sheet that shares its page with the glyphs (LoadAtlas, "glyphs").
#pragma once

#include "engine/math/Math.h"
#include "engine/render/RenderTypes.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

struct SDL_Window;
union SDL_Event;

namespace Engine
{

class RenderServer
{
public:
    RenderServer();
    ~RenderServer();
    RenderServer(const RenderServer&) = delete;
    RenderServer& operator=(const RenderServer&) = delete;

    // ---- Lifetime and the screen -------------------------------------------------------------

    /// Opens the window and renderer (or the headless target) and the fonts. Windowed: a resizable
    /// window with an accelerated, vsynced renderer, else a software one; when no window can be made
    /// at all it logs an error and carries on headless. Returns false only when nothing can draw.
    /// Calling it again first shuts the running session down.
    bool Init(const RenderConfig& config);
    /// Frees every texture, font and the window. Ids handed out so far become invalid. Safe to repeat.
    void Shutdown();
    bool IsInitialized() const;
    bool IsHeadless() const;

    /// Size of the render target in pixels (larger than the window on high-density displays).
    Vec2 ScreenSize() const;
    /// Render-target pixels per window coordinate (mouse and touch positions from SDL events are in
    /// window coordinates: multiply them by this). 1 when headless.
    float PixelRatio() const;
    /// The part of the screen clear of notches and rounded corners, in pixels, Y down. The whole
    /// screen unless insets were set.
    Rect SafeArea() const;
    /// Insets in pixels from each edge (for tests and device simulation); zeros restore the default.
    void SetSafeAreaInsets(float left, float top, float right, float bottom);

    /// Feed every SDL event here (or at least window events): resizes follow the window.
    void HandleEvent(const SDL_Event& event);
    /// The window changed size (window coordinates). Headless, this resizes the offscreen target.
    /// During a frame the change applies at the next BeginFrame.
    void OnWindowResized(int width, int height);
    /// The SDL window for the input layer; null when headless.
    SDL_Window* SdlWindow() const;
    /// Whether presenting a frame waits for the display's refresh. False (the first failure logged)
    /// when the renderer cannot change it, and headless, where nothing waits.
    bool SetVSync(bool on);
    void SetTitle(std::string_view title);

    // ---- Textures and sprites ----------------------------------------------------------------

    static constexpr uint32_t MaxImageSide = 8192;
    static constexpr uint64_t MaxImagePixels = 8192ull * 8192ull;
    /// Loads a PNG (or any format SDL_image reads). A relative path that does not exist is also looked
    /// for under the content folder. The same path twice gives the same id. Failure logs once per path
    /// and returns the empty id. A PNG whose header declares more than MaxImageSide pixels a side or
    /// MaxImagePixels in all is refused before anything is decoded or allocated.
    TextureId LoadTexture(const std::string& path);
    /// Starts decoding the image file `path` (a full path) on a background thread, so that a later
    /// LoadTexture of the same path only uploads it. The texture is the same as without it; a file that
    /// fails to decode there is loaded (and its failure logged) by LoadTexture as usual. Main thread.
    static void PreloadImage(const std::string& path);
    /// A texture from `width * height` RGBA pixels (8 bits a channel, rows from the top). Each call
    /// makes a new texture. Returns the empty id (and logs) for a size that does not match the data.
    TextureId MakeTexture(int width, int height, std::span<const uint8_t> rgba);
    bool IsValid(TextureId texture) const;
    /// Pixel size of a texture; zero for an invalid one.
    Vec2 TextureSize(TextureId texture) const;
    /// A sprite showing the whole texture.
    Sprite WholeSprite(TextureId texture, float pixelsPerUnit = 100.0f, Vec2 pivot = {0.5f, 0.5f}) const;
    /// A whole-texture sprite whose pixels-per-unit, pivot and border come from the sidecar
    /// `<name>.sprite.json` ({"ppu":..,"pivot":[x,y],"border":[l,b,r,t]}, every key optional) next to
    /// the image, when there is one (`hero.png` -> `hero.sprite.json`, or `hero.png.sprite.json`).
    /// A sprite that loaded is kept: asking for the same path again reads no file.
    Sprite LoadSprite(const std::string& path);
    /// Named sprites of a sheet: `X.png` with the sidecar `X.atlas.json`:
    ///   {"ppu":100, "sprites":{"Name":{"x":0,"y":0,"w":64,"h":64, "pivot":[0.5,0.5],
    ///                                  "border":[l,b,r,t], "ppu":100}}}
    /// Rects are in pixels, y from the top; "ppu", "pivot" and "border" are optional (ppu per sprite
    /// overrides the sheet's, default 100). Bad entries are logged and skipped; a missing or broken
    /// sidecar logs and gives an atlas without sprites. Loaded once per path.
    /// `"glyphs": true` at the top shares the sheet's texture with the texts: glyphs are packed into
    /// its page (a sheet too large to share a page gets a page of its own, the glyphs in its spare
    /// room), so UI images of the sheet and texts over them are drawn together. Meant for one sheet,
    /// the UI's; the last such sheet loaded takes the glyphs.
    SpriteAtlas LoadAtlas(const std::string& pngPath);

    // ---- Camera ------------------------------------------------------------------------------

    /// The camera used by the conversions below and by the next frame (BeginFrame also sets it).
    void SetCamera(const CameraState& camera);
    const CameraState& Camera() const;
    Vec2 WorldToScreen(Vec3 world) const;
    Vec3 ScreenToWorld(Vec2 screen) const;
    Ray3 ScreenPointToRay(Vec2 screen) const;
    /// The world rectangle the camera sees.
    Rect WorldViewRect() const;

    // ---- Frame ---------------------------------------------------------------------------------

    /// Starts collecting a frame seen through `camera`. Draw calls outside BeginFrame/EndFrame are
    /// ignored with a warning.
    void BeginFrame(const CameraState& camera);
    /// A world sprite; sorted with the other world draws by (layer, order, submission).
    void DrawSprite(const SpriteDraw& draw);
    /// A world mesh; sorted like sprites.
    void DrawMesh(const MeshDraw& draw);
    /// A world text; sorted like sprites.
    void DrawWorldText(const WorldTextDraw& draw);
    /// Screen-space image, drawn after the world in submission order.
    void DrawUiSprite(const UiSpriteDraw& draw);
    /// Screen-space filled rectangle.
    void DrawUiRect(const Rect& screenRect, Color color);
    /// Screen-space text laid out in draw.Box.
    void DrawUiText(const UiTextDraw& draw);
    /// Restricts the UI draws that follow to `screenRect` intersected with the current clip.
    /// Always call a matching PopClip before EndFrame; EndFrame drops unbalanced clips with a warning.
    void PushClip(const Rect& screenRect);
    void PopClip();
    /// Sorts, batches and draws what was submitted.
    void EndFrame();
    /// Shows the frame drawn by EndFrame.
    void Present();
    const FrameStats& LastFrameStats() const;

    // ---- Text metrics --------------------------------------------------------------------------

    /// Size in pixels of the block `utf8` occupies at `style` (Size in pixels), wrapped at maxWidth
    /// when it is above 0. Outline and shadow are not counted. Zero when there is nothing to draw.
    Vec2 MeasureText(std::string_view utf8, const TextStyle& style, float maxWidth = 0);
    Vec2 MeasureText(std::string_view utf8, float pixelSize, bool bold = false, float maxWidth = 0);

    // ---- Reading the frame ---------------------------------------------------------------------

    /// Writes the last frame drawn (valid from EndFrame until the next EndFrame) as a PNG. Logs and
    /// returns false on failure.
    bool SaveScreenshot(const std::string& path);
    /// One pixel of that frame; transparent black outside the screen or before any frame.
    Color ReadPixel(int x, int y);

    struct Impl;

private:
    /// LoadSprite without the cache: the texture and its sidecar.
    Sprite LoadSpriteFile(const std::string& path);
    /// LoadTexture; a texture made now with `withGlyphs` shares its page with the glyphs.
    TextureId LoadTextureFile(const std::string& path, bool withGlyphs);
    std::unique_ptr<Impl> P;
};

} // namespace Engine
