/*
 * Cuts local rectangles into quads and fans and appends them, already mapped to screen pixels, to
 * the vertex and index buffers a GeometrySink refers to. The slicing and tiling emitters only work
 * out local corners and texture coordinates and pass each piece to AddQuad; the radial one builds
 * an outline for AddFan, or a single quad when full. Both sink methods read Transform, Tint, Cull
 * and the texel sizes at the moment of the call, so these must be set before emitting. Culling
 * comes before any append, so a dropped shape leaves no stray vertices behind.
 */
#include "engine/render/internal/Geometry.h"

#include <algorithm>
#include <cmath>

namespace Engine::RenderInternal
{

Affine Affine::Inverse() const
{
    float det = A * D - B * C;
    // A zero scale has no inverse; returning identity keeps infinities out of the results.
    if (std::fabs(det) < 1e-20f) return {};
    float id = 1.0f / det;
    Affine r;
    r.A = D * id;
    r.B = -B * id;
    r.C = -C * id;
    r.D = A * id;
    // The translation uses the already inverted linear part. Scale 100 with Tx 50 gives A = 0.01
    // and Tx = -0.5, so screen x 50 maps back to 0.
    r.Tx = -(r.A * Tx + r.C * Ty);
    r.Ty = -(r.B * Tx + r.D * Ty);
    return r;
}

Affine Affine::Then(const Affine& in, const Affine& out)
{
    Affine r;
    r.A = out.A * in.A + out.C * in.B;
    r.B = out.B * in.A + out.D * in.B;
    r.C = out.A * in.C + out.C * in.D;
    r.D = out.B * in.C + out.D * in.D;
    // The inner translation passes through the outer linear part: an inner Tx of 3 under an outer
    // scale of 2 and Tx of 10 gives 16.
    r.Tx = out.A * in.Tx + out.C * in.Ty + out.Tx;
    r.Ty = out.B * in.Tx + out.D * in.Ty + out.Ty;
    return r;
}

namespace
{
bool OutsideCull(const Rect& cull, float minX, float minY, float maxX, float maxY)
{
    // Boxes that merely touch the edge count as outside. The test takes a bounding box, so a
    // rotated shape may be kept although only its box overlaps.
    return maxX <= cull.X || minX >= cull.X + cull.W || maxY <= cull.Y || minY >= cull.Y + cull.H;
}
} // namespace

namespace
{
/// Moves `lo` and `hi` (texture coordinates of a quad's two edges along one axis) up by the given
/// numbers of texels, never past the texture's far edge.
void Shift(float& a, float& b, float texel, float low, float high)
{
    // Picking the ends by value lets mirrored coordinates work: with a = 0.5 and b = 0.25, b gets
    // the low shift and a the high one.
    float& lo = a <= b ? a : b;
    float& hi = a <= b ? b : a;
    lo = std::min(lo + low * texel, 1.0f);
    hi = std::min(hi + high * texel, 1.0f);
}
} // namespace

void GeometrySink::AddQuad(float x0, float y0, float x1, float y1, const UvRect& in)
{
    const Affine& m = Transform;
    // Corner (x, y) = m.A*x + m.C*y + Tx; shared products keep this to a few multiplies.
    float ax0 = m.A * x0, ax1 = m.A * x1, bx0 = m.B * x0, bx1 = m.B * x1;
    float cy0 = m.C * y0 + m.Tx, cy1 = m.C * y1 + m.Tx, dy0 = m.D * y0 + m.Ty, dy1 = m.D * y1 + m.Ty;
    // Corners run (x0,y0), (x1,y0), (x1,y1), (x0,y1); the upright and turned tests and the us/vs
    // tables below rely on this numbering.
    float px[4] = {ax0 + cy0, ax1 + cy0, ax1 + cy1, ax0 + cy1};
    float py[4] = {bx0 + dy0, bx1 + dy0, bx1 + dy1, bx0 + dy1};
    float minX = std::min(std::min(px[0], px[1]), std::min(px[2], px[3]));
    float maxX = std::max(std::max(px[0], px[1]), std::max(px[2], px[3]));
    float minY = std::min(std::min(py[0], py[1]), std::min(py[2], py[3]));
    float maxY = std::max(std::max(py[0], py[1]), std::max(py[2], py[3]));
    if (OutsideCull(Cull, minX, minY, maxX, maxY))
    {
        ++Culled;
        return;
    }
    UvRect uv = in;
    int order[4] = {0, 1, 2, 3};
    bool upright = false;
    if (SoftwareRaster)
    {
        // Exact comparisons on purpose: they mirror the software renderer's own rectangle test.
        upright = px[0] == px[3] && px[1] == px[2] && py[0] == py[1] && py[2] == py[3] && minX < maxX &&
                  minY < maxY;
        const bool turned = px[0] == px[1] && px[2] == px[3] && py[1] == py[2] && py[0] == py[3];
        if (turned)
            px[1] += 1.0f / 256.0f; // a quarter turn would blit unrotated: keep it a pair of triangles
        if (upright)
        {
            // The blit truncates its destination's origin and size separately, which opens hairline
            // gaps between neighbours (tiles, slices); whole-pixel corners close them.
            for (int k = 0; k < 4; ++k)
            {
                px[k] = std::round(px[k]);
                py[k] = std::round(py[k]);
            }
            minX = std::round(minX);
            maxX = std::round(maxX);
            minY = std::round(minY);
            maxY = std::round(maxY);
            // An edge pair at 10.6 and 11.4 rounds to 11 twice and is dropped here, counted
            // neither in Quads nor in Culled.
            if (minX == maxX || minY == maxY) return; // thinner than half a pixel: covers no pixel centre
            // Top-left, top-right, bottom-right, bottom-left on screen.
            for (int k = 0; k < 4; ++k)
            {
                // Exact equality works because the corners and the bounds were rounded from the
                // same values. For a quad flipped from Y up to Y down, corner 0 is at the bottom
                // left and lands in slot 3, giving order {3, 2, 1, 0}.
                int slot = (py[k] == minY) ? (px[k] == minX ? 0 : 1) : (px[k] == minX ? 3 : 2);
                order[slot] = k;
            }
        }
        else
        {
            // A texel size of zero skips the shift. On a 64 texel wide texture, edges at texels 16
            // and 32 become 16.25 and 33.25.
            if (TexelU > 0) Shift(uv.U0, uv.U1, TexelU, 0.25f, 1.25f);
            if (TexelV > 0) Shift(uv.V0, uv.V1, TexelV, 0.25f, 1.25f);
        }
    }
    float us[4] = {uv.U0, uv.U1, uv.U1, uv.U0};
    float vs[4] = {uv.V0, uv.V0, uv.V1, uv.V1};
    if (upright)
    {
        // The blit takes its source rect from the top-left and bottom-right corners and truncates
        // both its origin and its (possibly negative, when mirrored) size: nudge them so truncation
        // lands on the intended texels.
        auto nudge = [](float& tl, float& br, float texel)
        {
            tl = std::clamp(tl + 0.25f * texel, 0.0f, 1.0f);
            // The direction decides the sign: texels 16 to 32 become 16.25 and 32.25, size 16;
            // mirrored, 32 to 16 becomes 32.25 and 15.75, size -16.5, which truncates to -16.
            br = std::clamp(br + (br >= tl ? 0.25f : -0.25f) * texel, 0.0f, 1.0f);
        };
        nudge(us[order[0]], us[order[2]], TexelU);
        nudge(vs[order[0]], vs[order[2]], TexelV);
    }
    // Taken before Extend, which advances the size; the indices count from the start of the shared
    // vertex buffer, not from this quad.
    const int base = static_cast<int>(Verts.size());
    const PackedColor c = Tint;
    Vertex* v = Verts.Extend(4);
    for (int k = 0; k < 4; ++k)
    {
        const int o = order[k];
        v[k] = {px[o], py[o], c.R, c.G, c.B, c.A, us[o], vs[o]};
    }
    int* idx = Indices.Extend(6);
    // Both triangles share the diagonal from vertex 0 to vertex 2, which for reordered upright
    // quads runs from top left to bottom right, as the software blit requires.
    idx[0] = base;
    idx[1] = base + 1;
    idx[2] = base + 2;
    idx[3] = base;
    idx[4] = base + 2;
    idx[5] = base + 3;
    ++Quads;
    Triangles += 2;
}

// The ring is open: its last point is not joined to the first, so `count` points give count - 1
// triangles. The fan is culled as a whole and adds one to Culled; Quads is left alone.
void GeometrySink::AddFan(Vec2 center, Vec2 centerUv, const Vec2* ring, const Vec2* ringUv, int count)
{
    if (count < 2) return;
    Vec2 c = Transform.Apply(center);
    float minX = c.X, maxX = c.X, minY = c.Y, maxY = c.Y;
    Vec2 pts[16];
    // Keeps the loop inside pts; ring points past the sixteenth are ignored.
    count = std::min(count, 16);
    for (int i = 0; i < count; ++i)
    {
        pts[i] = Transform.Apply(ring[i]);
        minX = std::min(minX, pts[i].X);
        maxX = std::max(maxX, pts[i].X);
        minY = std::min(minY, pts[i].Y);
        maxY = std::max(maxY, pts[i].Y);
    }
    if (OutsideCull(Cull, minX, minY, maxX, maxY))
    {
        ++Culled;
        return;
    }
    const int base = static_cast<int>(Verts.size());
    const PackedColor t = Tint;
    const float bu = SoftwareRaster ? 0.25f * TexelU : 0.0f, bv = SoftwareRaster ? 0.25f * TexelV : 0.0f;
    // SDL rejects a whole batch over one coordinate past the texture's edge.
    auto u = [bu](float v) { return std::min(v + bu, 1.0f); };
    auto w = [bv](float v) { return std::min(v + bv, 1.0f); };
    // The centre goes in first so that `base` is the hub of every triangle; three ring points give
    // (0,1,2) and (0,2,3) relative to it.
    Verts.push_back({c.X, c.Y, t.R, t.G, t.B, t.A, u(centerUv.X), w(centerUv.Y)});
    for (int i = 0; i < count; ++i)
        Verts.push_back({pts[i].X, pts[i].Y, t.R, t.G, t.B, t.A, u(ringUv[i].X), w(ringUv[i].Y)});
    for (int i = 0; i + 1 < count; ++i)
    {
        const int tri[3] = {base, base + 1 + i, base + 2 + i};
        Indices.Append(tri, 3);
    }
    Triangles += count - 1;
}

Rect LocalBounds(const Affine& toScreen, const Rect& screen)
{
    Affine inv = toScreen.Inverse();
    // All four corners are needed because under rotation any of them can be an extreme. The
    // resulting box can then exceed the visible area, which costs extra tiles but loses none.
    Vec2 p[4] = {inv.Apply({screen.X, screen.Y}), inv.Apply({screen.X + screen.W, screen.Y}),
                 inv.Apply({screen.X + screen.W, screen.Y + screen.H}),
                 inv.Apply({screen.X, screen.Y + screen.H})};
    float minX = p[0].X, maxX = p[0].X, minY = p[0].Y, maxY = p[0].Y;
    for (const Vec2& q : p)
    {
        minX = std::min(minX, q.X);
        maxX = std::max(maxX, q.X);
        minY = std::min(minY, q.Y);
        maxY = std::max(maxY, q.Y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

void EmitSliced(GeometrySink& sink, float x0, float y0, float x1, float y1, const UvRect& uv, float l,
                float b, float r, float t, float fl, float fb, float fr, float ft)
{
    float w = x1 - x0, h = y1 - y0;
    // Only the drawn borders shrink, not their source fractions, so the whole border art is
    // squeezed. With l = 30, r = 10 and w = 20 they become 15 and 5, and the middle column
    // vanishes. The second test avoids dividing by zero.
    if (l + r > w && l + r > 0)
    {
        float s = w / (l + r);
        l *= s;
        r *= s;
    }
    if (b + t > h && b + t > 0)
    {
        float s = h / (b + t);
        b *= s;
        t *= s;
    }
    const float xs[4] = {x0, x0 + l, x1 - r, x1};
    const float ys[4] = {y0, y0 + b, y1 - t, y1};
    const float du = uv.U1 - uv.U0, dv = uv.V1 - uv.V0;
    // Fractions apply to the span of `uv`, so this works for a region of an atlas, and a negative
    // span keeps mirrored images right.
    const float us[4] = {uv.U0, uv.U0 + du * fl, uv.U1 - du * fr, uv.U1};
    const float vs[4] = {uv.V0, uv.V0 + dv * fb, uv.V1 - dv * ft, uv.V1};
    for (int j = 0; j < 3; ++j)
    {
        // Skips empty rows, as the column test does below; a sprite without borders ends up as one
        // quad.
        if (ys[j + 1] - ys[j] <= 1e-6f) continue;
        for (int i = 0; i < 3; ++i)
        {
            if (xs[i + 1] - xs[i] <= 1e-6f) continue;
            sink.AddQuad(xs[i], ys[j], xs[i + 1], ys[j + 1], {us[i], vs[j], us[i + 1], vs[j + 1]});
        }
    }
}

bool EmitTiled(GeometrySink& sink, float x0, float y0, float x1, float y1, const UvRect& uv, float tileW,
               float tileH, const Rect& visible, int maxTiles)
{
    // Nothing to draw still returns true, since false is reserved for hitting the tile limit.
    if (tileW <= 1e-6f || tileH <= 1e-6f || x1 <= x0 || y1 <= y0) return true;
    // The small tolerance keeps rounding error from adding a sliver: 3.00001 tiles count as 3,
    // while 2.5 still count as 3 with the last one cut.
    const int nx = static_cast<int>(std::ceil((x1 - x0) / tileW - 1e-4f));
    const int ny = static_cast<int>(std::ceil((y1 - y0) / tileH - 1e-4f));
    auto clampIndex = [](float v, int n)
    {
        if (!(v > 0)) return 0; // also catches NaN
        // Comparing as floats first avoids converting a value too large for int, which would be
        // undefined.
        return v >= static_cast<float>(n) ? n : static_cast<int>(v);
    };
    const int i0 = clampIndex(std::floor((visible.X - x0) / tileW), nx);
    // The end index is exclusive. With x0 = 0, tileW = 2 and a view from 5 to 9, i0 is 2 and i1 is
    // 5, so columns 2 to 4 are drawn.
    const int i1 = clampIndex(std::floor((visible.X + visible.W - x0) / tileW) + 1, nx);
    const int j0 = clampIndex(std::floor((visible.Y - y0) / tileH), ny);
    const int j1 = clampIndex(std::floor((visible.Y + visible.H - y0) / tileH) + 1, ny);
    const float du = uv.U1 - uv.U0, dv = uv.V1 - uv.V0;
    int emitted = 0;
    for (int j = j0; j < j1; ++j)
    {
        float ty0 = y0 + j * tileH, ty1 = std::min(ty0 + tileH, y1);
        float fy = (ty1 - ty0) / tileH;
        for (int i = i0; i < i1; ++i)
        {
            // Checked before each tile, so a fill that needs exactly maxTiles still returns true.
            // Tiles the sink then culls count towards the limit too.
            if (emitted >= maxTiles) return false;
            // Computed from the index rather than summed, so error does not build up. Over a width
            // of 5 with tiles of 2, the last spans 4 to 5 and takes half the U range.
            float tx0 = x0 + i * tileW, tx1 = std::min(tx0 + tileW, x1);
            float fx = (tx1 - tx0) / tileW;
            sink.AddQuad(tx0, ty0, tx1, ty1, {uv.U0, uv.V0, uv.U0 + du * fx, uv.V0 + dv * fy});
            ++emitted;
        }
    }
    return true;
}

void EmitRadial(GeometrySink& sink, float x0, float y0, float x1, float y1, const UvRect& uv, float amount,
                int origin, bool clockwise)
{
    // Written as a negation so that NaN is rejected as well.
    if (!(amount > 0)) return;
    if (amount >= 0.9999f)
    {
        sink.AddQuad(x0, y0, x1, y1, uv);
        return;
    }
    constexpr float TwoPi = 2.0f * Pi;
    static constexpr float OriginAngles[4] = {-0.5f * Pi, 0.0f, 0.5f * Pi, Pi};
    // Wraps negative origins too: -1 becomes 3.
    const float a0 = OriginAngles[((origin % 4) + 4) % 4];
    const float sign = clockwise ? -1.0f : 1.0f;
    const float sweep = amount * TwoPi;

    // Work in the unit square of the rect, centre (0.5, 0.5).
    auto boundary = [](float a)
    {
        float dx = std::cos(a), dy = std::sin(a);
        // Stretches the direction until its larger component reaches 0.5, the edge of the square;
        // 45 degrees lands on the corner (1, 1).
        float t = 0.5f / std::max(std::fabs(dx), std::fabs(dy));
        return Vec2{0.5f + dx * t, 0.5f + dy * t};
    };
    // Room for the start point, up to four corners and the end point.
    Vec2 ring[6];
    int count = 0;
    ring[count++] = boundary(a0);
    struct Corner
    {
        float Rel;
        Vec2 P;
    } corners[4];
    static constexpr Vec2 CornerPts[4] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};
    static constexpr float CornerAngles[4] = {0.25f * Pi, 0.75f * Pi, 1.25f * Pi, 1.75f * Pi};
    int nc = 0;
    for (int k = 0; k < 4; ++k)
    {
        // Angle travelled from the start to this corner in the sweep direction. From the bottom
        // going clockwise, corner (0, 0) gives -315 degrees, wrapped to 45.
        float rel = std::fmod(sign * (CornerAngles[k] - a0), TwoPi);
        if (rel < 0) rel += TwoPi;
        // Corners at either end are left out because the boundary points already supply them. A
        // clockwise half fill from the bottom keeps (0, 0) at 45 and (0, 1) at 135 degrees,
        // covering the left half.
        if (rel > 1e-4f && rel < sweep - 1e-4f) corners[nc++] = {rel, CornerPts[k]};
    }
    // The corner table runs counter-clockwise from (1, 1), whatever the start or direction, and
    // the fan would overlap itself if the ring were out of sweep order.
    for (int k = 1; k < nc; ++k) // at most four: insertion sort
        for (int m = k; m > 0 && corners[m].Rel < corners[m - 1].Rel; --m)
            std::swap(corners[m], corners[m - 1]);
    for (int k = 0; k < nc; ++k)
        ring[count++] = corners[k].P;
    ring[count++] = boundary(a0 + sign * sweep);

    const float w = x1 - x0, h = y1 - y0, du = uv.U1 - uv.U0, dv = uv.V1 - uv.V0;
    Vec2 pos[6], tex[6];
    for (int k = 0; k < count; ++k)
    {
        // Angles were measured in the unit square, so an eighth of a turn from the middle of a
        // side reaches the corner whatever the rect's aspect.
        pos[k] = {x0 + ring[k].X * w, y0 + ring[k].Y * h};
        tex[k] = {uv.U0 + ring[k].X * du, uv.V0 + ring[k].Y * dv};
    }
    sink.AddFan({x0 + 0.5f * w, y0 + 0.5f * h}, {uv.U0 + 0.5f * du, uv.V0 + 0.5f * dv}, pos, tex, count);
}

} // namespace Engine::RenderInternal
