// Internal to the physics server; promises nothing to other rooms.
//
// A list of slot numbers that keeps its first N entries inside the collider record, so that a
// collider with few partners or ignores never touches the heap. Past N it moves to a block taken
// from the server's BlockStore, which keeps every block it ever made: a list that empties out again
// gives its block back for the next crowded collider, so steady play stops allocating once the
// store holds as many blocks as are ever in use at once.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Engine::PhysicsInternal
{

/// Blocks of slot numbers in power-of-two sizes from MinCapacity up, made once and reused.
class BlockStore
{
public:
    static constexpr uint32_t MinCapacity = 8;

    /// The capacity a block must have to hold `n` entries.
    static uint32_t CapacityFor(std::size_t n)
    {
        return std::bit_ceil(static_cast<uint32_t>(std::max<std::size_t>(n, MinCapacity)));
    }

    /// A block of exactly `capacity` entries (a value CapacityFor gave); allocates only when no block
    /// of that size is free.
    uint32_t* Take(uint32_t capacity)
    {
        auto& free = Free[ClassOf(capacity)];
        if (!free.empty())
        {
            uint32_t* block = free.back();
            free.pop_back();
            return block;
        }
        return Make(capacity);
    }
    void Give(uint32_t* block, uint32_t capacity) { Free[ClassOf(capacity)].push_back(block); }

    /// Makes blocks of `capacity` entries until at least `count` of that size exist, so that as many
    /// lists can outgrow their records without allocating.
    void Reserve(uint32_t capacity, std::size_t count)
    {
        if (Made[ClassOf(capacity)] < count) Owned.reserve(Owned.size() + count - Made[ClassOf(capacity)]);
        while (Made[ClassOf(capacity)] < count)
            Free[ClassOf(capacity)].push_back(Make(capacity));
    }

private:
    static std::size_t ClassOf(uint32_t capacity)
    {
        return static_cast<std::size_t>(std::countr_zero(capacity));
    }
    uint32_t* Make(uint32_t capacity)
    {
        Owned.push_back(std::make_unique<uint32_t[]>(capacity));
        // A block given back never needs room the free list lacks; the room grows in steps.
        auto& free = Free[ClassOf(capacity)];
        if (++Made[ClassOf(capacity)] > free.capacity())
            free.reserve(std::max<std::size_t>(16, 2 * free.capacity()));
        return Owned.back().get();
    }

    std::vector<std::unique_ptr<uint32_t[]>> Owned;
    std::array<std::vector<uint32_t*>, 32> Free;
    std::array<std::size_t, 32> Made{};
};

template <std::size_t N> class SmallList
{
    static_assert(N >= 2 && N < BlockStore::MinCapacity);

public:
    SmallList() = default;
    SmallList(const SmallList&) = delete;
    SmallList& operator=(const SmallList&) = delete;
    SmallList(SmallList&& o) noexcept { *this = std::move(o); }
    SmallList& operator=(SmallList&& o) noexcept
    {
        if (this == &o) return *this;
        Block = o.Block;
        Capacity = o.Capacity;
        Count = o.Count;
        bPinned = o.bPinned;
        std::copy(o.Inline, o.Inline + N, Inline);
        o.Block = nullptr;
        o.Capacity = N;
        o.Count = 0;
        o.bPinned = false;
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
    void push_back(uint32_t v, BlockStore& store)
    {
        if (Count == Capacity) MoveTo(BlockStore::CapacityFor(std::size_t(Count) + 1), store);
        Data()[Count++] = v;
    }
    /// Removes the last entry. A block list down to half its record's room moves back into the
    /// record and gives its block back, unless reserve pinned it.
    void pop_back(BlockStore& store)
    {
        --Count;
        if (Block && !bPinned && Count <= N / 2)
        {
            std::copy(Block, Block + Count, Inline);
            store.Give(Block, Capacity);
            Block = nullptr;
            Capacity = N;
        }
    }
    /// Room for `n` entries, kept however short the list gets until release.
    void reserve(std::size_t n, BlockStore& store)
    {
        if (n > Capacity) MoveTo(BlockStore::CapacityFor(n), store);
        bPinned = Block != nullptr;
    }
    /// Empties the list and gives its block back.
    void release(BlockStore& store)
    {
        Count = 0;
        bPinned = false;
        if (!Block) return;
        store.Give(Block, Capacity);
        Block = nullptr;
        Capacity = N;
    }

private:
    uint32_t* Data() { return Block ? Block : Inline; }
    const uint32_t* Data() const { return Block ? Block : Inline; }
    void MoveTo(uint32_t bigger, BlockStore& store)
    {
        uint32_t* block = store.Take(bigger);
        std::copy(Data(), Data() + Count, block);
        if (Block) store.Give(Block, Capacity);
        Block = block;
        Capacity = bigger;
    }

    uint32_t Inline[N] = {};
    uint32_t* Block = nullptr; ///< not owned: the store's, while the list holds more than N
    uint32_t Capacity = N;
    uint32_t Count = 0;
    bool bPinned = false;
};

} // namespace Engine::PhysicsInternal
