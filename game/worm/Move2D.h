// Move2D: moves a worm's head forward at a constant speed and turns it toward the wanted direction.
//
// Each frame: the step uses the heading from before the turn (so a turn shows in the movement one
// frame later); the turn closes the fraction dt × RotationSpeed (clamped to 0..1) of the remaining
// angle by normalised interpolation of rotations. A zero wanted direction means no turn.
#pragma once

#include "engine/Engine.h"

namespace Tarsel
{

class Move2D : public Engine::ComponentT<Move2D>
{
public:
    /// Wanted direction, written by the controller each frame; only its angle matters.
    Engine::Vec2 CurrentDirection{};
    /// −Angle(CurrentDirection) in degrees, recomputed each frame (read by the direction arrow).
    float InputDirAngle = 0;
    /// Units per second; the speed effect multiplies and divides it.
    float Speed = 10;
    /// Turning rate per second; set from the score's curve by the worm.
    float RotationSpeed = 1;
    /// The heading after this frame's turn.
    Engine::Vec2 CurrentMoveDirection{};
    /// Distance the head has moved since the component was made (reports).
    double Odometer = 0;
    /// Distance moved by every worm head of the run (reports).
    static inline double TotalDistance = 0;

    /// One frame of `dt` seconds (OnUpdate calls it with the frame time).
    void Step(float dt);
    void OnUpdate() override;
};

} // namespace Tarsel
