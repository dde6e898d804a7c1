// Live effects: EffectBase and its four implementations, each a timed modifier on one worm, and the
// factory that builds the implementation an FEffect record names.
//
//   "SPEED_MF"          EffectSpeedMF         Move2D.Speed x SpeedMF; optional score change per tick
//   "PICKUP_RADIUS_MF"  EffectPickupRadiusMF  the pickup catcher's radius x MF
//   "CAM_FOV_MF"        EffectCamFOVMF        the match camera's size factor x MF (player's worm only)
//   "INVULNERABILITY"   EffectInvulnerability the head ignores other worms' bodies
//
// Activate applies the change and OnRemove undoes it on the owner stored by Activate, so a worm that
// has lost every effect is back at its base values. Effects are owned by the worm's EffectsController.
#pragma once

#include <memory>

#include "engine/Engine.h"
#include "game/pickups/EffectsConfigSO.h"

namespace Tarsel
{

class Pawn;

/// Base of the implementations. The constructor stores the record and reads the implementation's
/// parameters (construction leaves the effect as InitVals of its own class would).
class EffectBase
{
public:
    explicit EffectBase(const FEffect& DataToSet) { EffectBase::InitVals(DataToSet); }
    virtual ~EffectBase() = default;
    EffectBase(const EffectBase&) = delete;
    EffectBase& operator=(const EffectBase&) = delete;

    /// A copy of the record this effect was made from.
    FEffect Data;
    /// The worm it acts on; set by Activate.
    Engine::Ref<Pawn> Owner;
    /// Copied from the record: whether the controller's one-second routine ticks it.
    bool bTicking = false;
    /// Seconds left; the controller removes the effect once this is 0 or less.
    float DurationLeft = 0;
    /// The full duration, extensions included (the HUD shows DurationLeft / OverallDuration).
    float OverallDuration = 1;

    /// Stores the owner (and, in the implementations, applies the change). The controller ignores the result.
    virtual bool Activate(Pawn* OwnerToSet);
    virtual bool OnAdd(Pawn* /*Owner*/) { return true; }
    /// Counts DurationLeft down while it is above 0.
    virtual void Update(float DeltaTime);
    virtual void Tick() {}
    virtual void OnPawnDead() {}
    /// Undoes the change of Activate on the stored owner.
    virtual bool OnRemove() { return true; }
    /// Makes a removed effect of the same implementation new again from `DataToSet`, as construction
    /// would, keeping the memory its record copy already holds; the owner is cleared.
    void Reuse(const FEffect& DataToSet);

protected:
    /// Stores the record, copies bTicking, sets DurationLeft and OverallDuration to Duration.
    /// Implementations extend it to read their FVals (only values present in the list are read).
    virtual void InitVals(const FEffect& DataToSet);
};

class EffectSpeedMF : public EffectBase
{
public:
    explicit EffectSpeedMF(const FEffect& d) : EffectBase(d) { ReadVals(d); }

    float SpeedMF = 1;
    /// Score change per tick, rounded half to even when applied (a negative value drains score).
    float DeltaScorePerTick = 0;

    bool Activate(Pawn* OwnerToSet) override;
    bool OnRemove() override;
    void Tick() override;

protected:
    void InitVals(const FEffect& d) override;

private:
    void ReadVals(const FEffect& d);
};

class EffectPickupRadiusMF : public EffectBase
{
public:
    explicit EffectPickupRadiusMF(const FEffect& d) : EffectBase(d) { ReadVals(d); }

    float MF = 1;

    bool Activate(Pawn* OwnerToSet) override;
    bool OnRemove() override;

protected:
    void InitVals(const FEffect& d) override;

private:
    void ReadVals(const FEffect& d);
};

class EffectCamFOVMF : public EffectBase
{
public:
    explicit EffectCamFOVMF(const FEffect& d) : EffectBase(d) { ReadVals(d); }

    float MF = 1;

    /// Only the player's worm (ID 0) changes the camera, and only while the match manager exists.
    bool Activate(Pawn* OwnerToSet) override;
    bool OnRemove() override;

protected:
    void InitVals(const FEffect& d) override;

private:
    void ReadVals(const FEffect& d);
};

class EffectInvulnerability : public EffectBase
{
public:
    using EffectBase::EffectBase;

    bool Activate(Pawn* OwnerToSet) override;
    bool OnRemove() override;
};

namespace EffectsFactory
{
/// A new implementation object built from the record; null for no record, an empty ImplUID or one
/// not listed above.
std::unique_ptr<EffectBase> GetImplementation(const FEffect* Data);
} // namespace EffectsFactory

} // namespace Tarsel
