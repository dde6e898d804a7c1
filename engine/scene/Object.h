// Identity and weak references for everything the world can destroy.
//
// Every Object (game objects and components) owns a small life block. A Ref<T> shares that block, so
// once the object is really destroyed (end of frame, or DestroyImmediate) every Ref to it reads as
// null: the "missing" test is simply `if (!ref)`. Refs never keep an object alive.
//
// Refs that live inside components are remapped when a live hierarchy is copied with Instantiate:
// a Ref pointing inside the copied hierarchy points into the copy afterwards.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace Engine
{

class Object;

namespace Detail
{
struct LifeBlock
{
    Object* Ptr = nullptr;
};
class RefBase;
/// While a hierarchy is being copied, every Ref copy-constructed registers itself here for remapping.
struct CloneRecorder
{
    virtual void Record(RefBase* ref) = 0;
    virtual ~CloneRecorder() = default;
};
CloneRecorder*& ActiveCloneRecorder();
} // namespace Detail

class Object
{
public:
    Object();
    /// A copy is a new object: new identity and life block, same name.
    Object(const Object& other);
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    /// Unique for the run, never reused.
    uint64_t InstanceId() const { return Id; }
    /// True until the object is really destroyed (a queued Destroy keeps it alive to the end of the frame).
    bool IsAlive() const { return Life && Life->Ptr != nullptr; }
    /// True once Destroy has been called (also before the end of the frame).
    bool IsDestroyQueued() const { return bDestroyQueued; }

    virtual const std::string& GetName() const = 0;

    // internal: used by the world
    const std::shared_ptr<Detail::LifeBlock>& LifeBlockOf() const { return Life; }
    void MarkDestroyQueued() { bDestroyQueued = true; }
    void KillLife()
    {
        if (Life) Life->Ptr = nullptr;
    }

private:
    std::shared_ptr<Detail::LifeBlock> Life;
    uint64_t Id;
    bool bDestroyQueued = false;
};

namespace Detail
{
class RefBase
{
public:
    RefBase() = default;
    explicit RefBase(Object* o)
    {
        if (o)
        {
            Life = o->LifeBlockOf();
            Raw = o;
        }
    }
    RefBase(const RefBase& o) : Life(o.Life), Raw(o.Raw)
    {
        if (auto* rec = ActiveCloneRecorder()) rec->Record(this);
    }
    RefBase& operator=(const RefBase& o) = default;
    RefBase(RefBase&& o) noexcept = default;
    RefBase& operator=(RefBase&& o) noexcept = default;

    Object* GetObject() const { return (Life && Life->Ptr) ? Raw : nullptr; }
    /// A hint for loops over many handles: starts fetching what GetObject reads. Changes nothing.
    [[gnu::always_inline]] void PrefetchLife() const
    {
        if (Life) __builtin_prefetch(Life.get());
    }
    void ResetTo(Object* o)
    {
        if (o)
        {
            Life = o->LifeBlockOf();
            Raw = o;
        }
        else
        {
            Life.reset();
            Raw = nullptr;
        }
    }

protected:
    std::shared_ptr<LifeBlock> Life;
    Object* Raw = nullptr;
};
} // namespace Detail

/// A weak handle to a world object of type T (which must derive from Object).
template <typename T> class Ref : public Detail::RefBase
{
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : RefBase(ToObject(p)) {}
    template <typename U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& o) : RefBase(o)
    {
    }

    T* Get() const
    {
        Object* o = GetObject();
        if constexpr (std::is_base_of_v<Object, T>)
            return o ? static_cast<T*>(o) : nullptr;
        else
            return o ? dynamic_cast<T*>(o) : nullptr;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return GetObject() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    Ref& operator=(T* p)
    {
        ResetTo(ToObject(p));
        return *this;
    }
    Ref& operator=(std::nullptr_t)
    {
        ResetTo(nullptr);
        return *this;
    }

private:
    static Object* ToObject(T* p)
    {
        if constexpr (std::is_base_of_v<Object, T>)
            return p;
        else
            return dynamic_cast<Object*>(p);
    }
};

} // namespace Engine
