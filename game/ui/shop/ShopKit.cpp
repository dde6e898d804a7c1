/*
 * Small factories that create a named UI object under a parent, place it and set up its graphic in
 * one call. They build on one another: Rect does the placing, Picture and Label add an image or a
 * text to it, and SpriteButton and LocLabel extend those two. Graphics come out ignoring the
 * pointer, and SpriteButton alone turns that back on. Nothing is kept between calls, and the
 * returned pointers serve for further wiring.
 */
#include "game/ui/shop/ShopKit.h"

#include <string>

#include "engine/assets/Assets.h"
#include "framework/ui/UILocale.h"

namespace Tarsel::ShopKit
{
using namespace Engine;

namespace
{
// Turns a short name into an atlas address, so "Coin" loads "UI[Coin]". An empty name or a failed
// load gives an empty sprite, and the caller still gets its image, without a picture.
Sprite UISprite(std::string_view name)
{
    if (name.empty()) return {};
    if (auto s = Assets::LoadSprite("UI[" + std::string(name) + "]")) return *s;
    return {};
}
} // namespace

Color WithAlpha(Color c, float a)
{
    c.A = a;
    return c;
}

RectTransform* Rect(std::string_view name, Transform& parent, Vec2 anchor, Vec2 pos, Vec2 size, Vec2 pivot)
{
    RectTransform* rt = Ui::CreateRect(name, parent, size, pos, anchor);
    rt->SetPivot(pivot);
    // Set again after the pivot, so that `pos` is the final position of the chosen pivot and not
    // of the one the rectangle was created with.
    rt->SetAnchoredPosition(pos);
    return rt;
}

Image* Picture(std::string_view name, Transform& parent, std::string_view sprite, Vec2 anchor, Vec2 pos,
               Vec2 size, Color tint, Vec2 pivot)
{
    RectTransform* rt = Rect(name, parent, anchor, pos, size, pivot);
    Image* img = rt->GetGameObject().AddComponent<Image>();
    img->Source = UISprite(sprite);
    // A sprite with a border is sliced, which keeps its corners undistorted at any size; one
    // without a border is simply scaled.
    img->Type = img->Source.HasBorder() ? UiImageMode::Sliced : UiImageMode::Simple;
    img->Tint = tint;
    img->bRaycastTarget = false;
    return img;
}

// Fills the parent, less `inset` on all four sides, so it follows the parent's size where Picture
// has a fixed one.
Image* Stretched(std::string_view name, Transform& parent, std::string_view sprite, Color tint, float inset)
{
    RectTransform* rt = Ui::CreateStretched(name, parent, inset, inset, inset, inset);
    Image* img = rt->GetGameObject().AddComponent<Image>();
    img->Source = UISprite(sprite);
    img->Type = img->Source.HasBorder() ? UiImageMode::Sliced : UiImageMode::Simple;
    img->Tint = tint;
    img->bRaycastTarget = false;
    return img;
}

Text* Label(std::string_view name, Transform& parent, std::string_view text, Vec2 anchor, Vec2 pos, Vec2 size,
            const TextStyle& style, Vec2 pivot)
{
    RectTransform* rt = Rect(name, parent, anchor, pos, size, pivot);
    Text* t = rt->GetGameObject().AddComponent<Text>();
    t->SetText(text);
    t->FontSize = style.Size;
    t->Tint = style.Tint;
    t->bBold = style.bBold;
    t->Alignment = style.Align;
    t->bWrap = false;
    t->bRaycastTarget = false;
    if (style.Outline > 0)
    {
        t->OutlineWidth = style.Outline;
        t->OutlineColor = Palette::Outline;
    }
    // A MinSize above zero lets the text shrink to fit: Size 72 with MinSize 40 picks a size from
    // 40 to 72. With zero the font stays at Size. Wrapping is off, so a long translation depends
    // on this to fit its box.
    if (style.MinSize > 0)
    {
        t->bBestFit = true;
        t->MinFontSize = style.MinSize;
        t->MaxFontSize = style.Size;
    }
    return t;
}

Text* LocLabel(std::string_view name, Transform& parent, std::string_view sid, Vec2 anchor, Vec2 pos,
               Vec2 size, const TextStyle& style, Vec2 pivot)
{
    // Starts empty because the text comes from the binding to `sid`.
    Text* t = Label(name, parent, "", anchor, pos, size, style, pivot);
    Pelorin::UILocale::Bind(*t, sid);
    return t;
}

Button* SpriteButton(std::string_view name, Transform& parent, std::string_view sprite, Vec2 anchor, Vec2 pos,
                     Vec2 size)
{
    Image* img = Picture(name, parent, sprite, anchor, pos, size);
    // Picture switches the pointer off; without this line the button would get no clicks.
    img->bRaycastTarget = true;
    Button* b = img->GetGameObject().AddComponent<Button>();
    b->TargetGraphic = img;
    return b;
}

} // namespace Tarsel::ShopKit
