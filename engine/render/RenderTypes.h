// Value types of the render server: texture handles, sprites and atlases, draw descriptions for the
// world and for screen-space UI, text styles, the camera state and per-frame statistics.
// Everything here is a plain value; nothing allocates GPU resources or touches SDL.
//
// Coordinates:
//   world  - units, +Y up; a sprite's pivot is measured from its bottom-left corner.
//   screen - pixels of the render target, origin top-left, +Y down (UI rects, SafeArea, input).
//   texture pixels (Sprite::PixelRect, atlas json) - origin top-left, +Y down.
//   mesh UVs - (0,0) is the bottom-left of the texture, (1,1) the top-right.
// Angles are degrees; positive turns counter-clockwise as seen on the screen, in the world and in UI.
#pragma once

#include "engine/math/Math.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Engine
{

/// A texture owned by a RenderServer. The empty id (Index 0) draws as plain white. Ids stay valid
/// until that server shuts down; an id from an earlier session or another server reads as invalid.
struct TextureId
{
    uint32_t Index = 0;
    uint32_t Generation = 0;
    explicit operator bool() const { return Index != 0; }
    bool operator==(const TextureId&) const = default;
};

/// A rectangle of a texture with the facts needed to place it in the world.
struct Sprite
{
    TextureId Texture;
    /// Region of the texture in its pixels, Y from the top. Empty (W or H zero) means the whole texture.
    Rect PixelRect;
    /// Fraction of the rect, from its bottom-left corner, that sits on the draw position.
    Vec2 Pivot{0.5f, 0.5f};
    float PixelsPerUnit = 100.0f;
    /// 9-slice borders in texture pixels: left, bottom, right, top.
    float Border[4] = {0, 0, 0, 0};

    bool HasBorder() const { return Border[0] > 0 || Border[1] > 0 || Border[2] > 0 || Border[3] > 0; }
};

/// Size of a sprite in world units: its PixelRect over PixelsPerUnit (zero for an empty rect; use
/// RenderServer::WholeSprite to fill the rect of a whole texture).
Vec2 SpriteSize(const Sprite& sprite);

/// Named sprites cut from one texture (see RenderServer::LoadAtlas).
struct SpriteAtlas
{
    struct NameHash
    {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    TextureId Texture;
    std::unordered_map<std::string, Sprite, NameHash, std::equal_to<>> Sprites;

    /// The sprite of that name, or nothing.
    std::optional<Sprite> Find(std::string_view name) const
    {
        auto it = Sprites.find(name);
        if (it == Sprites.end()) return std::nullopt;
        return it->second;
    }
};

enum class DrawMode : uint8_t
{
    Simple, ///< the sprite stretched over the drawn size
    Sliced, ///< 9-slice: borders keep their size, the middle stretches
    Tiled   ///< the whole sprite repeated at its own size from the bottom-left corner; edge tiles are cut
};

enum class BlendMode : uint8_t
{
    Alpha,   ///< ordinary transparency
    Additive ///< glows, flashes
};

/// One sprite in the world for this frame.
struct SpriteDraw
{
    Sprite Image;
    Vec3 Position;          ///< where the pivot goes; Z plays no part in ordering
    float AngleDegrees = 0; ///< about the pivot
    Vec2 Size;              ///< drawn size in world units before Scale; zero = the sprite's own size
    Vec2 Scale{1.0f, 1.0f}; ///< multiplies everything, tiles and slice borders included
    Color Tint;
    bool FlipX = false; ///< mirrored about the pivot
    bool FlipY = false;
    int SortingLayer = 0; ///< world draws go by (layer, order, submission), lowest first (under)
    int SortingOrder = 0;
    DrawMode Mode = DrawMode::Simple;
    BlendMode Blend = BlendMode::Alpha;
};

struct MeshVertex
{
    Vec3 Position; ///< in the mesh's own space; Z is ignored
    Color Tint;
    Vec2 Uv; ///< 0..1 over the texture, (0,0) bottom-left; values are clamped to 0..1
};

/// A triangle mesh in the world (gradient planes, trails). The spans only need to live until the
/// call returns.
struct MeshDraw
{
    std::span<const MeshVertex> Vertices;
    std::span<const uint32_t> Indices; ///< three per triangle
    TextureId Texture;                 ///< empty = white, so vertex colours show as they are
    Vec3 Position;
    float AngleDegrees = 0;
    Vec2 Scale{1.0f, 1.0f};
    int SortingLayer = 0;
    int SortingOrder = 0;
    BlendMode Blend = BlendMode::Alpha;
};

enum class UiImageMode : uint8_t
{
    Simple,
    Sliced, ///< borders in texture pixels times UiSpriteDraw::BorderScale
    Filled  ///< only FillAmount of the image, see FillMethod
};

enum class FillMethod : uint8_t
{
    Horizontal, ///< FillOrigin 0 = from the left, 1 = from the right
    Vertical,   ///< FillOrigin 0 = from the bottom, 1 = from the top
    Radial360   ///< FillOrigin 0 = bottom, 1 = right, 2 = top, 3 = left; sweeps about the centre
};

/// One image in screen space. UI draws come after every world draw, in submission order.
struct UiSpriteDraw
{
    Sprite Image;    ///< an empty texture draws a plain rectangle of Tint
    Rect ScreenRect; ///< pixels, Y down
    Color Tint;
    UiImageMode Mode = UiImageMode::Simple;
    FillMethod Fill = FillMethod::Horizontal;
    float FillAmount = 1.0f; ///< 0..1
    int FillOrigin = 0;
    bool FillClockwise = true;   ///< radial fills only
    bool PreserveAspect = false; ///< fit the sprite's aspect inside the rect, centred
    float BorderScale = 1.0f;    ///< screen pixels per texture pixel of the slice borders
    float AngleDegrees = 0;      ///< about Pivot
    Vec2 Pivot{0.5f, 0.5f};      ///< fraction of the rect from its top-left corner
    BlendMode Blend = BlendMode::Alpha;
};

enum class TextAlign : uint8_t
{
    Left,
    Center,
    Right
};

enum class TextVAlign : uint8_t
{
    Top,
    Middle,
    Bottom
};

/// How a text looks. Sizes are pixels for UI text and world units for world text.
struct TextStyle
{
    float Size = 32.0f; ///< the font size (em height); a line is about 1.2 of it (DejaVu Sans)
    bool Bold = false;
    Color Tint;
    TextAlign Align = TextAlign::Left;
    TextVAlign VAlign = TextVAlign::Top;
    float LineSpacing = 1.0f; ///< multiplies the distance between baselines
    /// Outline around every glyph, drawn when OutlineWidth > 0 (rounded to whole pixels, at most
    /// an eighth of Size). Its alpha is multiplied by Tint's alpha, so fading the text fades it too.
    float OutlineWidth = 0.0f;
    Color OutlineColor = Color::Black();
    /// Drop shadow, drawn when ShadowColor.A > 0: +X right, +Y towards the next line. Alpha as above.
    Vec2 ShadowOffset;
    Color ShadowColor = Color::Clear();
};

struct UiTextDraw
{
    std::string_view Text; ///< UTF-8; '\n' breaks lines
    Rect Box;              ///< pixels, Y down; alignment is within the box, text may overflow it
    TextStyle Style;
    bool Wrap = true; ///< wrap words at Box.W (when Box.W > 0)
};

struct WorldTextDraw
{
    std::string_view Text; ///< UTF-8; '\n' breaks lines
    Vec3 Position;         ///< the anchor: Align/VAlign say which point of the text block sits here
    TextStyle Style;       ///< Size and the outline and shadow in world units
    float MaxWidth = 0;    ///< wrap width in world units; 0 = no wrapping
    float AngleDegrees = 0;
    int SortingLayer = 0;
    int SortingOrder = 0;
};

/// An orthographic camera looking along +Z.
struct CameraState
{
    Vec3 Position{0, 0, -10};
    float OrthographicSize = 5.0f;     ///< half the visible height in world units
    Color Background = Color::Black(); ///< the frame is cleared to this (always opaque)
    float NearClip = 0.3f;             ///< distance of the near plane in front of the camera
    float FarClip = 1000.0f;
};

struct Ray3
{
    Vec3 Origin;
    Vec3 Direction;
};

/// What the last EndFrame did.
struct FrameStats
{
    int DrawCalls = 0; ///< geometry submissions to SDL
    int Quads = 0;     ///< sprite, tile, slice and glyph quads emitted
    int Triangles = 0; ///< all triangles emitted, quads count two
    int Vertices = 0;
    int WorldDraws = 0; ///< world submissions that produced geometry
    int UiDraws = 0;
    int Culled = 0; ///< quads and meshes dropped for lying outside the view or the clip
};

struct RenderConfig
{
    /// No window: frames are drawn by SDL's software renderer into an offscreen target of
    /// Width x Height. Needs no display or video device.
    bool Headless = false;
    int Width = 540;
    int Height = 960;
    std::string Title = "Tarsel";
    bool VSync = true;
    /// Headless only: when false frames are built, sorted and batched (stats are exact) but nothing
    /// is drawn, not even the clear; for fast autoplay runs. There is then no frame to read back.
    bool DrawPixels = true;
    /// Folder with DejaVuSans.ttf and DejaVuSans-Bold.ttf; empty = the game's content/Fonts, then the
    /// system's DejaVu folder.
    std::string FontDir;
};

} // namespace Engine
