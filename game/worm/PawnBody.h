// PawnBody: one body segment of a worm (and, as PawnTail, its tail). Each frame the worm calls
// UpdateBody: the segment moves toward a point ParentOffset behind its leader and turns to face it.
// Segments are pooled objects ("BP_WormBody", "BP_PawnTail"); the worm hands them out and back.
#pragma once

#include "engine/Engine.h"
#include "engine/components/Collider2D.h"
#include "engine/components/Rendering.h"

namespace Tarsel
{

class PawnBody : public Engine::ComponentT<PawnBody>
{
public:
    PawnBody() { bReceivesUpdate = false; }
    PawnBody(const PawnBody&) = default;

    /// The segment's collider on the worm-body layer (template data).
    Engine::Ref<Engine::CircleCollider2D> MyCollider;
    /// The segment's sprite (template data).
    Engine::Ref<Engine::SpriteRenderer> SRenderer;
    /// The leader this segment follows; none means the segment stands still.
    Engine::Ref<Engine::GameObject> Parent;
    /// Distance kept behind the leader; the worm sets it to scale × 0.25 for body segments.
    float ParentOffset = 0.2f;
    /// Last vector from the segment to its leader.
    Engine::Vec3 MoveDir{};
    /// Last target point.
    Engine::Vec3 AimPos{};

    /// One following step with the frame's follow factor (clamped to 0..1).
    void UpdateBody(float LerpCoef);
    /// The rotation that turns an object's up axis onto `Dir` (about z by -Angle(Dir) degrees);
    /// identity for a zero vector.
    static Engine::Quat FacingUp(Engine::Vec2 Dir);
};

/// The tail segment: a PawnBody that the scale pass leaves alone.
class PawnTail : public Engine::ComponentT<PawnTail, PawnBody>
{
};

} // namespace Tarsel
