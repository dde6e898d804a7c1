// Trigger colliders: the scene front of the physics server (engine/physics/PhysicsServer.h).
// A collider owns one server handle while it exists; it is in the server's contacts while it is
// enabled on an active object. Each frame, before OnUpdate, colliders push their object's world
// transform and layer to the server (except those their owner pushes itself), the server steps, and
// contact changes are delivered as OnTriggerBegin / OnTriggerEnd to every component of the
// collider's object.
// Switching a collider off (disabling it, deactivating or destroying its object) ends its contacts
// at once: OnTriggerEnd reaches both sides before the call returns (when it happens inside a trigger
// handler, right after the contact events already being delivered).
#pragma once

#include <vector>

#include "engine/physics/PhysicsServer.h"
#include "engine/scene/Component.h"

namespace Engine
{

class Collider2D : public Component
{
public:
    Collider2D();
    Collider2D(const Collider2D& o);
    ~Collider2D() override;

    /// Shape centre relative to the object, in its local units.
    Vec2 Offset() const { return OffsetValue; }
    void SetOffset(Vec2 offset);
    ColliderId Id() const { return Handle; }
    /// Centre and radius in the world as the server sees them now.
    Vec2 WorldCenter() const;
    float WorldRadius() const;
    /// Pushes the object's transform to the server at once (placed objects touch at the next step).
    void SyncTransform();
    /// Pushes the transform only when it (or an ancestor) changed since the last push, and the layer
    /// when it changed; the world calls this for every enabled collider before each step.
    void SyncIfChanged();
    /// For an owner that moves many objects every frame, such as a worm its body: it calls
    /// SyncIfChanged itself after each change of the object's transform or layer, while the object's
    /// memory is at hand, and the world's pass before each step leaves the collider out. Off by
    /// default; copies start with it off. Turning it off puts the collider back in the world's pass.
    void SetPushedByOwner(bool pushed);
    bool IsPushedByOwner() const { return bPushedByOwner; }
    /// Hints for an owner's loop, which changes nothing: PrefetchPush starts loading what
    /// SyncIfChanged reads of this component; PrefetchPushRecord, called once that has arrived (a few
    /// steps of the loop later), the server record it writes.
    [[gnu::always_inline]] void PrefetchPush() const
    {
        __builtin_prefetch(this);
        __builtin_prefetch(&Handle);
        __builtin_prefetch(&PushedStamp);
    }
    void PrefetchPushRecord() const;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    virtual ColliderDesc Describe() const = 0;
    /// False when the object's rotation cannot change the shape (a centred circle), so the sync
    /// pushes no angle and never turns the rotation back into one.
    virtual bool TurnsWithObject() const { return true; }
    /// Pushes the object's layer when it differs from the one the server has.
    void PushLayer();
    Vec2 OffsetValue{};
    ColliderId Handle{};
    int PushedLayer = -1;
    uint64_t PushedStamp = 0; ///< the transform's world change stamp at the last push
    int Slot = -1;
    int EnabledSlot = -1; ///< place in the list of colliders whose transform is pushed every frame
    bool bPushedByOwner = false;
    friend struct Physics2DState;
};

class CircleCollider2D : public ComponentT<CircleCollider2D, Collider2D>
{
public:
    float Radius() const { return RadiusValue; }
    void SetRadius(float r);

protected:
    ColliderDesc Describe() const override;
    bool TurnsWithObject() const override { return !OffsetValue.IsZero(); }
    float RadiusValue = 0.5f;
};

class BoxCollider2D : public ComponentT<BoxCollider2D, Collider2D>
{
public:
    Vec2 Size() const { return SizeValue; }
    void SetSize(Vec2 s);

protected:
    ColliderDesc Describe() const override;
    Vec2 SizeValue{1, 1};
};

namespace Physics2D
{
/// The world's trigger server (one per world; World::Reset clears it).
PhysicsServer& Server();
/// Layer index by name ("Borders", "WormBody", ...), -1 when unknown.
int NameToLayer(std::string_view name);
/// Bit mask of the named layers; unknown names are logged and skipped.
uint32_t LayerMask(std::initializer_list<std::string_view> names);
void SetLayersCollide(std::string_view a, std::string_view b, bool collide);
/// Makes two colliders never touch (or touch again). Either may be null (ignored).
void IgnoreCollision(const Collider2D* a, const Collider2D* b, bool ignore = true);
/// Room for `count` colliders ignored by `c` (IgnoreCollision then allocates nothing for c's list).
void ReserveIgnores(const Collider2D* c, std::size_t count);
/// Room for `count` broadphase partners of `c` (see PhysicsServer::ReservePartners).
void ReservePartners(const Collider2D* c, std::size_t count);
/// Room for `colliders` colliders (and their pairs) in the server and the component tables, and for
/// large overlap queries, so that making that many and querying allocates no more.
void Reserve(std::size_t colliders);
bool IsIgnored(const Collider2D* a, const Collider2D* b);
/// Colliders on `layerMask` overlapping the circle (enabled ones only).
void OverlapCircle(Vec2 center, float radius, uint32_t layerMask, std::vector<Collider2D*>& out);
/// The collider component that owns a server handle, or null.
Collider2D* FromId(ColliderId id);
/// Steps the physics of the current frame and delivers contacts (the world calls this).
void StepAndDeliver();
} // namespace Physics2D

} // namespace Engine
