/*
 * Works out world position, rotation and scale on demand by walking the parent links, and turns
 * world values back into local ones; no world value is stored. Changes made here to the local
 * values or the parent are stamped through Touch, so readers can detect them. SetParent updates
 * both ends of the link before the game object refreshes its active state.
 */
#include "engine/scene/Transform.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace Engine
{

Vec3 Transform::Position() const
{
    if (!ParentT) return LocalPos;
    return ParentT->TransformPoint(LocalPos);
}

void Transform::SetPosition(Vec3 p)
{
    LocalPos = ParentT ? ParentT->InverseTransformPoint(p) : p;
    Touch();
}

Quat Transform::Rotation() const
{
    Quat q = LocalRot;
    // Parents multiply from the left: for c under p under root r the result is r * p * c.
    for (const Transform* t = ParentT; t; t = t->ParentT)
        q = t->LocalRot * q;
    return q;
}

void Transform::SetRotation(Quat q)
{
    // World is parent * local, so local is inverse(parent) * world. Normalizing keeps rounding
    // errors from building up.
    LocalRot = ParentT ? (ParentT->Rotation().Inverse() * q).Normalized() : q.Normalized();
    Touch();
}

Vec3 Transform::LossyScale() const
{
    Vec3 s = LocalScl;
    for (const Transform* t = ParentT; t; t = t->ParentT)
        s = Vec3::Scale(s, t->LocalScl);
    return s;
}

void Transform::SetUp(Vec3 dir)
{
    Vec2 d = dir.XY();
    // A zero direction has no angle; the rotation stays as it is.
    if (d.IsZero()) return;
    SetRotation(Quat::LookUp(d));
}

Vec3 Transform::TransformPoint(Vec3 local) const
{
    // Scale, then rotate, then move: (1,0,0) with scale 2, no rotation and position (5,0,0) gives
    // (7,0,0).
    Vec3 p = LocalPos + LocalRot.Rotate(Vec3::Scale(local, LocalScl));
    return ParentT ? ParentT->TransformPoint(p) : p;
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const
{
    // Undoes TransformPoint in reverse, so the outermost parent is taken off first.
    Vec3 p = ParentT ? ParentT->InverseTransformPoint(world) : world;
    p = LocalRot.Inverse().Rotate(p - LocalPos);
    // An axis scaled to 0 cannot be undone; it gives 0 instead of infinity or NaN.
    auto safeDiv = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    return {safeDiv(p.X, LocalScl.X), safeDiv(p.Y, LocalScl.Y), safeDiv(p.Z, LocalScl.Z)};
}

bool Transform::IsChildOf(const Transform* ancestor) const
{
    for (const Transform* t = this; t; t = t->ParentT)
        if (t == ancestor) return true;
    return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays)
{
    if (parent == ParentT) return;
    // IsChildOf also accepts the transform itself, so parenting to itself is refused too.
    if (parent && parent->IsChildOf(this))
    {
        Log::Error("Cannot parent a transform under its own child", Owner->GetName());
        return;
    }
    Vec3 wp{};
    Quat wr{};
    Vec3 ws{};
    // The world values must be read while the old parent is still linked.
    if (worldPositionStays)
    {
        wp = Position();
        wr = Rotation();
        ws = LossyScale();
    }
    if (ParentT) std::erase(ParentT->Children, this);
    ParentT = parent;
    Touch();
    if (parent)
    {
        parent->Children.push_back(this);
        if (!Owner->bDontDestroyOnLoad || !parent->Owner->bDontDestroyOnLoad)
        {
            // A child belongs to its parent's scene.
            Owner->SceneIndex = parent->Owner->SceneIndex;
            Owner->bDontDestroyOnLoad = parent->Owner->bDontDestroyOnLoad;
        }
    }
    if (worldPositionStays)
    {
        Vec3 ps = parent ? parent->LossyScale() : Vec3::One();
        auto safeDiv = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
        // World scale 6 under a parent of scale 2 becomes local scale 3.
        LocalScl = {safeDiv(ws.X, ps.X), safeDiv(ws.Y, ps.Y), safeDiv(ws.Z, ps.Z)};
        SetRotation(wr);
        SetPosition(wp);
    }
    Owner->RefreshActiveInHierarchy(parent ? parent->Owner->ActiveInHierarchy() : true);
}

Transform* Transform::GetChild(int index) const
{
    if (index < 0 || index >= ChildCount())
    {
        Log::Error("Transform child out of bounds", Owner->GetName());
        return nullptr;
    }
    return Children[static_cast<size_t>(index)];
}

int Transform::SiblingIndex() const
{
    if (!ParentT) return -1;
    auto it = std::find(ParentT->Children.begin(), ParentT->Children.end(), this);
    return static_cast<int>(it - ParentT->Children.begin());
}

void Transform::SetSiblingIndex(int index)
{
    if (!ParentT) return;
    auto& v = ParentT->Children;
    std::erase(v, this);
    // This transform is already out of the list, so size() is a valid position and means last.
    index = std::clamp(index, 0, static_cast<int>(v.size()));
    v.insert(v.begin() + index, this);
}

void Transform::SetAsLastSibling()
{
    if (ParentT) SetSiblingIndex(ParentT->ChildCount());
}

Transform* Transform::Find(std::string_view name) const
{
    // Direct children are compared before any deeper search, so a direct child wins over a deeper
    // one.
    for (Transform* c : Children)
        if (c->Owner->GetName() == name) return c;
    for (Transform* c : Children)
        if (Transform* t = c->Find(name)) return t;
    return nullptr;
}

} // namespace Engine
