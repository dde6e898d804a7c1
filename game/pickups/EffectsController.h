// EffectsController: runs the effects of one worm (a component on the worm's root object).
//
// Active between the worm's Revive and EndPlay; the component is enabled exactly while bActive.
// Additions and removals are queued: additions are processed at once unless the one-second tick
// routine is walking the effects (then on the next frame); removals asked for by RemoveEffect wait for
// the next frame. Each frame while active: pending additions, every effect's Update, expired effects
// queued, pending removals. EndPlay removes every running effect at once, each undoing its change.
//
// Ownership: the controller owns its effect objects from ApplyEffect until their removal. Listeners of
// EventOnNewEffect get a pointer that is valid during the call only. A removed effect object is kept
// and made new again for the next effect of its implementation (ApplyEffectRecord), and BeginPlay
// makes two of each effect of the table up front, so a running match does not allocate for effects.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Engine.h"
#include "game/pickups/EffectBase.h"

namespace Tarsel
{

class EffectsController : public Engine::ComponentT<EffectsController>
{
public:
    EffectsController() = default;
    /// A copy (template instantiation) keeps bActive only; effects and routines are never copied.
    EffectsController(const EffectsController& o);

    /// (Owner, Effect): raised after a new effect object has been activated, also for one that is
    /// not listed because its duration is 0 or less. Not raised when a unique effect is extended.
    Engine::Event<Pawn*, EffectBase*> EventOnNewEffect;
    Engine::Ref<Pawn> Owner;
    /// Running effects in the order they were added.
    std::vector<std::unique_ptr<EffectBase>> AllEffects;
    /// Seconds between two ticks of the running effects.
    float OneSec = 1.0f;
    bool bActive = false;
    /// True while the tick routine walks the effects.
    bool bTicking = false;

    /// Stores the owner and empties the lists (the worm's first start).
    void BeginPlay(Pawn* OwnerToSet);
    /// Active, enabled, and the tick routine started anew (every spawn of the worm).
    void Revive();
    /// Takes ownership and queues the effect (null is ignored).
    void ApplyEffect(std::unique_ptr<EffectBase> EBase);
    /// Queues an effect made from `Record`, reusing a removed object of its implementation when one is
    /// kept (as ApplyEffect(EffectsFactory::GetImplementation(Record)) otherwise; null is ignored).
    void ApplyEffectRecord(const FEffect* Record);
    /// Queues the first running effect with this record UID for removal on the next frame. Nothing
    /// for an empty UID or when none runs.
    void RemoveEffect(std::string_view EffectUID);
    /// OnPawnDead of every running effect.
    void HandleDeath();
    /// Inactive, disabled, the tick routine stopped, and every running effect removed at once.
    void EndPlay();
    /// The first running effect with this record UID, or null.
    EffectBase* Find(std::string_view EffectUID) const;
    /// Effects waiting to be added or removed (tests, reports).
    std::size_t PendingAdditions() const { return ToAdd.size(); }
    std::size_t PendingRemovals() const { return ToRemove.size(); }
    /// Removed effect objects kept for reuse (tests).
    std::size_t SpareEffects() const { return Spare.size(); }

    void OnCreate() override;
    void OnUpdate() override;

private:
    struct QueuedRemoval
    {
        const EffectBase* Effect = nullptr;
        /// Kept so an entry whose effect has gone can still be named in the log.
        std::string UID;
    };

    void ToggleTickRoutine();
    Engine::Routine TickRoutine();
    void ProcessAdditions();
    void ProcessRemovals();
    void QueueRemoval(const EffectBase& Effect);
    /// Keeps a removed effect for reuse (up to MaxSpare; beyond that it is freed).
    void Recycle(std::unique_ptr<EffectBase> Effect);
    /// A kept effect of Record's implementation made new from Record, or null when none is kept.
    std::unique_ptr<EffectBase> TakeSpare(const FEffect& Record);

    static constexpr std::size_t MaxSpare = 64;

    std::vector<std::unique_ptr<EffectBase>> ToAdd;
    std::vector<QueuedRemoval> ToRemove;
    std::vector<std::unique_ptr<EffectBase>> Spare;
    Engine::RoutineHandle TickRoutineHandle;
};

} // namespace Tarsel
