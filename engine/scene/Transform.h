// Position, rotation and scale of a game object, and its place in the hierarchy.
// A Transform lives inside its GameObject; parents never own children (the world owns every object),
// but destroying a parent destroys its children, and a child's world values follow its parent.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"

namespace Engine
{

class GameObject;

class Transform
{
public:
    explicit Transform(GameObject& owner) : Owner(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& GetGameObject() const { return *Owner; }

    // Local values (relative to the parent).
    Vec3 LocalPosition() const { return LocalPos; }
    void SetLocalPosition(Vec3 p)
    {
        LocalPos = p;
        Touch();
    }
    Quat LocalRotation() const { return LocalRot; }
    void SetLocalRotation(Quat q)
    {
        LocalRot = q;
        Touch();
    }
    Vec3 LocalScale() const { return LocalScl; }
    void SetLocalScale(Vec3 s)
    {
        LocalScl = s;
        Touch();
    }

    // World values.
    Vec3 Position() const;
    void SetPosition(Vec3 p);
    Quat Rotation() const;
    void SetRotation(Quat q);
    /// Product of the scales up the hierarchy (exact while rotations are about Z only).
    Vec3 LossyScale() const;

    /// World direction of the local +Y axis.
    Vec3 Up() const { return Rotation().Rotate(Vec3::Up()); }
    /// Turns about Z so that the local +Y axis points along `dir` (x, y used).
    void SetUp(Vec3 dir);
    Vec3 Right() const { return Rotation().Rotate(Vec3::Right()); }
    /// Angle of the world rotation about Z in degrees.
    float ZAngle() const { return Rotation().ZDegrees(); }

    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;

    // Hierarchy.
    Transform* Parent() const { return ParentT; }
    /// Re-parents (nullptr = root). With `worldPositionStays` the world position, rotation and scale
    /// are kept; otherwise the local values are. A cycle is refused with an error.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int ChildCount() const { return static_cast<int>(Children.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& GetChildren() const { return Children; }
    /// Index among the parent's children (or among the roots: -1 there).
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform* ancestor) const;
    /// Direct or deeper child with this name, or null.
    Transform* Find(std::string_view name) const;

    /// A hint for loops over many transforms: starts fetching the parent link, the change stamp and
    /// the local position, rotation and scale (one cache line) for writing. Changes nothing.
    [[gnu::always_inline]] void PrefetchLocal() const { __builtin_prefetch(&ParentT, 1); }
    /// The same for what a collider's push reads besides: the scale, and the object's layer, which
    /// sits just before the transform in the same line.
    [[gnu::always_inline]] void PrefetchForPush() const
    {
        __builtin_prefetch(reinterpret_cast<const char*>(this) - 8);
    }

    // Change stamps.
    /// Every change of a transform's local values or parent (even to the same values) takes the next
    /// number of one counter shared by all transforms, so stamps only grow.
    uint64_t LocalChangeStamp() const { return Stamp; }
    /// The newest stamp on the way to the root: it differs from a value read earlier whenever this
    /// transform's world values may have changed since (its own change or any ancestor's).
    uint64_t WorldChangeStamp() const
    {
        uint64_t s = Stamp;
        for (const Transform* t = ParentT; t; t = t->ParentT)
            s = s > t->Stamp ? s : t->Stamp;
        return s;
    }

private:
    friend class GameObject;
    friend class World;
    void Touch() { Stamp = ++ChangeCounter; }
    static inline uint64_t ChangeCounter = 0;
    // The parent link, the stamp and the local values first and side by side (56 bytes): loops
    // over many objects read and write them together, and the game object places them in one cache
    // line with its layer and active flags.
    Transform* ParentT = nullptr;
    uint64_t Stamp = 0;
    Vec3 LocalPos{};
    Quat LocalRot = Quat::Identity();
    Vec3 LocalScl = Vec3::One();
    GameObject* Owner;
    std::vector<Transform*> Children;
};

} // namespace Engine
