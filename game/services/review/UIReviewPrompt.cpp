/*
 * Builds the rating dialog in code and turns a button click, or the autoplay timer, into one
 * answer. Build creates the canvas with its content hidden, Open shows it and keeps the caller's
 * callback, and Answer hides it and calls that callback once. bOpen guards the cycle, so clicks
 * and timer ticks outside it have no effect.
 */
#include "game/services/review/UIReviewPrompt.h"

#include "engine/app/App.h"
#include "engine/assets/Assets.h"
#include "engine/ui/Ui.h"
#include "framework/ui/UILocale.h"

namespace Tarsel
{
using namespace Engine;

namespace
{
Sprite UISprite(std::string_view name)
{
    // A sprite that fails to load yields an empty one, so the dialog is still built.
    if (auto s = Assets::LoadSprite("UI[" + std::string(name) + "]")) return *s;
    return {};
}

void Skin(Image& img, std::string_view sprite)
{
    img.Source = UISprite(sprite);
    // Slicing keeps the borders of a sprite undistorted when its box is larger; a sprite without
    // borders is simply stretched.
    img.Type = img.Source.HasBorder() ? UiImageMode::Sliced : UiImageMode::Simple;
}

// Anchors the text to the top centre of its parent, so a negative y in `pos` moves it down.
Text* LocText(std::string_view name, Transform& parent, std::string_view sid, float size, Vec2 box, Vec2 pos,
              Color tint, float outline)
{
    Text* t = Ui::CreateText(name, parent, "", size, box, pos, {0.5f, 1});
    t->bBold = true;
    t->Alignment = TextAnchor::MiddleCenter;
    t->Tint = tint;
    t->bWrap = true;
    if (outline > 0)
    {
        t->OutlineWidth = outline;
        t->OutlineColor = Color{0.09f, 0.07f, 0.2f, 0.85f};
    }
    Pelorin::UILocale::Bind(*t, sid);
    return t;
}

// An empty `sprite` makes a text-only button: the image stays but is transparent, and the label is
// smaller, grey and without outline.
Button* PromptButton(std::string_view name, Transform& parent, std::string_view sprite, std::string_view sid,
                     Vec2 pos, Vec2 size)
{
    Button* b = Ui::CreateButton(name, parent, "", size, pos, {0.5f, 1});
    if (!sprite.empty())
        Skin(*b->GetComponent<Image>(), sprite);
    else
        b->GetComponent<Image>()->Tint = Color::Clear();
    Text* label = LocText("Label", b->GetTransform(), sid, sprite.empty() ? 40 : 50, size, {0, 0},
                          Color::White(), sprite.empty() ? 0 : 3);
    // LocText anchors to the top edge, but a label belongs in the middle of its button, so its
    // anchors are replaced and it sits 4 units above centre.
    label->GetComponent<RectTransform>()->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    label->GetComponent<RectTransform>()->SetAnchoredPosition({0, 4});
    if (sprite.empty()) label->Tint = Color::Hex(0x7D8599);
    return b;
}
} // namespace

UIReviewPrompt* UIReviewPrompt::Build()
{
    // OnCreate hooks up buttons that are assigned only near the end of Build, so it must not run
    // as soon as the component is added; the scope spans the whole construction.
    CreationScope scope;
    Pelorin::UILocale::Install();
    Canvas* canvas = Ui::CreateCanvas("ReviewPrompt", CanvasOrder);
    GameObject& root = canvas->GetGameObject();
    // Keeps the prompt across scene loads; StandInReview destroys it.
    DontDestroyOnLoad(&root);
    auto* prompt = root.AddComponent<UIReviewPrompt>();
    prompt->bAutoplay = App::Options().bAutoplay;

    RectTransform* content = Ui::CreateStretched("Content", root.GetTransform());
    // Showing and hiding works on this child, so the root with the prompt component stays active.
    prompt->Content = &content->GetGameObject();
    Image* dim = Ui::CreateImage("Dim", content->GetTransform(), Color{0.04f, 0.03f, 0.1f, 0.8f});
    dim->GetComponent<RectTransform>()->SetAnchors({0, 0}, {1, 1});
    dim->GetComponent<RectTransform>()->SetSizeDelta({0, 0});
    // The dimmed layer fills the screen and takes the clicks that would otherwise reach the
    // interface behind it.
    dim->bRaycastTarget = true;

    Image* dialog = Ui::CreateImage("Dialog", content->GetTransform(), Color::White(), {880, 980}, {0, 0});
    Skin(*dialog, "Popup");
    dialog->bRaycastTarget = true;
    Transform& d = dialog->GetTransform();
    Image* ribbon = Ui::CreateImage("Ribbon", d, Color::White(), {820, 150}, {0, 40}, {0.5f, 1});
    Skin(*ribbon, "Ribbon");
    LocText("Title", ribbon->GetTransform(), "SID_RATE_TITLE", 54, {700, 110}, {0, -60}, Color::White(), 4);

    // The centres run from -260 to 260 in steps of 130, so the row is centred with 10 units
    // between stars.
    for (int i = 0; i < 5; ++i)
    {
        Image* star = Ui::CreateImage("Star" + std::to_string(i), d, Color::White(), {120, 120},
                                      {-260.0f + 130.0f * static_cast<float>(i), -230}, {0.5f, 1});
        Skin(*star, "Icon_Star");
    }
    LocText("Description", d, "SID_RATE_DESC", 40, {760, 140}, {0, -390}, Color::Hex(0x5B5680), 0);

    prompt->RateButton = PromptButton("RateButton", d, "Button_Green", "SID_RATE_NOW", {0, -560}, {640, 140});
    prompt->LaterButton =
        PromptButton("LaterButton", d, "Button_Blue", "SID_RATE_LATER", {0, -720}, {640, 130});
    prompt->DislikeButton = PromptButton("DislikeButton", d, "", "SID_RATE_DISLIKE", {0, -860}, {520, 90});

    content->GetGameObject().SetActive(false);
    return prompt;
}

void UIReviewPrompt::OnCreate()
{
    // References that do not resolve are skipped here and again in OnDestroy, which removes the
    // same handlers.
    if (Button* b = RateButton.Get()) b->EventOnClick.Add(this, &UIReviewPrompt::OnRateClick);
    if (Button* b = LaterButton.Get()) b->EventOnClick.Add(this, &UIReviewPrompt::OnLaterClick);
    if (Button* b = DislikeButton.Get()) b->EventOnClick.Add(this, &UIReviewPrompt::OnDislikeClick);
}

void UIReviewPrompt::OnDestroy()
{
    if (Button* b = RateButton.Get()) b->EventOnClick.Remove(this, &UIReviewPrompt::OnRateClick);
    if (Button* b = LaterButton.Get()) b->EventOnClick.Remove(this, &UIReviewPrompt::OnLaterClick);
    if (Button* b = DislikeButton.Get()) b->EventOnClick.Remove(this, &UIReviewPrompt::OnDislikeClick);
}

// A callback still pending would be replaced without being called, so check IsOpen first, as
// LaunchReviewFlow does.
void UIReviewPrompt::Open(std::function<void(EAnswer)> OnAnswer)
{
    Callback = std::move(OnAnswer);
    bOpen = true;
    if (GameObject* c = Content.Get())
    {
        c->SetActive(true);
        // The labels were bound at build time, so they are refreshed in case the language has
        // changed since.
        Pelorin::UILocale::Refresh(*c);
    }
    // A negative value means that no automatic answer is pending.
    AutoAnswerIn = bAutoplay ? AutoAnswerSeconds : -1;
}

void UIReviewPrompt::OnUpdate()
{
    if (!bOpen || AutoAnswerIn < 0) return;
    // Unscaled time keeps the countdown running while the game time is paused.
    AutoAnswerIn -= Time::UnscaledDeltaTime();
    if (AutoAnswerIn <= 0)
    {
        // Cleared before the click, so the timer fires once whatever the click leads to.
        AutoAnswerIn = -1;
        Log::Info("Autoplay answers the review prompt: later", "ReviewPrompt");
        // Clicking the real button takes the same route as a player's tap.
        if (Button* b = LaterButton.Get()) b->Click();
    }
}

void UIReviewPrompt::Answer(EAnswer A)
{
    // A second click after the first answer ends here, so the callback cannot run twice.
    if (!bOpen) return;
    bOpen = false;
    AutoAnswerIn = -1;
    if (GameObject* c = Content.Get()) c->SetActive(false);
    // The callback is moved out and the state closed before the call, so it may open the prompt
    // again without its new callback being cleared.
    std::function<void(EAnswer)> cb = std::move(Callback);
    Callback = nullptr;
    if (cb) cb(A);
}

} // namespace Tarsel
