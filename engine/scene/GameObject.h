// Game objects: a name, a tag, a layer, an active flag, a Transform and components.
// The world owns every game object; code holds raw pointers only for the duration of a call and
// Ref<GameObject> / Ref<Component> across frames.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace Engine
{

// Aligned to a cache line: the layer, the active flags and the transform's hot values (parent
// link, stamp, local position, rotation and scale) fill the object's second line exactly, so the
// loops over many objects (the worm's following step, the colliders' pushes) touch one line each.
class alignas(64) GameObject final : public Object, public PoolAllocated<GameObject>
{
public:
    /// Makes a new active object in the active scene (under `parent` when given).
    static GameObject* Create(std::string_view name = "GameObject", Transform* parent = nullptr);
    /// First active object with this name in the loaded scenes, or null.
    static GameObject* Find(std::string_view name);
    /// First active object with this tag, or null; all of them with FindAllWithTag.
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindAllWithTag(std::string_view tag);

    ~GameObject() override;

    const std::string& GetName() const override { return Name; }
    void SetName(std::string_view n) { Name = n; }
    const std::string& Tag() const { return TagName; }
    void SetTag(std::string_view t) { TagName = t; }
    bool CompareTag(std::string_view t) const { return TagName == t; }
    /// Layer index 0..31 (names live in the physics layer table).
    int Layer() const { return LayerIndex; }
    void SetLayer(int layer);
    /// Sets the layer by name; an unknown name logs an error and keeps the layer.
    void SetLayer(std::string_view layerName);

    Transform& GetTransform() { return T; }
    const Transform& GetTransform() const { return T; }

    bool ActiveSelf() const { return bActiveSelf; }
    bool ActiveInHierarchy() const { return bActiveInHierarchy; }
    /// Activating calls OnCreate (first time) and OnEnable on the hierarchy's enabled components;
    /// deactivating calls OnDisable and stops their routines.
    void SetActive(bool active);

    /// Adds a component. Its OnCreate/OnEnable run at once when the object is active (after the build
    /// when a scene or template is being built).
    template <typename T, typename... A> T* AddComponent(A&&... args)
    {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    template <typename T> T* GetComponent() const
    {
        for (auto& c : Components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->bDestroyCalled) return t;
        return nullptr;
    }
    template <typename T> void GetComponents(std::vector<T*>& out) const
    {
        for (auto& c : Components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->bDestroyCalled) out.push_back(t);
    }
    /// This object first, then children depth-first. Inactive objects are skipped unless asked.
    template <typename T> T* GetComponentInChildren(bool includeInactive = false) const
    {
        if (!includeInactive && !bActiveInHierarchy) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (Transform* c : T_Children())
            if (auto* t = c->GetGameObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <typename T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const
    {
        if (!includeInactive && !bActiveInHierarchy) return;
        GetComponents<T>(out);
        for (Transform* c : T_Children()) c->GetGameObject().GetComponentsInChildren<T>(out, includeInactive);
    }
    /// This object first, then its parents.
    template <typename T> T* GetComponentInParent() const
    {
        for (const GameObject* g = this; g;
             g = g->T.Parent() ? &g->T.Parent()->GetGameObject() : nullptr)
            if (auto* t = g->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& GetComponents() const { return Components; }

    // internal, driven by the world
    void Attach(std::unique_ptr<Component> c);
    void RefreshActiveInHierarchy(bool parentActive);

    // Members in memory order. The base takes 40 bytes, so the components end the first line.
    std::vector<std::unique_ptr<Component>> Components;

private:
    friend class World;
    GameObject();
    const std::vector<Transform*>& T_Children() const { return T.GetChildren(); }

    // The second line: 8 bytes of layer and flags, then the transform's 56 hot bytes.
    int LayerIndex = 0;
    bool bActiveSelf = true;
    bool bActiveInHierarchy = true;
    Transform T;

public:
    int SceneIndex = 0; ///< which loaded scene holds it; 0 = survives scene changes
    int RegistrySlot = -1;
    bool bDontDestroyOnLoad = false;
    bool bDestroyFinished = false;

private:
    std::string Name;
    std::string TagName = "Untagged";
};

// Asked every frame by every update and event: inline.
inline Transform& Component::GetTransform() const
{
    return Owner->GetTransform();
}
inline bool Component::IsActiveAndEnabled() const
{
    return bEnabled && Owner && Owner->ActiveInHierarchy() && !bDestroyCalled;
}

template <typename T> T* Component::GetComponent() const { return Owner->GetComponent<T>(); }
template <typename T> T* Component::GetComponentInChildren(bool includeInactive) const
{
    return Owner->GetComponentInChildren<T>(includeInactive);
}
template <typename T> T* Component::GetComponentInParent() const { return Owner->GetComponentInParent<T>(); }

} // namespace Engine
