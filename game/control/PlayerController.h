// PlayerController: steers the player's worm from the on-screen joystick or, while the joystick
// reports nothing, from the keys W A S D. The joystick direction is normalised; the keyboard vector
// is not (a diagonal gives (±1, ±1), opposite keys cancel out).
#pragma once

#include <functional>

#include "game/control/PawnController.h"
#include "game/control/PlayerInput.h"

namespace Tarsel
{

class EffectBase;

class PlayerController : public Engine::ComponentT<PlayerController, PawnController>
{
public:
    /// The on-screen joystick of the match screen, found in the scene at creation (may be none).
    PlayerInput::JoystickRef JInput;
    /// True once the player has steered since the worm's last start or revive (reports).
    bool bSteeredThisLife = false;

    void BeginPlay(Pawn* MyWormToSet) override;
    void Revive(Engine::Vec3 RevivePos) override;
    /// The base size times the player's length coefficient, rounded half to even.
    int GetInitialSize() override;
    void EndPlay(int LeaveScore) override;

    void OnCreate() override;

    /// The player's length coefficient: the installed source's value, else 1.
    static float InitialSizeCoef();
    /// Where the coefficient comes from (the application root's profile installs its own; none
    /// restores 1).
    static void SetLengthCoefficientSource(std::function<float()> Source);

protected:
    Engine::Vec2 GetMoveDirection() override;

private:
    Engine::Vec2 GetKeyboardInput() const;
    void Effects_EventOnNewEffect(Pawn* Owner, EffectBase* Effect);
    void SubscribeEffects(bool bOn);
};

} // namespace Tarsel
