// Routines: C++20 coroutines owned by a component and resumed by the world on the main thread,
// once per frame after OnUpdate (see engine/scene/Component.h for the frame order).
//
//   Routine Blink() {
//       co_await Wait::Seconds(0.5f);                // game time (scaled)
//       co_await Wait::UnscaledSeconds(1.0f);        // real time, ignores the time scale
//       co_await Wait::NextFrame();
//       co_await Wait::Until([this] { return bReady; });
//       co_await someHttpHandle;                     // anything with ->Done() or .Done()
//       co_await ChildRoutine();                     // runs the child, resumes when it finishes
//   }
//   RoutineHandle h = StartRoutine(Blink());
//
// A routine starts at once and runs up to its first wait. Stopping (StopRoutine, StopAllRoutines,
// deactivating or destroying the owner's object) destroys the coroutine frame: locals are destroyed,
// nothing after the current wait runs.
//
// Coroutine frames come from per-thread free lists by size class (RoutineFrames), so a routine that
// is started again and again (a worm's routines at every revive) allocates nothing once warm.
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace Engine
{

/// The free lists that coroutine frames of Routine are taken from. Frames up to MaxPooledBytes are
/// rounded up to a multiple of Granule and kept on the list of their size when freed; larger ones
/// go to the global operator new. Lists belong to the thread that frees (routines run on the main
/// thread), and their blocks live until the thread ends.
struct RoutineFrames
{
    static constexpr std::size_t Granule = 64;
    static constexpr std::size_t MaxPooledBytes = 4096;
    static constexpr std::size_t Classes = MaxPooledBytes / Granule;

    static void* Take(std::size_t n)
    {
        const std::size_t c = ClassOf(n);
        if (c >= Classes) return ::operator new(n);
        Lists& l = Get();
        ++l.Live[c];
        if (Block* b = l.Head[c])
        {
            l.Head[c] = b->Next;
            --l.Free[c];
            return b;
        }
        return ::operator new((c + 1) * Granule);
    }
    /// For every size with frames alive now, spare frames up to half as many again (at least
    /// four), so that a burst of routines of the kinds running now takes no new memory.
    static void Prepare()
    {
        Lists& l = Get();
        for (std::size_t c = 0; c < Classes; ++c)
        {
            if (l.Live[c] == 0) continue;
            const std::size_t want = l.Live[c] / 2 + 4;
            while (l.Free[c] < want)
            {
                Block* b = static_cast<Block*>(::operator new((c + 1) * Granule));
                b->Next = l.Head[c];
                l.Head[c] = b;
                ++l.Free[c];
            }
        }
    }
    static void Give(void* p, std::size_t n) noexcept
    {
        if (!p) return;
        const std::size_t c = ClassOf(n);
        if (c >= Classes)
        {
            ::operator delete(p);
            return;
        }
        Lists& l = Get();
        Block* b = static_cast<Block*>(p);
        b->Next = l.Head[c];
        l.Head[c] = b;
        if (l.Live[c] > 0) --l.Live[c];
        ++l.Free[c];
    }

private:
    struct Block
    {
        Block* Next;
    };
    struct Lists
    {
        Block* Head[Classes] = {};
        std::size_t Live[Classes] = {}; ///< frames of the size handed out and not given back
        std::size_t Free[Classes] = {}; ///< frames of the size on the list
        Lists() = default;
        Lists(const Lists&) = delete;
        Lists& operator=(const Lists&) = delete;
        ~Lists()
        {
            for (Block*& h : Head)
                while (Block* b = h)
                {
                    h = b->Next;
                    ::operator delete(b);
                }
        }
    };
    static std::size_t ClassOf(std::size_t n) { return n == 0 ? 0 : (n - 1) / Granule; }
    static Lists& Get()
    {
        thread_local Lists lists;
        return lists;
    }
};

struct RoutineHandle
{
    uint64_t Id = 0;
    explicit operator bool() const { return Id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

/// What a suspended routine waits for; evaluated by the scheduler each frame.
struct WaitState
{
    enum class Kind : uint8_t
    {
        None,
        NextFrame,
        GameTime,     ///< until Time::TimeSinceStart() >= Until
        UnscaledTime, ///< until Time::UnscaledTimeSinceStart() >= Until
        Predicate,
        Child
    };
    Kind What = Kind::None;
    double UntilTime = 0;
    std::function<bool()> Pred;
    uint64_t ChildId = 0;
};

class Routine
{
public:
    struct promise_type
    {
        WaitState Wait;
        uint64_t Id = 0; ///< set by the scheduler when started

        static void* operator new(std::size_t n) { return RoutineFrames::Take(n); }
        static void operator delete(void* p, std::size_t n) noexcept { RoutineFrames::Give(p, n); }

        Routine get_return_object()
        {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        template <typename A> decltype(auto) await_transform(A&& a);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : H(h) {}
    Routine(Routine&& o) noexcept : H(std::exchange(o.H, {})) {}
    Routine& operator=(Routine&& o) noexcept
    {
        if (this != &o)
        {
            if (H) H.destroy();
            H = std::exchange(o.H, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine()
    {
        if (H) H.destroy();
    }

    /// Hands the coroutine over to the scheduler.
    Handle Release() { return std::exchange(H, {}); }
    bool Valid() const { return static_cast<bool>(H); }

private:
    Handle H;
};

/// Awaitables. Each sets the routine's wait state; the scheduler resumes it when the wait is over.
namespace Wait
{
struct Seconds
{
    float Value;
    explicit Seconds(float s) : Value(s) {}
};
struct UnscaledSeconds
{
    float Value;
    explicit UnscaledSeconds(float s) : Value(s) {}
};
struct NextFrame
{
};
struct Until
{
    std::function<bool()> Pred;
    explicit Until(std::function<bool()> p) : Pred(std::move(p)) {}
};
/// Waits while the predicate holds.
inline Until While(std::function<bool()> p)
{
    return Until([p = std::move(p)] { return !p(); });
}
} // namespace Wait

namespace Detail
{
double GameTimeNow();
double UnscaledTimeNow();
/// Starts `child` under the routine `parentId`'s owner; returns the child's id (0 if it finished at once).
uint64_t StartChildRoutine(uint64_t parentId, Routine child);

struct WaitAwaiter
{
    WaitState* Slot;
    WaitState State;
    bool Ready = false;
    bool await_ready() const noexcept { return Ready; }
    void await_suspend(std::coroutine_handle<>) { *Slot = std::move(State); }
    void await_resume() const noexcept {}
};

template <typename T>
concept HasDoneArrow = requires(T t)
{
    {
        t->Done()
        } -> std::convertible_to<bool>;
};
template <typename T>
concept HasDoneDot = requires(T t)
{
    {
        t.Done()
        } -> std::convertible_to<bool>;
};
} // namespace Detail

template <typename A> decltype(auto) Routine::promise_type::await_transform(A&& a)
{
    using T = std::remove_cvref_t<A>;
    WaitState s;
    bool ready = false;
    if constexpr (std::is_same_v<T, Wait::Seconds>)
    {
        s.What = WaitState::Kind::GameTime;
        s.UntilTime = Detail::GameTimeNow() + a.Value;
    }
    else if constexpr (std::is_same_v<T, Wait::UnscaledSeconds>)
    {
        s.What = WaitState::Kind::UnscaledTime;
        s.UntilTime = Detail::UnscaledTimeNow() + a.Value;
    }
    else if constexpr (std::is_same_v<T, Wait::NextFrame>)
    {
        s.What = WaitState::Kind::NextFrame;
    }
    else if constexpr (std::is_same_v<T, Wait::Until>)
    {
        ready = a.Pred ? a.Pred() : true;
        s.What = WaitState::Kind::Predicate;
        s.Pred = std::move(a.Pred);
    }
    else if constexpr (std::is_same_v<T, Routine>)
    {
        uint64_t child = Detail::StartChildRoutine(Id, std::move(a));
        ready = child == 0;
        s.What = WaitState::Kind::Child;
        s.ChildId = child;
    }
    else if constexpr (Detail::HasDoneArrow<T>)
    {
        auto h = a; // keep the operation alive while waiting
        ready = !h || h->Done();
        s.What = WaitState::Kind::Predicate;
        s.Pred = [h] { return !h || h->Done(); };
    }
    else if constexpr (Detail::HasDoneDot<T>)
    {
        auto h = a;
        ready = h.Done();
        s.What = WaitState::Kind::Predicate;
        s.Pred = [h] { return h.Done(); };
    }
    else
    {
        static_assert(sizeof(T) == 0, "cannot co_await this type in a Routine");
    }
    return Detail::WaitAwaiter{&Wait, std::move(s), ready};
}

} // namespace Engine
