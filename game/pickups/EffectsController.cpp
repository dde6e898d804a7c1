/*
 * Runs the effects of one worm from application to removal. New effects wait in ToAdd, move to
 * AllEffects when activated, are queued in ToRemove on expiry or request, and end in Spare for
 * reuse. OnUpdate drives additions, countdown and removals each frame, while a separate routine
 * ticks effects at a fixed interval. bTicking is true only while that routine walks AllEffects,
 * and additions and expiry removals hold back then. Revive starts the routine and EndPlay stops it
 * and undoes the running effects.
 */
#include "game/pickups/EffectsController.h"

#include <algorithm>

#include "game/app/Configs.h"
#include "game/pickups/PickupReport.h"
#include "game/worm/Pawn.h"

namespace Tarsel
{
using namespace Engine;

// Copies settings only. Effects have a single owner, and a routine handle refers to the source's
// routine, so a copy starts without either.
EffectsController::EffectsController(const EffectsController& o)
    : Engine::ComponentT<EffectsController>(o), OneSec(o.OneSec), bActive(o.bActive)
{
}

void EffectsController::OnCreate()
{
    SetEnabled(bActive);
    ToAdd.reserve(4);
    ToRemove.reserve(8);
    AllEffects.reserve(8);
}

void EffectsController::BeginPlay(Pawn* OwnerToSet)
{
    Owner = OwnerToSet;
    AllEffects.clear();
    ToAdd.clear();
    ToRemove.clear();
    // Two objects of every effect of the table (one running, one arriving to extend or stack on
    // it), made now rather than at the first pickup or revive.
    if (Spare.empty() && Configs::Exist())
    {
        for (const FEffect& record : Configs::I().AllEffects.Data)
            PickupReport::PrepareEffect(record.UID);
        // One full pass per copy, so that a full pool still favours variety: with 10 records and
        // room for 12, each gets one object before the first two get a second.
        for (int copy = 0; copy < 2; ++copy)
            for (const FEffect& record : Configs::I().AllEffects.Data)
                if (Spare.size() < MaxSpare)
                    if (std::unique_ptr<EffectBase> e = EffectsFactory::GetImplementation(&record))
                        Spare.push_back(std::move(e));
    }
}

void EffectsController::Revive()
{
    bActive = true;
    SetEnabled(true);
    // Stopping a leftover routine first keeps ToggleTickRoutine from refusing to start. bTicking
    // is cleared here because a stopped routine can no longer do it.
    if (TickRoutineHandle)
    {
        StopRoutine(TickRoutineHandle);
        TickRoutineHandle = {};
        bTicking = false;
    }
    ToggleTickRoutine();
}

void EffectsController::ApplyEffect(std::unique_ptr<EffectBase> EBase)
{
    if (!EBase) return;
    ToAdd.push_back(std::move(EBase));
    // An effect applied from inside a Tick stays queued until the next OnUpdate, since activating
    // it now could grow AllEffects under the tick loop.
    if (!bTicking) ProcessAdditions();
}

void EffectsController::ApplyEffectRecord(const FEffect* Record)
{
    if (!Record) return;
    std::unique_ptr<EffectBase> e = TakeSpare(*Record);
    ApplyEffect(e ? std::move(e) : EffectsFactory::GetImplementation(Record));
}

std::unique_ptr<EffectBase> EffectsController::TakeSpare(const FEffect& Record)
{
    // The implementation follows from ImplUID; one made from the same record keeps its copy's memory.
    std::size_t pick = Spare.size();
    // An exact UID ends the search; otherwise the last spare with the same implementation is
    // taken. With spares A and B, both SPEED_MF, a request for A stops at the first, and one for C
    // takes B.
    for (std::size_t i = 0; i < Spare.size(); ++i)
        if (Spare[i]->Data.ImplUID == Record.ImplUID)
        {
            pick = i;
            if (Spare[i]->Data.UID == Record.UID) break;
        }
    if (pick == Spare.size()) return nullptr;
    std::unique_ptr<EffectBase> e = std::move(Spare[pick]);
    // Order in the pool does not matter, so the last spare fills the gap instead of shifting the
    // rest.
    Spare[pick] = std::move(Spare.back());
    Spare.pop_back();
    e->Reuse(Record);
    return e;
}

void EffectsController::Recycle(std::unique_ptr<EffectBase> Effect)
{
    // With the pool full, the effect is destroyed on return.
    if (!Effect || Spare.size() >= MaxSpare) return;
    Effect->Owner = nullptr;
    Spare.push_back(std::move(Effect));
}

void EffectsController::RemoveEffect(std::string_view EffectUID)
{
    if (EffectUID.empty()) return;
    // Queues only the first match, so of several stacked copies one is removed. Calling again
    // before the queue is processed finds that same copy.
    if (const EffectBase* e = Find(EffectUID)) QueueRemoval(*e);
}

EffectBase* EffectsController::Find(std::string_view EffectUID) const
{
    for (const auto& e : AllEffects)
        if (e->Data.UID == EffectUID) return e.get();
    return nullptr;
}

void EffectsController::HandleDeath()
{
    for (std::size_t i = 0; i < AllEffects.size(); ++i)
        AllEffects[i]->OnPawnDead();
}

void EffectsController::EndPlay()
{
    // Cleared first because ToggleTickRoutine reads it to decide between starting and stopping.
    bActive = false;
    SetEnabled(false);
    ToggleTickRoutine();
    for (const auto& e : AllEffects)
        QueueRemoval(*e);
    // Done at once: OnUpdate returns early while inactive and would not process the queue.
    ProcessRemovals();
}

void EffectsController::QueueRemoval(const EffectBase& Effect)
{
    // One effect queued twice (released button and expiry in the same frame) is removed once.
    for (const QueuedRemoval& q : ToRemove)
        if (q.Effect == &Effect) return;
    // The UID is kept beside the pointer so that a failed removal can be reported without touching
    // the effect.
    ToRemove.push_back({&Effect, Effect.Data.UID});
}

void EffectsController::ToggleTickRoutine()
{
    if (bActive)
    {
        if (TickRoutineHandle)
            Log::Error("Unable to Run! Tick Coroutine is already running!", GetGameObject().GetName());
        else
            TickRoutineHandle = StartRoutine(TickRoutine());
        return;
    }
    if (!TickRoutineHandle)
    {
        Log::Error("Unable to stop! Coroutine is not running!", GetGameObject().GetName());
        return;
    }
    StopRoutine(TickRoutineHandle);
    TickRoutineHandle = {};
    bTicking = false;
}

Routine EffectsController::TickRoutine()
{
    for (;;)
    {
        // Checked after each wait too, so a routine that outlives bActive clears its handle and
        // ends.
        if (!bActive)
        {
            bTicking = false;
            TickRoutineHandle = {};
            co_return;
        }
        bTicking = true;
        // bActive is tested again before each effect because a Tick may lead to EndPlay, which
        // empties AllEffects.
        if (Pawn* p = Owner.Get(); p && p->bAlive)
            for (std::size_t i = 0; i < AllEffects.size() && bActive; ++i)
                if (AllEffects[i]->bTicking) AllEffects[i]->Tick();
        bTicking = false;
        // The rhythm belongs to the worm, not the effect: with OneSec at 1, an effect applied 0.3
        // s after a round first ticks 0.7 s later.
        co_await Wait::Seconds(OneSec);
    }
}

void EffectsController::ProcessAdditions()
{
    while (!ToAdd.empty())
    {
        std::unique_ptr<EffectBase> e = std::move(ToAdd.front());
        // Taken off the queue before activation, so a nested ApplyEffect cannot process the same
        // entry twice.
        ToAdd.erase(ToAdd.begin());
        PickupReport::CountEffect(e->Data.UID);
        if (e->Data.bUnique)
            if (EffectBase* running = Find(e->Data.UID))
            {
                // Only time is added, the change itself is not applied again: a 5 s effect with 2
                // s left becomes 7 of 10.
                running->DurationLeft += e->Data.Duration;
                running->OverallDuration += e->Data.Duration;
                Recycle(std::move(e));
                continue;
            }
        Pawn* owner = Owner.Get();
        e->Activate(owner);
        EffectBase* raw = e.get();
        // An effect without duration acts once: it is reported and then dropped, never undone.
        std::unique_ptr<EffectBase> once;
        if (e->DurationLeft > 0)
        {
            AllEffects.push_back(std::move(e));
            raw->OnAdd(owner);
        }
        else
            once = std::move(e);
        EventOnNewEffect.Raise(owner, raw);
        // Comes after the event, whose listeners receive this object; for a lasting effect `once`
        // is null and nothing happens.
        Recycle(std::move(once));
    }
}

void EffectsController::ProcessRemovals()
{
    // OnRemove may queue further removals; they are handled in this same pass.
    for (std::size_t i = 0; i < ToRemove.size(); ++i)
    {
        const EffectBase* target = ToRemove[i].Effect;
        auto it = std::find_if(AllEffects.begin(), AllEffects.end(),
                               [target](const std::unique_ptr<EffectBase>& p) { return p.get() == target; });
        if (it == AllEffects.end())
        {
            Log::Error("Unable to remove Effect: " + ToRemove[i].UID + " no such effect is present!",
                       GetGameObject().GetName());
            continue;
        }
        // Leaves the list before OnRemove, so Find no longer returns it while it is being undone.
        std::unique_ptr<EffectBase> owned = std::move(*it);
        AllEffects.erase(it);
        owned->OnRemove();
        Recycle(std::move(owned));
    }
    ToRemove.clear();
}

void EffectsController::OnUpdate()
{
    if (!bActive) return;
    // Additions precede the countdown, so a queued extension reaches an effect that would expire
    // this frame.
    if (!bTicking) ProcessAdditions();
    const float dt = Time::DeltaTime();
    for (std::size_t i = 0; i < AllEffects.size(); ++i)
    {
        EffectBase& e = *AllEffects[i];
        e.Update(dt);
        // Queued rather than erased, which would shift the list under this loop.
        if (e.DurationLeft <= 0) QueueRemoval(e);
    }
    if (!bTicking && !ToRemove.empty()) ProcessRemovals();
}

} // namespace Tarsel
