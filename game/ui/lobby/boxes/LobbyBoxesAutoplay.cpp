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

/// Advertisements asked for per lobby visit (an ad that keeps failing is not asked for forever).
constexpr int MaxAdTaps = 3;

struct TapState
{
    int Phase = 0; ///< 0 idle, 1 pressed (released next frame)
    Vec2 At;
    double NextAt = 0;
    int AdTaps = 0;
    const void* Visit = nullptr; ///< the box controller's listeners change with every lobby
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
    Pelorin::LootBoxController* c = Controller();
    if (!c) return false;
    UIHotDeals* deals = nullptr;
    World::Get().ForEachObject(
        [&](GameObject& g)
        {
            if (!deals && g.ActiveInHierarchy()) deals = g.GetComponent<UIHotDeals>();
        });
    if (deals != Tap.Visit)
    {
        Tap.Visit = deals;
        Tap.AdTaps = 0;
    }
    const bool adsOn = AdsAvailable() && UIServices::HasLoadedAd(true) && Tap.AdTaps < MaxAdTaps;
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
    // Anything the boxes put on screen is taken first: a shown reward, then the open-now offer (watched
    // when an advertisement is ready, else closed).
    if (OpenedBoxPanel* p = OpenPanel<OpenedBoxPanel>())
        if (Button* b = p->CloseButton.Get(); Usable(b)) return Press(*b, "the opened-box panel");
    if (UIOpenBoxNowPanel* p = OpenPanel<UIOpenBoxNowPanel>())
    {
        if (Button* w = p->WatchButton.Get(); adsOn && Usable(w))
        {
            ++Tap.AdTaps;
            return Press(*w, "watch an ad to open the box now");
        }
        if (Button* b = p->CloseButton.Get(); Usable(b)) return Press(*b, "the open-now offer away");
        return true;
    }
    if (deals && adsOn && deals->CanWatchAdsGO && deals->CanWatchAdsGO.Get()->ActiveInHierarchy())
        if (Button* b = deals->BoxButton.Get(); Usable(b))
        {
            ++Tap.AdTaps;
            return Press(*b, "the supply crate");
        }
    bool busy = false;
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
    if (ready) return Press(*ready->MainButton.Get(), "a ready box");
    if (!adsOn) return busy;
    // A box still counting down is offered to open now for an advertisement.
    UIBoxView* waiting = nullptr;
    World::Get().ForEachObject(
        [&](GameObject& g)
        {
            if (waiting || !g.ActiveInHierarchy()) return;
            UIBoxView* v = g.GetComponent<UIBoxView>();
            const Pelorin::FLootBox* box = v ? v->LiveBox() : nullptr;
            if (box && !box->IsSupply() && box->State == Pelorin::FLootBox::EState::OPENING &&
                Usable(v->MainButton.Get()))
                waiting = v;
        });
    if (waiting) busy = Press(*waiting->MainButton.Get(), "a box that is still counting down");
    return busy;
}

} // namespace Tarsel::LobbyBoxes
