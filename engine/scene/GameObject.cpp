/*
 * Connects a single game object to the world that holds it. Creation, look-ups and activation
 * changes are passed on to World::Get(), and a new component is reported there once it is stored.
 * The look-ups skip inactive objects and those queued for destruction. SetActive writes the
 * object's own flag only; the world works out the effective flag and runs the hooks down the
 * subtree.
 */
#include "engine/scene/GameObject.h"

#include "engine/components/Collider2D.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"

namespace Engine
{

GameObject::GameObject() : T(*this) {}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string_view name, Transform* parent)
{
    return World::Get().NewObject(name, parent);
}

GameObject* GameObject::Find(std::string_view name)
{
    GameObject* found = nullptr;
    World::Get().ForEachObject([&](GameObject& g) {
        // The callback has no way to end the walk, so `!found` keeps the first match.
        if (!found && g.ActiveInHierarchy() && !g.IsDestroyQueued() && g.GetName() == name) found = &g;
    });
    return found;
}

GameObject* GameObject::FindWithTag(std::string_view tag)
{
    GameObject* found = nullptr;
    World::Get().ForEachObject([&](GameObject& g) {
        if (!found && g.ActiveInHierarchy() && !g.IsDestroyQueued() && g.TagName == tag) found = &g;
    });
    return found;
}

std::vector<GameObject*> GameObject::FindAllWithTag(std::string_view tag)
{
    std::vector<GameObject*> all;
    World::Get().ForEachObject([&](GameObject& g) {
        if (g.ActiveInHierarchy() && !g.IsDestroyQueued() && g.TagName == tag) all.push_back(&g);
    });
    return all;
}

void GameObject::SetLayer(int layer)
{
    if (layer < 0 || layer > 31)
    {
        Log::Error("Layer index out of range 0..31", Name);
        return;
    }
    LayerIndex = layer;
}

void GameObject::SetLayer(std::string_view layerName)
{
    int i = Physics2D::NameToLayer(layerName);
    if (i < 0)
    {
        Log::Error("Unknown layer '" + std::string(layerName) + "'", Name);
        return;
    }
    LayerIndex = i;
}

void GameObject::SetActive(bool active)
{
    if (bActiveSelf == active) return;
    bActiveSelf = active;
    // A root has no parent that could switch it off, so it counts as having an active one.
    bool parentActive = T.Parent() ? T.Parent()->GetGameObject().ActiveInHierarchy() : true;
    RefreshActiveInHierarchy(parentActive);
}

void GameObject::RefreshActiveInHierarchy(bool parentActive)
{
    bool now = parentActive && bActiveSelf;
    // Switching on an object under an inactive parent ends here: false && true is still false, so
    // no hook runs.
    if (now == bActiveInHierarchy) return;
    World::Get().OnActiveChanged(*this);
}

void GameObject::Attach(std::unique_ptr<Component> c)
{
    Component* raw = c.get();
    // Owner must be set before OnAttached, which reads it and may run OnCreate at once.
    raw->Owner = this;
    Components.push_back(std::move(c));
    World::Get().OnAttached(raw);
}

} // namespace Engine
