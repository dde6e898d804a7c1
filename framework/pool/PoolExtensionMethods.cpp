/*
 * Routes destroy, activate and instantiate calls to the object pool or to the engine. The presence
 * of a PoolObject component decides the route for the first two, so callers need not know how an
 * object was made.
 */
#include "framework/pool/PoolExtensionMethods.h"

#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "framework/pool/TheObjectPool.h"

namespace Pelorin::PoolExtensionMethods
{

void PoolDestroy(const Engine::Ref<Engine::GameObject>& GO)
{
    if (!GO)
    {
        Engine::Log::Error("[ERROR] Custom Destroy on Destroed Game Object null");
        return;
    }
    if (PoolObject* po = GO->GetComponent<PoolObject>())
        TheObjectPool::PutBack(po);
    else
        Engine::Destroy(GO.Get());
}

void PoolSetActive(const Engine::Ref<Engine::GameObject>& GO, bool bActive)
{
    if (!GO)
    {
        Engine::Log::Error("[ERROR] Custom Destroy on Destroed Game Object");
        return;
    }
    // The pool acts only on an object that is handed out; for one waiting in its pool this call
    // changes nothing.
    if (PoolObject* po = GO->GetComponent<PoolObject>())
        TheObjectPool::SetActive(po->PoolTag, po, bActive);
    else
        GO->SetActive(bActive);
}

Engine::GameObject* PoolInstantiate(const Engine::Ref<Engine::GameObject>& /*GO*/, std::string_view PoolTag,
                                    Engine::Vec3 Position, Engine::Quat Rotation)
{
    if (!TheObjectPool::Exist()) return nullptr;
    return TheObjectPool::Get(PoolTag, Position, Rotation, true);
}

} // namespace Pelorin::PoolExtensionMethods
