// Internal to the physics server; promises nothing to other rooms.
//
// An open-addressing hash map from an unordered pair of collider slots to a small value.
// Linear probing with backward-shift deletion, so erasing leaves no tombstones and a map whose
// size stays bounded never allocates again: contacts that begin and end every frame cost no
// heap traffic once the table has grown to fit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Engine::PhysicsInternal
{

template <typename V> class PairMap
{
public:
    /// The key of the pair {a, b}; the same for {b, a}. Slots never pair with themselves, so
    /// the all-ones key is free to mark empty buckets.
    static constexpr uint64_t Key(uint32_t a, uint32_t b)
    {
        return a < b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a;
    }

    std::size_t Size() const { return Count; }

    V* Find(uint64_t key)
    {
        if (Count == 0) return nullptr;
        for (std::size_t i = Home(key);; i = (i + 1) & Mask)
        {
            if (Buckets[i].Key == key) return &Buckets[i].Value;
            if (Buckets[i].Key == Empty) return nullptr;
        }
    }
    const V* Find(uint64_t key) const { return const_cast<PairMap*>(this)->Find(key); }
    bool Contains(uint64_t key) const { return Find(key) != nullptr; }

    /// Inserts or overwrites.
    V& Insert(uint64_t key, V value)
    {
        if ((Count + 1) * 2 > Buckets.size()) Grow();
        std::size_t i = Home(key);
        for (; Buckets[i].Key != Empty; i = (i + 1) & Mask)
            if (Buckets[i].Key == key)
            {
                Buckets[i].Value = std::move(value);
                return Buckets[i].Value;
            }
        Buckets[i].Key = key;
        Buckets[i].Value = std::move(value);
        ++Count;
        return Buckets[i].Value;
    }

    /// Removes the key; false when it was not there.
    bool Erase(uint64_t key)
    {
        if (Count == 0) return false;
        std::size_t hole = Home(key);
        while (Buckets[hole].Key != key)
        {
            if (Buckets[hole].Key == Empty) return false;
            hole = (hole + 1) & Mask;
        }
        // Pull later members of the probe run back into the hole unless that would move
        // them before their home bucket.
        for (std::size_t j = (hole + 1) & Mask; Buckets[j].Key != Empty; j = (j + 1) & Mask)
        {
            std::size_t home = Home(Buckets[j].Key);
            bool homeInRange = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
            if (!homeInRange)
            {
                Buckets[hole] = std::move(Buckets[j]);
                hole = j;
            }
        }
        Buckets[hole].Key = Empty;
        --Count;
        return true;
    }

    void Reserve(std::size_t n)
    {
        while (n * 2 > Buckets.size()) Grow();
    }

    /// Calls fn(key, value) for every entry; fn must not change the map.
    template <typename F> void ForEach(F&& fn) const
    {
        for (const Bucket& b : Buckets)
            if (b.Key != Empty) fn(b.Key, b.Value);
    }

private:
    static constexpr uint64_t Empty = ~uint64_t(0);
    struct Bucket
    {
        uint64_t Key = Empty;
        V Value{};
    };

    std::size_t Home(uint64_t key) const
    {
        // splitmix64 finaliser: slot indexes are small consecutive numbers, so mix all bits.
        key ^= key >> 30;
        key *= 0xBF58476D1CE4E5B9ull;
        key ^= key >> 27;
        key *= 0x94D049BB133111EBull;
        key ^= key >> 31;
        return static_cast<std::size_t>(key) & Mask;
    }

    void Grow()
    {
        std::vector<Bucket> old = std::move(Buckets);
        Buckets.assign(old.empty() ? 64 : old.size() * 2, Bucket{});
        Mask = Buckets.size() - 1;
        Count = 0;
        for (Bucket& b : old)
            if (b.Key != Empty) Insert(b.Key, std::move(b.Value));
    }

    std::vector<Bucket> Buckets;
    std::size_t Mask = 0;
    std::size_t Count = 0;
};

} // namespace Engine::PhysicsInternal
