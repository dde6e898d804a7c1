// Render server: world sprites and meshes, UI images and rectangles, turned into geometry at
// submission so that EndFrame only sorts and batches.
#include "engine/render/RenderServer.h"

#include "engine/render/CameraMath.h"
#include "engine/render/internal/RenderImpl.h"

#include <algorithm>
#include <cmath>

namespace Engine
{

using namespace RenderInternal;

namespace
{
// Never gives BlendCopy; DrawSprite chooses that one itself for opaque tiled fills.
uint8_t BlendId(BlendMode b)
{
    return b == BlendMode::Additive ? BlendAdd : BlendAlpha;
}

/// UI local space is the rect's own: origin at its bottom-left, +Y up, in pixels, so emitters see the
/// same orientation as in the world. The rotation turns about the pivot, counter-clockwise on screen.
Affine UiAffine(const Rect& r, float angleDegrees, Vec2 pivot)
{
    float c = 1.0f, s = 0.0f;
    if (angleDegrees != 0.0f)
    {
        float a = angleDegrees * Deg2Rad;
        c = std::cos(a);
        s = std::sin(a);
    }
    // The pivot's Y is measured from the top edge, while o leads from the pivot to the bottom-left
    // corner. Rect (10, 20, 100, 40) with pivot (0.5, 0.5) gives piv (60, 40) and o (-50, 20), so
    // without rotation the local origin lands at (10, 60), the bottom-left corner on screen.
    const Vec2 piv{r.X + pivot.X * r.W, r.Y + pivot.Y * r.H};
    const Vec2 o{r.X - piv.X, r.Y + r.H - piv.Y};
    Affine m;
    // screen = piv + Rv * (o + (x, -y)),  Rv = [c s; -s c] (counter-clockwise with +Y down)
    m.A = c;
    // A and B hold where the local X axis goes, C and D where local Y goes, the same layout
    // WorldAffine fills.
    m.B = -s;
    m.C = -s;
    m.D = -c;
    m.Tx = piv.X + c * o.X + s * o.Y;
    m.Ty = piv.Y - s * o.X + c * o.Y;
    return m;
}
} // namespace

// Resolves the image to a texture region, lays it out in world units around its pivot and appends
// screen-space geometry to the shared vertex buffer and the world index list. UseRun has to come
// before the geometry is emitted and FinishDraw after it, since the run's length is the growth of
// the index list between them.
void RenderServer::DrawSprite(const SpriteDraw& d)
{
    Impl& p = *P;
    if (!p.CheckInFrame("DrawSprite")) return;
    SDL_Texture* tex = nullptr;
    UvRect uv;
    Vec2 px;
    // An unrotated tiled fill with a colour (a tinted floor) is drawn from a copy with the colour
    // multiplied in: the software renderer then copies its tiles instead of modulating every texel.
    PackedColor tint = Pack(d.Tint);
    Sprite image = d.Image;
    if (p.bSoftwareRaster && d.Mode == DrawMode::Tiled && d.Blend == BlendMode::Alpha &&
        d.AngleDegrees == 0 && tint.A == 255 && (tint.R != 255 || tint.G != 255 || tint.B != 255))
        if (const TextureId copy = p.TintedCopy(image.Texture, tint))
        {
            // The colour is now in the copy's texels, so the tint goes back to its default and is
            // not applied twice. When TintedCopy gives no copy, the original image and tint stay
            // in use.
            image.Texture = copy;
            tint = {};
        }
    if (!p.ResolveSprite(image, tex, uv, px)) return;
    const float ppu = d.Image.PixelsPerUnit > 0 ? d.Image.PixelsPerUnit : 100.0f;
    const Vec2 native = px / ppu;
    // One nonzero component of Size replaces the native size on both axes. Natively an image 64
    // pixels wide at 100 pixels per unit is 0.64 units wide.
    const Vec2 size = (d.Size.X != 0 || d.Size.Y != 0) ? d.Size : native;
    // Puts the pivot at the local origin so that rotation, flip and scale all act about it: pivot
    // 0.5 and width 2 give x from -1 to 1.
    const float x0 = -d.Image.Pivot.X * size.X, y0 = -d.Image.Pivot.Y * size.Y;
    const float x1 = x0 + size.X, y1 = y0 + size.Y;
    // A flip is a negative scale, so an off-centre sprite swings to the other side of its pivot.
    const Vec2 scale{d.FlipX ? -d.Scale.X : d.Scale.X, d.FlipY ? -d.Scale.Y : d.Scale.Y};

    if (d.Mode == DrawMode::Simple)
    {
        // Culled before anything is turned: a circle around the pivot holds the rotated quad.
        const float k = CameraMath::PixelsPerUnit(p.Cam, ScreenSize());
        // The farther edge on either axis gives the distance to the farthest corner, with one
        // pixel added as margin. A centred 2 by 2 sprite at 100 pixels per unit gets a radius of
        // about 142.4 pixels.
        const float hx = std::max(std::fabs(x0), std::fabs(x1)) * std::fabs(scale.X);
        const float hy = std::max(std::fabs(y0), std::fabs(y1)) * std::fabs(scale.Y);
        const float r = k * std::sqrt(hx * hx + hy * hy) + 1.0f;
        const Vec2 o = CameraMath::WorldToScreen(p.Cam, ScreenSize(), d.Position);
        if (o.X + r <= 0 || o.Y + r <= 0 || o.X - r >= p.ScreenW || o.Y - r >= p.ScreenH)
        {
            ++p.Building.Culled;
            return;
        }
    }
    // FinishDraw compares the index count with this mark to tell whether the draw emitted
    // anything.
    const size_t mark = p.WorldIdx.size();
    GeometrySink sink(p.Verts, p.WorldIdx);
    sink.Transform = WorldAffine(p.Cam, ScreenSize(), d.Position, d.AngleDegrees, scale);
    sink.Tint = tint;
    sink.Cull = p.ScreenRect();
    p.SetTexel(sink, p.LastTexel);
    // An opaque image drawn untinted and unrotated replaces the pixels below it: when it covers the
    // screen nothing below is drawn, and a tiled fill (a floor) is copied instead of blended, which
    // the software renderer does several times faster. Small sprites keep the shared blend so that
    // they stay in one batch with their neighbours.
    const uint64_t key = SortKey(d.SortingLayer, d.SortingOrder);
    const bool upright = sink.Transform.B == 0 && sink.Transform.C == 0;
    const bool opaque = d.Blend == BlendMode::Alpha && p.bLastOpaque && sink.Tint.A == 255 && upright;
    p.UseRun(true, tex, opaque && d.Mode == DrawMode::Tiled ? uint8_t{BlendCopy} : BlendId(d.Blend), key);
    bool complete = true;
    switch (d.Mode)
    {
    case DrawMode::Simple:
        sink.AddQuad(x0, y0, x1, y1, uv);
        break;
    case DrawMode::Sliced:
    {
        const float* b = d.Image.Border;
        // Borders are in image pixels. Divided by ppu they become widths in world units, divided
        // by px the share of the image they take: 16 pixels of a 64 pixel image at ppu 100 are
        // 0.16 units and 0.25 of the image.
        EmitSliced(sink, x0, y0, x1, y1, uv, b[0] / ppu, b[1] / ppu, b[2] / ppu, b[3] / ppu, b[0] / px.X,
                   b[1] / px.Y, b[2] / px.X, b[3] / px.Y);
        break;
    }
    case DrawMode::Tiled:
    {
        // The cull rectangle is taken back into local space, where the tiles are laid out, so that
        // the tile limit is spent on the visible part.
        Rect visible = LocalBounds(sink.Transform, sink.Cull);
        complete = EmitTiled(sink, x0, y0, x1, y1, uv, native.X, native.Y, visible, Impl::MaxTilesPerDraw);
        if (!complete)
            p.WarnOnce("too-many-tiles", LogLevel::Warning,
                       "A tiled sprite needs more than " + std::to_string(Impl::MaxTilesPerDraw) +
                           " visible tiles; the rest are not drawn. Use a larger tile or a smaller area.");
        break;
    }
    }
    // BuildBatches drops world runs whose key is below CoverKey, so just the highest covering key
    // is worth keeping. A fill cut short by the tile limit may leave gaps and does not count as
    // cover; sliced draws are not considered either.
    if (opaque && complete && d.Mode != DrawMode::Sliced && (!p.bCovered || key > p.CoverKey))
    {
        // With an upright transform two opposite corners bound the quad, but the flipped Y axis
        // and negative scales can swap them, hence the min and max.
        const Vec2 a = sink.Transform.Apply({x0, y0}), b = sink.Transform.Apply({x1, y1});
        if (std::min(a.X, b.X) <= 0 && std::min(a.Y, b.Y) <= 0 && std::max(a.X, b.X) >= p.ScreenW &&
            std::max(a.Y, b.Y) >= p.ScreenH)
        {
            p.bCovered = true;
            p.CoverKey = key;
        }
    }
    p.FinishDraw(true, mark, sink);
}

// Transforms the vertices here and appends them to the buffer shared with the other draws. The
// input checks and the texture lookup come first, so a rejected mesh leaves vertices, indices and
// runs untouched.
void RenderServer::DrawMesh(const MeshDraw& d)
{
    Impl& p = *P;
    if (!p.CheckInFrame("DrawMesh")) return;
    const size_t nv = d.Vertices.size();
    if (nv == 0 || d.Indices.size() < 3) return;
    if (d.Indices.size() % 3 != 0)
    {
        p.WarnOnce("mesh-indices", LogLevel::Error,
                   "DrawMesh: the index count must be a multiple of 3; mesh skipped.");
        return;
    }
    // The vertex buffer is shared, so an index beyond this mesh would pick up another draw's
    // vertices or run off the end.
    for (uint32_t i : d.Indices)
        if (i >= nv)
        {
            p.WarnOnce("mesh-range", LogLevel::Error,
                       "DrawMesh: an index is past the last vertex; mesh skipped.");
            return;
        }
    SDL_Texture* tex = nullptr;
    UvRect uv;
    Vec2 px;
    Sprite whole;
    whole.Texture = d.Texture;
    if (!p.ResolveSprite(whole, tex, uv, px)) return;

    const Affine m = WorldAffine(p.Cam, ScreenSize(), d.Position, d.AngleDegrees, d.Scale);
    const size_t base = p.Verts.size();
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (const MeshVertex& v : d.Vertices)
    {
        Vec2 s = m.Apply({v.Position.X, v.Position.Y});
        minX = std::min(minX, s.X);
        maxX = std::max(maxX, s.X);
        minY = std::min(minY, s.Y);
        maxY = std::max(maxY, s.Y);
        // Mesh UVs run over the resolved region, not the whole SDL texture, and clamping keeps
        // them inside it. With U0 = 0.25 and U1 = 0.5, a mesh U of 0.5 becomes 0.375.
        const float fu = std::clamp(v.Uv.X, 0.0f, 1.0f), fv = std::clamp(v.Uv.Y, 0.0f, 1.0f);
        const PackedColor c = Pack(v.Tint);
        p.Verts.push_back(
            {s.X, s.Y, c.R, c.G, c.B, c.A, uv.U0 + (uv.U1 - uv.U0) * fu, uv.V0 + (uv.V1 - uv.V0) * fv});
    }
    // The bounding box is known only after the transform, so a mesh off screen takes its vertices
    // back out. No run has been opened yet, which leaves nothing else to undo.
    if (maxX <= 0 || minX >= p.ScreenW || maxY <= 0 || minY >= p.ScreenH)
    {
        p.Verts.resize(base);
        ++p.Building.Culled;
        return;
    }
    p.UseRun(true, tex, BlendId(d.Blend), SortKey(d.SortingLayer, d.SortingOrder));
    // Mesh indices count from the mesh's own first vertex: index 2 of a mesh appended at vertex
    // 100 is stored as 102.
    const int b = static_cast<int>(base);
    for (uint32_t i : d.Indices)
        p.WorldIdx.push_back(b + static_cast<int>(i));
    // There is no GeometrySink to tally the work, so the run is closed and the statistics are
    // raised here instead of in FinishDraw.
    p.CloseRun(true);
    ++p.Building.WorldDraws;
    p.Building.Triangles += static_cast<int>(d.Indices.size() / 3);
}

void RenderServer::DrawUiSprite(const UiSpriteDraw& d)
{
    Impl& p = *P;
    if (!p.CheckInFrame("DrawUiSprite")) return;
    SDL_Texture* tex = nullptr;
    UvRect uv;
    Vec2 px;
    if (!p.ResolveSprite(d.Image, tex, uv, px, true)) return;
    Rect r = d.ScreenRect;
    if (r.W <= 0 || r.H <= 0) return;
    // Shrinks the rectangle along the axis with room to spare and centres it there: a square image
    // in a 200 by 100 rectangle becomes 100 wide and moves right by 50. This happens before
    // UiAffine, so the pivot refers to the shrunken rectangle.
    if (d.PreserveAspect && px.X > 0 && px.Y > 0)
    {
        const float aspect = px.X / px.Y;
        if (r.W / r.H > aspect)
        {
            const float w = r.H * aspect;
            r.X += (r.W - w) * 0.5f;
            r.W = w;
        }
        else
        {
            const float h = r.W / aspect;
            r.Y += (r.H - h) * 0.5f;
            r.H = h;
        }
    }
    const size_t mark = p.UiIdx.size();
    GeometrySink sink(p.Verts, p.UiIdx);
    sink.Transform = UiAffine(r, d.AngleDegrees, d.Pivot);
    sink.Tint = Pack(d.Tint);
    sink.Cull = p.UiCull();
    p.SetTexel(sink, p.LastTexel);
    // UI runs are not sorted by key, so they pass 0; BuildBatches orders them by submission and
    // overlap.
    p.UseRun(false, tex, BlendId(d.Blend), 0);
    const float w = r.W, h = r.H;
    switch (d.Mode)
    {
    case UiImageMode::Simple:
        sink.AddQuad(0, 0, w, h, uv);
        break;
    case UiImageMode::Sliced:
    {
        const float* b = d.Image.Border;
        // BorderScale changes the border's width on screen but not the part of the image it shows,
        // so the texture shares below leave k out.
        const float k = d.BorderScale > 0 ? d.BorderScale : 1.0f;
        EmitSliced(sink, 0, 0, w, h, uv, b[0] * k, b[1] * k, b[2] * k, b[3] * k, b[0] / px.X, b[1] / px.Y,
                   b[2] / px.X, b[3] / px.Y);
        break;
    }
    case UiImageMode::Filled:
    {
        const float amount = std::clamp(d.FillAmount, 0.0f, 1.0f);
        // Emits nothing; if UseRun opened a new run for this draw, FinishDraw removes it as empty.
        if (amount <= 0) break;
        if (d.Fill == FillMethod::Radial360)
        {
            EmitRadial(sink, 0, 0, w, h, uv, amount, d.FillOrigin, d.FillClockwise);
            break;
        }
        float x0 = 0, y0 = 0, x1 = w, y1 = h;
        UvRect cut = uv;
        const bool fromFar = d.FillOrigin == 1;
        if (d.Fill == FillMethod::Horizontal)
        {
            if (fromFar)
            {
                // Quad and texture are cut by the same share, so the image is uncovered rather
                // than squeezed. An amount of 0.25 from the far side of a 200 pixel width starts
                // at x = 150 and shows the last quarter of the U range.
                x0 = w * (1 - amount);
                cut.U0 = uv.U1 - (uv.U1 - uv.U0) * amount;
            }
            else
            {
                x1 = w * amount;
                cut.U1 = uv.U0 + (uv.U1 - uv.U0) * amount;
            }
        }
        else if (fromFar) // from the top
        {
            // Local Y points up, so filling from the top raises the bottom edge y0, and V0 moves
            // with it.
            y0 = h * (1 - amount);
            cut.V0 = uv.V1 - (uv.V1 - uv.V0) * amount;
        }
        else
        {
            y1 = h * amount;
            cut.V1 = uv.V0 + (uv.V1 - uv.V0) * amount;
        }
        sink.AddQuad(x0, y0, x1, y1, cut);
        break;
    }
    }
    p.FinishDraw(false, mark, sink);
}

// Fills the rectangle by tinting a white texture, which sends it through the same clipping, runs
// and statistics as UI images.
void RenderServer::DrawUiRect(const Rect& screenRect, Color color)
{
    Impl& p = *P;
    if (!p.CheckInFrame("DrawUiRect")) return;
    if (screenRect.W <= 0 || screenRect.H <= 0) return;
    UvRect uv;
    SDL_Texture* tex = p.UiWhiteTexture(uv);
    const size_t mark = p.UiIdx.size();
    GeometrySink sink(p.Verts, p.UiIdx);
    sink.Transform = UiAffine(screenRect, 0, {0.5f, 0.5f});
    sink.Tint = Pack(color);
    sink.Cull = p.UiCull();
    p.SetTexel(sink, {}); // plain white: no texel compensation, but upright rects still blit
    p.UseRun(false, tex, BlendAlpha, 0);
    sink.AddQuad(0, 0, screenRect.W, screenRect.H, uv);
    p.FinishDraw(false, mark, sink);
}

} // namespace Engine
