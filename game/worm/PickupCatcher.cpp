/*
 * Finds the catcher's trigger at creation and rescales it on request; also turns off collisions
 * within a list of colliders.
 */
#include "game/worm/PickupCatcher.h"

namespace Tarsel
{
using namespace Engine;

void PickupCatcher::OnCreate()
{
    MyCollider = GetComponent<CircleCollider2D>();
    if (!MyCollider) Log::Error("Unable to find pickup catcher collider!", GetGameObject().GetName());
}

void PickupCatcher::MfColliderRadius(float MFCoef)
{
    if (CircleCollider2D* c = MyCollider.Get()) c->SetRadius(c->Radius() * MFCoef);
}

void IgnoreCollisions2D::OnCreate()
{
    // Starting j at i + 1 visits each pair once: 0-1, 0-2, 1-2 for three.
    for (std::size_t i = 0; i < IgnoreUs.size(); ++i)
        for (std::size_t j = i + 1; j < IgnoreUs.size(); ++j)
            Physics2D::IgnoreCollision(IgnoreUs[i].Get(), IgnoreUs[j].Get(), true);
}

} // namespace Tarsel
