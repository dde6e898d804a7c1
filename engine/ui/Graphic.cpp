/*
 * Hands each UI graphic to the render server as a screen-space draw and tells layout what size it
 * would like. Enabling a graphic registers it on its object's RectTransform. Drawing reads the
 * placement from that RectTransform's Pass, which must be filled in first, and multiplies tint,
 * transition tint and the item's alpha into the final colour. Text measurements are kept in
 * mutable caches that layout, best fit and drawing draw on.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/components/Rendering.h"
#include "engine/core/Log.h"
#include "engine/render/RenderServer.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/internal/UiPass.h"

namespace Engine
{
namespace
{
Color Mul(Color a, Color b) { return {a.R * b.R, a.G * b.G, a.B * b.B, a.A * b.A}; }

/// Screen placement of an item's rect before rotation: the rect, its pivot and angle, its scale.
struct Placement
{
    Rect Box;
    Vec2 Pivot;
    float Angle = 0;
    float ScaleX = 1, ScaleY = 1;
};

// Splits the pass matrix into what the draw calls take: the column lengths give the scale, the
// direction of the X column the angle. The matrix has Y up and the draw box Y down, so the
// position and the pivot's Y are flipped. With a scaled height of 40 and pivot Y 0.25, the box
// starts 30 pixels above the pivot point.
Placement Place(const UiDetail::DrawItem& it)
{
    const auto& p = it.Rt->Pass;
    const Vec2 piv = it.Rt->Pivot();
    Placement out;
    out.ScaleX = std::hypot(p.A, p.B);
    out.ScaleY = std::hypot(p.C, p.D);
    float angle = std::atan2(p.B, p.A) * Rad2Deg;
    out.Angle = std::fabs(angle) < 1e-4f ? 0.0f : angle;
    const float w = p.Size.X * out.ScaleX, h = p.Size.Y * out.ScaleY;
    const float px = p.Tx, py = p.ScreenHeight - p.Ty;
    out.Box = {px - piv.X * w, py - (1 - piv.Y) * h, w, h};
    out.Pivot = {piv.X, 1 - piv.Y};
    return out;
}

/// Byte offset of code point `index` in UTF-8 text (the end when the text is shorter).
size_t ByteOffsetOfCodePoint(std::string_view s, int index)
{
    int seen = 0;
    for (size_t i = 0; i < s.size(); ++i)
    {
        // Bytes of the form 10xxxxxx continue a code point, so only lead bytes count. In "aéb",
        // index 2 gives byte 3 because é takes two bytes.
        if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
        if (seen == index) return i;
        ++seen;
    }
    return s.size();
}

// Relies on the anchors being numbered row by row, three to a row: value 5 gives 5 % 3 = 2, right,
// and 5 / 3 = 1, middle.
void Aligns(TextAnchor a, TextAlign& h, TextVAlign& v)
{
    const int i = static_cast<int>(a);
    h = i % 3 == 0 ? TextAlign::Left : i % 3 == 1 ? TextAlign::Center : TextAlign::Right;
    v = i / 3 == 0 ? TextVAlign::Top : i / 3 == 1 ? TextVAlign::Middle : TextVAlign::Bottom;
}
} // namespace

// ------------------------------------------------------------------ Graphic

RectTransform* Graphic::GetRectTransform() const { return GetGameObject().GetComponent<RectTransform>(); }

void Graphic::OnCreate() { RectTransform::Of(GetGameObject()); }

void Graphic::OnEnable()
{
    RectTransform* rt = RectTransform::Of(GetGameObject());
    if (rt->GraphicComp && rt->GraphicComp != this)
        Log::Warning("An object shows one graphic; the one enabled last is drawn", GetGameObject().GetName());
    rt->GraphicComp = this;
}

// Clears the slot only if this graphic still holds it; otherwise disabling an earlier graphic
// would unregister the one enabled after it.
void Graphic::OnDisable()
{
    if (auto* rt = GetRectTransform(); rt && rt->GraphicComp == this) rt->GraphicComp = nullptr;
}

LayoutSizes Graphic::LayoutInput(int, float) const { return {}; }

// ------------------------------------------------------------------ Image

Vec2 Image::NativeSize() const
{
    if (!HasSprite()) return {};
    Vec2 px{Source.PixelRect.W, Source.PixelRect.H};
    if (px.X <= 0 || px.Y <= 0) px = Render::Server().TextureSize(Source.Texture);
    // 200 pixels at 50 pixels per unit give 400 canvas units; a density of 0 or below counts as
    // 100.
    const float ppu = Source.PixelsPerUnit > 0 ? Source.PixelsPerUnit : 100.0f;
    return px * (100.0f / ppu);
}

void Image::SetNativeSize()
{
    if (!HasSprite()) return;
    RectTransform* rt = RectTransform::Of(GetGameObject());
    Vec2 s = NativeSize();
    rt->SetSizeWithCurrentAnchors(RectAxis::Horizontal, s.X);
    rt->SetSizeWithCurrentAnchors(RectAxis::Vertical, s.Y);
}

LayoutSizes Image::LayoutInput(int axis, float) const
{
    Vec2 s = NativeSize();
    return {0, axis == 0 ? s.X : s.Y, 0};
}

void Image::Draw(RenderServer& server, const UiDetail::DrawItem& it)
{
    Placement pl = Place(it);
    UiSpriteDraw d;
    d.Image = Source;
    d.ScreenRect = pl.Box;
    d.Pivot = pl.Pivot;
    d.AngleDegrees = pl.Angle;
    Color c = Mul(Tint, TransitionTint);
    c.A *= it.Alpha;
    d.Tint = c;
    d.Mode = Type;
    d.Fill = Fill;
    d.FillAmount = std::clamp(FillAmount, 0.0f, 1.0f);
    d.FillOrigin = FillOrigin;
    d.FillClockwise = bFillClockwise;
    d.PreserveAspect = bPreserveAspect;
    const float ppu = (Source.PixelsPerUnit > 0 ? Source.PixelsPerUnit : 100.0f) *
                      (PixelsPerUnitMultiplier > 0 ? PixelsPerUnitMultiplier : 1.0f);
    // Averages both scales, since one factor serves all borders. At scale 2, 100 pixels per unit
    // and multiplier 2 it is 2 * 100 / 200 = 1, half of what multiplier 1 gives.
    d.BorderScale = 0.5f * (pl.ScaleX + pl.ScaleY) * 100.0f / ppu;
    d.Blend = Blend;
    server.DrawUiSprite(d);
}

// ------------------------------------------------------------------ Text

Vec2 Text::Measure(MeasureCache& cache, float size, float maxWidth) const
{
    // A hit needs every input that affects the size to match, so a new style field passed to
    // MeasureText has to join this test and the stores below.
    if (cache.Size == size && cache.MaxWidth == maxWidth && cache.bBold == bBold && cache.LineSpacing == LineSpacing &&
        cache.Str == Value)
        return cache.Result;
    TextStyle st;
    st.Size = size;
    st.Bold = bBold;
    st.LineSpacing = LineSpacing;
    cache.Result = Value.empty() ? Vec2{} : Render::Server().MeasureText(Value, st, maxWidth);
    cache.Str.assign(Value);
    cache.Size = size;
    cache.MaxWidth = maxWidth;
    cache.bBold = bBold;
    cache.LineSpacing = LineSpacing;
    return cache.Result;
}

Vec2 Text::PreferredSize(float maxWidth) const
{
    // Separate caches keep the width query and the wrapped height query of one layout from
    // evicting each other.
    return maxWidth > 0 ? Measure(Wrapped, FontSize, maxWidth) : Measure(Unwrapped, FontSize, 0);
}

LayoutSizes Text::LayoutInput(int axis, float width) const
{
    if (axis == 0) return {0, PreferredSize(0).X, 0};
    // Height depends on the width passed in, so that has to be settled first; without one the text
    // is measured unwrapped.
    return {0, PreferredSize(bWrap && width > 0 ? width : 0).Y, 0};
}

float Text::ResolvedFontSize() const
{
    if (!bBestFit) return FontSize;
    Vec2 box{};
    if (RectTransform* rt = GetRectTransform()) box = rt->Pass.Size.X > 0 ? rt->Pass.Size : rt->Size();
    FitCache& f = Fit;
    if (f.W == box.X && f.H == box.Y && f.Min == MinFontSize && f.Max == MaxFontSize && f.bBold == bBold &&
        f.bWrap == bWrap && f.LineSpacing == LineSpacing && f.Str == Value)
        return f.Size;
    // Searches the whole sizes inside the range: 10.5 to 20.9 becomes 11 to 20. The smallest is
    // the starting answer and stays the result when nothing fits.
    int lo = static_cast<int>(std::ceil(std::max(1.0f, MinFontSize)));
    int hi = static_cast<int>(std::floor(std::max(MinFontSize, MaxFontSize)));
    int best = lo;
    auto fits = [&](int s) {
        // Scratch keeps trial sizes out of the layout caches; the half unit of slack absorbs small
        // measuring differences.
        Vec2 m = Measure(Scratch, static_cast<float>(s), bWrap ? box.X : 0);
        return m.X <= box.X + 0.5f && m.Y <= box.Y + 0.5f;
    };
    if (!Value.empty())
    {
        // Fits shrink as the size grows, so the largest size that fits is found by bisection.
        while (lo <= hi)
        {
            // From 10 to 60 the first try is 35; if it fits, 36 to 60 remains and 48 is next.
            int mid = (lo + hi) / 2;
            if (fits(mid))
            {
                best = mid;
                lo = mid + 1;
            }
            else
                hi = mid - 1;
        }
    }
    else
        best = hi;
    f.Str.assign(Value);
    f.W = box.X, f.H = box.Y, f.Min = MinFontSize, f.Max = MaxFontSize;
    f.bBold = bBold, f.bWrap = bWrap, f.LineSpacing = LineSpacing;
    f.Size = static_cast<float>(best);
    return f.Size;
}

void Text::Draw(RenderServer& server, const UiDetail::DrawItem& it)
{
    const bool caret = CaretIndex >= 0 && bCaretVisible;
    // An empty field in focus still has to show its caret, so empty text alone does not end the
    // draw.
    if (Value.empty() && !caret) return;
    Placement pl = Place(it);
    const float scale = pl.ScaleY;
    UiTextDraw d;
    d.Text = Value;
    d.Box = it.Rt->Pass.Screen;
    d.Wrap = bWrap;
    TextStyle& st = d.Style;
    st.Size = ResolvedFontSize() * scale;
    st.Bold = bBold;
    Color c = Mul(Tint, TransitionTint);
    c.A *= it.Alpha;
    st.Tint = c;
    Aligns(Alignment, st.Align, st.VAlign);
    st.LineSpacing = LineSpacing;
    st.OutlineWidth = OutlineWidth * scale;
    st.OutlineColor = OutlineColor;
    st.ShadowOffset = ShadowOffset * scale;
    st.ShadowColor = ShadowColor;
    if (!Value.empty()) server.DrawUiText(d);
    if (!caret) return;

    // The caret of a single-line field: after the measured prefix, on the line the alignment puts it.
    std::string_view all = Value;
    std::string_view prefix = all.substr(0, ByteOffsetOfCodePoint(all, CaretIndex));
    TextStyle m;
    m.Size = st.Size;
    m.Bold = bBold;
    // Measured at the scaled size, so the widths are in screen pixels like the box. Centred in a
    // box at X 100 and 200 wide, text 80 wide starts at 160; a prefix of 30 puts the caret at 190.
    const float fullW = all.empty() ? 0.0f : server.MeasureText(all, m).X;
    const float preW = prefix.empty() ? 0.0f : server.MeasureText(prefix, m).X;
    const float lineH = st.Size * 1.2f;
    const Rect& b = d.Box;
    float x0 = st.Align == TextAlign::Left ? b.X : st.Align == TextAlign::Center ? b.X + (b.W - fullW) * 0.5f
                                                                                  : b.X + b.W - fullW;
    float y0 = st.VAlign == TextVAlign::Top ? b.Y : st.VAlign == TextVAlign::Middle ? b.Y + (b.H - lineH) * 0.5f
                                                                                     : b.Y + b.H - lineH;
    Color cc = CaretColor;
    cc.A *= it.Alpha;
    server.DrawUiRect({x0 + preW, y0, std::max(1.0f, st.Size * 0.07f), lineH}, cc);
}

} // namespace Engine
