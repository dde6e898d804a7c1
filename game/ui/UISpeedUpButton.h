// UISpeedUpButton: the hold-to-speed-up button. Pressing gives the player's worm the effect
// "SpeedUpButton"; releasing removes it. While the button is held and the worm is alive, the effect is
// given again whenever it has run out, so the speed-up lasts as long as the thumb stays down whatever
// duration its record configures.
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
    UISpeedUpButton(const UISpeedUpButton&) {}

    bool IsHeld() const { return bHeld; }
    void OnPress();
    void OnRelease();

    void OnCreate() override;
    void OnUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Button_EventOnPointerDown(const Engine::PointerEventData& e);
    void Button_EventOnPointerUp(const Engine::PointerEventData& e);
    Engine::Ref<Engine::Button> Target;
    bool bHeld = false;
};

/// A test control: gives the player's worm the effect "CameraFOVInc" on every click.
class UITestEffectButton : public Engine::ComponentT<UITestEffectButton>
{
public:
    UITestEffectButton() { bReceivesUpdate = false; }
    UITestEffectButton(const UITestEffectButton&) {}

    void OnClick();

    void OnCreate() override;
    void OnDestroy() override;

private:
    Engine::Ref<Engine::Button> Target;
};

} // namespace Tarsel
