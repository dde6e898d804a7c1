// Index of this file
//   1. state            the registry, queues, routines, scenes and templates
//   2. frame            Step and the passes in their order
//   3. lifecycle        creation, activation, enabling, destruction
//   4. routines         the scheduler and delayed calls
//   5. scenes/templates loading and instantiation
#include "engine/scene/World.h"

#include <algorithm>
#include <limits>
#include <map>
#include <typeinfo>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"

namespace Engine
{

// ---------------------------------------------------------------- 1. state

struct RoutineRec : PoolAllocated<RoutineRec>
{
    // The coroutine frame, which the world destroys by hand. An empty H marks a record whose
    // routine has been released.
    Routine::Handle H;
    Ref<Component> Owner;
    // Used for comparing only. It still matches after the owner is destroyed, when the Ref reads
    // null.
    const Component* OwnerRaw = nullptr;
    uint64_t Id = 0;
    // Id of the routine that awaits this one; StopRoutine follows it to stop the children as well.
    uint64_t ParentId = 0;
    // A request only. The frame is destroyed later, because the routine may be the very one that
    // is running.
    bool bStopped = false;
    bool bFinished = false;
    // True while resume() is on the call stack; RunRoutines does not release such a record.
    bool bRunning = false;
    // RunRoutines does not resume a routine in the frame it started in.
    int64_t StartedFrame = 0;
};

// A delayed call made by AddInvoke, due at a game time. bCancelled marks calls that were cancelled
// as well as those already taken up; both stay in the list until CompactRegistry, so that the
// indices in RunInvokes hold.
struct InvokeRec
{
    Ref<Component> Owner;
    const Component* OwnerRaw = nullptr;
    std::string Name;
    double Due = 0;
    std::function<void()> Fn;
    bool bCancelled = false;
};

// An object waiting to be destroyed. Due is a game time, or minus infinity when it should go at
// the next end of frame. The Ref reads null if the object is destroyed some other way first.
struct DestroyRec
{
    Ref<Object> What;
    double Due = 0;
};

struct World::Impl
{
    /// Components whose class updates, and those whose class late-updates, in the order they were
    /// attached. Each pass walks only its own list.
    std::vector<Component*> Updatables;
    std::vector<Component*> LateUpdatables;
    // Set when a destroyed component leaves a null in either list; CompactRegistry closes the
    // gaps.
    bool bUpdatablesHoles = false;
    // Components waiting for OnStart. Their bInStartQueue flag keeps them from being queued twice.
    std::vector<Ref<Component>> StartQueue;
    // Components attached or activated inside a creation scope; their OnCreate waits until the
    // outermost scope ends.
    std::vector<Ref<Component>> PendingCreate;
    std::vector<DestroyRec> DestroyQueue;
    // Components destroyed singly, kept in memory until CompactRegistry because a component may be
    // destroyed from inside one of its own hooks.
    std::vector<std::unique_ptr<Component>> Graveyard;

    /// In the order they started, so by increasing id: looked up by binary search.
    std::vector<std::unique_ptr<RoutineRec>> Routines;
    /// Records of released routines, reused so that starting a routine allocates no record.
    std::vector<std::unique_ptr<RoutineRec>> FreeRoutines;
    /// Scratch of ActivateTree: the children being walked, shared by the nested calls.
    std::vector<Transform*> ActivationStack;
    /// Set when an object's destruction finishes; CompactRegistry clears it.
    bool bObjectsFinished = false;

    /// The record of a routine not yet released (its coroutine frame still exists), or null.
    RoutineRec* FindRoutine(uint64_t id) const
    {
        auto it =
            std::lower_bound(Routines.begin(), Routines.end(), id,
                             [](const std::unique_ptr<RoutineRec>& r, uint64_t v) { return r->Id < v; });
        // A record with an empty H counts as gone even while it is still in the list.
        return it != Routines.end() && (*it)->Id == id && (*it)->H ? it->get() : nullptr;
    }
    // Starts at 1 because StartChildRoutine uses 0 for "no routine".
    uint64_t NextRoutineId = 1;
    // Id of the routine being resumed. Nested starts save and restore it.
    uint64_t RunningRoutine = 0;

    std::vector<InvokeRec> Invokes;

    // std::less<> lets a string_view be looked up without building a string first.
    std::map<std::string, std::function<void()>, std::less<>> SceneBuilders;
    std::string ActiveScene;
    // When Scenes::Load is called several times before the load happens, the last name wins.
    std::string PendingScene;
    bool bScenePending = false;
    Event<const std::string&> SceneLoaded;

    std::map<std::string, Templates::Builder, std::less<>> TemplateBuilders;

    std::vector<Hook> Hooks[5];
};

World& World::Get()
{
    static World w;
    return w;
}

World::World() : P(std::make_unique<Impl>())
{
    // Room for the delayed calls of a busy match, so that Invoke allocates no list in play.
    P->Invokes.reserve(64);
}
World::~World() = default;

void World::AddHook(Phase phase, Hook hook)
{
    auto& v = P->Hooks[static_cast<int>(phase)];
    // Adding the same hook to a phase again has no effect, so it runs once per pass.
    if (std::find(v.begin(), v.end(), hook) == v.end()) v.push_back(hook);
}

static void RunHooks(std::vector<World::Hook>& hooks)
{
    // The size is read anew each turn: a hook added to this list by a running hook still runs in
    // the same pass.
    for (size_t i = 0; i < hooks.size(); ++i)
        hooks[i]();
}

// Empties the world in an order that matters. The trees are destroyed first, while the routine and
// call lists still exist for OnDisable and OnDestroy to use; coroutine frames, queues and object
// memory go afterwards. Registered scenes, templates and hooks are kept.
void World::Reset()
{
    World& w = Get();
    // Roots are enough, as DestroyTree takes the children along.
    for (auto& o : w.Objects)
        if (o && !o->bDestroyFinished && !o->GetTransform().Parent()) w.DestroyTree(*o);
    for (auto& r : w.P->Routines)
        if (r->H) r->H.destroy();
    w.P->Routines.clear();
    w.P->Invokes.clear();
    w.P->StartQueue.clear();
    w.P->PendingCreate.clear();
    w.P->DestroyQueue.clear();
    w.P->Updatables.clear();
    w.P->LateUpdatables.clear();
    w.Objects.clear();
    w.P->Graveyard.clear();
    w.P->ActiveScene.clear();
    w.P->bScenePending = false;
    w.P->SceneLoaded.Clear();
    w.CreationDepth = 0;
    // Index 0 is kept for objects that survive scene changes.
    w.SceneCounter = 1;
    Time::Reset();
    RunHooks(w.P->Hooks[static_cast<int>(Phase::Reset)]);
}

// Destroyed objects stay in the list until compaction and are left out here. An object that is
// merely queued for destruction still counts.
int World::ObjectCount() const
{
    int n = 0;
    for (auto& o : Objects)
        n += o && !o->bDestroyFinished;
    return n;
}

// ---------------------------------------------------------------- 2. frame

// The components of a pass live apart on the heap, and the pass reads each one's flags and its
// object's before calling it: those a few places ahead are fetched early so the waits overlap.
// Always inlined: a call the compiler sees doing nothing but prefetches may be dropped as pure.
[[gnu::always_inline]] inline void World::PrefetchPassEntry(Component* const* list, size_t i, size_t n)
{
    // The object's address is read from the component, so the component must be fetched earlier:
    // at i = 0 these are the flags of entry 8 and the object of entry 4, whose component was
    // requested four turns before.
    constexpr size_t AheadComponent = 8, AheadObject = 4;
    if (i + AheadComponent < n)
        if (const Component* later = list[i + AheadComponent]) later->PrefetchPassFlags();
    if (i + AheadObject < n)
        if (const Component* next = list[i + AheadObject])
        {
            __builtin_prefetch(&next->Owner->bActiveInHierarchy);
            if (next->UpdateHint) __builtin_prefetch(next->UpdateHint);
        }
}

// Runs one frame: starts, updates, routines, delayed calls, late updates, then destruction and
// scene loading. Time advances first, so the passes work with the new frame's time.
void World::Step(float realDelta)
{
    Time::Advance(realDelta);

    // Start pass: components created since the last frame start before their first update.
    {
        std::vector<Ref<Component>> queue;
        // Swapped out because OnStart may create components. Those land in the emptied queue and
        // start in the next frame.
        queue.swap(P->StartQueue);
        for (auto& r : queue)
        {
            Component* c = r.Get();
            if (!c) continue;
            // Cleared even if the start is skipped below. A component that is inactive now is
            // queued again when it is next enabled, which needs this flag to be false.
            c->bInStartQueue = false;
            if (!c->bStarted && c->IsActiveAndEnabled())
            {
                // Set before the call, so that switching the component off and on inside OnStart
                // does not queue it again.
                c->bStarted = true;
                c->OnStart();
            }
        }
        // Hands the grown buffer back so the next frame need not allocate. If OnStart queued
        // something, the new queue is kept instead.
        if (P->StartQueue.empty()) P->StartQueue.swap(queue), P->StartQueue.clear();
    }

    RunHooks(P->Hooks[static_cast<int>(Phase::BeforeUpdate)]);

    // The count is taken once: components attached during the pass are appended behind it and wait
    // for a later frame.
    const size_t n = P->Updatables.size();
    for (size_t i = 0; i < n; ++i)
    {
        PrefetchPassEntry(P->Updatables.data(), i, n);
        // A null entry belongs to a component destroyed since the last compaction.
        Component* c = P->Updatables[i];
        if (c && c->bStarted && c->IsActiveAndEnabled()) c->OnUpdate();
    }

    // Routines and delayed calls come before the late pass, which therefore sees what they
    // changed.
    RunRoutines();
    RunInvokes();
    RunHooks(P->Hooks[static_cast<int>(Phase::AfterRoutines)]);

    const size_t m = P->LateUpdatables.size();
    for (size_t i = 0; i < m; ++i)
    {
        PrefetchPassEntry(P->LateUpdatables.data(), i, m);
        Component* c = P->LateUpdatables[i];
        if (c && c->bStarted && c->IsActiveAndEnabled()) c->OnLateUpdate();
    }
    RunHooks(P->Hooks[static_cast<int>(Phase::AfterLateUpdate)]);

    EndOfFrame();
}

void World::EndOfFrame()
{
    // Destruction may queue more destruction (OnDestroy handlers); a few rounds settle it.
    for (int round = 0; round < 8; ++round)
    {
        const double now = Time::TimeSinceStart();
        std::vector<Ref<Object>> due;
        for (auto& d : P->DestroyQueue)
            if (d.Due <= now) due.push_back(d.What);
        // Ends the rounds early. What still falls due after the eighth round stays queued for the
        // next frame.
        if (due.empty()) break;
        // Removed before anything is destroyed, because the hooks run by DestroyNow may add
        // entries to this queue.
        std::erase_if(P->DestroyQueue, [now](const DestroyRec& d) { return d.Due <= now; });
        // A Ref may have become null within this round, for instance when a parent queued earlier
        // took its child along.
        for (auto& r : due)
            if (Object* o = r.Get()) DestroyNow(o);
    }
    CompactRegistry();
    // A load requested with Scenes::Load happens here, after the passes have finished walking
    // their lists.
    if (P->bScenePending) LoadPendingScene();
    RunHooks(P->Hooks[static_cast<int>(Phase::EndOfFrame)]);
    Prefs::Tick(Time::UnscaledTimeSinceStart());
}

// Frees the memory of destroyed objects and components and renumbers the rest: with A, B and C in
// slots 0 to 2 and B destroyed, C moves to slot 1. Raw pointers to what was destroyed dangle from
// here on, while Refs already read null.
void World::CompactRegistry()
{
    P->Graveyard.clear();
    bool freed = false;
    // Walking every object is only needed when one has been destroyed since the last compaction.
    if (P->bObjectsFinished)
        for (auto& o : Objects)
            if (o && o->bDestroyFinished)
            {
                o.reset();
                freed = true;
            }
    P->bObjectsFinished = false;
    if (freed)
    {
        std::erase_if(Objects, [](const std::unique_ptr<GameObject>& o) { return !o; });
        for (size_t i = 0; i < Objects.size(); ++i)
            Objects[i]->RegistrySlot = static_cast<int>(i);
    }
    // The slots must match the list positions again. FinishComponent finds a component through its
    // slot, and a wrong one would leave a dangling pointer in the list.
    if (P->bUpdatablesHoles)
    {
        std::erase(P->Updatables, nullptr);
        for (size_t i = 0; i < P->Updatables.size(); ++i)
            P->Updatables[i]->UpdateSlot = static_cast<int>(i);
        std::erase(P->LateUpdatables, nullptr);
        for (size_t i = 0; i < P->LateUpdatables.size(); ++i)
            P->LateUpdatables[i]->LateUpdateSlot = static_cast<int>(i);
        P->bUpdatablesHoles = false;
    }
    std::erase_if(P->Invokes, [](const InvokeRec& r) { return r.bCancelled; });
}

// ---------------------------------------------------------------- 3. lifecycle

GameObject* World::NewObject(std::string_view name, Transform* parent)
{
    // make_unique cannot reach the private constructor; World can, as a friend.
    auto g = std::unique_ptr<GameObject>(new GameObject());
    GameObject* raw = g.get();
    raw->SetName(name);
    // The object belongs to the current scene unless SetParent below gives it the parent's index.
    raw->SceneIndex = SceneCounter;
    raw->RegistrySlot = static_cast<int>(Objects.size());
    Objects.push_back(std::move(g));
    // Passing false keeps the default local values, so the object starts at its parent's place. It
    // also takes on the parent's active state here.
    if (parent) raw->GetTransform().SetParent(parent, false);
    return raw;
}

// Puts a new component into the pass lists it needs, then decides when it is created: at the end
// of the creation scope, at once, or, on an inactive object, when ActivateTree first reaches it.
void World::OnAttached(Component* c)
{
    if (c->bReceivesUpdate)
    {
        // The class's own answer holds only for an object of exactly that class. A pass visits only
        // the components whose class has something to do in it.
        const bool known = c->OverridesOf && typeid(*c) == *c->OverridesOf;
        // If B derives from A and OverridesOf still names A, the flags say nothing about B. It
        // then joins both lists: a needless empty call is harmless, a missed update is not.
        if (!known || c->bClassUpdates)
        {
            c->UpdateSlot = static_cast<int>(P->Updatables.size());
            P->Updatables.push_back(c);
        }
        if (!known || c->bClassLateUpdates)
        {
            c->LateUpdateSlot = static_cast<int>(P->LateUpdatables.size());
            P->LateUpdatables.push_back(c);
        }
    }
    // Inactive objects are queued too; EndCreationScope checks the active state when it gets to
    // them.
    if (InCreationScope())
        P->PendingCreate.emplace_back(c);
    else if (c->Owner->ActiveInHierarchy())
        RunCreation(c);
}

void World::EndCreationScope()
{
    // A template built inside a scene counts from 2 to 1 and returns here. The scene then counts
    // from 1 to 0 and runs the creations for both, once everything is in place.
    if (--CreationDepth > 0) return;
    // Creation may add components (and open scopes) of its own; drain until quiet.
    while (!P->PendingCreate.empty())
    {
        std::vector<Ref<Component>> pending;
        // RunCreation may add to PendingCreate, which would invalidate a loop over that list
        // itself.
        pending.swap(P->PendingCreate);
        for (auto& r : pending)
        {
            Component* c = r.Get();
            // A component can be listed twice, by being attached and then activated in the same
            // scope; bCreated filters the second entry. Those on inactive objects are dropped and
            // created on activation.
            if (c && !c->bCreated && !c->bDestroyCalled && c->Owner->ActiveInHierarchy()) RunCreation(c);
        }
    }
}

// Takes a component through OnCreate and OnEnable and queues it for OnStart. Either hook can
// destroy, disable or deactivate it, so its state is tested again after each.
void World::RunCreation(Component* c)
{
    if (c->bCreated) return;
    // Set before the hook: if OnCreate deactivates and reactivates the object, OnCreate must not
    // run a second time.
    c->bCreated = true;
    // Tells whether a hook destroyed the component without having to read the component itself.
    Ref<Component> self(c);
    c->OnCreate();
    if (!self || c->bDestroyCalled) return;
    // bEnabledCalled may already be true when OnCreate itself switched the component off and on.
    if (c->Enabled() && c->Owner->ActiveInHierarchy() && !c->bEnabledCalled)
    {
        c->bEnabledCalled = true;
        c->OnEnable();
        if (!self) return;
    }
    // A disabled component is not queued here; enabling it later does that.
    if (!c->bStarted && !c->bInStartQueue && c->Enabled())
    {
        c->bInStartQueue = true;
        P->StartQueue.emplace_back(c);
    }
}

void World::OnActiveChanged(GameObject& g)
{
    Transform* parent = g.GetTransform().Parent();
    bool parentActive = parent ? parent->GetGameObject().ActiveInHierarchy() : true;
    ActivateTree(g, parentActive);
}

// Brings the effective active flag of a subtree up to date, parent before children. A branch ends
// where the flag does not change: when a parent is switched on, a child with its own flag off
// stays inactive and its subtree is not visited.
void World::ActivateTree(GameObject& g, bool parentActive)
{
    bool now = parentActive && g.bActiveSelf;
    if (now == g.bActiveInHierarchy) return;
    // Set before the hooks, so that ActiveInHierarchy gives them the new state.
    g.bActiveInHierarchy = now;
    Ref<GameObject> self(&g);
    // Walked by index with a fresh size each turn, since a hook may attach components and so
    // reallocate the list.
    for (size_t i = 0; i < g.Components.size(); ++i)
    {
        Component* c = g.Components[i].get();
        if (c->bDestroyCalled) continue;
        if (now)
        {
            if (!c->bCreated)
            {
                if (InCreationScope())
                    P->PendingCreate.emplace_back(c);
                else
                    RunCreation(c);
            }
            else if (c->Enabled() && !c->bEnabledCalled)
            {
                c->bEnabledCalled = true;
                c->OnEnable();
                if (!c->bStarted && !c->bInStartQueue)
                {
                    c->bInStartQueue = true;
                    P->StartQueue.emplace_back(c);
                }
            }
        }
        else
        {
            if (c->bEnabledCalled)
            {
                c->bEnabledCalled = false;
                c->OnDisable();
            }
            // Deactivation ends routines for good; they do not go on after reactivation. Disabling
            // a single component through OnEnabledChanged leaves its routines running.
            StopRoutinesOf(c);
        }
        if (!self || g.bActiveInHierarchy != now) return; // a hook changed the activation again
    }
    // The children as they are now (a hook may reparent some); the stack is shared by the nested
    // calls, so activating a tree allocates nothing once it has grown.
    const std::vector<Transform*>& children = g.GetTransform().GetChildren();
    if (children.empty()) return;
    std::vector<Transform*>& stack = P->ActivationStack;
    const std::size_t base = stack.size();
    stack.insert(stack.end(), children.begin(), children.end());
    const std::size_t end = stack.size();
    // Read by index because nested calls push their own children above `end` and may reallocate
    // the stack. Each of them cuts it back to its own base, so this range stays intact.
    for (std::size_t i = base; i < end; ++i)
        ActivateTree(stack[i]->GetGameObject(), now);
    stack.resize(base);
}

// Handles the enabled flag of one component. Nothing runs while its object is inactive, because
// ActivateTree reads Enabled() when the object comes on.
void World::OnEnabledChanged(Component* c, bool enabled)
{
    if (c->bDestroyCalled || !c->Owner->ActiveInHierarchy()) return;
    if (enabled)
    {
        if (!c->bCreated)
        {
            // Inside a scope the component is already listed in PendingCreate by OnAttached or
            // ActivateTree.
            if (!InCreationScope()) RunCreation(c);
            return;
        }
        if (!c->bEnabledCalled)
        {
            c->bEnabledCalled = true;
            c->OnEnable();
            if (!c->bStarted && !c->bInStartQueue)
            {
                c->bInStartQueue = true;
                P->StartQueue.emplace_back(c);
            }
        }
    }
    else if (c->bEnabledCalled)
    {
        c->bEnabledCalled = false;
        c->OnDisable();
    }
}

// An undelayed request marks the object at once, so look-ups skip it and a second request is
// ignored. A delayed one leaves it unmarked: it is still found, and an undelayed Destroy can
// overtake it.
void World::QueueDestroy(Object* o, float delay)
{
    if (!o || !o->IsAlive()) return;
    if (delay <= 0)
    {
        if (o->IsDestroyQueued()) return;
        o->MarkDestroyQueued();
        // Minus infinity is due in whichever round comes next, whatever the clock says.
        P->DestroyQueue.push_back({Ref<Object>(o), -std::numeric_limits<double>::infinity()});
    }
    else
    {
        // A delay of 2 asked for at time 10 is met at the end of the first frame whose time is 12
        // or more.
        P->DestroyQueue.push_back({Ref<Object>(o), Time::TimeSinceStart() + delay});
    }
}

void World::DestroyNow(Object* o)
{
    if (!o || !o->IsAlive()) return;
    if (auto* g = dynamic_cast<GameObject*>(o))
        DestroyTree(*g);
    else if (auto* c = dynamic_cast<Component*>(o))
        DestroyComponentNow(c);
}

// Destroys children first, then disables the object's own components, finishes them, cuts the life
// blocks and leaves the parent. The memory stays until CompactRegistry, so pointers held further
// up the call stack remain usable until then.
void World::DestroyTree(GameObject& g)
{
    if (g.bDestroyFinished) return;
    g.bDestroyFinished = true; // guards re-entry from hooks
    P->bObjectsFinished = true;
    // A copy, because each child erases itself from the parent's list at the end of its own
    // DestroyTree.
    std::vector<Transform*> children = g.GetTransform().GetChildren();
    for (Transform* t : children)
        DestroyTree(t->GetGameObject());
    for (size_t i = 0; i < g.Components.size(); ++i)
    {
        Component* c = g.Components[i].get();
        if (c->bEnabledCalled)
        {
            c->bEnabledCalled = false;
            c->OnDisable();
        }
    }
    // A separate loop, so that the OnDisable calls are through before the first OnDestroy runs.
    for (size_t i = 0; i < g.Components.size(); ++i)
    {
        Component* c = g.Components[i].get();
        if (c->bDestroyCalled) continue;
        FinishComponent(c);
    }
    // Left until after the hooks, so that this object's components can still reach each other
    // through Refs in OnDestroy.
    for (auto& c : g.Components)
        c->KillLife();
    if (Transform* parent = g.GetTransform().Parent()) std::erase(parent->Children, &g.GetTransform());
    g.GetTransform().ParentT = nullptr;
    g.KillLife();
}

// The last steps shared by both ways of destroying a component. The flag is set first:
// GetComponent stops returning the component, StartRoutine refuses it, and a repeated destroy
// request from OnDestroy ends early.
void World::FinishComponent(Component* c)
{
    c->bDestroyCalled = true;
    // OnDestroy runs only as the counterpart of an OnCreate that ran.
    if (c->bCreated) c->OnDestroy();
    StopRoutinesOf(c);
    // Comes after OnDestroy, so calls added there are cancelled too. With `all` set the name is
    // not looked at.
    CancelInvoke(c, {}, true);
    auto leave = [this](std::vector<Component*>& list, int& slot, Component* c)
    {
        // The entry is nulled instead of erased, because a pass may be walking the list by index.
        // A slot of -1 means the component was not in that list.
        if (slot >= 0 && static_cast<size_t>(slot) < list.size() && list[static_cast<size_t>(slot)] == c)
        {
            list[static_cast<size_t>(slot)] = nullptr;
            P->bUpdatablesHoles = true;
        }
        slot = -1;
    };
    leave(P->Updatables, c->UpdateSlot, c);
    leave(P->LateUpdatables, c->LateUpdateSlot, c);
}

void World::DestroyComponentNow(Component* c)
{
    if (c->bDestroyCalled) return;
    if (c->bEnabledCalled)
    {
        c->bEnabledCalled = false;
        c->OnDisable();
    }
    FinishComponent(c);
    c->KillLife();
    auto& comps = c->Owner->Components;
    for (auto it = comps.begin(); it != comps.end(); ++it)
        if (it->get() == c)
        {
            // The component moves to the graveyard instead of being freed, since the request may
            // have come from one of its own methods.
            P->Graveyard.push_back(std::move(*it));
            comps.erase(it);
            break;
        }
}

void Destroy(Object* object, float delay)
{
    if (object) World::Get().QueueDestroy(object, delay);
}

// The hooks have run and Refs read null when this returns; only the memory waits for the next
// compaction.
void DestroyImmediate(Object* object)
{
    if (object) World::Get().DestroyNow(object);
}

void DontDestroyOnLoad(GameObject* object)
{
    if (!object) return;
    // Scene loading destroys whole trees from their roots, so the flag on a child would not
    // protect it from its parent's end.
    if (object->GetTransform().Parent())
    {
        Log::Warning("DontDestroyOnLoad only works for root objects", object->GetName());
        return;
    }
    // The whole subtree is marked, children included, so that the flag and scene index agree
    // throughout.
    std::vector<GameObject*> stack{object};
    while (!stack.empty())
    {
        GameObject* g = stack.back();
        stack.pop_back();
        g->bDontDestroyOnLoad = true;
        g->SceneIndex = 0;
        for (Transform* t : g->GetTransform().GetChildren())
            stack.push_back(&t->GetGameObject());
    }
}

// ---------------------------------------------------------------- 4. routines

double Detail::GameTimeNow()
{
    return Time::TimeSinceStart();
}
double Detail::UnscaledTimeNow()
{
    return Time::UnscaledTimeSinceStart();
}

// The exception is logged and goes no further. The coroutine then reaches its final suspend point
// and is treated like one that finished normally.
void Routine::promise_type::unhandled_exception()
{
    Log::Error("A routine ended with an exception");
}

// Starts a routine that another one awaits, under the same owner. A result of 0 means there is
// nothing to wait for: the child could not start, or it ended before its first wait.
uint64_t Detail::StartChildRoutine(uint64_t parentId, Routine child)
{
    World& w = World::Get();
    auto* parent = w.P->FindRoutine(parentId);
    Component* owner = parent ? parent->Owner.Get() : nullptr;
    if (!owner) return 0;
    RoutineHandle h = w.StartRoutine(owner, std::move(child), parentId);
    return w.IsRoutineRunning(h) ? h.Id : 0;
}

// Runs a routine at once up to its first wait and files a record for RunRoutines to continue. The
// handle is returned even if the routine has already ended; IsRoutineRunning then reads false.
RoutineHandle World::StartRoutine(Component* owner, Routine r, uint64_t parentId)
{
    if (!r.Valid()) return {};
    if (!owner || !owner->IsAlive() || owner->bDestroyCalled || !owner->Owner->ActiveInHierarchy())
    {
        Log::Warning("A routine cannot start on an inactive or destroyed object",
                     owner && owner->Owner ? owner->Owner->GetName() : "");
        return {};
    }
    std::unique_ptr<RoutineRec> rec;
    if (P->FreeRoutines.empty())
        rec = std::make_unique<RoutineRec>();
    else
    {
        rec = std::move(P->FreeRoutines.back());
        P->FreeRoutines.pop_back();
        *rec = RoutineRec{};
    }
    rec->H = r.Release();
    rec->Owner = owner;
    rec->OwnerRaw = owner;
    // Ids only grow and records are appended, which keeps the list sorted for FindRoutine.
    rec->Id = P->NextRoutineId++;
    rec->ParentId = parentId;
    rec->StartedFrame = Time::FrameCount();
    rec->H.promise().Id = rec->Id;
    // The routine may start others and make the list reallocate. The record itself stays where it
    // is, as the list holds pointers.
    RoutineRec* raw = rec.get();
    // Counts the owner's unreleased frames. Each release must take one off again, because
    // StopRoutinesOf skips its walk when the count is 0.
    ++owner->LiveRoutines;
    P->Routines.push_back(std::move(rec));

    // This may be called from inside a running routine, whose id must be back in place afterwards.
    uint64_t prev = P->RunningRoutine;
    P->RunningRoutine = raw->Id;
    raw->bRunning = true;
    raw->H.resume();
    raw->bRunning = false;
    P->RunningRoutine = prev;
    if (raw->H.done()) raw->bFinished = true;
    RoutineHandle handle{raw->Id};
    // A routine can be stopped during its first stretch, for instance by deactivating its own
    // object.
    if (raw->bFinished || raw->bStopped)
    {
        // Finished at once: release now so IsRoutineRunning reads false.
        raw->H.destroy();
        raw->H = {};
        raw->bFinished = true;
        // The owner may have been destroyed by the routine. The emptied record stays listed until
        // RunRoutines collects it.
        if (Component* o = raw->Owner.Get()) --o->LiveRoutines;
    }
    return handle;
}

// Marks the routine and, recursively, the children it awaits. The frames are released at the end
// of a RunRoutines pass, or by StartRoutine if the routine is still in its first stretch.
void World::StopRoutine(RoutineHandle h)
{
    RoutineRec* r = P->FindRoutine(h.Id);
    if (!r) return;
    r->bStopped = true;
    // A child awaited by this routine is part of it.
    for (auto& o : P->Routines)
        if (o->ParentId == r->Id && !o->bStopped && !o->bFinished) StopRoutine({o->Id});
}

void World::StopRoutinesOf(const Component* owner)
{
    // Most components run no routine: deactivating them must not walk every routine of the world.
    if (owner && owner->IsAlive() && owner->LiveRoutines == 0) return;
    for (auto& r : P->Routines)
        if (r->OwnerRaw == owner && !r->bStopped && !r->bFinished) r->bStopped = true;
}

bool World::IsRoutineRunning(RoutineHandle h) const
{
    const RoutineRec* r = P->FindRoutine(h.Id);
    return r && !r->bStopped && !r->bFinished;
}

void World::ReserveRoutines(std::size_t count)
{
    P->Routines.reserve(P->Routines.size() + count);
    // Leaves room for the records in use and the spare ones together, so that handing records back
    // does not allocate either.
    P->FreeRoutines.reserve(P->Routines.size() + count);
    while (P->FreeRoutines.size() < count)
        P->FreeRoutines.push_back(std::make_unique<RoutineRec>());
    RoutineFrames::Prepare();
}

int World::RoutineCount() const
{
    int n = 0;
    for (auto& r : P->Routines)
        n += !r->bStopped && !r->bFinished;
    return n;
}

// Resumes the routines whose wait is over and releases ended ones afterwards. The list is not
// shortened during the first walk, so its indices stay valid while routines start and stop each
// other.
void World::RunRoutines()
{
    const int64_t frame = Time::FrameCount();
    // Routines started during the walk are appended behind n; they have already run up to their
    // first wait.
    const size_t n = P->Routines.size();
    // Each routine reads its record, its owner's life block and its frame's wait: records further
    // on are fetched early, and once a record has arrived the other two.
    constexpr size_t AheadRecord = 8, AheadFrame = 4;
    // The first eight records have no earlier turn that could fetch them.
    for (size_t k = 0; k < std::min(n, AheadRecord); ++k)
        __builtin_prefetch(P->Routines[k].get());
    for (size_t i = 0; i < n; ++i)
    {
        if (i + AheadRecord < n) __builtin_prefetch(P->Routines[i + AheadRecord].get());
        if (i + AheadFrame < n)
        {
            const RoutineRec* later = P->Routines[i + AheadFrame].get();
            later->Owner.PrefetchLife();
            if (later->H) __builtin_prefetch(&later->H.promise().Wait);
        }
        RoutineRec* r = P->Routines[i].get();
        if (r->bStopped || r->bFinished || !r->H) continue;
        if (!r->Owner)
        {
            r->bStopped = true;
            continue;
        }
        WaitState& w = r->H.promise().Wait;
        bool ready = false;
        switch (w.What)
        {
        case WaitState::Kind::None:
        case WaitState::Kind::NextFrame:
            ready = r->StartedFrame != frame || w.What == WaitState::Kind::NextFrame;
            break;
        case WaitState::Kind::GameTime:
            // The small tolerance absorbs rounding: 0.1 + 0.7 adds up to 0.7999999999999999 and
            // still meets a wait until 0.8.
            ready = Time::TimeSinceStart() >= w.UntilTime - 1e-9;
            break;
        case WaitState::Kind::UnscaledTime:
            ready = Time::UnscaledTimeSinceStart() >= w.UntilTime - 1e-9;
            break;
        case WaitState::Kind::Predicate:
            ready = !w.Pred || w.Pred();
            break;
        case WaitState::Kind::Child:
            // Also true when the child was stopped. A child stands behind its parent in the list,
            // so if it finishes in this walk the parent goes on in the next one.
            ready = !IsRoutineRunning({w.ChildId});
            break;
        }
        // The predicate is outside code and may have stopped this routine.
        if (r->bStopped || !ready) continue;
        if (r->StartedFrame == frame) continue; // started this frame: already ran up to its first wait
        // The old wait is cleared before resuming, because the routine sets its next one while it
        // runs; clearing afterwards would wipe that.
        w.What = WaitState::Kind::None;
        w.Pred = nullptr;
        uint64_t prev = P->RunningRoutine;
        P->RunningRoutine = r->Id;
        r->bRunning = true;
        r->H.resume();
        r->bRunning = false;
        P->RunningRoutine = prev;
        if (r->H.done()) r->bFinished = true;
    }
    // Release finished and stopped routines.
    bool any = false;
    for (auto& r : P->Routines)
        if ((r->bFinished || r->bStopped) && !r->bRunning)
        {
            if (r->H)
            {
                r->H.destroy();
                if (Component* o = r->Owner.Get()) --o->LiveRoutines;
            }
            r->H = {};
            any = true;
        }
    if (!any) return;
    // Closes the gaps in place and keeps the order, which FindRoutine's binary search relies on:
    // ids 3, 4, 5 with 4 released become 3, 5. Until the first gap a pointer is moved onto itself,
    // which leaves it unchanged.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < P->Routines.size(); ++i)
    {
        std::unique_ptr<RoutineRec>& r = P->Routines[i];
        if (!r->H && !r->bRunning)
            P->FreeRoutines.push_back(std::move(r));
        else
            P->Routines[kept++] = std::move(r);
    }
    P->Routines.resize(kept);
}

// Negative seconds count as 0. Without an owner or a function nothing is added.
void World::AddInvoke(Component* owner, std::string_view name, float seconds, std::function<void()> fn)
{
    if (!owner || !fn) return;
    P->Invokes.push_back({Ref<Component>(owner), owner, std::string(name),
                          Time::TimeSinceStart() + std::max(0.0f, seconds), std::move(fn), false});
}

// Entries are marked, not removed, because a delayed call may cancel others while RunInvokes is
// walking the list.
void World::CancelInvoke(const Component* owner, std::string_view name, bool all)
{
    for (auto& r : P->Invokes)
        if (r.OwnerRaw == owner && (all || r.Name == name)) r.bCancelled = true;
}

bool World::IsInvoking(const Component* owner, std::string_view name) const
{
    for (auto& r : P->Invokes)
        if (r.OwnerRaw == owner && !r.bCancelled && r.Name == name) return true;
    return false;
}

void World::RunInvokes()
{
    const double now = Time::TimeSinceStart();
    // Calls added while others run wait for the next frame, even with a delay of 0.
    const size_t n = P->Invokes.size();
    for (size_t i = 0; i < n; ++i)
    {
        if (P->Invokes[i].bCancelled || P->Invokes[i].Due > now + 1e-9) continue;
        // Marked before the call, so it runs once and IsInvoking no longer reports it while it
        // runs.
        P->Invokes[i].bCancelled = true;
        if (!P->Invokes[i].Owner) continue;
        auto fn = std::move(P->Invokes[i].Fn); // the vector may grow while it runs
        fn();
    }
}

// ---------------------------------------------------------------- 5. scenes and templates

void World::LoadPendingScene()
{
    // Cleared first, so that a Load requested by a hook or the builder during this load stays
    // pending.
    P->bScenePending = false;
    // Copied because such a request overwrites PendingScene.
    std::string name = P->PendingScene;
    auto it = P->SceneBuilders.find(name);
    if (it == P->SceneBuilders.end()) return;
    Prefs::Flush();
    // Objects marked to survive are passed over; children go with their roots.
    for (auto& o : Objects)
        if (o && !o->bDestroyFinished && !o->bDontDestroyOnLoad && !o->GetTransform().Parent())
            DestroyTree(*o);
    // The old scene's memory is released before the builder makes the new one.
    CompactRegistry();
    ++SceneCounter;
    P->ActiveScene = name;
    Time::MarkSceneLoaded();
    {
        // The scope ends before SceneLoaded is raised, so its handlers meet components on active
        // objects already created and enabled.
        CreationScope scope;
        it->second();
    }
    P->SceneLoaded.Raise(name);
}

void Scenes::Register(std::string_view name, std::function<void()> builder)
{
    // Registering a name again replaces its builder.
    World::Get().P->SceneBuilders[std::string(name)] = std::move(builder);
}

bool Scenes::Exists(std::string_view name)
{
    return World::Get().P->SceneBuilders.find(name) != World::Get().P->SceneBuilders.end();
}

bool Scenes::Load(std::string_view name)
{
    if (!Exists(name))
    {
        Log::Error("Scene '" + std::string(name) + "' is not registered");
        return false;
    }
    auto& p = *World::Get().P;
    p.PendingScene = name;
    p.bScenePending = true;
    return true;
}

// Does not wait for the end of the frame: the old scene's objects are freed before this returns,
// so the caller must not use pointers to them afterwards.
bool Scenes::LoadNow(std::string_view name)
{
    if (!Load(name)) return false;
    World::Get().LoadPendingScene();
    return true;
}

const std::string& Scenes::ActiveName()
{
    return World::Get().P->ActiveScene;
}
bool Scenes::IsLoadPending()
{
    return World::Get().P->bScenePending;
}
Event<const std::string&>& Scenes::EventSceneLoaded()
{
    return World::Get().P->SceneLoaded;
}

void Templates::Register(std::string_view address, Builder builder)
{
    World::Get().P->TemplateBuilders[std::string(address)] = std::move(builder);
}

bool Templates::Exists(std::string_view address)
{
    auto& m = World::Get().P->TemplateBuilders;
    return m.find(address) != m.end();
}

GameObject* Templates::Instantiate(std::string_view address, Transform* parent)
{
    auto& m = World::Get().P->TemplateBuilders;
    auto it = m.find(address);
    if (it == m.end())
    {
        Log::Error("Template '" + std::string(address) + "' is not registered");
        return nullptr;
    }
    std::string_view name = address;
    // The object is named after the last part of the address: "a/b/Door" gives "Door", and an
    // address without a slash is used whole.
    if (auto slash = name.find_last_of('/'); slash != std::string_view::npos) name = name.substr(slash + 1);
    // Holds back OnCreate until the builder has finished, so components see the complete object.
    CreationScope scope;
    GameObject* g = World::Get().NewObject(name, parent);
    it->second(*g);
    return g;
}

namespace
{
// Notes where each copied Ref lives, so that Instantiate can redirect it once the copies exist.
struct Recorder final : Detail::CloneRecorder
{
    std::vector<Detail::RefBase*> Refs;
    void Record(Detail::RefBase* r) override { Refs.push_back(r); }
};

// Copies one object with its components and then its children, and records which copy stands for
// which original. It relies on the caller's creation scope, without which OnCreate could run
// before the Refs are redirected.
GameObject* CopyTree(const GameObject& src, Transform* parent, Recorder& rec,
                     std::unordered_map<const Object*, Object*>& map)
{
    GameObject* g = World::Get().NewObject(src.GetName(), parent);
    g->SetTag(src.Tag());
    g->SetLayer(src.Layer());
    g->GetTransform().SetLocalPosition(src.GetTransform().LocalPosition());
    g->GetTransform().SetLocalRotation(src.GetTransform().LocalRotation());
    g->GetTransform().SetLocalScale(src.GetTransform().LocalScale());
    // New objects start active, so only an inactive source needs a change.
    if (!src.ActiveSelf()) g->SetActive(false);
    map[&src] = g;
    for (auto& c : src.GetComponents())
    {
        if (c->bDestroyCalled) continue;
        // Recording is on during Clone only, so Refs copied while attaching are not noted.
        Detail::ActiveCloneRecorder() = &rec;
        std::unique_ptr<Component> copy = c->Clone();
        Detail::ActiveCloneRecorder() = nullptr;
        map[c.get()] = copy.get();
        g->Attach(std::move(copy));
    }
    for (Transform* t : src.GetTransform().GetChildren())
        CopyTree(t->GetGameObject(), &g->GetTransform(), rec, map);
    return g;
}
} // namespace

// Works in two stages, because a Ref may point to a part that is copied later. A Ref to a child
// inside the original ends up at that child's copy; one to an object outside is not in the map and
// stays as it is. OnCreate runs when the scope closes, after the redirecting.
GameObject* Instantiate(const GameObject& original, Transform* parent)
{
    if (!original.IsAlive()) return nullptr;
    CreationScope scope;
    Recorder rec;
    std::unordered_map<const Object*, Object*> map;
    GameObject* copy = CopyTree(original, parent, rec, map);
    for (Detail::RefBase* r : rec.Refs)
        if (auto it = map.find(r->GetObject()); it != map.end()) r->ResetTo(it->second);
    return copy;
}

} // namespace Engine
