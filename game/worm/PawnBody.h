// PawnBody: one body segment of a worm (and, as PawnTail, its tail). Each frame the worm calls
// UpdateBody: the segment moves toward a point ParentOffset behind its leader and turns to face it.
// Segments are pooled objects ("BP_WormBody", "BP_PawnTail"); the worm hands them out and back.
#pragma once

#include <cmath>

#include "engine/Engine.h"
#include "engine/components/Collider2D.h"
#include "engine/components/Rendering.h"

namespace Tarsel
{

class Pawn;

// Aligned to a cache line, so that the fields the worm's following step touches (first below) sit
// in one line.
class alignas(64) PawnBody : public Engine::ComponentT<PawnBody>
{
public:
    PawnBody() { bReceivesUpdate = false; }
    PawnBody(const PawnBody&) = default;

    // The fields the following step reads and writes come first.

    /// Distance kept behind the leader; the worm sets it to scale × 0.25 for body segments.
    float ParentOffset = 0.2f;
    /// Last vector from the segment to its leader.
    Engine::Vec3 MoveDir{};
    /// Last target point.
    Engine::Vec3 AimPos{};
    /// The leader this segment follows; none means the segment stands still. A worm sets it for
    /// the segments it holds.
    Engine::Ref<Engine::GameObject> Parent;
    /// The segment's collider on the worm-body layer (template data).
    Engine::Ref<Engine::CircleCollider2D> MyCollider;
    /// The segment's sprite (template data).
    Engine::Ref<Engine::SpriteRenderer> SRenderer;
    /// The worm whose body holds this segment (set and cleared by that worm); told when the segment
    /// is destroyed.
    Engine::Ref<Pawn> OwnerWorm;

    /// One following step with the frame's follow factor (clamped to 0..1).
    void UpdateBody(float LerpCoef);
    /// The rotation that turns an object's up axis onto `Dir` (about z by -Angle(Dir) degrees);
    /// identity for a zero vector.
    static Engine::Quat FacingUp(Engine::Vec2 Dir);
    /// FacingUp of a direction that is already unit length or exactly zero.
    static Engine::Quat FacingUpUnit(Engine::Vec2 UnitDir)
    {
        // The rotation about z by -Angle(Dir) degrees, built from the direction itself: the
        // half-way vector between up and Dir gives the half angle without any trigonometry.
        if (UnitDir.IsZero()) return Engine::Quat::Identity(); // Angle(0, 0) is 0: facing up
        const float w = 1.0f + UnitDir.Y, z = -UnitDir.X;
        const float n = std::sqrt(w * w + z * z);
        if (n < 1e-6f) return Engine::Quat{0, 0, 1, 0}; // straight down: half a turn
        return Engine::Quat{0, 0, z / n, w / n};
    }

    /// The following step on plain values: the segment at `Pos` moves the fraction `Coef` (0..1) of
    /// the way to the point `Offset` behind its leader at `LeaderPos`. Writes MoveDir and AimPos,
    /// returns the new position and sets `Facing` to the rotation that faces the leader.
    Engine::Vec3 Follow(Engine::Vec3 Pos, Engine::Vec3 LeaderPos, float Offset, float Coef,
                        Engine::Quat& Facing)
    {
        MoveDir = LeaderPos - Pos;
        const Engine::Vec3 dir = MoveDir.Normalized();
        AimPos = LeaderPos - dir * Offset;
        // In the plane the direction's own normalisation is the facing's: no second square root.
        Facing = MoveDir.Z == 0 ? FacingUpUnit(dir.XY()) : FacingUp(MoveDir.XY());
        return Pos + (AimPos - Pos) * Coef;
    }

    void OnDestroy() override;
};

/// The tail segment: a PawnBody that the scale pass leaves alone.
class PawnTail : public Engine::ComponentT<PawnTail, PawnBody>
{
};

} // namespace Tarsel
