// TheObjectPool: the per-scene manager of object pools. Objects that come and go many times during a
// match are made in advance from template objects, kept inactive under a container per pool, handed
// out by tag (Get) and given back (PoolDestroy / PutBack) instead of being destroyed.
//
// Scene set-up describes the pools before the manager is created, e.g.
//   auto* pool = go->AddComponent<TheObjectPool>();   // inside the scene's build
//   pool->Pools.push_back({.Tag = "Pickup_Food", .Templates = {food}, .Size = 300,
//                          .Resize = TheObjectPool::ResizePolicy::GROW});
// Template objects are kept inactive (TemplateFromAddress makes one from a registered template).
//
// Handing out and giving back take constant time: the waiting objects form a queue and an object in
// use sits in the slot of its PoolID. Only REUSE scans the slots. All failures are logged at error
// level and yield nothing.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/components/Rendering.h"
#include "framework/core/Manager.h"
#include "framework/items/OrderedMap.h"
#include "framework/pool/PoolObject.h"

namespace Pelorin
{

class TheObjectPool : public AManager<TheObjectPool>
{
public:
    /// What a pool does when a request finds no waiting object.
    enum class ResizePolicy
    {
        LIMIT = 0, ///< the request yields nothing
        REUSE = 1, ///< the object in use that was enabled most recently is taken back and handed out
        GROW = 2   ///< one new object is made and the pool grows by one slot
    };

    /// A pool description.
    struct Pool
    {
        std::string Tag;                                        ///< the key the pool is requested by
        std::vector<Engine::Ref<Engine::GameObject>> Templates; ///< used in rotation; each with a PoolObject
        int Size = 0; ///< objects made when the pool is built (1 or more)
        ResizePolicy Resize = ResizePolicy::LIMIT;
        std::string ToString() const;
    };
    using PoolDesc = Pool;

    /// A named look that scenes may share through the manager.
    struct Material
    {
        std::string Name;
        Engine::Color Tint = Engine::Color::White();
    };

    // Configured by the scene before the manager is created.
    Engine::Ref<Engine::Camera> Cam; ///< replaced at initialisation by the main camera
    std::vector<Pool> Pools;         ///< built in order at initialisation
    std::vector<Engine::Ref<Engine::GameObject>> SceneObjects; ///< reachable by name
    std::vector<Material> Materials;                           ///< reachable by index

    TheObjectPool() = default;
    TheObjectPool(const TheObjectPool& o);

    // ---- static operations; each does nothing (or yields null) when no manager exists ----

    /// Hands out an object of the pool `Tag` (placed first when bSetPosAndRot), or null.
    static Engine::GameObject* Get(std::string_view Tag, Engine::Vec3 Position, Engine::Quat Rotation,
                                   bool bSetPosAndRot);
    static Engine::GameObject* Get(std::string_view Tag, bool bSetPosAndRot);
    /// Hands out an object placed at Pos/Rot only when the manager has a camera that sees Pos.
    static Engine::GameObject* PlayVFX(std::string_view StrID, Engine::Vec3 Pos, Engine::Quat Rot);
    /// Activates or deactivates the object in the slot PObject->PoolID of pool `Tag`.
    static void SetActive(std::string_view Tag, const PoolObject* PObject, bool bActive);
    /// Gives an object back to its pool. Giving it back twice has no further effect.
    static void PutBack(const Engine::Ref<PoolObject>& PObject);
    static Engine::GameObject* GetSceneObject(std::string_view Tag);
    static const Material* GetMaterial(int Index);
    static Engine::Transform* GetTransform();

    /// An inactive copy of the registered template `address`, to be used as a pool template.
    /// Null (with the engine's error) for an unknown address.
    static Engine::GameObject* TemplateFromAddress(std::string_view address,
                                                   Engine::Transform* parent = nullptr);

    // ---- instance operations ----

    /// Appends a description {template name, [template], Amount, ResizeToSet} unless one with that tag
    /// exists. Only descriptions present at initialisation are built.
    void Add(Engine::GameObject* Template, int Amount, ResizePolicy ResizeToSet);
    /// Builds a pool of that description at once (not appended to Pools).
    void RuntimeAdd(Engine::GameObject* Template, int Amount, ResizePolicy ResizeToSet);

    // ---- inspection (tests, reports) ----
    struct PoolStats
    {
        int Slots = 0;     ///< length of the in-use array
        int InUse = 0;     ///< occupied slots
        int Available = 0; ///< objects waiting in the queue
        int Count = 0;     ///< objects under the pool's container
    };
    /// False when no pool has the tag.
    bool GetStats(std::string_view Tag, PoolStats& out) const;

protected:
    void Init() override;

private:
    /// First in, first out, on one ring buffer that grows only when full (a deque would allocate
    /// and free blocks as objects go round).
    template <typename T> class Fifo
    {
    public:
        bool empty() const { return Count == 0; }
        std::size_t size() const { return Count; }
        T& front() { return Items[Head]; }
        void pop_front()
        {
            Items[Head] = T{};
            Head = (Head + 1) % Items.size();
            --Count;
        }
        template <typename U> void emplace_back(U&& v)
        {
            if (Count == Items.size()) Grow();
            Items[(Head + Count) % Items.size()] = T(std::forward<U>(v));
            ++Count;
        }
        void push_back(const T& v) { emplace_back(v); }
        void clear()
        {
            while (!empty())
                pop_front();
            Head = 0;
        }
        void reserve(std::size_t n)
        {
            while (Items.size() < n)
                Grow();
        }
        template <typename F> void ForEach(F&& fn)
        {
            for (std::size_t i = 0; i < Count; ++i)
                fn(Items[(Head + i) % Items.size()]);
        }

    private:
        void Grow()
        {
            std::vector<T> bigger(Items.empty() ? 16 : Items.size() * 2);
            for (std::size_t i = 0; i < Count; ++i)
                bigger[i] = std::move(Items[(Head + i) % Items.size()]);
            Items.swap(bigger);
            Head = 0;
        }
        std::vector<T> Items;
        std::size_t Head = 0;
        std::size_t Count = 0;
    };

    struct GOPool
    {
        std::vector<Engine::Ref<Engine::GameObject>> Templates;
        int LastInstantiatedTemplateIndex = 0;
        std::string Tag;
        Fifo<Engine::Ref<PoolObject>> AvailableObjects;
        std::vector<Engine::Ref<PoolObject>> ObjectsInUse;
        ResizePolicy Resize = ResizePolicy::LIMIT;
        Engine::Transform* Parent = nullptr;
        Engine::Ref<Engine::GameObject> PoolTransformn;

        /// Makes the object with ID `id`; false when it could not be made or is not pooled.
        bool MakeObject(int id);
        /// Destroys every pooled object, waiting or in use.
        void Clear();
        /// Objects under the container.
        int Count() const;
        void GrowInUse(std::size_t newLength);
    };

    Engine::GameObject* Request(std::string_view Tag, Engine::Vec3 Position, Engine::Quat Rotation,
                                bool bSetPosAndRot);
    void GiveBack(PoolObject& PObject);
    void BuildPool(const Pool& Desc);
    GOPool* FindPool(std::string_view Tag);
    const GOPool* FindPool(std::string_view Tag) const;

    Detail::OrderedMap<GOPool> PoolDict;
    std::unordered_map<std::string, Engine::Ref<Engine::GameObject>, Detail::TextHash, std::equal_to<>>
        SceneObjDic;
};

/// The text form of a policy ("LIMIT", "REUSE", "GROW").
const char* ToString(TheObjectPool::ResizePolicy policy);

} // namespace Pelorin
