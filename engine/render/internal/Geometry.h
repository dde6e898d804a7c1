// Internal to the render server; no compatibility promised.
// CPU side of drawing: vertices, 2D affine transforms and the emitters that turn sprites (simple,
// sliced, tiled, filled) into indexed triangles in screen pixels, culled against a rectangle.
#pragma once

#include "engine/math/Math.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

namespace Engine::RenderInternal
{

/// Layout read by SDL_RenderGeometryRaw through strides: position, SDL_Color, texture coordinate.
struct Vertex
{
    float X, Y;
    uint8_t R, G, B, A;
    float U, V;
};
static_assert(sizeof(Vertex) == 20);

struct PackedColor
{
    uint8_t R = 255, G = 255, B = 255, A = 255;
};

inline uint8_t ToByte(float v)
{
    v = v < 0 ? 0 : (v > 1 ? 1 : v);
    return static_cast<uint8_t>(v * 255.0f + 0.5f);
}
inline PackedColor Pack(const Color& c)
{
    return {ToByte(c.R), ToByte(c.G), ToByte(c.B), ToByte(c.A)};
}

/// A growable array of trivially copyable values that never initialises what it hands out and never
/// shrinks: per-frame geometry is appended without per-element checks and reused across frames.
template <typename T> class PodBuffer
{
    static_assert(std::is_trivially_copyable_v<T>);

public:
    size_t size() const { return Size; }
    bool empty() const { return Size == 0; }
    T* data() { return Ptr.get(); }
    const T* data() const { return Ptr.get(); }
    T& operator[](size_t i) { return Ptr[i]; }
    const T& operator[](size_t i) const { return Ptr[i]; }
    void clear() { Size = 0; }
    /// Shrinks to `n` (or grows, leaving the new elements unset).
    void resize(size_t n)
    {
        Reserve(n);
        Size = n;
    }
    /// Room for `n` more elements at the end; the caller writes them all.
    T* Extend(size_t n)
    {
        Reserve(Size + n);
        T* p = Ptr.get() + Size;
        Size += n;
        return p;
    }
    void push_back(const T& v) { *Extend(1) = v; }
    void Append(const T* first, size_t n)
    {
        if (n) std::memcpy(Extend(n), first, n * sizeof(T));
    }

private:
    void Reserve(size_t need)
    {
        if (need <= Cap) return;
        size_t cap = std::max<size_t>({need, Cap * 2, 256});
        std::unique_ptr<T[]> next(new T[cap]);
        if (Size) std::memcpy(next.get(), Ptr.get(), Size * sizeof(T));
        Ptr = std::move(next);
        Cap = cap;
    }
    std::unique_ptr<T[]> Ptr;
    size_t Size = 0, Cap = 0;
};

/// x' = A x + C y + Tx,  y' = B x + D y + Ty.
struct Affine
{
    float A = 1, B = 0, C = 0, D = 1, Tx = 0, Ty = 0;

    Vec2 Apply(Vec2 p) const { return {A * p.X + C * p.Y + Tx, B * p.X + D * p.Y + Ty}; }
    /// The inverse, or identity for a singular transform.
    Affine Inverse() const;
    /// First `inner`, then `outer`.
    static Affine Then(const Affine& inner, const Affine& outer);
};

/// Texture coordinates of a local rectangle: (U0, V0) at its (x0, y0) corner, (U1, V1) at (x1, y1).
struct UvRect
{
    float U0 = 0, V0 = 0, U1 = 1, V1 = 1;
};

/// Collects the triangles of one draw into shared vertex and index buffers. Quads entirely outside
/// the cull rectangle (screen pixels) are dropped and counted.
class GeometrySink
{
public:
    GeometrySink(PodBuffer<Vertex>& verts, PodBuffer<int>& indices) : Verts(verts), Indices(indices) {}

    Affine Transform;
    PackedColor Tint;
    Rect Cull{-1e30f, -1e30f, 2e30f, 2e30f};
    /// Set for SDL's software rasterizer, which takes two paths. Quads that are upright on screen
    /// are recognised as rectangles and blitted exactly, but only when their shared diagonal runs
    /// from the top-left corner; the sink orders such quads that way. Every other triangle is
    /// rasterized with UVs truncated to whole texels and its texel span sampled as if one texel
    /// shorter; those quads get a texel more on their high side (a quarter on the low side guards
    /// the truncation). TexelU/V are one texel of the bound texture in UV units.
    bool SoftwareRaster = false;
    float TexelU = 0, TexelV = 0;
    int Quads = 0;
    int Triangles = 0;
    int Culled = 0;

    /// A local axis-aligned rectangle, mapped through Transform.
    void AddQuad(float x0, float y0, float x1, float y1, const UvRect& uv);
    /// A fan around `center` through `ring` (local points with their texture coordinates).
    void AddFan(Vec2 center, Vec2 centerUv, const Vec2* ring, const Vec2* ringUv, int count);

    PodBuffer<Vertex>& Verts;
    PodBuffer<int>& Indices;
};

/// The local rectangle in which a screen rectangle lands under the inverse of `toScreen`, for
/// bounding tiled fills to what can be seen.
Rect LocalBounds(const Affine& toScreen, const Rect& screen);

/// 9-slice of the local rect [x0,x1] x [y0,y1] (y0 the bottom edge in texture terms). Borders are
/// given in local units (l, b, r, t) and as fractions of the source image (fl, fb, fr, ft). Borders
/// larger than the rect shrink in proportion.
void EmitSliced(GeometrySink& sink, float x0, float y0, float x1, float y1, const UvRect& uv, float l,
                float b, float r, float t, float fl, float fb, float fr, float ft);

/// Tiles of tileW x tileH from (x0, y0) over the rect; the last row and column are cut (with their
/// texture coordinates). Only tiles touching `visible` (local) are emitted; at most `maxTiles`.
/// Returns false when the limit cut the fill short.
bool EmitTiled(GeometrySink& sink, float x0, float y0, float x1, float y1, const UvRect& uv, float tileW,
               float tileH, const Rect& visible, int maxTiles);

/// Radial fill of the local rect: `amount` (0..1) of a full turn about its centre, starting from
/// `origin` (0 = -Y side, 1 = +X, 2 = +Y, 3 = -X in local axes) and turning clockwise when the local
/// axes are seen with +Y up.
void EmitRadial(GeometrySink& sink, float x0, float y0, float x1, float y1, const UvRect& uv, float amount,
                int origin, bool clockwise);

} // namespace Engine::RenderInternal
