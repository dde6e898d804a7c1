/*
 * Snaps this object onto its target's pose, and leaves it where it is while the target is missing.
 */
#include "game/worm/Follower.h"

namespace Tarsel
{

void Follower::Apply()
{
    Engine::GameObject* target = FollowMe.Get();
    if (!target) return;
    Engine::Transform& me = GetTransform();
    const Engine::Transform& t = target->GetTransform();
    me.SetPosition(t.Position());
    me.SetRotation(t.Rotation());
    me.SetLocalScale(t.LocalScale());
}

} // namespace Tarsel
