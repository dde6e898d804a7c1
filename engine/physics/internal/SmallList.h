// Internal to the physics server; promises nothing to other rooms.
//
// A list of slot numbers that keeps its first N entries inside the collider record, so that a
// collider with few partners or ignores never touches the heap. Past N it moves to a heap block
// that grows by doubling and is kept when the list shrinks.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace Engine::PhysicsInternal
{

template <std::size_t N> class SmallList
{
public:
    SmallList() = default;
    SmallList(const SmallList&) = delete;
    SmallList& operator=(const SmallList&) = delete;
    SmallList(SmallList&& o) noexcept { *this = std::move(o); }
    SmallList& operator=(SmallList&& o) noexcept
    {
        if (this == &o) return *this;
        Heap = std::move(o.Heap);
        Capacity = o.Capacity;
        Count = o.Count;
        std::copy(o.Inline, o.Inline + N, Inline);
        o.Capacity = N;
        o.Count = 0;
        return *this;
    }

    std::size_t size() const { return Count; }
    bool empty() const { return Count == 0; }
    uint32_t* begin() { return Data(); }
    uint32_t* end() { return Data() + Count; }
    const uint32_t* begin() const { return Data(); }
    const uint32_t* end() const { return Data() + Count; }
    uint32_t& operator[](std::size_t i) { return Data()[i]; }
    uint32_t operator[](std::size_t i) const { return Data()[i]; }
    uint32_t back() const { return Data()[Count - 1]; }
    void pop_back() { --Count; }
    void clear() { Count = 0; }
    void push_back(uint32_t v)
    {
        if (Count == Capacity) Grow();
        Data()[Count++] = v;
    }
    /// Room for `n` entries (never shrinks).
    void reserve(std::size_t n)
    {
        if (n > Capacity) MoveTo(n);
    }

private:
    uint32_t* Data() { return Heap ? Heap.get() : Inline; }
    const uint32_t* Data() const { return Heap ? Heap.get() : Inline; }
    void Grow() { MoveTo(Capacity * 2); }
    void MoveTo(std::size_t bigger)
    {
        std::unique_ptr<uint32_t[]> block(new uint32_t[bigger]);
        std::copy(Data(), Data() + Count, block.get());
        Heap = std::move(block);
        Capacity = bigger;
    }

    uint32_t Inline[N] = {};
    std::unique_ptr<uint32_t[]> Heap;
    std::size_t Capacity = N;
    std::size_t Count = 0;
};

} // namespace Engine::PhysicsInternal
