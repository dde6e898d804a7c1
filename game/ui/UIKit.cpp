/*
 * Builds UI objects in code, from bare rects up to a whole screen canvas and a loading overlay.
 * The makers stack: Picture and Label start from Rect, SpriteButton from Picture, LocLabel from
 * Label, so a change low down reaches what stands on it. Pictures and labels ignore the pointer
 * unless the caller turns it on. ScreenCanvas also makes sure that the localized texts are
 * started, and has the screen's labels refreshed when they become ready later than the screen.
 */
#include "game/ui/UIKit.h"

#include "engine/assets/Assets.h"
#include "framework/ui/UILocale.h"

namespace Tarsel::UIKit
{
using namespace Engine;

// A name with '[' or '/' is used as a full address; a bare one is wrapped, so "Coin" becomes
// "UI[Coin]". A failed load gives an empty Sprite, and the picture is still made with it.
Sprite LoadUISprite(std::string_view name)
{
    const bool bAddress =
        name.find('[') != std::string_view::npos || name.find('/') != std::string_view::npos;
    if (auto s = Assets::LoadSprite(bAddress ? std::string(name) : "UI[" + std::string(name) + "]"))
        return *s;
    return {};
}

Color WithAlpha(Color c, float a)
{
    c.A = a;
    return c;
}

RectTransform* Rect(std::string_view name, Transform& parent, Vec2 anchor, Vec2 pos, Vec2 size, Vec2 pivot)
{
    RectTransform* rt = Ui::CreateRect(name, parent, size, pos, anchor);
    rt->SetPivot(pivot);
    // Set again after the pivot, so that pos is where the new pivot ends up: anchor and pivot {1,
    // 1} with pos {-24, -28} put the top right corner 24 left of and 28 below the parent's.
    rt->SetAnchoredPosition(pos);
    return rt;
}

Image* Picture(std::string_view name, Transform& parent, std::string_view sprite, Vec2 anchor, Vec2 pos,
               Vec2 size, Color tint, Vec2 pivot)
{
    RectTransform* rt = Rect(name, parent, anchor, pos, size, pivot);
    Image* img = rt->GetGameObject().AddComponent<Image>();
    img->Source = LoadUISprite(sprite);
    img->Type = img->Source.HasBorder() ? UiImageMode::Sliced : UiImageMode::Simple;
    img->Tint = tint;
    img->bRaycastTarget = false;
    return img;
}

Image* Stretched(std::string_view name, Transform& parent, std::string_view sprite, Color tint, float inset)
{
    RectTransform* rt = Ui::CreateStretched(name, parent, inset, inset, inset, inset);
    Image* img = rt->GetGameObject().AddComponent<Image>();
    // An empty name skips the load, leaving the image's source and type at their defaults.
    if (!sprite.empty())
    {
        img->Source = LoadUISprite(sprite);
        img->Type = img->Source.HasBorder() ? UiImageMode::Sliced : UiImageMode::Simple;
    }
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
    t->bWrap = style.bWrap;
    t->bRaycastTarget = false;
    if (style.Outline > 0)
    {
        t->OutlineWidth = style.Outline;
        t->OutlineColor = Palette::Outline;
    }
    if (style.MinSize > 0)
    {
        t->bBestFit = true;
        t->MinFontSize = style.MinSize;
        // The style's size is the ceiling: best fit shrinks a long text but does not enlarge a
        // short one.
        t->MaxFontSize = style.Size;
    }
    return t;
}

Text* LocLabel(std::string_view name, Transform& parent, std::string_view sid, Vec2 anchor, Vec2 pos,
               Vec2 size, const TextStyle& style, Vec2 pivot)
{
    Text* t = Label(name, parent, "", anchor, pos, size, style, pivot);
    Pelorin::UILocale::Bind(*t, sid);
    return t;
}

Button* SpriteButton(std::string_view name, Transform& parent, std::string_view sprite, Vec2 anchor, Vec2 pos,
                     Vec2 size)
{
    Image* img = Picture(name, parent, sprite, anchor, pos, size);
    // Picture turned the pointer off; the button needs it back on to be pressed.
    img->bRaycastTarget = true;
    Button* b = img->GetGameObject().AddComponent<Button>();
    b->TargetGraphic = img;
    return b;
}

} // namespace Tarsel::UIKit

#include "engine/tween/Tween.h"
#include "framework/locale/Locale.h"
#include "framework/ui/UILoaderBetween.h"
#include "game/ui/UIScreenFit.h"

namespace Tarsel::UIKit
{
using namespace Engine;

namespace
{
/// Starts the texts when no application root has (a screen built on its own), and refreshes the
/// screen's labels once they are ready.
void EnsureTexts(GameObject& screen)
{
    // Stands before the early return because a running Locale does not mean that this step was
    // done.
    Pelorin::UILocale::Install();
    if (Pelorin::Locale::I()) return;
    Pelorin::Locale* loc = FindObjectOfType<Pelorin::Locale>(true);
    if (!loc)
    {
        GameObject* go = GameObject::Create("Locale");
        DontDestroyOnLoad(go);
        loc = go->AddComponent<Pelorin::Locale>();
        loc->Init();
    }
    // The screen may be gone before the texts are ready, so the handler holds Refs and checks
    // both. It takes itself off by its token after one run.
    Ref<GameObject> target(&screen);
    const EventToken token = EventToken::Make();
    loc->OnInitDone.Add(token,
                        [target, token, ref = Ref<Pelorin::Locale>(loc)](bool)
                        {
                            if (GameObject* go = target.Get()) Pelorin::UILocale::Refresh(*go);
                            if (Pelorin::Locale* l = ref.Get()) l->OnInitDone.Remove(token);
                        });
}
} // namespace

Canvas* ScreenCanvas(std::string_view name, int sortOrder)
{
    GameObject* root = GameObject::Create(name);
    root->SetTag("MainCanvas");
    RectTransform::Of(*root);
    Canvas* canvas = root->AddComponent<Canvas>();
    canvas->SortOrder = sortOrder;
    root->AddComponent<UICanvasFit>();
    EnsureTexts(*root);
    return canvas;
}

Pelorin::UILoaderBetween* LoaderOverlay(Transform& canvas, bool bCovering)
{
    RectTransform* root = Ui::CreateStretched("LoaderBetween", canvas);
    auto* loader = root->GetGameObject().AddComponent<Pelorin::UILoaderBetween>();
    Image* bg = Stretched("Background", root->GetTransform(), "White", Palette::NightDark);
    // Stretched picks Sliced for a sprite with borders; a flat cover needs none of that.
    bg->Type = UiImageMode::Simple;
    bg->bRaycastTarget = true; // the covered screen takes no taps
    loader->LoaderBcgrImages.emplace_back(bg);
    loader->OverlayGroup = root->GetGameObject().AddComponent<CanvasGroup>();

    RectTransform* content = Ui::CreateStretched("Normal", root->GetTransform());
    Transform& c = content->GetTransform();
    Label("GameTitle", c, "TARSEL", Center, {0, 180}, {900, 200},
          {.Size = 150, .Tint = Palette::Yellow, .Outline = 6});
    Image* spinner = Picture("Spinner", c, "Ring", Center, {0, -40}, {120, 120}, Palette::Yellow);
    spinner->Type = UiImageMode::Filled;
    spinner->Fill = FillMethod::Radial360;
    // 0.7 of the ring is 252 degrees; the gap of 108 is what makes the turning visible.
    spinner->FillAmount = 0.7f;
    Tweens::RotateBy(spinner->GetTransform(), -360, 1.1f).SetEase(Ease::Linear).SetLoops(-1).SetUpdate(true);
    LocLabel("LoadingText", c, "SID_LOADING", Center, {0, -170}, {700, 70},
             {.Size = 44, .Tint = Palette::Cream, .bBold = false});
    loader->NormalObject = &content->GetGameObject();
    // The root is switched off rather than the content, so that the background goes with it and
    // stops taking taps.
    if (!bCovering) root->GetGameObject().SetActive(false);
    return loader;
}

} // namespace Tarsel::UIKit
