// UISpeedUpButton: the hold-to-speed-up button. Pressing gives the player's worm the effect
// "SpeedUpButton"; releasing removes it. While the button is held and the worm is alive, the effect is
// given again whenever it has run out, so the speed-up lasts as long as the thumb stays down whatever
// duration its record configures. On a desktop, Space or either Shift key held does the same as the
// thumb on the button; the speed-up lasts while either holds.
#pragma once

#include "engine/Engine.h"

namespace Engine
{
class Button;
struct PointerEventData;
} // namespace Engine

namespace Tarsel
{

class UISpeedUpButton : public Engine::ComponentT<UISpeedUpButton>
{
public:
    static constexpr const char* EffectUID = "SpeedUpButton";

    UISpeedUpButton() = default;
    UISpeedUpButton(const UISpeedUpButton&) : Engine::ComponentT<UISpeedUpButton>() {}

    bool IsHeld() const { return bHeld; }
    /// The button pressed and released (pointer or code).
    void OnPress();
    void OnRelease();
    /// True while a sprint key (Space, either Shift) is held.
    static bool SprintKeyHeld();

    void OnCreate() override;
    void OnUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Button_EventOnPointerDown(const Engine::PointerEventData& e);
    void Button_EventOnPointerUp(const Engine::PointerEventData& e);
    void UpdateHold();
    Engine::Ref<Engine::Button> Target;
    bool bHeld = false;
    bool bButtonHeld = false;
    bool bKeyHeld = false;
};

/// A test control: gives the player's worm the effect "CameraFOVInc" on every click.
class UITestEffectButton : public Engine::ComponentT<UITestEffectButton>
{
public:
    UITestEffectButton() { bReceivesUpdate = false; }
    UITestEffectButton(const UITestEffectButton&) : Engine::ComponentT<UITestEffectButton>() {}

    void OnClick();

    void OnCreate() override;
    void OnDestroy() override;

private:
    Engine::Ref<Engine::Button> Target;
};

} // namespace Tarsel
