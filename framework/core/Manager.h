// AManager<T>: the base of every component of which one live instance per type is kept.
//
//   class TheObjectPool : public Pelorin::AManager<TheObjectPool> { ... };
//   TheObjectPool::I().Get(...);          // the instance, made on demand
//   if (TheObjectPool::Exist()) ...        // never makes one
//
// Creation step (the component's OnCreate, whether it was placed in a scene or made by I):
//   1. No registered instance: run the initialisation once (survive scene changes when DontDOnLoad,
//      Init(), bInitialized = true, raise EventInitComplete), then register this component.
//   2. Another instance is registered: destroy this component's object (deferred) and log the error
//      "Two singletons at a time!" with the registered instance's object as context.
// Init() and the EventInitComplete listeners run before this component is registered; while they run,
// I() of the same type yields the component being initialised instead of making a second one.
// A concrete manager that overrides OnCreate calls AManager<T>::OnCreate() first.
// "Missing" means no registered instance or one whose object the engine has destroyed.
#pragma once

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace Pelorin
{

namespace Detail
{
/// "Pelorin::TheObjectPool" -> "TheObjectPool": the class name without namespaces.
std::string ShortTypeName(const std::type_info& type);
} // namespace Detail

template <typename T> class AManager : public Engine::ComponentT<T>
{
public:
    using InitComplete = Engine::Event<>;

    /// The registered instance; when missing, a new one is made first (on a new object named after
    /// the class) and is initialised before I returns.
    static T& I()
    {
        if (T* t = Instance.Get()) return *t;
        if (Initializing) return *Initializing;
        return *Create();
    }
    /// True when an instance is registered and alive. Never makes one.
    static bool Exist() { return static_cast<bool>(Instance); }

    /// Destroys the registered instance's object (at once when `immediate`, else at the end of the
    /// frame) and clears the registration in every case, so Exist() is false at once.
    static void Destroy(bool immediate)
    {
        if (T* t = Instance.Get())
        {
            Engine::GameObject* go = &t->GetGameObject();
            if (immediate)
                Engine::DestroyImmediate(go);
            else
                Engine::Destroy(go);
        }
        Instance = nullptr;
    }

    /// Inside a manager an unqualified Destroy(object) means the engine's; without this a pointer
    /// would convert to the bool above and destroy the manager itself.
    static void Destroy(Engine::Object* object, float delay = 0.0f) { Engine::Destroy(object, delay); }

    /// Raised each time an instance of T finishes its initialisation.
    static inline InitComplete EventInitComplete;

    /// An explicit start-up entry point for the application; the base never calls it.
    virtual void StartUp() {}

    void OnCreate() override { CreationStep(); }

protected:
    AManager() = default;
    AManager(const AManager& o) : Engine::ComponentT<T>(o) {}

    /// When true, the manager's object is marked to survive scene changes.
    virtual bool DontDOnLoad() const { return false; }
    /// The manager's own set-up; runs once per object.
    virtual void Init() {}

    static inline Engine::Ref<T> Instance;
    bool bInitialized = false;

    /// Makes a new object named after T with a T on it and returns the registered instance.
    static T* Create()
    {
        Engine::GameObject* go = Engine::GameObject::Create(Detail::ShortTypeName(typeid(T)));
        T* t = go->AddComponent<T>();
        // Inside a scene or template build the engine delays OnCreate; a manager asked for by I is
        // needed now, so its creation step runs here (the delayed OnCreate then finds it registered).
        if (!Instance) t->CreationStep();
        return Instance ? Instance.Get() : t;
    }

private:
    void CreationStep()
    {
        T* self = static_cast<T*>(this);
        if (!Instance && !bInitialized)
        {
            T* outer = Initializing;
            Initializing = self;
            InternalInit();
            Initializing = outer;
        }
        if (!Instance)
        {
            Instance = self;
        }
        else if (Instance.Get() != self)
        {
            Engine::Destroy(&this->GetGameObject());
            Engine::Log::Error("Two singletons at a time!", Instance->GetGameObject().GetName());
        }
    }

    void InternalInit()
    {
        if (DontDOnLoad()) Engine::DontDestroyOnLoad(&this->GetGameObject());
        Init();
        bInitialized = true;
        if (EventInitComplete.HasListeners()) EventInitComplete.Raise();
    }

    static inline T* Initializing = nullptr;
};

} // namespace Pelorin
