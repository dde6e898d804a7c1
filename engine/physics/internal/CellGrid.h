// Internal to the physics server; promises nothing to other rooms.
//
// A broadphase of square cells for a layer of many small colliders, such as worm bodies. Each proxy
// is listed in every cell its fat box covers, so placing, moving and removing one costs a few list
// operations whatever the number of proxies, where a tree walks down its whole height. A search
// visits the cells its box covers.
//
// Cells are hashed into a fixed number of buckets, so the grid needs no bounds. A proxy whose box
// covers more than MaxCellsPerProxy cells is kept apart in a short list every search tests.
//
// Fat boxes are the tree's: the box given, padded by b2_aabbExtension on every side. The entries of
// all buckets live in one array with a free list, so once it has held as many entries as are ever
// listed at once the grid stops allocating.
#pragma once

#include <box2d/b2_collision.h>
#include <box2d/b2_settings.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Engine::PhysicsInternal
{

class CellGrid
{
public:
    static constexpr int32_t MaxCellsPerProxy = 64;
    /// Cell coordinates are clamped to this magnitude, so a far box cannot overflow them.
    static constexpr int32_t MaxCell = 1 << 24;

    explicit CellGrid(float cellSize) : Size(cellSize), Inverse(1.0f / cellSize) { Rehash(64); }

    float CellSize() const { return Size; }

    /// Lists a proxy for `box` (padded like the tree's) carrying `slot`; returns its id.
    int32_t CreateProxy(const b2AABB& box, uint32_t slot)
    {
        int32_t id;
        if (!FreeProxies.empty())
        {
            id = FreeProxies.back();
            FreeProxies.pop_back();
        }
        else
        {
            id = static_cast<int32_t>(Proxies.size());
            Proxies.emplace_back();
        }
        Proxy& p = Proxies[static_cast<std::size_t>(id)];
        const b2Vec2 r(b2_aabbExtension, b2_aabbExtension);
        p.Fat.lowerBound = box.lowerBound - r;
        p.Fat.upperBound = box.upperBound + r;
        p.Slot = slot;
        p.Live = true;
        Range(p.Fat, p.X0, p.Y0, p.X1, p.Y1);
        ++LiveProxies;
        if (LiveProxies > Buckets.size())
            Rehash(Buckets.size() * 2);
        else
            List(id);
        return id;
    }

    void DestroyProxy(int32_t id)
    {
        if (id < 0 || static_cast<std::size_t>(id) >= Proxies.size()) return;
        Proxy& p = Proxies[static_cast<std::size_t>(id)];
        if (!p.Live) return;
        Unlist(id);
        p.Live = false;
        --LiveProxies;
        FreeProxies.push_back(id);
    }

    const b2AABB& GetFatAABB(int32_t id) const { return Proxies[static_cast<std::size_t>(id)].Fat; }
    uint32_t SlotOf(int32_t id) const { return Proxies[static_cast<std::size_t>(id)].Slot; }
    std::size_t ProxyCount() const { return LiveProxies; }

    /// Room for `proxies` proxies of two cells each on average without allocating.
    void Reserve(std::size_t proxies)
    {
        Proxies.reserve(proxies);
        FreeProxies.reserve(proxies);
        Entries.reserve(proxies * 2);
        if (proxies > Buckets.size()) Rehash(std::bit_ceil(proxies));
    }

    /// Calls fn(slot) once for every proxy whose fat box overlaps `box`.
    template <typename F> void Query(const b2AABB& box, F&& fn) const
    {
        for (int32_t id : Big)
            if (b2TestOverlap(Proxies[static_cast<std::size_t>(id)].Fat, box))
                fn(Proxies[static_cast<std::size_t>(id)].Slot);
        int32_t x0, y0, x1, y1;
        Range(box, x0, y0, x1, y1);
        if (static_cast<int64_t>(x1 - x0 + 1) * (y1 - y0 + 1) > static_cast<int64_t>(Buckets.size()))
        {
            // A box wider than the grid's buckets: one pass over all proxies is cheaper.
            for (const Proxy& p : Proxies)
                if (p.Live && !p.IsBig() && b2TestOverlap(p.Fat, box)) fn(p.Slot);
            return;
        }
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x)
                for (int32_t e = Buckets[Bucket(x, y)]; e >= 0; e = Entries[static_cast<std::size_t>(e)].Next)
                {
                    const Entry& en = Entries[static_cast<std::size_t>(e)];
                    if (en.X != x || en.Y != y || !b2TestOverlap(en.Fat, box)) continue;
                    // A proxy covering several cells of the search is reported from the first cell
                    // both cover only.
                    int32_t px0, py0, px1, py1;
                    Range(en.Fat, px0, py0, px1, py1);
                    if (std::max(px0, x0) == x && std::max(py0, y0) == y) fn(en.Slot);
                }
    }

private:
    struct Proxy
    {
        b2AABB Fat{};
        uint32_t Slot = 0;
        int32_t X0 = 0, Y0 = 0, X1 = -1, Y1 = -1;
        int32_t FirstEntry = -1; ///< its entries, linked through Entry::NextOfProxy
        bool Live = false;
        bool IsBig() const { return static_cast<int64_t>(X1 - X0 + 1) * (Y1 - Y0 + 1) > MaxCellsPerProxy; }
    };
    /// One proxy listed in one cell; the fat box is copied so that searches read entries only.
    struct Entry
    {
        b2AABB Fat{};
        int32_t X = 0, Y = 0;
        uint32_t Slot = 0;
        int32_t Next = -1; ///< in the bucket
        int32_t Prev = -1; ///< in the bucket; -1 for its first entry
        int32_t NextOfProxy = -1;
    };

    float Size;
    float Inverse;
    std::vector<Proxy> Proxies;
    std::vector<int32_t> FreeProxies;
    std::vector<int32_t> Buckets; ///< first entry of each bucket, -1 when empty
    std::vector<Entry> Entries;
    int32_t FreeEntry = -1;
    std::vector<int32_t> Big; ///< proxies covering too many cells to be listed in each
    std::size_t LiveProxies = 0;

    int32_t CellOf(float v) const
    {
        const float c = std::floor(v * Inverse);
        if (!(c > -static_cast<float>(MaxCell))) return -MaxCell; // also catches NaN
        if (c > static_cast<float>(MaxCell)) return MaxCell;
        return static_cast<int32_t>(c);
    }
    void Range(const b2AABB& b, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) const
    {
        x0 = CellOf(b.lowerBound.x);
        y0 = CellOf(b.lowerBound.y);
        x1 = std::max(x0, CellOf(b.upperBound.x));
        y1 = std::max(y0, CellOf(b.upperBound.y));
    }
    std::size_t Bucket(int32_t x, int32_t y) const
    {
        const uint32_t h = static_cast<uint32_t>(x) * 0x9E3779B1u ^ static_cast<uint32_t>(y) * 0x85EBCA77u;
        return (h ^ (h >> 15)) & (Buckets.size() - 1);
    }

    void List(int32_t id)
    {
        Proxy& p = Proxies[static_cast<std::size_t>(id)];
        p.FirstEntry = -1;
        if (p.IsBig())
        {
            Big.push_back(id);
            return;
        }
        for (int32_t y = p.Y0; y <= p.Y1; ++y)
            for (int32_t x = p.X0; x <= p.X1; ++x)
            {
                int32_t e;
                if (FreeEntry >= 0)
                {
                    e = FreeEntry;
                    FreeEntry = Entries[static_cast<std::size_t>(e)].Next;
                }
                else
                {
                    e = static_cast<int32_t>(Entries.size());
                    Entries.emplace_back();
                }
                int32_t& head = Buckets[Bucket(x, y)];
                Entries[static_cast<std::size_t>(e)] = Entry{p.Fat, x, y, p.Slot, head, -1, p.FirstEntry};
                if (head >= 0) Entries[static_cast<std::size_t>(head)].Prev = e;
                head = e;
                p.FirstEntry = e;
            }
    }

    void Unlist(int32_t id)
    {
        Proxy& p = Proxies[static_cast<std::size_t>(id)];
        if (p.IsBig())
        {
            Big.erase(std::find(Big.begin(), Big.end(), id));
            return;
        }
        for (int32_t e = p.FirstEntry; e >= 0;)
        {
            Entry& en = Entries[static_cast<std::size_t>(e)];
            if (en.Prev >= 0)
                Entries[static_cast<std::size_t>(en.Prev)].Next = en.Next;
            else
                Buckets[Bucket(en.X, en.Y)] = en.Next;
            if (en.Next >= 0) Entries[static_cast<std::size_t>(en.Next)].Prev = en.Prev;
            const int32_t following = en.NextOfProxy;
            en.Next = FreeEntry;
            FreeEntry = e;
            e = following;
        }
        p.FirstEntry = -1;
    }

    /// Spreads the live proxies over `buckets` buckets (a power of two), listing them again in the
    /// order of their ids.
    void Rehash(std::size_t buckets)
    {
        Buckets.assign(buckets, -1);
        Entries.clear();
        FreeEntry = -1;
        Big.clear();
        for (std::size_t i = 0; i < Proxies.size(); ++i)
            if (Proxies[i].Live) List(static_cast<int32_t>(i));
    }
};

} // namespace Engine::PhysicsInternal
