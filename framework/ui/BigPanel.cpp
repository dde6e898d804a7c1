/*
 * Fades a whole screen through its canvas group and ends the base panel's opening or closing when
 * the fade completes. The group stops taking input before either fade starts and takes it again
 * only once opening has finished. Without a group, both steps finish inside the call that started
 * them.
 */
#include "framework/ui/BigPanel.h"

#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"

namespace Pelorin
{
using namespace Engine;

void BigPanel::OnStart()
{
    if (Button* b = CloseButton.Get()) b->EventOnClick.Add(static_cast<Panel*>(this), &Panel::Close);
}

void BigPanel::OnDestroy()
{
    if (CanvasGroup* g = CGroup.Get()) Tweens::KillTarget(g);
}

void BigPanel::OnShowStart()
{
    GetGameObject().SetActive(true);
    CanvasGroup* g = CGroup.Get();
    if (g) g->bBlocksRaycasts = false;
    Panel::OnShowStart();
    if (!g)
    {
        OnShowFinish();
        return;
    }
    Tweens::KillTarget(g);
    g->Alpha = 0;
    // The callback holds a Ref and checks it, so a fade that completes after the panel is gone
    // does nothing.
    Ref<BigPanel> self(this);
    Tweens::Fade(*g, 1.0f, FadeSeconds)
        .OnComplete(
            [self]
            {
                if (BigPanel* p = self.Get()) p->OnShowFinish();
            });
}

void BigPanel::OnShowFinish()
{
    if (CanvasGroup* g = CGroup.Get()) g->bBlocksRaycasts = true;
    Panel::OnShowFinish();
}

void BigPanel::OnCloseStart()
{
    CanvasGroup* g = CGroup.Get();
    if (g) g->bBlocksRaycasts = false;
    Panel::OnCloseStart();
    if (!g)
    {
        Panel::OnCloseFinish();
        return;
    }
    Tweens::KillTarget(g);
    Ref<BigPanel> self(this);
    Tweens::Fade(*g, 0.0f, FadeSeconds)
        .OnComplete(
            [self]
            {
                // The qualified call runs the base step itself, not a subclass's override; it
                // clears the flags and reports the closing.
                if (BigPanel* p = self.Get()) p->Panel::OnCloseFinish();
            });
}

Engine::Button* BigPanel::GetBackButton() const
{
    return CloseButton.Get();
}

} // namespace Pelorin
