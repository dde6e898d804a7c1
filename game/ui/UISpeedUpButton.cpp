#include "game/ui/UISpeedUpButton.h"

#include "engine/ui/Selectable.h"
#include "game/pickups/Effects.h"
#include "game/ui/UIPlayground.h"
#include "game/worm/Pawn.h"

namespace Tarsel
{
using namespace Engine;

void UISpeedUpButton::OnCreate()
{
    Target = GetComponent<Button>();
    if (Button* b = Target.Get())
    {
        b->EventOnPointerDown.Add(this, &UISpeedUpButton::Button_EventOnPointerDown);
        b->EventOnPointerUp.Add(this, &UISpeedUpButton::Button_EventOnPointerUp);
    }
}

void UISpeedUpButton::OnDestroy()
{
    if (Button* b = Target.Get())
    {
        b->EventOnPointerDown.Remove(this, &UISpeedUpButton::Button_EventOnPointerDown);
        b->EventOnPointerUp.Remove(this, &UISpeedUpButton::Button_EventOnPointerUp);
    }
}

void UISpeedUpButton::Button_EventOnPointerDown(const PointerEventData&)
{
    OnPress();
}
void UISpeedUpButton::Button_EventOnPointerUp(const PointerEventData&)
{
    OnRelease();
}

void UISpeedUpButton::OnPress()
{
    bHeld = true;
    if (Pawn* worm = UIPlayground::PlayerWorm(); worm && worm->bAlive) worm->ApplyEffect(EffectUID);
}

void UISpeedUpButton::OnRelease()
{
    if (!bHeld) return;
    bHeld = false;
    if (Pawn* worm = UIPlayground::PlayerWorm())
        if (EffectsController* fx = worm->Effects.Get()) fx->RemoveEffect(EffectUID);
}

void UISpeedUpButton::OnUpdate()
{
    if (!bHeld) return;
    Pawn* worm = UIPlayground::PlayerWorm();
    if (!worm || !worm->bAlive) return;
    EffectsController* fx = worm->Effects.Get();
    if (fx && fx->bActive && !fx->Find(EffectUID)) worm->ApplyEffect(EffectUID);
}

void UISpeedUpButton::OnDisable()
{
    OnRelease();
}

void UITestEffectButton::OnCreate()
{
    Target = GetComponent<Button>();
    if (Button* b = Target.Get()) b->EventOnClick.Add(this, &UITestEffectButton::OnClick);
}

void UITestEffectButton::OnDestroy()
{
    if (Button* b = Target.Get()) b->EventOnClick.Remove(this, &UITestEffectButton::OnClick);
}

void UITestEffectButton::OnClick()
{
    if (Pawn* worm = UIPlayground::PlayerWorm()) worm->ApplyEffect("CameraFOVInc");
}

} // namespace Tarsel
