// Components: behaviour attached to a game object.
//
// LIFECYCLE (the one documented order; tests/engine/scene checks it with a recorder component)
//   OnCreate    once, when the component first exists on an object that is active in the hierarchy:
//               at once from AddComponent, or when a scene or template build finishes (so a builder can
//               set fields first), or when an inactive object is first activated.
//   OnEnable    after OnCreate, and each time the component becomes enabled on an active object.
//   OnStart     once, before the component's first OnUpdate (at the start of the next frame).
//   OnUpdate    every frame while enabled on an active object.
//   OnLateUpdate every frame after all OnUpdate calls, routines and tweens.
//   OnDisable   when disabled, when its object is deactivated, and before OnDestroy.
//   OnDestroy   once, when the component or its object is destroyed (children before parents).
//   OnTriggerBegin / OnTriggerEnd   for every component on a collider's object, after the physics step.
//   OnAppPause(true/false)          when the application goes to the background and comes back.
// Routines of a component stop when its object is deactivated or destroyed (not when only the
// component is disabled). Delayed calls (Invoke) stop when the component is destroyed.
//
// FRAME ORDER (World::Step)
//   time advances -> start pass (OnStart) -> physics step and trigger delivery -> OnUpdate ->
//   routines and delayed calls -> tweens -> OnLateUpdate -> (render) -> end of frame: deferred
//   destruction, scene load, preferences flush.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "engine/core/BlockPool.h"
#include "engine/core/Routine.h"
#include "engine/scene/Object.h"

namespace Engine
{

class GameObject;
class Transform;
class Collider2D;

class Component : public Object
{
public:
    Component() = default;
    Component(const Component& other);
    ~Component() override;

    GameObject& GetGameObject() const { return *Owner; }
    Transform& GetTransform() const;
    const std::string& GetName() const override;

    bool Enabled() const { return bEnabled; }
    /// Enabling or disabling calls OnEnable / OnDisable when the object is active.
    void SetEnabled(bool enabled);
    /// Enabled, and its object is active in the hierarchy.
    bool IsActiveAndEnabled() const;

    // Look-ups on the same object and around it.
    template <typename T> T* GetComponent() const;
    template <typename T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T> T* GetComponentInParent() const;

    /// Starts a routine owned by this component. It runs at once up to its first wait.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    /// Calls `fn` after `seconds` of game time under `name`; several may share a name.
    void Invoke(std::string_view name, float seconds, std::function<void()> fn);
    /// Cancels every pending call of that name (of this component).
    void CancelInvoke(std::string_view name);
    void CancelInvoke();
    bool IsInvoking(std::string_view name) const;

    // Lifecycle hooks; see the order above.
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    virtual void OnUpdate() {}
    virtual void OnLateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerBegin(Collider2D&) {}
    virtual void OnTriggerEnd(Collider2D&) {}
    virtual void OnAppPause(bool /*paused*/) {}

    /// Copies this component (configuration, not listeners or server handles) for Instantiate.
    virtual std::unique_ptr<Component> Clone() const = 0;

    // internal state driven by the world
    GameObject* Owner = nullptr;
    bool bCreated = false;
    bool bStarted = false;
    bool bEnabledCalled = false; ///< OnEnable delivered and not yet matched by OnDisable
    bool bDestroyCalled = false;
    bool bInStartQueue = false;
    /// False for components with no per-frame work; they stay out of the update lists.
    bool bReceivesUpdate = true;
    int UpdateSlot = -1;     ///< place in the world's update list, or -1
    int LateUpdateSlot = -1; ///< place in the world's late-update list, or -1
    /// Routines started on this component whose frames are not released yet; stopping the
    /// routines of a component without any costs nothing.
    int LiveRoutines = 0;
    /// What ComponentT found for its class: whether a class on the way down to it overrides OnUpdate
    /// and OnLateUpdate, and which class that answer is for (a class derived further without
    /// ComponentT keeps both calls).
    bool bClassUpdates = true;
    bool bClassLateUpdates = true;
    const std::type_info* OverridesOf = nullptr;
    /// Memory the component's update reads first (null: none), which the update pass fetches a
    /// few components ahead of the call. Only a hint: a stale address is harmless.
    const void* UpdateHint = nullptr;

    /// Starts loading the flags the frame's passes read before calling the component (they may
    /// straddle two cache lines). Changes nothing.
    [[gnu::always_inline]] void PrefetchPassFlags() const
    {
        __builtin_prefetch(&bStarted);
        __builtin_prefetch(&bEnabled);
    }

private:
    bool bEnabled = true;
};

/// Base to derive components from: gives Clone() through the copy constructor.
template <typename Derived, typename Base = Component>
class ComponentT : public Base, public PoolAllocated<Derived>
{
public:
    // Components of one class come from a pool of their own (a class derived from a pooled one would
    // otherwise see two).
    using PoolAllocated<Derived>::operator new;
    using PoolAllocated<Derived>::operator delete;

    ComponentT() { NoteOverrides(); }
    ComponentT(const ComponentT& o) : Base(o) { NoteOverrides(); }

    std::unique_ptr<Component> Clone() const override
    {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }

private:
    /// &Derived::OnUpdate names the nearest declaration on the way up (of the no-argument form when a
    /// class adds overloads): Component's own when no class in between overrides it.
    template <typename C> static constexpr bool DeclaredBelowComponent(void (C::*)())
    {
        return !std::is_same_v<C, Component>;
    }
    void NoteOverrides()
    {
        this->bClassUpdates = DeclaredBelowComponent(&Derived::OnUpdate);
        this->bClassLateUpdates = DeclaredBelowComponent(&Derived::OnLateUpdate);
        this->OverridesOf = &typeid(Derived);
    }
};

} // namespace Engine

// The look-up templates above are defined with GameObject.
#include "engine/scene/GameObject.h"
