// The 2D trigger server: circle and box colliders that report when they begin and stop
// overlapping. There are no dynamics; colliders go where their owners put them.
//
// Index of this file
//   ColliderId, ShapeKind, ColliderDesc   handles and creation
//   ContactKind, ContactEvent             what Step reports
//   ContactHandler                        what DeliverEvents calls
//   PhysicsStats                          numbers for reports
//   PhysicsServer                         the server: lifetime, state, layers, ignores, step, delivery,
//   queries
//
// How a frame goes
//   1. Owners push their state (SetTransform, SetRadius, SetEnabled, ...). Only colliders that
//      moved or changed cost anything at the next Step, and of those only the ones with broadphase
//      partners or a new fat box; static ones are free.
//   2. Step() finds the pairs that began or stopped overlapping and queues contact events.
//      Nothing is called back during Step.
//   3. DeliverEvents(fn) hands the queued events to fn in order. fn may call any function of
//      the server except Step and DeliverEvents (see DeliverEvents for the rules).
//
// A pair of colliders is in contact when both are enabled, their layers collide, the pair is
// not ignored, and their shapes overlap at the last Step. Shapes that merely touch may or may
// not count as overlapping (float tolerance).
//
// The server knows nothing of game objects: each collider carries an opaque 64-bit UserData
// (its owner's id) that every event copies.
//
// Errors: calls with an invalid id or bad values log a warning naming the function and return
// a safe value (false, 0, zero vector, an invalid id); nothing throws.
#pragma once

#include "engine/math/Math.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Engine
{

/// Weak handle to a collider. A default-constructed id is never valid; the id of a destroyed
/// collider stays invalid forever, even when its slot is reused (the generation differs).
struct ColliderId
{
    uint32_t Index = 0;
    uint32_t Generation = 0; ///< 0 is never a live generation
    constexpr bool operator==(const ColliderId&) const = default;
};

enum class ShapeKind : uint8_t
{
    Circle,
    Box
};

/// Number of physics layers; layer indexes are 0..LayerCount-1.
constexpr int LayerCount = 32;
/// Layer mask that selects every layer.
constexpr uint32_t AllLayers = 0xFFFFFFFFu;

/// Everything a collider starts with. Use designated initialisers:
/// `ColliderDesc{.Shape = ShapeKind::Circle, .Radius = 0.5f, .Layer = 3, .UserData = ownerId}`.
struct ColliderDesc
{
    ShapeKind Shape = ShapeKind::Circle;
    float Radius = 0.5f;   ///< circle radius before scale; ignored by boxes
    Vec2 Size = {1, 1};    ///< full box width and height before scale; ignored by circles
    Vec2 Offset = {};      ///< shape centre relative to the position, before scale and rotation
    int Layer = 0;         ///< 0..31
    uint64_t UserData = 0; ///< the owner's id, copied into every event
    bool Enabled = true;
    Vec2 Position = {};
    float AngleDegrees = 0; ///< counter-clockwise
    Vec2 Scale = {1, 1};
};

enum class ContactKind : uint8_t
{
    Begin,
    End
};

/// One side of a contact change. Every change of a pair is reported twice, once to each side
/// (Self = a, Other = b, then Self = b, Other = a).
///
/// The ids may be invalid by the time an End event is delivered (a collider destroyed by an
/// earlier handler, or destroyed outright, still gets its End events). Fronts find the owner
/// through SelfUser / OtherUser, never by asking the server about the ids of an End event.
/// Users and layers are copied when the event is queued.
struct ContactEvent
{
    ContactKind Kind = ContactKind::Begin;
    ColliderId Self;
    ColliderId Other;
    uint64_t SelfUser = 0;
    uint64_t OtherUser = 0;
    int SelfLayer = 0;
    int OtherLayer = 0;
};

/// A non-owning reference to anything callable as `void(const ContactEvent&)`: a lambda, a
/// functor, a std::function. It never allocates. It refers to the callable passed in, so it is
/// only good for the call it is passed to (which is all DeliverEvents needs). An empty
/// std::function or null function pointer makes an empty handler.
class ContactHandler
{
public:
    template <typename F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, ContactHandler> &&
             std::is_object_v<std::remove_reference_t<F>> && std::is_invocable_v<F&, const ContactEvent&>)
        ContactHandler(F&& fn)
    noexcept // implicit: DeliverEvents([&](const ContactEvent& e) { ... })
    {
        using Fn = std::remove_reference_t<F>;
        if constexpr (std::is_constructible_v<bool, Fn&>)
            if (!static_cast<bool>(fn)) return;
        Target = const_cast<void*>(static_cast<const void*>(std::addressof(fn)));
        Invoke = [](void* target, const ContactEvent& e) { (*static_cast<Fn*>(target))(e); };
    }
    explicit operator bool() const { return Invoke != nullptr; }
    void operator()(const ContactEvent& e) const { Invoke(Target, e); }

private:
    void* Target = nullptr;
    void (*Invoke)(void*, const ContactEvent&) = nullptr;
};

struct PhysicsStats
{
    uint32_t Colliders = 0;  ///< live colliders, enabled or not
    uint32_t Enabled = 0;    ///< colliders in the broadphase
    uint32_t Contacts = 0;   ///< pairs currently in contact
    uint32_t Pairs = 0;      ///< broadphase pairs (fat boxes overlap), a superset of contacts
    uint32_t TreeHeight = 0; ///< height of the tallest per-layer broadphase tree (0 when empty or one leaf)
    uint32_t MovedLastStep = 0; ///< colliders re-tested by the last Step (moved or changed, with partners
                                ///< or a new fat box)
    uint32_t ReinsertedLastStep = 0; ///< broadphase proxies that left their fat box since the Step before
    uint32_t PendingEvents = 0;      ///< events queued and not yet delivered
};

/// The trigger server. The engine owns one; tests create their own. Single-threaded: every
/// call comes from the main thread. Not copyable.
class PhysicsServer
{
public:
    PhysicsServer();
    ~PhysicsServer();
    PhysicsServer(const PhysicsServer&) = delete;
    PhysicsServer& operator=(const PhysicsServer&) = delete;

    /// Makes room for `colliders` colliders, and as many pairs, ignored pairs and queued contact
    /// events, so that creating that many allocates no more.
    void Reserve(std::size_t colliders);

    // ---- Lifetime -------------------------------------------------------------------------

    /// Creates a collider. An enabled one joins contacts at the next Step. A bad layer or
    /// negative size is logged and replaced (layer 0, absolute size).
    ColliderId Create(const ColliderDesc& desc);
    /// Destroys a collider. Its current contacts end at once: End events are queued for both
    /// sides (with the destroyed side's id already invalid). Its ignores are forgotten.
    void Destroy(ColliderId id);
    /// True while `id` names a live collider. Never logs.
    bool IsValid(ColliderId id) const;

    // ---- State ----------------------------------------------------------------------------

    /// Disabling ends the collider's contacts at once (End events for both sides) and takes it
    /// out of queries. Enabling makes it join contacts at the next Step.
    void SetEnabled(ColliderId id, bool enabled);
    bool IsEnabled(ColliderId id) const;

    /// Places the collider: the shape is scaled by `scale`, rotated by `angleDegrees` and moved
    /// to `position`. A circle's world radius is radius × max(|scale.X|, |scale.Y|); a box's size
    /// is size × |scale|; the offset is scaled (sign kept) and rotated. Setting the same values
    /// again costs nothing at Step. Non-finite values are logged and ignored.
    void SetTransform(ColliderId id, Vec2 position, float angleDegrees = 0.0f, Vec2 scale = Vec2::One());
    /// Changes of shape take effect for contacts at the next Step (queries see them at once).
    void SetRadius(ColliderId id, float radius); ///< circles only
    void SetBoxSize(ColliderId id, Vec2 size);   ///< boxes only
    void SetOffset(ColliderId id, Vec2 offset);
    /// Contacts the new layer no longer allows end at once; new ones begin at the next Step.
    void SetLayer(ColliderId id, int layer);
    void SetUserData(ColliderId id, uint64_t userData);

    /// A hint that the collider is about to be placed or changed: starts loading its record, so
    /// that fronts pushing many colliders in a row wait less on memory. Changes nothing; an invalid
    /// id is ignored without a warning.
    void Prefetch(ColliderId id) const;

    ShapeKind Shape(ColliderId id) const;
    float Radius(ColliderId id) const;
    Vec2 BoxSize(ColliderId id) const;
    Vec2 Offset(ColliderId id) const;
    int Layer(ColliderId id) const;
    uint64_t UserData(ColliderId id) const;
    Vec2 Position(ColliderId id) const;
    float AngleDegrees(ColliderId id) const;
    Vec2 Scale(ColliderId id) const;
    /// Centre of the shape in the world (position plus the scaled, rotated offset).
    Vec2 WorldCenter(ColliderId id) const;
    /// Circle: the scaled radius. Box: the radius of its bounding circle (half the diagonal).
    float WorldRadius(ColliderId id) const;
    /// Box: the scaled full size. Circle: the bounding square (2 × world radius).
    Vec2 WorldBoxSize(ColliderId id) const;

    // ---- Layers ---------------------------------------------------------------------------

    /// Names a layer. Names are unique; a name already used by another layer is refused.
    /// Defaults: 0 "Default", 1 "Borders", 2 "WormBody", 3 "WormHead", 4 "Pickups", 5 "UI".
    void SetLayerName(int layer, std::string_view name);
    /// Index of the layer with that name, or -1 when no layer has it. Never logs.
    int LayerIndex(std::string_view name) const;
    /// The layer's name; empty for unnamed layers and bad indexes.
    std::string LayerName(int layer) const;
    /// Symmetric collision matrix; all layers collide by default. Turning a pair of layers off
    /// ends their current contacts at once; turning it on lets overlapping pairs begin at the
    /// next Step.
    void SetLayersCollide(int a, int b, bool collide);
    bool LayersCollide(int a, int b) const;
    /// Gives `layer` a broadphase of square cells `cellSize` units wide instead of a tree, or a tree
    /// again with 0. A grid suits a layer of many small colliders that never pair among themselves
    /// (worm bodies): placing one costs the same however many there are. Cells should be a few times
    /// the layer's fat boxes. Pairs and contacts stay the same; only the order in which searches
    /// list what they find differs. Sizes outside 0.25..1024 (other than 0) are refused with a warning.
    void SetLayerGrid(int layer, float cellSize);
    /// The layer's cell size, or 0 for a tree.
    float LayerGridCell(int layer) const;
    /// Bit i set when `layer` collides with layer i.
    uint32_t LayerCollisionMask(int layer) const;

    // ---- Ignored pairs --------------------------------------------------------------------

    /// Makes a pair of colliders never touch (or touch again). Ignoring a pair in contact ends
    /// the contact at once (End events for both sides); un-ignoring a pair that still overlaps
    /// makes it begin again at the next Step. Ignores last until either collider is destroyed.
    void IgnorePair(ColliderId a, ColliderId b, bool ignore = true);
    bool IsPairIgnored(ColliderId a, ColliderId b) const;
    /// Makes room for `count` ignored partners of one collider, so that ignoring up to that many
    /// allocates nothing for its list.
    void ReserveIgnores(ColliderId id, std::size_t count);
    /// Makes room for `count` broadphase partners of one collider (a large trigger, or one that
    /// meets crowds), so that pairing with up to that many allocates nothing for its list.
    void ReservePartners(ColliderId id, std::size_t count);

    // ---- Step and delivery ----------------------------------------------------------------

    /// Re-tests every collider that moved or changed since the last Step against its broadphase
    /// pairs (colliders that left their fat box also search the tree for new pairs) and queues
    /// Begin events for new overlaps and End events for overlaps that stopped. The order is
    /// deterministic: colliders in the order they were first changed, the changed side first.
    /// Calls nothing back.
    /// @warning Refused (logged) while DeliverEvents runs.
    void Step();

    /// Calls `fn` for every queued event in order and empties the queue. Returns the number
    /// of events delivered; an empty handler is logged and keeps the queue. While it runs, `fn`
    /// may call any function of the server except Step and DeliverEvents (refused and logged):
    ///   - events queued meanwhile (End events from SetEnabled(false), Destroy, IgnorePair,
    ///     SetLayer) are delivered in the same call, after those already queued;
    ///   - a Begin event is skipped when its contact has ended since it was queued (either
    ///     collider disabled or destroyed, the pair ignored, its layers no longer colliding,
    ///     or the shapes separated at a later Step);
    ///   - a side gets an End only after it got the Begin: a contact whose Begin to that side
    ///     was skipped or not delivered yet ends silently for that side.
    /// So each side sees Begin and End strictly alternate per pair. A contact that begins and
    /// ends between two deliveries is reported to nobody.
    std::size_t DeliverEvents(ContactHandler fn);

    /// True while the pair is in contact (begun at a Step, not ended since).
    bool IsTouching(ColliderId a, ColliderId b) const;

    // ---- Queries --------------------------------------------------------------------------

    /// Replaces `out` with the enabled colliders on layers in `layerMask` whose shapes overlap
    /// the circle. Sees changes made since the last Step. Returns out.size().
    std::size_t OverlapCircle(Vec2 center, float radius, uint32_t layerMask,
                              std::vector<ColliderId>& out) const;
    /// Replaces `out` with the enabled colliders on layers in `layerMask` containing `point`.
    std::size_t OverlapPoint(Vec2 point, uint32_t layerMask, std::vector<ColliderId>& out) const;

    PhysicsStats Stats() const;

private:
    struct State;
    std::unique_ptr<State> S;
};

} // namespace Engine
