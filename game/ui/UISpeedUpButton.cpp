/*
 * Folds two inputs, the on-screen button and the sprint keys, into one held state, and gives or
 * removes an effect on the player's worm when that state changes. The pointer handlers and the key
 * poll in OnUpdate each set their own flag and then call UpdateHold, which acts only on a change.
 * A second, separate component applies a test effect on click.
 */
#include "game/ui/UISpeedUpButton.h"

#include "engine/input/Input.h"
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

bool UISpeedUpButton::SprintKeyHeld()
{
    return Input::GetKey(Key::Space) || Input::GetKey(Key::LeftShift) || Input::GetKey(Key::RightShift);
}

void UISpeedUpButton::OnPress()
{
    bButtonHeld = true;
    UpdateHold();
}

void UISpeedUpButton::OnRelease()
{
    bButtonHeld = false;
    UpdateHold();
}

void UISpeedUpButton::UpdateHold()
{
    // Letting go of the button while Shift is still down keeps this true, so it equals bHeld and
    // the effect stays.
    const bool held = bButtonHeld || bKeyHeld;
    if (held == bHeld) return;
    bHeld = held;
    if (bHeld)
    {
        // bHeld is already true even if no living worm is there to take the effect; OnUpdate can
        // then give it later.
        if (Pawn* worm = UIPlayground::PlayerWorm(); worm && worm->bAlive) worm->ApplyEffect(EffectUID);
    }
    else if (Pawn* worm = UIPlayground::PlayerWorm())
        if (EffectsController* fx = worm->Effects.Get()) fx->RemoveEffect(EffectUID);
}

void UISpeedUpButton::OnUpdate()
{
    if (const bool keys = SprintKeyHeld(); keys != bKeyHeld)
    {
        bKeyHeld = keys;
        UpdateHold();
    }
    if (!bHeld) return;
    Pawn* worm = UIPlayground::PlayerWorm();
    if (!worm || !worm->bAlive) return;
    EffectsController* fx = worm->Effects.Get();
    // The Find check keeps a running effect from being applied again on every frame.
    if (fx && fx->bActive && !fx->Find(EffectUID)) worm->ApplyEffect(EffectUID);
}

void UISpeedUpButton::OnDisable()
{
    // Clearing both sources makes UpdateHold remove the effect. A key still down counts as a new
    // press on the next OnUpdate.
    bKeyHeld = false;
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
