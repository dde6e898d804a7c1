#include "game/ui/lobby/boxes/LobbyBoxesAutoplay.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "framework/meta/lootbox/LootBoxController.h"
#include "game/ui/lobby/boxes/BoxPanels.h"
#include "game/ui/lobby/boxes/LobbyBoxes.h"

namespace Tarsel::LobbyBoxes
{
using namespace Engine;

namespace
{
/// Pop-ups finish their animations (and rewards their way onto the screen) before the next tap.
constexpr double Pause = 1.5;

struct TapState
{
    int Phase = 0; ///< 0 idle, 1 pressed (released next frame)
    Vec2 At;
    double NextAt = 0;
} Tap;

bool Usable(const Button* b)
{
    return b && b->IsActiveAndEnabled() && b->IsInteractable();
}

bool Press(Button& b, const char* what)
{
    const RectTransform* r = b.GetComponent<RectTransform>();
    if (!r) return false;
    Tap.At = r->ScreenRect().Center();
    Input::InjectPointer(PointerPhase::Down, Tap.At);
    Tap.Phase = 1;
    Log::Info(std::string("Autopilot taps ") + what, "Autopilot");
    return true;
}

template <typename P> P* OpenPanel()
{
    P* found = nullptr;
    World::Get().ForEachObject(
        [&](GameObject& g)
        {
            if (found || !g.ActiveInHierarchy()) return;
            if (P* p = g.GetComponent<P>(); p && p->IsPanelShown && !p->IsShowing() && !p->IsClosing())
                found = p;
        });
    return found;
}
} // namespace

void ResetAutoplay()
{
    Tap = {};
}

bool AutoplayStep()
{
    const double now = Time::UnscaledTimeSinceStart();
    if (Tap.Phase == 1)
    {
        Input::InjectPointer(PointerPhase::Up, Tap.At);
        Tap.Phase = 0;
        Tap.NextAt = now + Pause;
        return true;
    }
    if (now < Tap.NextAt) return true;
    // An advertisement in front takes its own course; the boxes wait until it has gone.
    if (Hooks().AdBusy && Hooks().AdBusy())
    {
        Tap.NextAt = now + Pause;
        return true;
    }
    if (!Controller()) return false;
    // A box pop-up still animating (or just made) is waited for.
    bool animating = false;
    World::Get().ForEachObject(
        [&](GameObject& g)
        {
            if (animating || !g.ActiveInHierarchy()) return;
            if (auto* p = g.GetComponent<Pelorin::PopupPanel>(); p && (p->IsShowing() || p->IsClosing()))
                animating = dynamic_cast<OpenedBoxPanel*>(p) || dynamic_cast<UIOpenBoxNowPanel*>(p);
        });
    if (animating) return true;
    // What the boxes put on screen is taken first: a shown reward, an open-now offer (closed: the
    // autopilot spends no advertisements on boxes).
    if (OpenedBoxPanel* p = OpenPanel<OpenedBoxPanel>())
        if (Button* b = p->CloseButton.Get(); Usable(b)) return Press(*b, "the opened-box panel");
    if (UIOpenBoxNowPanel* p = OpenPanel<UIOpenBoxNowPanel>())
        if (Button* b = p->CloseButton.Get(); Usable(b)) return Press(*b, "the open-now offer away");
    UIBoxView* ready = nullptr;
    World::Get().ForEachObject(
        [&](GameObject& g)
        {
            if (ready || !g.ActiveInHierarchy()) return;
            UIBoxView* v = g.GetComponent<UIBoxView>();
            const Pelorin::FLootBox* box = v ? v->LiveBox() : nullptr;
            if (box && box->State == Pelorin::FLootBox::EState::READY_TO_OPEN && Usable(v->MainButton.Get()))
                ready = v;
        });
    return ready && Press(*ready->MainButton.Get(), "a ready box");
}

} // namespace Tarsel::LobbyBoxes
