/*
 * Implements the timed modifiers a worm can carry and the factory that picks one by name. Activate
 * stores the owner and changes a value in place; OnRemove applies the inverse to the same owner,
 * so each activation needs exactly one matching removal. Parameters come from the record's FVals,
 * read at construction and again on Reuse. Owner, mover, catcher and head are looked up again at
 * each use, and a missing one turns the step into a no-op.
 */
#include "game/pickups/EffectBase.h"

#include "game/match/Playground.h"
#include "game/worm/Move2D.h"
#include "game/worm/Pawn.h"
#include "game/worm/PawnHead.h"
#include "game/worm/PickupCatcher.h"

namespace Tarsel
{
using namespace Engine;

void EffectBase::InitVals(const FEffect& DataToSet)
{
    Data = DataToSet;
    bTicking = Data.bTicking;
    DurationLeft = Data.Duration;
    OverallDuration = Data.Duration;
}

void EffectBase::Reuse(const FEffect& DataToSet)
{
    Owner = nullptr;
    // A virtual call, so the implementation's own parameters are reset too. The constructor cannot
    // rely on this, which is why each derived constructor calls ReadVals itself.
    InitVals(DataToSet);
}

bool EffectBase::Activate(Pawn* OwnerToSet)
{
    Owner = OwnerToSet;
    return true;
}

void EffectBase::Update(float DeltaTime)
{
    // The last step may overshoot, for example 0.01 - 0.02 = -0.01, so expiry has to be tested as
    // 0 or less.
    if (DurationLeft > 0) DurationLeft -= DeltaTime;
}

// ---- speed --------------------------------------------------------------------------------------

void EffectSpeedMF::InitVals(const FEffect& d)
{
    // Defaults go first because ReadVals writes only the values present: an object reused from {2,
    // -1} for {1.5} would otherwise keep draining 1 score per tick.
    SpeedMF = 1;
    DeltaScorePerTick = 0;
    EffectBase::InitVals(d);
    ReadVals(d);
}

void EffectSpeedMF::ReadVals(const FEffect& d)
{
    if (d.FVals.size() > 0) SpeedMF = d.FVals[0];
    if (d.FVals.size() > 1) DeltaScorePerTick = d.FVals[1];
}

bool EffectSpeedMF::Activate(Pawn* OwnerToSet)
{
    // The owner must be stored before the lines below read it.
    EffectBase::Activate(OwnerToSet);
    if (Pawn* p = Owner.Get())
        if (Move2D* m = p->Move.Get()) m->Speed *= SpeedMF;
    return true;
}

bool EffectSpeedMF::OnRemove()
{
    // A factor of 0 cannot be divided back; the worm keeps the speed it has.
    if (SpeedMF == 0) return true;
    // Dividing lets effects stack and end in either order: speed 4 under factors 1.5 and 2 is 12,
    // and removing 1.5 first leaves 8, then 4.
    if (Pawn* p = Owner.Get())
        if (Move2D* m = p->Move.Get()) m->Speed /= SpeedMF;
    return true;
}

void EffectSpeedMF::Tick()
{
    // Fractions are not carried between ticks: -0.4 rounds to 0 and never changes the score.
    const int delta = Mathf::RoundToInt(DeltaScorePerTick);
    if (delta == 0) return;
    if (Pawn* p = Owner.Get()) p->UpdateScore(delta);
}

// ---- pickup radius ------------------------------------------------------------------------------

void EffectPickupRadiusMF::InitVals(const FEffect& d)
{
    MF = 1;
    EffectBase::InitVals(d);
    ReadVals(d);
}

void EffectPickupRadiusMF::ReadVals(const FEffect& d)
{
    if (!d.FVals.empty()) MF = d.FVals[0];
}

bool EffectPickupRadiusMF::Activate(Pawn* OwnerToSet)
{
    EffectBase::Activate(OwnerToSet);
    if (Pawn* p = Owner.Get())
        if (PickupCatcher* c = p->PCatcher.Get()) c->MfColliderRadius(MF);
    return true;
}

bool EffectPickupRadiusMF::OnRemove()
{
    // A factor of 0 has no reciprocal. Otherwise 2 is undone by 0.5.
    if (MF == 0) return true;
    if (Pawn* p = Owner.Get())
        if (PickupCatcher* c = p->PCatcher.Get()) c->MfColliderRadius(1.0f / MF);
    return true;
}

// ---- camera view --------------------------------------------------------------------------------

void EffectCamFOVMF::InitVals(const FEffect& d)
{
    MF = 1;
    EffectBase::InitVals(d);
    ReadVals(d);
}

void EffectCamFOVMF::ReadVals(const FEffect& d)
{
    if (!d.FVals.empty()) MF = d.FVals[0];
}

bool EffectCamFOVMF::Activate(Pawn* OwnerToSet)
{
    EffectBase::Activate(OwnerToSet);
    if (Pawn* p = Owner.Get(); p && p->ID == 0 && Playground::Exist()) Playground::I().UpdateCamFOVMF(MF);
    return true;
}

bool EffectCamFOVMF::OnRemove()
{
    if (MF == 0) return true;
    if (Pawn* p = Owner.Get(); p && p->ID == 0 && Playground::Exist())
        Playground::I().UpdateCamFOVMF(1.0f / MF);
    return true;
}

// ---- invulnerability ----------------------------------------------------------------------------

bool EffectInvulnerability::Activate(Pawn* OwnerToSet)
{
    EffectBase::Activate(OwnerToSet);
    if (Pawn* p = Owner.Get())
        if (PawnHead* h = p->Head.Get()) h->SetInvulnerability(true);
    return true;
}

bool EffectInvulnerability::OnRemove()
{
    if (Pawn* p = Owner.Get())
        if (PawnHead* h = p->Head.Get()) h->SetInvulnerability(false);
    return true;
}

// ---- factory ------------------------------------------------------------------------------------

std::unique_ptr<EffectBase> EffectsFactory::GetImplementation(const FEffect* Data)
{
    if (!Data || Data->ImplUID.empty()) return nullptr;
    // The match is exact and case-sensitive. The object built has its parameters but touches no
    // worm until Activate.
    const std::string& id = Data->ImplUID;
    if (id == "SPEED_MF") return std::make_unique<EffectSpeedMF>(*Data);
    if (id == "PICKUP_RADIUS_MF") return std::make_unique<EffectPickupRadiusMF>(*Data);
    if (id == "CAM_FOV_MF") return std::make_unique<EffectCamFOVMF>(*Data);
    if (id == "INVULNERABILITY") return std::make_unique<EffectInvulnerability>(*Data);
    return nullptr;
}

} // namespace Tarsel
