/*
 * Covers the screen with fading images and an optional canvas group, and runs callbacks once the
 * cover is complete or gone. Show, Hide and ShowHideOverlay first activate the object and pick the
 * normal or hint variant, then start a routine that fades and waits. A running Hide is tracked by
 * a handle and a flag, so that a new Show can cancel it.
 */
#include "framework/ui/UILoaderBetween.h"

#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace Pelorin
{
using namespace Engine;

void UILoaderBetween::OnCreate()
{
    GetTransform().SetAsLastSibling();
}

bool UILoaderBetween::IsCovering() const
{
    // A cover on its way out does not count, even while still opaque. Otherwise every active image
    // and the group must be fully opaque: images at 1 with a group at 0.6 give false, and so does
    // having neither.
    if (!GetGameObject().ActiveInHierarchy() || bHiding) return false;
    bool bAny = false;
    for (const Ref<Image>& r : LoaderBcgrImages)
        if (const Image* img = r.Get(); img && img->GetGameObject().ActiveInHierarchy())
        {
            if (img->Alpha() < 1.0f) return false;
            bAny = true;
        }
    if (const CanvasGroup* g = OverlayGroup.Get())
    {
        if (g->Alpha < 1.0f) return false;
        bAny = true;
    }
    return bAny;
}

void UILoaderBetween::Prepare(bool bHint)
{
    if (GameObject* n = NormalObject.Get()) n->SetActive(!bHint);
    if (GameObject* h = HintObject.Get()) h->SetActive(bHint);
    GetGameObject().SetActive(true);
}

void UILoaderBetween::Show(std::function<void()> FinishCallback, bool bHint)
{
    // Read before Prepare, which activates the object and switches variants and so could change
    // the answer.
    const bool bCovering = IsCovering();
    Prepare(bHint);
    if (bCovering)
    {
        if (FinishCallback) FinishCallback();
        return;
    }
    if (HideHandle)
    {
        // Left running, the hide would deactivate the object after its wait, in the middle of the
        // new fade. A stopped routine never reaches its own clean-up, so the handle and flag are
        // reset here.
        StopRoutine(HideHandle);
        HideHandle = {};
        bHiding = false;
    }
    StartRoutine(ShowRoutine(std::move(FinishCallback)));
}

void UILoaderBetween::Hide(std::function<void()> FinishCallback, bool bHint)
{
    Prepare(bHint);
    if (HideHandle) StopRoutine(HideHandle);
    HideHandle = StartRoutine(HideRoutine(std::move(FinishCallback)));
}

void UILoaderBetween::ShowHideOverlay(std::function<void()> ActionBetween, bool bHint)
{
    Prepare(bHint);
    StartRoutine(ShowHideRoutine(std::move(ActionBetween)));
}

void UILoaderBetween::EnableFakeText()
{
    if (GameObject* t = UIWaitForPlayersText.Get()) t->SetActive(true);
}

Routine UILoaderBetween::ShowRoutine(std::function<void()> FinishCallback)
{
    const float d = Duration();
    for (const Ref<Image>& r : LoaderBcgrImages)
    {
        Image* img = r.Get();
        // Images of the inactive variant are skipped; the others restart from 0, while the group
        // below continues from its current opacity.
        if (!img || !img->GetGameObject().ActiveInHierarchy()) continue;
        Tweens::KillTarget(img);
        img->SetAlpha(0);
        GetTransform().SetAsLastSibling();
        Tweens::Fade(*img, 1.0f, d);
    }
    if (CanvasGroup* g = OverlayGroup.Get())
    {
        Tweens::KillTarget(g);
        Tweens::Fade(*g, 1.0f, d);
    }
    // The wait, not a tween, times the callback, so it runs even when there is nothing to fade.
    co_await Wait::Seconds(d);
    if (FinishCallback) FinishCallback();
}

Routine UILoaderBetween::HideRoutine(std::function<void()> FinishCallback)
{
    bHiding = true;
    const float d = Duration();
    for (const Ref<Image>& r : LoaderBcgrImages)
    {
        Image* img = r.Get();
        // Unlike in ShowRoutine, inactive images are faded too, so neither variant keeps an opaque
        // image.
        if (!img) continue;
        Tweens::KillTarget(img);
        img->SetAlpha(1);
        Tweens::Fade(*img, 0.0f, d);
    }
    if (CanvasGroup* g = OverlayGroup.Get())
    {
        Tweens::KillTarget(g);
        Tweens::Fade(*g, 0.0f, d);
    }
    co_await Wait::Seconds(d);
    bHiding = false;
    // Cleared before the callback, so a Show called from it does not try to stop this routine.
    HideHandle = {};
    GetGameObject().SetActive(false);
    if (FinishCallback) FinishCallback();
}

Routine UILoaderBetween::ShowHideRoutine(std::function<void()> ActionBetween)
{
    // The action runs only after the full fade-in time, and the fade-out starts when it returns:
    // with a duration of 0.5 s, it runs at about 0.5 s and the overlay is gone at about 1 s.
    co_await ShowRoutine(nullptr);
    if (ActionBetween) ActionBetween();
    co_await HideRoutine(nullptr);
}

} // namespace Pelorin
