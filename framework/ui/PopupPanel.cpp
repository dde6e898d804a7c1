/*
 * Animates a dialog and its background with separate tweens, and lets one of them, or a timer, end
 * each opening or closing. Content input is off from the start of either animation and returns
 * when opening finishes. Missing parts are allowed: the finish step is attached to whatever
 * remains, so the panel's animation flags are still cleared.
 */
#include "framework/ui/PopupPanel.h"

#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace Pelorin
{
using namespace Engine;

void PopupPanel::OnStart()
{
    if (Button* b = CloseButton.Get()) b->EventOnClick.Add(static_cast<Panel*>(this), &Panel::Close);
}

void PopupPanel::OnDestroy()
{
    // Each tween is stopped through the target it was made with: the transform for scaling, the
    // image for fading, the panel itself for delayed calls.
    if (RectTransform* r = ScalableRect.Get()) Tweens::KillTarget(r->GetTransform());
    if (Image* bg = Background.Get()) Tweens::KillTarget(bg);
    Tweens::KillTarget(this);
}

void PopupPanel::SetContentInput(bool bOn)
{
    if (CanvasGroup* g = InnerCGroup.Get()) g->bBlocksRaycasts = bOn;
}

void PopupPanel::OnShowStart()
{
    GetGameObject().SetActive(true);
    SetContentInput(false);
    if (Image* bg = Background.Get())
    {
        Tweens::KillTarget(bg);
        bg->SetAlpha(0);
        Tweens::Fade(*bg, BackgroundAlpha, BackgroundFadeInSeconds).SetUpdate(true);
    }
    Ref<PopupPanel> self(this);
    auto finish = [self]
    {
        if (PopupPanel* p = self.Get()) p->OnShowFinish();
    };
    if (RectTransform* r = ScalableRect.Get())
    {
        Transform& t = r->GetTransform();
        Tweens::KillTarget(t);
        // An earlier closing leaves the scale at (0, 0, 1), so it is reset before the punch starts
        // from it.
        t.SetLocalScale(Vec3::One());
        Tweens::PunchScale(t, {0.2f, 0.2f, 0}, PunchSeconds, 3, 1.0f).SetUpdate(true).OnComplete(finish);
    }
    else
    {
        // With no rectangle to animate, a timer of the same length ends the opening; the panel is
        // its target so that OnDestroy can cancel it.
        Tweens::DelayedCall(PunchSeconds, finish, true).SetTarget(this);
    }
    Panel::OnShowStart();
}

void PopupPanel::OnShowFinish()
{
    SetContentInput(true);
    Panel::OnShowFinish();
}

void PopupPanel::OnCloseStart()
{
    SetContentInput(false);
    Ref<PopupPanel> self(this);
    auto finish = [self]
    {
        if (PopupPanel* p = self.Get()) p->OnCloseFinish();
    };
    Image* bg = Background.Get();
    if (RectTransform* r = ScalableRect.Get())
    {
        Transform& t = r->GetTransform();
        Tweens::KillTarget(t);
        Tween shrink = Tweens::Scale(t, Vec3{0, 0, 1}, ShrinkSeconds).SetEase(Ease::InBack).SetUpdate(true);
        // Closing ends with the background's fade; a pop-up without one ends with its shrink.
        if (!bg) shrink.OnComplete(finish);
    }
    // Exactly one finish is scheduled. With both parts, the dialog is gone at 0.4 s but closing
    // ends at 0.6 s with the background; with neither, a 0.4 s timer ends it.
    if (bg)
    {
        Tweens::KillTarget(bg);
        Tweens::Fade(*bg, 0.0f, BackgroundFadeOutSeconds).SetUpdate(true).OnComplete(finish);
    }
    else if (!ScalableRect)
    {
        Tweens::DelayedCall(ShrinkSeconds, finish, true).SetTarget(this);
    }
    Panel::OnCloseStart();
}

void PopupPanel::OnCloseFinish()
{
    // Deactivation comes before the base step, whose callback may destroy this object.
    if (!DeleteOnClose) GetGameObject().SetActive(false);
    Panel::OnCloseFinish();
}

Engine::Button* PopupPanel::GetBackButton() const
{
    return CloseButton.Get();
}

} // namespace Pelorin
