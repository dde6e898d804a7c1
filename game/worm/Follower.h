// Follower: copies another object's world position, world rotation and local scale every frame
// (after all updates, so it sits on where the target ended the frame). Disabling clears the target.
#pragma once

#include "engine/Engine.h"

namespace Tarsel
{

class Follower : public Engine::ComponentT<Follower>
{
public:
    /// The object to copy; none means idle.
    Engine::Ref<Engine::GameObject> FollowMe;

    void Follow(Engine::GameObject* FollowIt) { FollowMe = FollowIt; }
    /// Copies the target at once (also called every frame).
    void Apply();

    void OnLateUpdate() override { Apply(); }
    void OnDisable() override { FollowMe = nullptr; }
};

} // namespace Tarsel
