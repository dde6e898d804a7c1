/*
 * Records when a pooled object was enabled and, if it has a lifetime, gives it back once its
 * active time reaches that limit.
 */
#include "framework/pool/PoolObject.h"

#include <cstdio>

#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "framework/pool/PoolExtensionMethods.h"

namespace Pelorin
{

PoolObject::PoolObject(const PoolObject& o)
    : Engine::ComponentT<PoolObject>(o), PoolTag(o.PoolTag), PoolID(o.PoolID),
      ActivationTime(o.ActivationTime), Lifetime(o.Lifetime), Timer(o.Timer)
{
    bReceivesUpdate = Lifetime > 0;
}

void PoolObject::OnEnable()
{
    ActivationTime = static_cast<float>(Engine::Time::TimeSinceSceneLoad());
}

void PoolObject::OnUpdate()
{
    if (Lifetime <= 0) return;
    Timer += Engine::Time::DeltaTime();
    if (Timer >= Lifetime)
    {
        // The timer is reset before the call because PoolDestroy may deactivate or destroy this
        // object, and no member is touched afterwards.
        Timer = 0;
        PoolExtensionMethods::PoolDestroy(&GetGameObject());
    }
}

std::string PoolObject::ToString() const
{
    char time[32];
    std::snprintf(time, sizeof time, "%g", ActivationTime);
    return PoolTag + " " + std::to_string(PoolID) + " Time: " + time;
}

} // namespace Pelorin
