/*
 * Guards the opening and closing of a panel with two animation flags and reports closings to the
 * registered callbacks. Show and Close set a flag and start a virtual step; the matching finish
 * step must follow, or later requests stay blocked.
 */
#include "framework/ui/Panel.h"

namespace Pelorin
{

void Panel::Show()
{
    if (IsShowingAnim || IsClosingAnim) return;
    IsPanelShown = true;
    // Set before OnShowStart, because a subclass without an animation may finish inside that call;
    // set afterwards, the flag would stay true.
    IsShowingAnim = true;
    ShowOrder = NextShowOrder();
    OnShowStart();
}

uint64_t Panel::NextShowOrder()
{
    static uint64_t Openings = 0;
    // Incremented before use, so the first opening gets 1 and 0 keeps meaning never opened.
    return ++Openings;
}

void Panel::Close()
{
    if (IsShowingAnim || IsClosingAnim) return;
    IsClosingAnim = true;
    OnCloseStart();
}

void Panel::InitCloseCallbacksInUIManager(CloseStartCallback OnStart, CloseFinishCallback OnFinish)
{
    PanelCloseStartCallback = std::move(OnStart);
    PanelCloseFinishCallback = std::move(OnFinish);
}

void Panel::OnShowFinish()
{
    IsShowingAnim = false;
}

void Panel::OnCloseStart()
{
    if (PanelCloseStartCallback) PanelCloseStartCallback(this);
}

void Panel::OnCloseFinish()
{
    IsClosingAnim = false;
    IsPanelShown = false;
    // The callback may destroy this panel's object; nothing of this panel is touched after it.
    if (PanelCloseFinishCallback)
    {
        // The call runs on a copy, since destroying the panel would also destroy the stored
        // function while it executes.
        CloseFinishCallback cb = PanelCloseFinishCallback;
        cb(this, IsDeleteOnClose());
    }
}

} // namespace Pelorin
