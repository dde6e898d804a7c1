/*
 * Keeps prepared copies of template objects under tags, so that they can be switched on and off
 * instead of being created and destroyed. Init, or RuntimeAdd later on, calls BuildPool, which
 * fills a queue of inactive objects, each with a PoolID that names its slot in ObjectsInUse.
 * Request moves an object from the front of the queue into its slot, and GiveBack moves it from
 * the slot to the back of the queue. A filled slot is therefore what marks an object as handed
 * out. The static front tests Exist before it touches the manager.
 */
#include "framework/pool/TheObjectPool.h"

#include "engine/core/Log.h"
#include "framework/core/ExtensionMethods.h"

namespace Pelorin
{
namespace
{
void CallBeginPlay(Engine::GameObject& go)
{
    if (auto* p = go.GetComponent<IPoolObject>()) p->PoolBeginPlay();
}
void CallEndPlay(Engine::GameObject& go)
{
    if (auto* p = go.GetComponent<IPoolObject>()) p->PoolEndPlay();
}
} // namespace

const char* ToString(TheObjectPool::ResizePolicy policy)
{
    switch (policy)
    {
    case TheObjectPool::ResizePolicy::LIMIT:
        return "LIMIT";
    case TheObjectPool::ResizePolicy::REUSE:
        return "REUSE";
    case TheObjectPool::ResizePolicy::GROW:
        return "GROW";
    }
    return "?";
}

std::string TheObjectPool::Pool::ToString() const
{
    return "Pool(Tag: " + Tag + ", Templates: " + std::to_string(Templates.size()) +
           ", Size: " + std::to_string(Size) + ", Resize: " + Pelorin::ToString(Resize) + ")";
}

// Only the configuration is copied. The live pools and the scene object dictionary are left out,
// so a copy has to build its own through Init.
TheObjectPool::TheObjectPool(const TheObjectPool& o)
    : AManager<TheObjectPool>(o), Cam(o.Cam), Pools(o.Pools), SceneObjects(o.SceneObjects),
      Materials(o.Materials)
{
}

// ---- the live pool ----

bool TheObjectPool::GOPool::MakeObject(int id)
{
    if (Templates.empty() || !PoolTransformn) return false;
    // Templates take turns. With two templates and a stored value of 1, this picks index 1 and
    // stores 2, and the next call picks 2 % 2 = 0. The value advances before the copy is made, so
    // a missing template doesn't block the ones after it.
    const std::size_t index = std::size_t(LastInstantiatedTemplateIndex) % Templates.size();
    LastInstantiatedTemplateIndex = int(index) + 1;
    Engine::GameObject* tpl = Templates[index].Get();
    Engine::GameObject* instance = tpl ? Engine::Instantiate(*tpl, &PoolTransformn->GetTransform()) : nullptr;
    if (!instance)
    {
        Engine::Log::Error("[ERROR] Error while adding objects to the pool!", Tag);
        return false;
    }
    instance->SetName(tpl->GetName());
    PoolObject* po = instance->GetComponent<PoolObject>();
    if (!po)
    {
        // An unpooled copy would otherwise stay in the scene for good.
        instance->SetActive(false);
        Engine::Destroy(instance);
        return false;
    }
    // Tag and slot number are the object's way back: GiveBack uses them to find the pool and the
    // slot, so they must not change while the pool exists.
    po->PoolTag = Tag;
    po->PoolID = id;
    instance->SetActive(false);
    AvailableObjects.emplace_back(po);
    return true;
}

// Destroys the waiting objects and those handed out. The slot array keeps its length and is only
// emptied.
void TheObjectPool::GOPool::Clear()
{
    AvailableObjects.ForEach(
        [](Engine::Ref<PoolObject>& r)
        {
            if (r) Engine::Destroy(&r->GetGameObject());
        });
    for (auto& r : ObjectsInUse)
        if (r) Engine::Destroy(&r->GetGameObject());
    AvailableObjects.clear();
    for (auto& r : ObjectsInUse)
        r = nullptr;
}

// Counts the children of the pool's node, so an object moved under another parent while in use is
// missing from the number until GiveBack moves it back.
int TheObjectPool::GOPool::Count() const
{
    return PoolTransformn ? PoolTransformn->GetTransform().ChildCount() : 0;
}

void TheObjectPool::GOPool::GrowInUse(std::size_t newLength)
{
    if (newLength <= ObjectsInUse.size())
    {
        Engine::Log::Error("[ERROR] Unable to shrink Array! You may implement it if you want!", Tag);
        return;
    }
    // Growing at the end leaves existing slots at their index, which the PoolID of every object
    // relies on.
    ObjectsInUse.resize(newLength);
}

// ---- building ----

void TheObjectPool::Init()
{
    SceneObjDic.clear();
    for (const auto& o : SceneObjects)
        if (o) SceneObjDic.emplace(o->GetName(), o);

    for (const Pool& p : Pools)
        BuildPool(p);

    Cam = Engine::Camera::Main();
    if (!Cam) Engine::Log::Error("Unable to find main Camera on the scene!", GetGameObject().GetName());
}

// Creates the live pool for one description. A description whose first template lacks a PoolObject
// is refused with an error; later templates are only checked when MakeObject copies them. If the
// tag already has a pool, the existing one stays as it is.
void TheObjectPool::BuildPool(const Pool& Desc)
{
    if (!Desc.Templates.empty())
    {
        Engine::GameObject* first = Desc.Templates.front().Get();
        if (!first || !first->GetComponent<PoolObject>())
        {
            Engine::Log::Error("[ERROR] Missing PoolObject component! " + Desc.ToString(),
                               GetGameObject().GetName());
            return;
        }
    }
    if (FindPool(Desc.Tag)) return;

    GOPool pool;
    pool.Tag = Desc.Tag;
    pool.Resize = Desc.Resize;
    // The qualified call is needed because the static GetTransform of this class hides the
    // component's own.
    pool.Parent = &Engine::Component::GetTransform();
    // From here on the pool in the dictionary must be filled through `live`, as the local one has
    // been moved from.
    GOPool& live = PoolDict.Insert(Desc.Tag, std::move(pool));
    // Such a pool has a tag but no node. Request recognises it by that and returns null without
    // the error for an unknown tag.
    if (Desc.Templates.empty() || Desc.Size < 1 || Desc.Tag.empty()) return; // registered empty

    live.Templates = Desc.Templates;
    live.ObjectsInUse.resize(std::size_t(Desc.Size));
    live.AvailableObjects.reserve(std::size_t(Desc.Size));
    live.PoolTransformn = Engine::GameObject::Create(Desc.Tag, live.Parent);
    for (int id = 0; id < Desc.Size; ++id)
        live.MakeObject(id);
}

// Only extends the list of descriptions that Init reads, so it has to run before Init to have an
// effect there. A template whose name is already used as a tag is ignored.
void TheObjectPool::Add(Engine::GameObject* Template, int Amount, ResizePolicy ResizeToSet)
{
    if (!Template) return;
    for (const Pool& p : Pools)
        if (p.Tag == Template->GetName()) return;
    Pools.push_back(
        {.Tag = Template->GetName(), .Templates = {Template}, .Size = Amount, .Resize = ResizeToSet});
}

// Builds the live pool at once and leaves the list of descriptions unchanged.
void TheObjectPool::RuntimeAdd(Engine::GameObject* Template, int Amount, ResizePolicy ResizeToSet)
{
    if (!Template) return;
    BuildPool({.Tag = Template->GetName(), .Templates = {Template}, .Size = Amount, .Resize = ResizeToSet});
}

Engine::GameObject* TheObjectPool::TemplateFromAddress(std::string_view address, Engine::Transform* parent)
{
    // Built inside a creation scope and switched off before it ends, so the template's own
    // components never start: only its copies in the pools do.
    Engine::CreationScope scope;
    Engine::GameObject* tpl = Engine::Templates::Instantiate(address, parent);
    if (tpl) tpl->SetActive(false);
    return tpl;
}

TheObjectPool::GOPool* TheObjectPool::FindPool(std::string_view Tag)
{
    return PoolDict.Find(Tag);
}
const TheObjectPool::GOPool* TheObjectPool::FindPool(std::string_view Tag) const
{
    return PoolDict.Find(Tag);
}

// Leaves `out` untouched for an unknown tag. InUse skips slots whose object has been destroyed,
// while Available is the plain queue length and may include destroyed objects that Request has yet
// to drop.
bool TheObjectPool::GetStats(std::string_view Tag, PoolStats& out) const
{
    const GOPool* p = FindPool(Tag);
    if (!p) return false;
    out.Slots = int(p->ObjectsInUse.size());
    out.InUse = 0;
    for (auto& r : p->ObjectsInUse)
        out.InUse += bool(r);
    out.Available = int(p->AvailableObjects.size());
    out.Count = p->Count();
    return true;
}

// ---- handing out and giving back ----

Engine::GameObject* TheObjectPool::Request(std::string_view Tag, Engine::Vec3 Position, Engine::Quat Rotation,
                                           bool bSetPosAndRot)
{
    if (Tag.empty()) return nullptr;
    GOPool* pool = FindPool(Tag);
    const std::string& self = GetGameObject().GetName();
    if (!pool)
    {
        Engine::Log::Error(self + " [ERROR] Unable to Find Pool with TAG: " + std::string(Tag), self);
        return nullptr;
    }
    if (!pool->PoolTransformn) return nullptr; // registered empty

    // Objects destroyed by someone else while waiting are dropped, never handed out.
    while (!pool->AvailableObjects.empty() && !pool->AvailableObjects.front())
        pool->AvailableObjects.pop_front();

    if (pool->AvailableObjects.empty())
    {
        // The queue is empty, so the policy decides: LIMIT leaves it empty and the request ends in
        // null, REUSE frees an object in use, and GROW makes another one.
        switch (pool->Resize)
        {
        case ResizePolicy::LIMIT:
            break;
        case ResizePolicy::REUSE:
        {
            int best = -1;
            for (std::size_t i = 0; i < pool->ObjectsInUse.size(); ++i)
            {
                PoolObject* p = pool->ObjectsInUse[i].Get();
                // Takes the live object with the largest ActivationTime, the one enabled last. On
                // equal times the lowest slot is kept.
                if (p &&
                    (best < 0 || p->ActivationTime > pool->ObjectsInUse[std::size_t(best)]->ActivationTime))
                    best = int(i);
            }
            if (best < 0)
            {
                Engine::Log::Error("[ERROR] RemoveObjectFromUse:( " + std::string(Tag) + " -1", self);
                break;
            }
            // A counted reference isn't assumed here: `taken` is tested again after the listener
            // ran, because PoolEndPlay may destroy the object.
            Engine::Ref<PoolObject> taken = pool->ObjectsInUse[std::size_t(best)];
            CallEndPlay(taken->GetGameObject());
            pool->ObjectsInUse[std::size_t(best)] = nullptr;
            if (!taken) break; // the listener destroyed it
            taken->GetGameObject().SetActive(false);
            pool->AvailableObjects.push_back(taken);
            break;
        }
        case ResizePolicy::GROW:
        {
            // The new object gets the first number past the end. With 3 slots it becomes number 3,
            // and the array then grows to 4 so that this slot exists.
            const std::size_t id = pool->ObjectsInUse.size();
            pool->MakeObject(int(id));
            pool->GrowInUse(id + 1);
            // The queue gets room for every object now, not when they come back during play.
            pool->AvailableObjects.reserve(id + 1);
            break;
        }
        }
    }
    if (pool->AvailableObjects.empty()) return nullptr;

    Engine::Ref<PoolObject> po = pool->AvailableObjects.front();
    pool->AvailableObjects.pop_front();
    Engine::GameObject& go = po->GetGameObject();
    if (bSetPosAndRot)
    {
        // Position and rotation are set while the object is still inactive, so its enable step
        // already sees the final place.
        go.GetTransform().SetPosition(Position);
        go.GetTransform().SetRotation(Rotation);
    }
    po->RestartLifetime();
    go.SetActive(true);
    if (!po) return nullptr; // destroyed by its own enable step
    if (po->PoolID >= 0 && std::size_t(po->PoolID) < pool->ObjectsInUse.size())
        pool->ObjectsInUse[std::size_t(po->PoolID)] = po;
    // The listener runs after the slot is filled, so a PutBack from inside PoolBeginPlay finds the
    // object as handed out.
    CallBeginPlay(go);
    return po ? &go : nullptr;
}

void TheObjectPool::GiveBack(PoolObject& PObject)
{
    const std::string& self = GetGameObject().GetName();
    GOPool* pool = FindPool(PObject.PoolTag);
    if (!pool)
    {
        Engine::Log::Error(self + " [ERROR] Unable to Find Pool with TAG: " + PObject.PoolTag, self);
        return;
    }
    if (PObject.PoolID < 0 || std::size_t(PObject.PoolID) >= pool->ObjectsInUse.size())
    {
        Engine::Log::Error(
            "[ERROR] ObjectsInUse Capacity is nit proper! PoolID: " + std::to_string(PObject.PoolID) +
                " Capacity: " + std::to_string(pool->ObjectsInUse.size()),
            self);
        return;
    }
    Engine::Ref<PoolObject>& slot = pool->ObjectsInUse[std::size_t(PObject.PoolID)];
    if (slot.Get() != &PObject) return; // not handed out: a second give-back does nothing
    // The slot is cleared before the listener is called, so a nested give-back from PoolEndPlay
    // stops at the test above and the object is queued only once.
    slot = nullptr;

    Engine::Ref<PoolObject> keep(&PObject);
    Engine::GameObject& go = PObject.GetGameObject();
    CallEndPlay(go);
    // The listener may have destroyed the object, and then neither `go` nor the queue may be
    // touched.
    if (!keep) return;
    if (pool->PoolTransformn) go.GetTransform().SetParent(&pool->PoolTransformn->GetTransform(), false);
    go.SetActive(false);
    // Returned objects join at the back while Request takes from the front, so the one that has
    // waited longest is used next.
    pool->AvailableObjects.push_back(keep);
}

// ---- static front ----

Engine::GameObject* TheObjectPool::Get(std::string_view Tag, Engine::Vec3 Position, Engine::Quat Rotation,
                                       bool bSetPosAndRot)
{
    if (!Exist()) return nullptr;
    return I().Request(Tag, Position, Rotation, bSetPosAndRot);
}

Engine::GameObject* TheObjectPool::Get(std::string_view Tag, bool bSetPosAndRot)
{
    return Get(Tag, Engine::Vec3::Zero(), Engine::Quat::Identity(), bSetPosAndRot);
}

Engine::GameObject* TheObjectPool::PlayVFX(std::string_view StrID, Engine::Vec3 Pos, Engine::Quat Rot)
{
    if (!Exist()) return nullptr;
    TheObjectPool& m = I();
    // An effect outside the view of the camera found by Init takes no object from the pool.
    // Callers must expect null here as well as for an exhausted pool.
    if (!m.Cam || !ExtensionMethods::IsOnScreen(m.Cam.Get(), Pos, 0, 0)) return nullptr;
    return m.Request(StrID, Pos, Rot, true);
}

void TheObjectPool::SetActive(std::string_view Tag, const PoolObject* PObject, bool bActive)
{
    if (!Exist() || Tag.empty() || !PObject) return;
    GOPool* pool = I().FindPool(Tag);
    if (!pool || PObject->PoolID < 0 || std::size_t(PObject->PoolID) >= pool->ObjectsInUse.size()) return;
    // Acts on the object held in the slot. For a waiting object the slot is empty and nothing
    // happens, so this can't switch on an object that was never handed out.
    if (PoolObject* p = pool->ObjectsInUse[std::size_t(PObject->PoolID)].Get())
        p->GetGameObject().SetActive(bActive);
}

void TheObjectPool::PutBack(const Engine::Ref<PoolObject>& PObject)
{
    // This test comes first because the message for a null object already needs the manager's
    // name.
    if (!Exist())
    {
        Engine::Log::Error(
            "[ERROR] Trying to Put Back object to Pool -> But there is no TheObjectPool exists.");
        return;
    }
    if (!PObject)
    {
        Engine::Log::Error("[ERROR] Trying to return NULL Object to the pool!",
                           I().GetGameObject().GetName());
        return;
    }
    I().GiveBack(*PObject);
}

Engine::GameObject* TheObjectPool::GetSceneObject(std::string_view Tag)
{
    if (!Exist() || Tag.empty()) return nullptr;
    auto& dic = I().SceneObjDic;
    // Objects are found by the name they had when Init ran; renaming one later doesn't change its
    // key.
    auto it = dic.find(Tag);
    return it == dic.end() ? nullptr : it->second.Get();
}

const TheObjectPool::Material* TheObjectPool::GetMaterial(int Index)
{
    if (!Exist()) return nullptr;
    const auto& m = I().Materials;
    // The pointer refers to an entry of the manager's own list, so it must not outlive the manager
    // or a change to that list.
    return Index >= 0 && std::size_t(Index) < m.size() ? &m[std::size_t(Index)] : nullptr;
}

Engine::Transform* TheObjectPool::GetTransform()
{
    // Without the qualification the call would pick this static function again and never end.
    return Exist() ? &I().Engine::Component::GetTransform() : nullptr;
}

} // namespace Pelorin
