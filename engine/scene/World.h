// The world: owner of every game object, the lifecycle dispatcher, the routine scheduler, scenes and
// templates. Everything runs on the main thread. See engine/scene/Component.h for the lifecycle and
// frame order. Free functions below are the everyday interface; World is for the loop and tests.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/GameObject.h"

namespace Engine
{

class World
{
public:
    static World& Get();
    /// Destroys every object (no hooks beyond OnDisable/OnDestroy), clears scenes' state, routines,
    /// time, physics and the log capture's frame counters. Registered scenes and templates stay.
    static void Reset();

    /// One frame of `realDelta` seconds (clamped and scaled by Time).
    void Step(float realDelta);
    /// The end-of-frame work alone: deferred destruction, scene load, preferences tick.
    void EndOfFrame();

    /// Places in the frame where engine modules plug their work in (physics, tweens, UI, rendering).
    /// Modules add their hook lazily, the first time they are used; Reset keeps hooks.
    enum class Phase
    {
        BeforeUpdate,    ///< after the start pass: physics step and trigger delivery
        AfterRoutines,   ///< after routines and delayed calls: tweens
        AfterLateUpdate, ///< camera rigs, rendering submission
        EndOfFrame,      ///< after deferred destruction
        Reset            ///< World::Reset: modules drop their state
    };
    using Hook = void (*)();
    /// Adds `hook` to `phase` once (adding the same hook again does nothing).
    void AddHook(Phase phase, Hook hook);

    // Registry
    GameObject* NewObject(std::string_view name, Transform* parent);
    void QueueDestroy(Object* o, float delay);
    void DestroyNow(Object* o);
    int ObjectCount() const;
    template <typename F> void ForEachObject(F&& f) const
    {
        for (auto& o : Objects)
            if (o && !o->bDestroyFinished) f(*o);
    }
    /// Components of type T in the loaded scenes (active objects only unless asked).
    template <typename T> void FindAll(std::vector<T*>& out, bool includeInactive) const
    {
        for (auto& o : Objects)
        {
            if (!o || o->bDestroyFinished) continue;
            if (!includeInactive && !o->ActiveInHierarchy()) continue;
            o->GetComponents<T>(out);
        }
    }

    // Lifecycle dispatch (used by GameObject/Component)
    void OnAttached(Component* c);
    void OnActiveChanged(GameObject& root);
    void OnEnabledChanged(Component* c, bool enabled);
    bool InCreationScope() const { return CreationDepth > 0; }
    void BeginCreationScope() { ++CreationDepth; }
    void EndCreationScope();

    // Routines and delayed calls
    RoutineHandle StartRoutine(Component* owner, Routine r, uint64_t parentId = 0);
    void StopRoutine(RoutineHandle h);
    void StopRoutinesOf(const Component* owner);
    bool IsRoutineRunning(RoutineHandle h) const;
    int RoutineCount() const;
    /// Room for `count` more routines running at once (their records and, for every coroutine frame
    /// size in use, spare frames), so that starting them in play allocates nothing.
    void ReserveRoutines(std::size_t count);
    void AddInvoke(Component* owner, std::string_view name, float seconds, std::function<void()> fn);
    void CancelInvoke(const Component* owner, std::string_view name, bool all);
    bool IsInvoking(const Component* owner, std::string_view name) const;

    // Scenes
    int CurrentSceneIndex() const { return SceneCounter; }

    struct Impl;
    // internal: the world's state and passes (public for the scene/template helpers in World.cpp)
    std::unique_ptr<Impl> P;
    void LoadPendingScene();

private:
    World();
    ~World();
    void RunCreation(Component* c);
    void ActivateTree(GameObject& g, bool active);
    void DestroyTree(GameObject& g);
    void DestroyComponentNow(Component* c);
    /// OnDestroy, routines and delayed calls stopped, out of the update list.
    void FinishComponent(Component* c);
    void RunRoutines();
    void RunInvokes();
    void CompactRegistry();
    /// Starts loading the entries of a pass list a few places after `i` of `n`.
    static void PrefetchPassEntry(Component* const* list, size_t i, size_t n);

    friend class GameObject;
    std::vector<std::unique_ptr<GameObject>> Objects;
    int CreationDepth = 0;
    int SceneCounter = 1;
};

/// While alive, OnCreate/OnEnable of components added to active objects wait until the outermost
/// scope ends; scene and template builders run inside one so they can configure fields first.
class CreationScope
{
public:
    CreationScope() { World::Get().BeginCreationScope(); }
    ~CreationScope() { World::Get().EndCreationScope(); }
    CreationScope(const CreationScope&) = delete;
    CreationScope& operator=(const CreationScope&) = delete;
};

/// Destroys a game object (with its children) or a component at the end of the frame, or after
/// `delay` seconds of game time. Calling it twice is harmless; null is ignored.
void Destroy(Object* object, float delay = 0.0f);
/// Destroys at once. Avoid inside hooks of the object itself.
void DestroyImmediate(Object* object);
/// Marks a root object (and its children) to survive scene loads. A child is refused with a warning.
void DontDestroyOnLoad(GameObject* object);

/// Copies a live object with its whole hierarchy and components. References inside the copied
/// hierarchy point into the copy. The copy is placed under `parent` (keeping local values), active
/// as the original is, and its components are created once the copy is complete.
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
/// Copies the object of `component` and returns the matching component of the copy.
template <typename T> T* Instantiate(const T& component, Transform* parent = nullptr)
{
    const GameObject& src = component.GetGameObject();
    GameObject* copy = Instantiate(src, parent);
    if (!copy) return nullptr;
    const auto& a = src.GetComponents();
    const auto& b = copy->GetComponents();
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i].get() == &component) return dynamic_cast<T*>(b[i].get());
    return nullptr;
}

template <typename T> T* FindObjectOfType(bool includeInactive = false)
{
    std::vector<T*> all;
    World::Get().FindAll<T>(all, includeInactive);
    return all.empty() ? nullptr : all.front();
}
template <typename T> std::vector<T*> FindObjectsOfType(bool includeInactive = false)
{
    std::vector<T*> all;
    World::Get().FindAll<T>(all, includeInactive);
    return all;
}

/// Scenes are builder functions registered by name (our scene data). Loading happens at the end of
/// the frame in which it is asked: the old scene's objects are destroyed except survivors, the
/// builder runs, then EventSceneLoaded is raised with the scene's name.
namespace Scenes
{
void Register(std::string_view name, std::function<void()> builder);
bool Exists(std::string_view name);
/// Asks for a load at the end of this frame. Unknown names log an error and return false.
bool Load(std::string_view name);
/// Loads at once (start-up and tests).
bool LoadNow(std::string_view name);
const std::string& ActiveName();
bool IsLoadPending();
Event<const std::string&>& EventSceneLoaded();
} // namespace Scenes

/// Templates are named builders registered by address (our prefabs). Instantiating one makes a new
/// root object named after the address's last segment and runs the builder on it.
namespace Templates
{
using Builder = std::function<void(GameObject& root)>;
void Register(std::string_view address, Builder builder);
bool Exists(std::string_view address);
/// Null (and an error naming the address) when the address is unknown.
GameObject* Instantiate(std::string_view address, Transform* parent = nullptr);
} // namespace Templates

} // namespace Engine
