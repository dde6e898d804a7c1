// Graphics: the drawable UI components. Image (sprites, 9-slice, fills, plain colour panels) and Text
// (UTF-8, wrapping, outline, best fit). One graphic per object; it fills its RectTransform.
#pragma once

#include <string>
#include <string_view>

#include "engine/math/Math.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/Component.h"
#include "engine/ui/UiTypes.h"

namespace Engine
{

class RenderServer;
class RectTransform;
namespace UiDetail
{
struct DrawItem;
}

class Graphic : public Component
{
public:
    Graphic() { bReceivesUpdate = false; }
    Graphic(const Graphic&) = default;

    /// Colour and opacity; multiplied by canvas groups above and by a button's tint transition.
    Color Tint = Color::White();
    /// Takes part in pointer hit-testing (blocks what lies below it, whatever its opacity).
    bool bRaycastTarget = true;

    float Alpha() const { return Tint.A; }
    void SetAlpha(float a) { Tint.A = a; }
    RectTransform* GetRectTransform() const;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    // ---- internal ---------------------------------------------------------------------------------------
    /// Set by Selectable colour transitions; multiplies Tint when drawing.
    Color TransitionTint = Color::White();
    /// Submits the draw for one pass item.
    virtual void Draw(RenderServer& server, const UiDetail::DrawItem& item) = 0;
    /// Size wishes for layout groups along `axis` (0 horizontal, 1 vertical); `width` is the current
    /// width, for sizes that depend on it (wrapped text).
    virtual LayoutSizes LayoutInput(int axis, float width) const;
};

/// A sprite (or, without one, a plain colour rectangle) stretched over the rect.
class Image final : public ComponentT<Image, Graphic>
{
public:
    Image() = default;
    Image(const Image&) = default;

    Sprite Source;
    UiImageMode Type = UiImageMode::Simple;
    FillMethod Fill = FillMethod::Horizontal;
    /// Horizontal 0 left / 1 right; vertical 0 bottom / 1 top; radial 0 bottom, 1 right, 2 top, 3 left.
    int FillOrigin = 0;
    /// 0..1 share shown by Filled images (values outside are clamped when drawing).
    float FillAmount = 1.0f;
    bool bFillClockwise = true;
    bool bPreserveAspect = false;
    /// Divides the sprite's pixels per unit for 9-slice borders (2 = borders half as thick).
    float PixelsPerUnitMultiplier = 1.0f;
    BlendMode Blend = BlendMode::Alpha;

    bool HasSprite() const { return static_cast<bool>(Source.Texture); }
    /// The sprite's size in canvas units (its pixels at 100 pixels per unit); zero without a sprite.
    Vec2 NativeSize() const;
    /// Resizes the rect to NativeSize (keeps the anchors).
    void SetNativeSize();

    void Draw(RenderServer& server, const UiDetail::DrawItem& item) override;
    LayoutSizes LayoutInput(int axis, float width) const override;
};

/// UTF-8 text laid out in the rect. Sizes are canvas units.
class Text final : public ComponentT<Text, Graphic>
{
public:
    Text() = default;
    Text(const Text& o) = default;

    std::string Value;
    float FontSize = 36.0f;
    bool bBold = false;
    TextAnchor Alignment = TextAnchor::UpperLeft;
    /// Breaks lines at the rect's width; '\n' always breaks.
    bool bWrap = true;
    float LineSpacing = 1.0f;
    float OutlineWidth = 0.0f;
    Color OutlineColor = Color::Black();
    Vec2 ShadowOffset;
    Color ShadowColor = Color::Clear();
    /// Picks the largest size in MinFontSize..MaxFontSize (whole units) at which the text fits the rect.
    bool bBestFit = false;
    float MinFontSize = 10.0f;
    float MaxFontSize = 60.0f;

    void SetText(std::string_view s) { Value.assign(s.data(), s.size()); }
    const std::string& GetText() const { return Value; }
    /// Size of the text block in canvas units at FontSize, wrapped at maxWidth when above 0.
    Vec2 PreferredSize(float maxWidth = 0) const;
    /// The size it is drawn at (FontSize, or the best fit for the current rect).
    float ResolvedFontSize() const;

    void Draw(RenderServer& server, const UiDetail::DrawItem& item) override;
    LayoutSizes LayoutInput(int axis, float width) const override;

    // ---- internal: the caret of a focused text field -----------------------------------------------
    int CaretIndex = -1; ///< code point before which the caret sits; -1 = none
    bool bCaretVisible = false;
    Color CaretColor = Color::Black();

private:
    struct MeasureCache
    {
        std::string Str;
        float Size = -1, MaxWidth = -1, LineSpacing = -1;
        bool bBold = false;
        Vec2 Result;
    };
    Vec2 Measure(MeasureCache& cache, float size, float maxWidth) const;
    mutable MeasureCache Unwrapped, Wrapped, Scratch;
    struct FitCache
    {
        std::string Str;
        float W = -1, H = -1, Min = -1, Max = -1, LineSpacing = -1;
        bool bBold = false, bWrap = false;
        float Size = 0;
    };
    mutable FitCache Fit;
};

} // namespace Engine
