// Multicast events and single-listener callbacks.
//
// Event<Args...> keeps listeners in subscription order. A listener is identified by its target and
// operation (an object and one of its member functions, or a free function), or by a token for
// lambdas. Remove takes away one subscription of that same identity (the latest added); removing one
// that is not there does nothing. Raise calls the listeners present when it starts; a listener may
// add or remove listeners (also itself) while the event is raised: removed ones are not called any
// more, added ones are called from the next raise on.
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

namespace Engine
{

/// Identity of a lambda subscription; obtain one with EventToken::Make().
struct EventToken
{
    uint64_t Value = 0;
    static EventToken Make()
    {
        static uint64_t next = 1;
        return {next++};
    }
    explicit operator bool() const { return Value != 0; }
    bool operator==(const EventToken&) const = default;
};

template <typename... Args> class Event
{
public:
    Event() = default;
    /// Copies of an object never inherit its listeners.
    Event(const Event&) {}
    Event& operator=(const Event&) { return *this; }
    Event(Event&& o) noexcept : Entries(std::move(o.Entries)) {}
    Event& operator=(Event&& o) noexcept
    {
        Entries = std::move(o.Entries);
        return *this;
    }

    /// Subscribes `target->fn`.
    template <typename T, typename R> void Add(T* target, R (T::*fn)(Args...))
    {
        // Called through a plain function pointer: a member subscription never allocates.
        Entries.push_back({MakeKey(target, fn), &MemberThunk<T, R>, {}, true});
    }
    /// Removes one subscription of `target->fn` (the latest added).
    template <typename T, typename R> void Remove(T* target, R (T::*fn)(Args...))
    {
        RemoveKey(MakeKey(target, fn));
    }

    /// Subscribes a free function.
    void Add(void (*fn)(Args...))
    {
        Key k{};
        k.Target = nullptr;
        std::memcpy(k.Fn, &fn, sizeof(fn));
        Entries.push_back({k, &FreeThunk, {}, true});
    }
    void Remove(void (*fn)(Args...))
    {
        Key k{};
        std::memcpy(k.Fn, &fn, sizeof(fn));
        RemoveKey(k);
    }

    /// Subscribes a lambda under `token`; remove it with Remove(token).
    void Add(EventToken token, std::function<void(Args...)> fn)
    {
        Key k{};
        k.Token = token.Value;
        Entries.push_back({k, nullptr, std::move(fn), true});
    }
    void Remove(EventToken token)
    {
        Key k{};
        k.Token = token.Value;
        RemoveKey(k);
    }

    /// Removes every subscription whose target is `target`.
    void RemoveTarget(const void* target)
    {
        for (auto& e : Entries)
            if (e.Alive && e.K.Target == target && target) e.Alive = false;
        Compact();
    }
    void Clear()
    {
        for (auto& e : Entries)
            e.Alive = false;
        Compact();
    }

    /// True when at least one listener is subscribed.
    bool HasListeners() const
    {
        for (auto& e : Entries)
            if (e.Alive) return true;
        return false;
    }
    int ListenerCount() const
    {
        int n = 0;
        for (auto& e : Entries)
            n += e.Alive;
        return n;
    }
    explicit operator bool() const { return HasListeners(); }

    /// Calls every listener in order. Does nothing without listeners.
    void Raise(Args... args)
    {
        if (Entries.empty()) return;
        ++Depth;
        const std::size_t n = Entries.size();
        for (std::size_t i = 0; i < n; ++i)
        {
            if (!Entries[i].Alive) continue;
            // A deque keeps entries in place when a listener adds more, so no copy is needed;
            // removed entries are only marked until the outermost raise ends.
            Entry& e = Entries[i];
            if (e.Thunk)
            {
                const Key k = e.K;
                e.Thunk(k, args...);
            }
            else
                e.Fn(args...);
        }
        --Depth;
        Compact();
    }
    void operator()(Args... args) { Raise(args...); }

private:
    struct Key
    {
        const void* Target = nullptr;
        alignas(8) unsigned char Fn[16] = {};
        uint64_t Token = 0;
        bool operator==(const Key& o) const
        {
            return Target == o.Target && Token == o.Token && std::memcmp(Fn, o.Fn, sizeof(Fn)) == 0;
        }
    };
    struct Entry
    {
        Key K;
        void (*Thunk)(const Key&, Args...) = nullptr; ///< member and free functions, called with K
        std::function<void(Args...)> Fn;              ///< lambdas subscribed under a token
        bool Alive = true;
    };

    template <typename T, typename R> static void MemberThunk(const Key& k, Args... a)
    {
        R (T::*fn)(Args...);
        std::memcpy(&fn, k.Fn, sizeof(fn));
        (static_cast<T*>(const_cast<void*>(k.Target))->*fn)(std::forward<Args>(a)...);
    }
    static void FreeThunk(const Key& k, Args... a)
    {
        void (*fn)(Args...);
        std::memcpy(&fn, k.Fn, sizeof(fn));
        fn(std::forward<Args>(a)...);
    }

    template <typename T, typename R> static Key MakeKey(T* target, R (T::*fn)(Args...))
    {
        static_assert(sizeof(fn) <= 16, "member function pointer too large");
        Key k{};
        k.Target = target;
        std::memcpy(k.Fn, &fn, sizeof(fn));
        return k;
    }
    void RemoveKey(const Key& k)
    {
        for (std::size_t i = Entries.size(); i-- > 0;)
            if (Entries[i].Alive && Entries[i].K == k)
            {
                Entries[i].Alive = false;
                break;
            }
        Compact();
    }
    void Compact()
    {
        if (Depth > 0) return;
        std::erase_if(Entries, [](const Entry& e) { return !e.Alive; });
    }

    std::deque<Entry> Entries;
    int Depth = 0;
};

/// A single-listener callback: setting replaces the listener. Calling with none set does nothing.
template <typename... Args> class Callback
{
public:
    void Set(std::function<void(Args...)> fn) { Fn = std::move(fn); }
    void Reset() { Fn = nullptr; }
    bool IsSet() const { return static_cast<bool>(Fn); }
    void operator()(Args... args) const
    {
        if (Fn) Fn(args...);
    }

private:
    std::function<void(Args...)> Fn;
};

} // namespace Engine
