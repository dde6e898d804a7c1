/*
 * Fades one canvas group to show or hide the panel, while a second group stops blocking raycasts
 * until the fade ends. Each fade's completion callback takes the last step: opening gives the
 * content its input back, closing deactivates the object. Without a background group both happen
 * at once.
 */
#include "game/ui/BigPanel.h"

#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"

namespace Tarsel
{
using namespace Engine;

void BigPanel::SetContentInput(bool bOn)
{
    if (CanvasGroup* g = InnerCGroup.Get()) g->bBlocksRaycasts = bOn;
}

void BigPanel::Open()
{
    if (IsOpened) return;
    SetContentInput(false);
    GetGameObject().SetActive(true);
    IsOpened = true;
    ShowOrder = NextShowOrder();
    CanvasGroup* bg = BackgroundCGroup.Get();
    if (!bg)
    {
        SetContentInput(true);
        return;
    }
    Tweens::KillTarget(bg);
    bg->Alpha = 0;
    // The callback holds a handle, since the panel can be destroyed before the fade ends.
    Ref<BigPanel> self(this);
    Tweens::Fade(*bg, 1.0f, OpenSeconds)
        .OnComplete(
            [self]
            {
                if (BigPanel* p = self.Get()) p->SetContentInput(true);
            });
}

void BigPanel::Close()
{
    SetContentInput(false);
    CanvasGroup* bg = BackgroundCGroup.Get();
    if (!bg)
    {
        FinishClose();
        return;
    }
    Tweens::KillTarget(bg);
    Ref<BigPanel> self(this);
    Tweens::Fade(*bg, 0.0f, CloseSeconds)
        .OnComplete(
            [self]
            {
                if (BigPanel* p = self.Get()) p->FinishClose();
            });
}

void BigPanel::FinishClose()
{
    // Cleared only here, so IsOpened stays true through the closing fade and an Open during it
    // returns early.
    IsOpened = false;
    GetGameObject().SetActive(false);
    SetContentInput(true);
}

void BigPanel::OnDestroy()
{
    if (CanvasGroup* bg = BackgroundCGroup.Get()) Tweens::KillTarget(bg);
}

Engine::Button* BigPanel::GetBackButton() const
{
    return CloseButton.Get();
}

} // namespace Tarsel
