// AIBlackBoard: what one AI worm knows at its last decision. The controller refreshes it from its
// perception every decision while the match runs; the behaviour tree writes the target into it; the
// states read the target from it.
#pragma once

#include "engine/Engine.h"

namespace Tarsel
{

struct AIBlackBoard
{
    /// The head of the player's worm, or none.
    Engine::Ref<Engine::GameObject> PlayerTransform;
    /// The nearest body segment of another worm in sight, or none.
    Engine::Ref<Engine::GameObject> NearestBody;
    /// The nearest arena border in sight, or none.
    Engine::Ref<Engine::GameObject> NearestBorder;
    /// The object the tree chose as reference (border, body, player head or pickup); none when wandering.
    Engine::Ref<Engine::GameObject> TargetObj;
    /// The world point to move to.
    Engine::Vec3 TargetPos{};
    /// Carried along; no branch or state reads it.
    Engine::Vec2 MoveDirection{};
    /// Written by the tree (0, or 0.75 × the distance kept to the player when closing in); no state reads it.
    float StopDistance = 0;
    /// Carried along; no branch or state reads it.
    float FireDistancePercent = 0;
    /// State time limit in seconds; 0 or less means no limit.
    float CurrentStatelifetime = -1;

    /// All references none, TargetPos zero, CurrentStatelifetime -1, StopDistance 0.
    void Clear()
    {
        PlayerTransform = nullptr;
        NearestBody = nullptr;
        NearestBorder = nullptr;
        TargetObj = nullptr;
        TargetPos = {};
        CurrentStatelifetime = -1;
        StopDistance = 0;
    }
};

} // namespace Tarsel
