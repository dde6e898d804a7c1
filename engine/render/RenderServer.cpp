// Render server: lifetime, the window or offscreen target, camera conversions, frame assembly
// (sorting world runs, merging batches) and submission to SDL, reading frames back.
#include "engine/render/RenderServer.h"

#include "engine/render/CameraMath.h"
#include "engine/render/internal/RenderImpl.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace Engine
{

using namespace RenderInternal;

namespace
{
// Shared by every server in the process, so a restarted server and a second one beside it draw
// different numbers until the counter wraps.
std::atomic<uint32_t> GNextGeneration{1};

SDL_BlendMode ToSdlBlend(uint8_t b)
{
    // BlendCopy replaces the target's pixels without blending; any value other than the two tested
    // falls back to alpha blending.
    return b == BlendAdd ? SDL_BLENDMODE_ADD : (b == BlendCopy ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
}
} // namespace

Vec2 SpriteSize(const Sprite& sprite)
{
    // The same fallback as in DrawSprite, so that the reported size matches what is drawn when no
    // density is set. The result leaves out the draw's own Size and Scale.
    float ppu = sprite.PixelsPerUnit > 0 ? sprite.PixelsPerUnit : 100.0f;
    return {sprite.PixelRect.W / ppu, sprite.PixelRect.H / ppu};
}

// Builds the matrix from sprite or mesh space straight to screen pixels, so that vertices are
// transformed once. At 100 pixels per unit, scale 1 and 90 degrees, A is 0 and B is -100: local
// (1, 0) lands 100 pixels above the origin, a counter-clockwise turn.
Affine WorldAffine(const CameraState& cam, Vec2 screen, Vec3 position, float angleDegrees, Vec2 scale)
{
    float k = CameraMath::PixelsPerUnit(cam, screen);
    float c = 1.0f, s = 0.0f;
    // Skipping the trigonometry at angle 0 leaves B and C equal to zero, which DrawSprite tests to
    // recognise an upright sprite.
    if (angleDegrees != 0.0f)
    {
        float a = angleDegrees * Deg2Rad;
        c = std::cos(a);
        s = std::sin(a);
    }
    Vec2 origin = CameraMath::WorldToScreen(cam, screen, position);
    // screen = [k 0; 0 -k] * R(angle) * diag(scale) * local + origin
    Affine m;
    m.A = k * c * scale.X;
    m.B = -k * s * scale.X;
    m.C = -k * s * scale.Y;
    m.D = -k * c * scale.Y;
    m.Tx = origin.X;
    m.Ty = origin.Y;
    return m;
}

// ---- Diagnostics -----------------------------------------------------------------------------------

void RenderServer::Impl::WarnOnce(std::string_view key, LogLevel level, std::string_view message)
{
    // The set keeps each key until the next Init clears it, so a problem repeated every frame is
    // logged once per run of the server.
    if (!Warned.emplace(key).second) return;
    Log::Write(level, message, "RenderServer");
}

// ---- Lifetime ----------------------------------------------------------------------------------------

RenderServer::RenderServer() : P(std::make_unique<Impl>()) {}

RenderServer::~RenderServer()
{
    Shutdown();
}

// Works down a list of fallbacks: an accelerated renderer with render targets, one without, the
// software renderer in the window, and finally a headless surface. Returns false only when the
// headless surface, its renderer or its frame target cannot be made; what was created is then
// freed and bInit stays false.
bool RenderServer::Init(const RenderConfig& config)
{
    // The code below overwrites the window, renderer and surface pointers, so those of a running
    // server must be released first.
    if (P->bInit) Shutdown();
    Impl& p = *P;
    p.Config = config;
    p.Warned.clear();
    p.Generation = GNextGeneration.fetch_add(1);
    const int w = std::max(1, config.Width), h = std::max(1, config.Height);
    p.bHeadless = config.Headless;

    if (!p.bHeadless)
    {
        // bOwnsVideo is set only if the subsystem is started here, so that Shutdown leaves one
        // that the host program started running.
        if (!SDL_WasInit(SDL_INIT_VIDEO))
        {
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
                p.bOwnsVideo = true;
            else
                Log::Error(std::string("Cannot start SDL video (") + SDL_GetError() +
                               "); rendering headless instead.",
                           "RenderServer");
        }
        if (SDL_WasInit(SDL_INIT_VIDEO))
        {
            p.Window = SDL_CreateWindow(config.Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        w, h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
            if (!p.Window)
                Log::Error(std::string("Cannot open the window (") + SDL_GetError() +
                               "); rendering headless instead.",
                           "RenderServer");
        }
        if (p.Window)
        {
            const Uint32 vsync = config.VSync ? SDL_RENDERER_PRESENTVSYNC : 0;
            p.Renderer = SDL_CreateRenderer(p.Window, -1,
                                            SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | vsync);
            // The second try gives up render targets; the server can then still draw straight to
            // the window, without a frame texture to read back.
            if (!p.Renderer) p.Renderer = SDL_CreateRenderer(p.Window, -1, SDL_RENDERER_ACCELERATED | vsync);
            if (!p.Renderer)
            {
                Log::Warning(std::string("No accelerated renderer (") + SDL_GetError() +
                                 "); using the software one.",
                             "RenderServer");
                p.Renderer = SDL_CreateRenderer(p.Window, -1, SDL_RENDERER_SOFTWARE);
            }
            if (!p.Renderer)
            {
                Log::Error(std::string("Cannot create a renderer (") + SDL_GetError() +
                               "); rendering headless instead.",
                           "RenderServer");
                // A window without a renderer cannot show anything. Clearing the pointer leads
                // into the headless fallback just below.
                SDL_DestroyWindow(p.Window);
                p.Window = nullptr;
            }
        }
        if (!p.Window)
        {
            // Reached when video, the window or its renderer failed. The software path needs no
            // video subsystem, so one started above is stopped again.
            p.bHeadless = true;
            if (p.bOwnsVideo)
            {
                SDL_QuitSubSystem(SDL_INIT_VIDEO);
                p.bOwnsVideo = false;
            }
        }
    }

    if (p.bHeadless)
    {
        // The software renderer draws into a plain surface: no display, no video subsystem.
        p.Backing = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        // The renderer draws into this surface without owning it, so the surface must be freed
        // after the renderer, as Shutdown does.
        if (p.Backing) p.Renderer = SDL_CreateSoftwareRenderer(p.Backing);
        if (!p.Renderer)
        {
            Log::Error(std::string("Cannot create the headless renderer: ") + SDL_GetError(), "RenderServer");
            if (p.Backing) SDL_FreeSurface(p.Backing);
            p.Backing = nullptr;
            return false;
        }
        p.ScreenW = w;
        p.ScreenH = h;
        p.Ratio = 1.0f;
    }
    else
    {
        // On a high-density display the output has more pixels than the window has coordinates.
        // Draws use output pixels, and Ratio keeps the factor: a window 800 wide with an output of
        // 1600 gives 2.
        int ow = w, oh = h;
        SDL_GetRendererOutputSize(p.Renderer, &ow, &oh);
        p.ScreenW = std::max(1, ow);
        p.ScreenH = std::max(1, oh);
        int ww = w, wh = h;
        SDL_GetWindowSize(p.Window, &ww, &wh);
        p.Ratio = ww > 0 ? static_cast<float>(p.ScreenW) / static_cast<float>(ww) : 1.0f;
    }

    SDL_RendererInfo info{};
    SDL_GetRendererInfo(p.Renderer, &info);
    // Asked from the renderer itself, because any of the attempts above may be the one that
    // succeeded. DrawSprite uses the flag to decide on tinted copies.
    p.bSoftwareRaster = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    p.bLinearFilter = !p.bSoftwareRaster;
    p.PageSize = Impl::PreferredPageSize;
    // A reported maximum of 0 means that the renderer states no limit, so it must not shrink the
    // page to nothing.
    if (info.max_texture_width > 0) p.PageSize = std::min(p.PageSize, info.max_texture_width);
    if (info.max_texture_height > 0) p.PageSize = std::min(p.PageSize, info.max_texture_height);
    SDL_SetRenderDrawBlendMode(p.Renderer, SDL_BLENDMODE_BLEND);
    // A windowed server can go on without the frame target by drawing to the window. A headless
    // one gives up, since ReadPixel and SaveScreenshot read from that target.
    if (!p.CreateFrameTarget() && p.bHeadless)
    {
        Log::Error(std::string("Cannot create the headless frame target: ") + SDL_GetError(), "RenderServer");
        SDL_DestroyRenderer(p.Renderer);
        SDL_FreeSurface(p.Backing);
        p.Renderer = nullptr;
        p.Backing = nullptr;
        return false;
    }

    // IMG_Init returns the formats that are ready, so the PNG bit is tested rather than the whole
    // value. Missing support is logged and does not stop the server.
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0)
        Log::Warning(std::string("PNG support is missing from SDL_image: ") + IMG_GetError(), "RenderServer");
    p.Textures.assign(1, Impl::TextureEntry{});
    p.bInit = true;
    p.OpenFonts();
    return true;
}

// Frees things before what they depend on: fonts and textures, then the frame target, while the
// renderer still lives; then the renderer, and after it the surface or window it draws to. The
// video subsystem goes last. A repeated call returns at once because bInit is already false.
void RenderServer::Shutdown()
{
    Impl& p = *P;
    if (!p.bInit) return;
    p.CloseFonts();
    p.DestroyTextures();
    if (p.Frame) SDL_DestroyTexture(p.Frame);
    p.Frame = nullptr;
    if (p.Renderer) SDL_DestroyRenderer(p.Renderer);
    p.Renderer = nullptr;
    if (p.Backing) SDL_FreeSurface(p.Backing);
    p.Backing = nullptr;
    if (p.Window) SDL_DestroyWindow(p.Window);
    p.Window = nullptr;
    if (p.bOwnsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    p.bOwnsVideo = false;
    p.bInit = false;
    p.bInFrame = false;
    p.bFrameReady = false;
    // A resize still waiting from this run must not be applied in the first frame after another
    // Init.
    p.PendingW = p.PendingH = 0;
    p.ClipStack.clear();
    p.Stats = {};
}

bool RenderServer::IsInitialized() const
{
    return P->bInit;
}
bool RenderServer::IsHeadless() const
{
    return P->bHeadless;
}

// ---- Screen ------------------------------------------------------------------------------------------

Vec2 RenderServer::ScreenSize() const
{
    return {static_cast<float>(P->ScreenW), static_cast<float>(P->ScreenH)};
}

float RenderServer::PixelRatio() const
{
    return P->Ratio;
}

Rect RenderServer::SafeArea() const
{
    const Impl& p = *P;
    float l = p.Insets[0], t = p.Insets[1], r = p.Insets[2], b = p.Insets[3];
    // Insets larger than the screen give an empty area instead of a negative one. On a 390 by 844
    // screen with 44 at the top and 34 at the bottom the result is (0, 44, 390, 766).
    float w = std::max(0.0f, p.ScreenW - l - r), h = std::max(0.0f, p.ScreenH - t - b);
    return {l, t, w, h};
}

void RenderServer::SetSafeAreaInsets(float left, float top, float right, float bottom)
{
    // Negative insets count as 0. The upper end is not limited here, since the screen size may
    // change later; SafeArea handles it on reading.
    P->Insets[0] = std::max(0.0f, left);
    P->Insets[1] = std::max(0.0f, top);
    P->Insets[2] = std::max(0.0f, right);
    P->Insets[3] = std::max(0.0f, bottom);
}

// Reacts to size changes of the server's own window and to SDL's reset events. After a target
// reset the frame texture's contents are lost, so reading back is refused until EndFrame has drawn
// again.
void RenderServer::HandleEvent(const SDL_Event& event)
{
    if (!P->bInit) return;
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
    {
        // Events from other windows of the same program arrive here too and are told apart by ID.
        // The sizes in the event are window coordinates, which OnWindowResized turns into pixels.
        if (P->Window && event.window.windowID == SDL_GetWindowID(P->Window))
            OnWindowResized(event.window.data1, event.window.data2);
    }
    else if (event.type == SDL_RENDER_TARGETS_RESET)
        P->bFrameReady = false;
    else if (event.type == SDL_RENDER_DEVICE_RESET)
        Log::Error("The graphics device was reset; textures must be loaded again after a restart of the "
                   "render server.",
                   "RenderServer");
}

// Takes window coordinates when there is a window and plain pixels when headless. The first clamp
// keeps w at 1 or more, so the ratio never divides by zero.
void RenderServer::OnWindowResized(int width, int height)
{
    Impl& p = *P;
    if (!p.bInit) return;
    int w = std::max(1, width), h = std::max(1, height);
    if (!p.bHeadless)
    {
        int ow = w, oh = h;
        SDL_GetRendererOutputSize(p.Renderer, &ow, &oh);
        p.Ratio = static_cast<float>(ow) / static_cast<float>(w);
        w = std::max(1, ow);
        h = std::max(1, oh);
    }
    // Geometry already submitted was placed for the old size, and ApplyResize replaces the frame
    // texture, so the change waits for the next BeginFrame. Several resizes within one frame leave
    // just the last.
    if (p.bInFrame)
    {
        p.PendingW = w;
        p.PendingH = h;
        return;
    }
    p.ApplyResize(w, h);
}

void RenderServer::Impl::ApplyResize(int w, int h)
{
    PendingW = PendingH = 0;
    // An unchanged size with a live target returns early, which keeps the last frame readable.
    if (w == ScreenW && h == ScreenH && Frame) return;
    ScreenW = w;
    ScreenH = h;
    if (Frame) SDL_DestroyTexture(Frame);
    Frame = nullptr;
    // The new texture holds no picture until the next EndFrame draws one.
    bFrameReady = false;
    // Windowed renderers without render targets draw straight to the window (CreateFrameTarget warned).
    if (!CreateFrameTarget() && bHeadless)
        Log::Error(std::string("Cannot resize the frame target: ") + SDL_GetError(), "RenderServer");
}

bool RenderServer::Impl::CreateFrameTarget()
{
    Frame = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, ScreenW, ScreenH);
    if (!Frame)
    {
        if (!bHeadless)
            WarnOnce(
                "no-target", LogLevel::Warning,
                "The renderer has no render targets: frames go straight to the window and screenshots are "
                "not available.");
        return false;
    }
    // Present copies this texture over the window; without blending, the copy replaces what was
    // there whatever alpha the frame has.
    SDL_SetTextureBlendMode(Frame, SDL_BLENDMODE_NONE);
    return true;
}

SDL_Window* RenderServer::SdlWindow() const
{
    return P->Window;
}

bool RenderServer::SetVSync(bool on)
{
    // A headless server has no display to wait for, so the request is refused without a warning.
    if (!P->Renderer || P->bHeadless) return false;
    if (SDL_RenderSetVSync(P->Renderer, on ? 1 : 0) == 0) return true;
    P->WarnOnce("vsync", LogLevel::Warning, std::string("Cannot change vsync: ") + SDL_GetError());
    return false;
}

void RenderServer::SetTitle(std::string_view title)
{
    // A string_view need not end in a zero, so the text is stored as a string first and SDL gets
    // that copy.
    P->Config.Title = std::string(title);
    if (P->Window) SDL_SetWindowTitle(P->Window, P->Config.Title.c_str());
}

// ---- Camera ------------------------------------------------------------------------------------------

void RenderServer::SetCamera(const CameraState& camera)
{
    P->Cam = camera;
    // Written as a negation so that NaN is caught along with zero and negative sizes. Position,
    // clip plane and background of the given camera are kept; only the size is replaced.
    if (!(camera.OrthographicSize > 0))
    {
        P->WarnOnce("bad-ortho", LogLevel::Warning,
                    "Camera orthographic size must be above 0; using 5 until a valid size is set.");
        P->Cam.OrthographicSize = 5.0f;
    }
}

const CameraState& RenderServer::Camera() const
{
    return P->Cam;
}
Vec2 RenderServer::WorldToScreen(Vec3 world) const
{
    return CameraMath::WorldToScreen(P->Cam, ScreenSize(), world);
}
Vec3 RenderServer::ScreenToWorld(Vec2 screen) const
{
    return CameraMath::ScreenToWorld(P->Cam, ScreenSize(), screen);
}
Ray3 RenderServer::ScreenPointToRay(Vec2 screen) const
{
    return CameraMath::ScreenPointToRay(P->Cam, ScreenSize(), screen);
}
Rect RenderServer::WorldViewRect() const
{
    return CameraMath::ViewRect(P->Cam, ScreenSize());
}

// ---- Frame assembly ----------------------------------------------------------------------------------

bool RenderServer::Impl::CheckInFrame(const char* what)
{
    // The key contains the caller's name, so each kind of misplaced call gets a warning of its
    // own.
    if (bInFrame) return true;
    WarnOnce(std::string("outside-frame-") + what, LogLevel::Warning,
             std::string(what) +
                 " was called outside BeginFrame/EndFrame (or before Init); the draw is ignored.");
    return false;
}

// Prepares a run, a stretch of indices drawn with one texture, blend, clip and key, for the
// geometry about to be emitted. It either continues the last run or opens an empty one at the
// current end of the list; CloseRun sets the length afterwards. Two quads with equal state, six
// indices each, end up as one run of 12.
void RenderServer::Impl::UseRun(bool world, SDL_Texture* tex, uint8_t blend, uint64_t key)
{
    std::vector<Run>& runs = world ? WorldRuns : UiRuns;
    const uint32_t end = static_cast<uint32_t>((world ? WorldIdx : UiIdx).size());
    // Clips apply to the UI alone; -1 stands for no clip.
    const int clip = world ? -1 : CurrentClip;
    if (!runs.empty())
    {
        Run& last = runs.back();
        // Brings the last run's length up to date and drops it if it is empty, so that a draw
        // without output does not separate two runs that could be one.
        last.IndexCount = end - last.IndexStart;
        if (last.IndexCount == 0) runs.pop_back();
    }
    // Consecutive draws with the same state extend one run: for world draws an equal key means they
    // stay neighbours after the stable sort anyway.
    if (!runs.empty())
    {
        const Run& last = runs.back();
        if (last.Tex == tex && last.Blend == blend && last.Clip == clip && last.Key == key &&
            last.IndexStart + last.IndexCount == end)
            return;
    }
    runs.push_back({tex, blend, clip, key, end, 0});
}

void RenderServer::Impl::CloseRun(bool world)
{
    std::vector<Run>& runs = world ? WorldRuns : UiRuns;
    if (runs.empty()) return;
    const PodBuffer<int>& idx = world ? WorldIdx : UiIdx;
    Run& last = runs.back();
    // The length is counted from the run's start, so this also fits a run that UseRun extended. If
    // the draw emitted nothing, an extended run keeps its old length and a new one is removed.
    last.IndexCount = static_cast<uint32_t>(idx.size()) - last.IndexStart;
    if (last.IndexCount == 0) runs.pop_back();
}

void RenderServer::Impl::FinishDraw(bool world, size_t indexMark, const GeometrySink& sink)
{
    CloseRun(world);
    const PodBuffer<int>& idx = world ? WorldIdx : UiIdx;
    // A draw that added no indices is left out of the draw count, though the sink's culled parts
    // are still added below.
    if (idx.size() > indexMark) ++(world ? Building.WorldDraws : Building.UiDraws);
    Building.Quads += sink.Quads;
    Building.Triangles += sink.Triangles;
    Building.Culled += sink.Culled;
}

Rect RenderServer::Impl::UiCull() const
{
    if (CurrentClip < 0) return ScreenRect();
    return Clips[static_cast<size_t>(CurrentClip)];
}

// Starts recording a frame. Calling it twice is reported but not refused: the clears below discard
// what the first call had gathered.
void RenderServer::BeginFrame(const CameraState& camera)
{
    Impl& p = *P;
    if (!p.bInit)
    {
        p.WarnOnce("begin-before-init", LogLevel::Warning,
                   "BeginFrame was called before Init; nothing is drawn.");
        return;
    }
    if (p.bInFrame)
        p.WarnOnce("begin-twice", LogLevel::Warning,
                   "BeginFrame was called twice; the first frame is dropped.");
    // Must come before any draw is recorded, because draws are converted to pixels with the
    // current screen size.
    if (p.PendingW > 0) p.ApplyResize(p.PendingW, p.PendingH);
    SetCamera(camera);
    p.bInFrame = true;
    p.Verts.clear();
    p.WorldIdx.clear();
    p.UiIdx.clear();
    p.WorldRuns.clear();
    p.UiRuns.clear();
    p.ClipStack.clear();
    p.Clips.clear();
    // CurrentClip is an index into Clips, which was just emptied.
    p.CurrentClip = -1;
    p.CoverKey = 0;
    p.bCovered = false;
    p.Building = {};
}

void RenderServer::PushClip(const Rect& r)
{
    Impl& p = *P;
    if (!p.CheckInFrame("PushClip")) return;
    Rect cur = p.UiCull();
    // Intersects with the clip in force, so nested clips can only shrink: (50, 50, 100, 100)
    // inside (0, 0, 100, 100) gives (50, 50, 50, 50). Rectangles that do not meet give a size of
    // zero, never a negative one.
    float x0 = std::max(cur.X, r.X), y0 = std::max(cur.Y, r.Y);
    float x1 = std::min(cur.X + cur.W, r.X + r.W), y1 = std::min(cur.Y + cur.H, r.Y + r.H);
    p.Clips.push_back({x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)});
    // Runs and batches refer to clips by their index in Clips, so that list just grows during the
    // frame, while ClipStack tracks which are open.
    p.CurrentClip = static_cast<int>(p.Clips.size()) - 1;
    p.ClipStack.push_back(p.CurrentClip);
}

void RenderServer::PopClip()
{
    Impl& p = *P;
    if (!p.CheckInFrame("PopClip")) return;
    if (p.ClipStack.empty())
    {
        p.WarnOnce("pop-empty", LogLevel::Warning, "PopClip without a matching PushClip is ignored.");
        return;
    }
    // The rectangle stays in Clips, because recorded runs still refer to it when the batches are
    // submitted.
    p.ClipStack.pop_back();
    p.CurrentClip = p.ClipStack.empty() ? -1 : p.ClipStack.back();
}

// Turns the recorded runs into batches over one index list, with as few texture, blend and clip
// changes as the drawing order allows. World runs come first, sorted by key, and the UI follows,
// so the UI is drawn above the world.
void RenderServer::Impl::BuildBatches()
{
    Batches.clear();
    SortedIdx.clear();
    SortA.clear();
    // Runs below the covering draw would be hidden and are skipped. Runs with the same key stay,
    // since their order against the cover depends on submission.
    for (size_t i = 0; i < WorldRuns.size(); ++i)
        if (!bCovered || WorldRuns[i].Key >= CoverKey)
            SortA.push_back({WorldRuns[i].Key, static_cast<uint32_t>(i)});
        else
            ++Building.Culled;
    // Being stable, the sort leaves draws with equal keys in the order they were submitted.
    RadixSortStable(SortA, SortB);
    for (const SortEntry& e : SortA)
    {
        const Run& r = WorldRuns[e.Index];
        // The order is settled by now, so neighbours with the same texture and blend can share a
        // batch even when their keys differ.
        if (Batches.empty() || Batches.back().Tex != r.Tex || Batches.back().Blend != r.Blend)
            Batches.push_back({r.Tex, r.Blend, -1, false, static_cast<uint32_t>(SortedIdx.size()), 0});
        SortedIdx.Append(WorldIdx.data() + r.IndexStart, r.IndexCount);
        Batches.back().Count += r.IndexCount;
    }
    // UI draws keep their submission order where they overlap. A run may join any batch of its
    // texture, blend and clip that is not drawn before an earlier run it overlaps on screen, so
    // texts and images side by side (rows of a list, icons beside labels) share two batches
    // instead of alternating. Overlaps are looked for among the last runs only; anything older
    // counts as overlapping.
    constexpr size_t Window = 64;
    // Batches from here on belong to the UI; the search below never goes lower, so a UI run cannot
    // slip in among the world's batches.
    const size_t firstUi = Batches.size();
    UiRunBatch.resize(UiRuns.size());
    UiRunBox.resize(UiRuns.size());
    UiRunMaxBatch.resize(UiRuns.size());
    const Vertex* v = Verts.data();
    for (size_t i = 0; i < UiRuns.size(); ++i)
    {
        const Run& r = UiRuns[i];
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        for (uint32_t k = r.IndexStart; k < r.IndexStart + r.IndexCount; ++k)
        {
            const Vertex& q = v[UiIdx[k]];
            x0 = std::min(x0, q.X);
            y0 = std::min(y0, q.Y);
            x1 = std::max(x1, q.X);
            y1 = std::max(y1, q.Y);
        }
        UiRunBox[i] = {x0, y0, x1 - x0, y1 - y0};
        // The first batch this run may join: after every batch holding an earlier run it overlaps.
        size_t lowest = firstUi;
        const size_t from = i > Window ? i - Window : 0;
        // The running maximum stands in for the runs too old to be compared. Run 100 tests the
        // boxes of runs 36 to 99 and takes the highest batch used by runs 0 to 35 as its lower
        // limit.
        if (from > 0) lowest = UiRunMaxBatch[from - 1];
        for (size_t j = from; j < i; ++j)
        {
            const Rect& o = UiRunBox[j];
            // The comparisons are strict, so boxes that merely share an edge do not count as
            // overlapping.
            if (x0 < o.X + o.W && o.X < x1 && y0 < o.Y + o.H && o.Y < y1)
                lowest = std::max<size_t>(lowest, UiRunBatch[j]);
        }
        size_t join = SIZE_MAX;
        // Batch `lowest` itself may be joined, since runs inside a batch keep their submission
        // order. Icon, label, icon, label side by side give batches 0, 1, 0, 1. If the second icon
        // overlaps the first label, its limit is batch 1, which has another texture, so it opens
        // batch 2.
        for (size_t k = Batches.size(); k > lowest; --k)
        {
            const Batch& b = Batches[k - 1];
            if (b.Tex == r.Tex && b.Blend == r.Blend && b.Clip == r.Clip)
            {
                join = k - 1;
                break;
            }
        }
        if (join == SIZE_MAX)
        {
            join = Batches.size();
            Batches.push_back({r.Tex, r.Blend, r.Clip, true, 0, 0});
        }
        // Only lengths are gathered here; a batch can still grow, so its start is set once every
        // run has been placed.
        Batches[join].Count += r.IndexCount;
        UiRunBatch[i] = static_cast<uint32_t>(join);
        UiRunMaxBatch[i] = std::max<uint32_t>(i ? UiRunMaxBatch[i - 1] : 0, UiRunBatch[i]);
    }
    // Indices of each UI batch in one block after the world's, runs in submission order.
    uint32_t start = static_cast<uint32_t>(SortedIdx.size());
    BatchFill.assign(Batches.size(), 0);
    // Each batch starts where the one before it ends: with 30 world indices and UI batches of 12
    // and 6, the starts are 30 and 42 and the list ends at 48.
    for (size_t k = firstUi; k < Batches.size(); ++k)
    {
        Batches[k].Start = start;
        start += Batches[k].Count;
    }
    SortedIdx.resize(start);
    for (size_t i = 0; i < UiRuns.size(); ++i)
    {
        const Run& r = UiRuns[i];
        const uint32_t k = UiRunBatch[i];
        // BatchFill counts what has already been copied into each batch, so the runs land one
        // behind the other in submission order.
        if (r.IndexCount)
            std::memcpy(SortedIdx.data() + Batches[k].Start + BatchFill[k], UiIdx.data() + r.IndexStart,
                        r.IndexCount * sizeof(int));
        BatchFill[k] += r.IndexCount;
    }
}

void RenderServer::Impl::SubmitBatches()
{
    if (Verts.empty()) return;
    const Vertex* v = Verts.data();
    const int nv = static_cast<int>(Verts.size());
    int clip = -1;
    for (const Batch& b : Batches)
    {
        // SDL's clip state is changed only when it differs from the previous batch's.
        if (b.Clip != clip)
        {
            clip = b.Clip;
            if (clip < 0)
                SDL_RenderSetClipRect(Renderer, nullptr);
            else
            {
                const Rect& c = Clips[static_cast<size_t>(clip)];
                // Rounds outward so that partly covered pixels remain: a clip from x = 10.4 with
                // width 20.2 ends at 30.6 and becomes pixels 10 to 31, a width of 21.
                int x0 = static_cast<int>(std::floor(c.X)), y0 = static_cast<int>(std::floor(c.Y));
                int x1 = static_cast<int>(std::ceil(c.X + c.W)), y1 = static_cast<int>(std::ceil(c.Y + c.H));
                SDL_Rect r{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
                SDL_RenderSetClipRect(Renderer, &r);
            }
        }
        const int* idx = SortedIdx.data() + b.Start;
        // Geometry without a texture follows the renderer's draw blend mode, geometry with one
        // follows the texture's.
        if (b.Tex)
            SDL_SetTextureBlendMode(b.Tex, ToSdlBlend(b.Blend));
        else
            SDL_SetRenderDrawBlendMode(Renderer, ToSdlBlend(b.Blend));
        // Every batch passes the whole vertex buffer and selects from it by index. Position,
        // colour and UV are interleaved, so the three pointers start inside the first vertex and
        // step by sizeof(Vertex). A failed batch is reported once and the remaining ones are still
        // tried.
        if (SDL_RenderGeometryRaw(Renderer, b.Tex, &v->X, sizeof(Vertex),
                                  reinterpret_cast<const SDL_Color*>(&v->R), sizeof(Vertex), &v->U,
                                  sizeof(Vertex), nv, idx, static_cast<int>(b.Count), sizeof(int)) != 0)
            WarnOnce("geometry-failed", LogLevel::Error,
                     std::string("Drawing geometry failed: ") + SDL_GetError());
    }
    // The next call starts out assuming that no clip is set.
    if (clip >= 0) SDL_RenderSetClipRect(Renderer, nullptr);
}

void RenderServer::EndFrame()
{
    Impl& p = *P;
    if (!p.bInit) return;
    if (!p.bInFrame)
    {
        p.WarnOnce("end-without-begin", LogLevel::Warning, "EndFrame without BeginFrame is ignored.");
        return;
    }
    if (!p.ClipStack.empty())
    {
        p.WarnOnce("unbalanced-clip", LogLevel::Warning,
                   "A PushClip had no matching PopClip before EndFrame.");
        // Clips left open cannot reach the next frame; the geometry recorded under them is still
        // drawn clipped.
        p.ClipStack.clear();
    }
    p.bInFrame = false;
    p.BuildBatches();

    // A headless server with DrawPixels off still sorts and batches, so the statistics are filled
    // in without the cost of drawing.
    if (!p.bHeadless || p.Config.DrawPixels)
    {
        if (p.Frame) SDL_SetRenderTarget(p.Renderer, p.Frame);
        const Color& bg = p.Cam.Background;
        SDL_SetRenderDrawColor(p.Renderer, ToByte(bg.R), ToByte(bg.G), ToByte(bg.B), 255);
        SDL_RenderClear(p.Renderer);
        p.SubmitBatches();
        // SDL queues its commands; the flush carries them out before the frame is marked as
        // readable.
        SDL_RenderFlush(p.Renderer);
        p.bFrameReady = true;
    }

    p.Building.DrawCalls = static_cast<int>(p.Batches.size());
    p.Building.Vertices = static_cast<int>(p.Verts.size());
    // Statistics are published in one piece here, so LastFrameStats never shows a half-recorded
    // frame.
    p.Stats = p.Building;
}

void RenderServer::Present()
{
    Impl& p = *P;
    if (!p.bInit || p.bHeadless) return;
    // Copying from the frame texture leaves it intact, so it can be read back after being shown,
    // and a repeated Present shows the same picture. Without a frame texture the batches went to
    // the window directly and need no copy.
    if (p.Frame)
    {
        SDL_SetRenderTarget(p.Renderer, nullptr);
        SDL_RenderCopy(p.Renderer, p.Frame, nullptr, nullptr);
    }
    SDL_RenderPresent(p.Renderer);
}

const FrameStats& RenderServer::LastFrameStats() const
{
    return P->Stats;
}

// ---- Reading the frame -------------------------------------------------------------------------------

bool RenderServer::SaveScreenshot(const std::string& path)
{
    Impl& p = *P;
    if (!p.bInit || !p.Frame || !p.bFrameReady)
    {
        Log::Error("SaveScreenshot: no frame has been drawn yet (or the renderer cannot read frames back).",
                   "RenderServer");
        return false;
    }
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, p.ScreenW, p.ScreenH, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!shot)
    {
        Log::Error(std::string("SaveScreenshot: ") + SDL_GetError(), "RenderServer");
        return false;
    }
    SDL_Texture* prev = SDL_GetRenderTarget(p.Renderer);
    // SDL reads from the current render target, so the frame is bound for the read and the
    // previous target is put back afterwards.
    SDL_SetRenderTarget(p.Renderer, p.Frame);
    int rc = SDL_RenderReadPixels(p.Renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch);
    SDL_SetRenderTarget(p.Renderer, prev);
    // A failed read stops before the save, so no file is written from an unfilled surface.
    bool ok = rc == 0 && IMG_SavePNG(shot, path.c_str()) == 0;
    if (!ok) Log::Error("SaveScreenshot: cannot write '" + path + "': " + SDL_GetError(), "RenderServer");
    SDL_FreeSurface(shot);
    return ok;
}

Color RenderServer::ReadPixel(int x, int y)
{
    Impl& p = *P;
    // Bad coordinates and a missing frame give the clear colour, which a caller cannot tell from a
    // pixel that really has that value.
    if (!p.bInit || !p.Frame || !p.bFrameReady || x < 0 || y < 0 || x >= p.ScreenW || y >= p.ScreenH)
        return Color::Clear();
    Uint32 px = 0;
    SDL_Rect r{x, y, 1, 1};
    SDL_Texture* prev = SDL_GetRenderTarget(p.Renderer);
    SDL_SetRenderTarget(p.Renderer, p.Frame);
    int rc = SDL_RenderReadPixels(p.Renderer, &r, SDL_PIXELFORMAT_ARGB8888, &px, 4);
    SDL_SetRenderTarget(p.Renderer, prev);
    if (rc != 0) return Color::Clear();
    // ARGB8888 keeps alpha in the top byte and blue in the lowest: 0xFFFF8000 gives red 1, green
    // 128 / 255 or about 0.502, blue 0 and alpha 1.
    return {((px >> 16) & 0xFF) / 255.0f, ((px >> 8) & 0xFF) / 255.0f, (px & 0xFF) / 255.0f,
            ((px >> 24) & 0xFF) / 255.0f};
}

} // namespace Engine
