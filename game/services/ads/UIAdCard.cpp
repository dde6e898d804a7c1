/*
 * Runs one reusable full-screen card through a fixed cycle. Build creates it hidden, Open fills it
 * for one ad, OnUpdate counts down and raises the countdown event once, and a click on the close
 * button hides it and raises the closed event. bOpen and bDone gate these steps. Autoplay presses
 * the same button as the player, so both take one path. The events carry a copy of Info, because a
 * listener may open the next ad and overwrite the member.
 */
#include "game/services/ads/UIAdCard.h"

#include <algorithm>
#include <cmath>

#include "engine/app/App.h"
#include "engine/assets/Assets.h"
#include "engine/ui/Ui.h"
#include "framework/core/Constants.h"
#include "framework/locale/Locale.h"

namespace Tarsel
{
using namespace Engine;

namespace
{
// Replaces only the first "{0}": "Ad ends in {0}" with 5 gives "Ad ends in 5". A text without the
// mark comes back unchanged.
std::string WithNumber(std::string_view Sid, int value)
{
    std::string s = Pelorin::Locale::GetText(Sid);
    if (auto at = s.find("{0}"); at != std::string::npos) s.replace(at, 3, std::to_string(value));
    return s;
}

Text* CardLabel(std::string_view name, Transform& parent, Vec2 anchor, Vec2 pos, Vec2 size, float fontSize)
{
    Text* t = Ui::CreateText(name, parent, "", fontSize, size, pos, anchor);
    t->bBold = true;
    t->bWrap = false;
    t->Alignment = TextAnchor::MiddleCenter;
    t->OutlineWidth = 3;
    t->OutlineColor = Color{0.09f, 0.07f, 0.2f, 0.85f};
    return t;
}
} // namespace

std::string UIAdCard::CreativeAddress(std::string_view Creative, std::string_view LangCode)
{
    return "Ads/AdCard_" + std::string(Creative) + "_" + std::string(LangCode) + ".jpg";
}

UIAdCard* UIAdCard::Build()
{
    CreationScope scope;
    Canvas* canvas = Ui::CreateCanvas("AdCard", CanvasOrder);
    GameObject& root = canvas->GetGameObject();
    DontDestroyOnLoad(&root);
    auto* card = root.AddComponent<UIAdCard>();
    card->CardCanvas = canvas;
    card->bAutoplay = App::Options().bAutoplay;

    // Everything visible hangs under Content. Hiding the card switches off this object alone, and
    // the root with the component stays active.
    RectTransform* content = Ui::CreateStretched("Content", root.GetTransform());
    Transform& c = content->GetTransform();
    card->Content = &content->GetGameObject();
    // The backdrop takes every tap: nothing below the card can be touched while it is up.
    Image* back = Ui::CreateImage("Backdrop", c, Color::Hex(0x0B0A1C));
    back->GetComponent<RectTransform>()->SetAnchors({0, 0}, {1, 1});
    back->GetComponent<RectTransform>()->SetSizeDelta({0, 0});
    back->bRaycastTarget = true;

    Image* creative = Ui::CreateImage("Creative", c, Color::White());
    creative->GetComponent<RectTransform>()->SetAnchors({0, 0}, {1, 1});
    // The anchors stretch over the parent, so -160 makes the picture 160 units shorter than it.
    // With a centred pivot the shift of -40 then leaves 120 units free at the top and 40 at the
    // bottom; the close button, 116 high and centred 60 below the top edge, fits in that strip.
    creative->GetComponent<RectTransform>()->SetSizeDelta({0, -160});
    creative->GetComponent<RectTransform>()->SetAnchoredPosition({0, -40});
    creative->bPreserveAspect = true;
    creative->bRaycastTarget = false;
    card->Creative = creative;

    Image* badge = Ui::CreateImage("Badge", c, Color::Hex(0xFFD33D), {190, 64}, {130, -60}, {0, 1});
    badge->bRaycastTarget = false;
    if (auto s = Assets::LoadSprite("UI[White]"))
    {
        badge->Source = *s;
        badge->Type = UiImageMode::Sliced;
    }
    card->BadgeLabel = CardLabel("Label", badge->GetTransform(), {0.5f, 0.5f}, {0, 0}, {176, 60}, 38);
    card->BadgeLabel->Tint = Color::Hex(0x2D2A4A);
    card->BadgeLabel->OutlineWidth = 0;
    card->BadgeLabel->bBestFit = true;
    card->BadgeLabel->MinFontSize = 20;
    card->BadgeLabel->MaxFontSize = 38;

    card->CountdownLabel = CardLabel("Countdown", c, {0.5f, 1}, {0, -60}, {640, 90}, 52);

    Button* close = Ui::CreateButton("CloseButton", c, "", {116, 116}, {-80, -60}, {1, 1});
    if (auto s = Assets::LoadSprite("UI[Button_Close]")) close->GetComponent<Image>()->Source = *s;
    card->CloseButton = close;

    content->GetGameObject().SetActive(false);
    return card;
}

void UIAdCard::OnCreate()
{
    // The click is hooked up through CloseButton, so that field has to be set before OnCreate
    // runs.
    if (Button* b = CloseButton.Get()) b->EventOnClick.Add(this, &UIAdCard::OnCloseClick);
}

void UIAdCard::OnDestroy()
{
    if (Button* b = CloseButton.Get()) b->EventOnClick.Remove(this, &UIAdCard::OnCloseClick);
}

// Overwrites the state of the previous ad without raising EventOnClosed for it, so callers check
// IsOpen first, as ShowAd does.
void UIAdCard::Open(EAdFormat AdFormat, const FAdInfo& AdInfo, int Seconds)
{
    Format = AdFormat;
    Info = AdInfo;
    bOpen = true;
    bDone = false;
    Remaining = std::max(0, Seconds);
    // SecondsLeft never gives -1, so the first ShowCountdown always writes the label.
    ShownSeconds = -1;
    const std::string lang =
        Pelorin::Locale::I() ? Pelorin::Constants::LangCode(Pelorin::Locale::I()->CurrentLanguage()) : "en";
    if (Image* img = Creative.Get())
    {
        auto sprite = Assets::LoadSprite(CreativeAddress(Info.CreativeIdentifier, lang));
        // A language without its own picture falls back to the English one. If that is missing
        // too, the image is switched off and the ad still runs on the backdrop, so the countdown
        // and closing work as usual.
        if (!sprite) sprite = Assets::LoadSprite(CreativeAddress(Info.CreativeIdentifier, "en"));
        if (!sprite)
            Log::Error("[ERROR] Advertisement picture missing for creative " + Info.CreativeIdentifier,
                       "AdCard");
        img->Source = sprite ? *sprite : Sprite{};
        img->SetEnabled(static_cast<bool>(sprite));
    }
    if (Text* t = BadgeLabel.Get()) t->SetText(Pelorin::Locale::GetText("SID_AD_BADGE"));
    if (Button* b = CloseButton.Get())
    {
        // Set on each opening, because the card is reused and the button still has the state the
        // last ad left.
        b->GetGameObject().SetActive(Format == EAdFormat::Rewarded);
        b->SetInteractable(true);
    }
    if (GameObject* c = Content.Get()) c->SetActive(true);
    AutoCloseIn = -1;
    bAutoCloseEarly = false;
    if (bAutoplay)
    {
        // The format test comes first, so interstitials do not advance the counter; rewarded ads
        // number 4, 8 and so on are closed early.
        bAutoCloseEarly = Format == EAdFormat::Rewarded && ++RewardedOpened % AutoCloseEarlyEvery == 0;
        // Half the countdown caps the delay so that the tap falls before the end: 15 seconds give
        // min(2, 7.5) = 2, while 3 seconds give 1.5.
        if (bAutoCloseEarly) AutoCloseIn = std::min(2.0, Remaining * 0.5);
    }
    ShowCountdown();
}

int UIAdCard::SecondsLeft() const
{
    // Rounding up keeps the label from showing 0 while time is left: 4.2 seconds read as 5.
    return bDone ? 0 : static_cast<int>(std::ceil(Remaining));
}

void UIAdCard::ShowCountdown()
{
    Text* t = CountdownLabel.Get();
    if (!t) return;
    if (bDone)
    {
        t->SetText(Format == EAdFormat::Rewarded ? Pelorin::Locale::GetText("SID_AD_REWARD_EARNED") : "");
        return;
    }
    const int left = SecondsLeft();
    // Called every frame while counting, but the text is looked up and set only when the whole
    // second changes.
    if (left == ShownSeconds) return;
    ShownSeconds = left;
    t->SetText(WithNumber(Format == EAdFormat::Rewarded ? "SID_AD_REWARD_IN" : "SID_AD_CLOSE_IN", left));
}

void UIAdCard::OnUpdate()
{
    if (!bOpen) return;
    const double dt = Time::UnscaledDeltaTime();
    if (!bDone)
    {
        Remaining -= dt;
        // The small tolerance absorbs rounding from many subtractions; a tiny remainder would
        // otherwise keep the label at 1 for another frame.
        if (Remaining <= 1e-6)
        {
            Remaining = 0;
            bDone = true;
            if (Button* b = CloseButton.Get()) b->GetGameObject().SetActive(true);
            ShowCountdown();
            // Planned before the event is raised, so a listener that closes the card also cancels
            // the plan.
            if (bAutoplay && !bAutoCloseEarly) AutoCloseIn = Format == EAdFormat::Rewarded ? 1.0 : 0.5;
            const FAdInfo info = Info;
            EventOnCountdownDone.Raise(Format, info);
            // A listener may have closed the card during the event.
            if (!bOpen) return;
        }
        else
            ShowCountdown();
    }
    if (AutoCloseIn >= 0)
    {
        AutoCloseIn -= dt;
        if (AutoCloseIn <= 0)
        {
            // Cleared before the click, so one plan gives one tap.
            AutoCloseIn = -1;
            if (Button* b = CloseButton.Get()) b->Click();
        }
    }
}

void UIAdCard::OnCloseClick()
{
    if (!bOpen) return;
    // Cleared before the event, so a second click does nothing and a listener already finds the
    // card free for another ad.
    bOpen = false;
    AutoCloseIn = -1;
    if (GameObject* c = Content.Get()) c->SetActive(false);
    const FAdInfo info = Info;
    EventOnClosed.Raise(Format, info);
}

} // namespace Tarsel
