// BlockPool: memory for many objects of one size, carved from large chunks and kept on a free list
// when given back.
//
// Objects of one kind made one after another sit side by side in a chunk, so a loop that visits
// them in the order they were made (a worm's segments, the worms' components) walks memory in a
// line instead of hopping across a heap shared with everything else. Blocks given back are reused
// first, newest first; chunks are never returned while the program runs. Chunks grow with the pool
// up to 2 MB; chunks of that size are offered to the system as large pages (where it has them), so
// tens of thousands of objects need few address translations.
//
// `PoolAllocated<T>` gives a class the pool of its own type: objects of exactly that class come
// from it, objects of a larger derived class go to the global heap as before. The pools live for the
// whole program and are never destroyed, so objects may be freed at any time, also during exit.
// All functions may be called from any thread.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace Engine
{

class BlockPool
{
public:
    /// Blocks of `blockSize` bytes. `align` is a power of two; blocks are aligned to it and at least
    /// as strictly as the global operator new aligns (alignof(std::max_align_t)), and their size is
    /// rounded up to a multiple of that alignment.
    BlockPool(std::size_t blockSize, std::size_t align);
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    /// One block of BlockSize() bytes, aligned to Alignment(). Throws std::bad_alloc when the
    /// system has no memory left, as operator new does.
    void* Take();
    /// Gives back a block this pool handed out. Null is ignored.
    void Give(void* block) noexcept;

    std::size_t BlockSize() const { return Size; }
    std::size_t Alignment() const { return Align; }
    /// Blocks handed out and not given back.
    std::size_t Live() const;
    /// Blocks the chunks hold, live or free.
    std::size_t Capacity() const;

private:
    struct FreeBlock
    {
        FreeBlock* Next;
    };
    struct AlignedDelete
    {
        std::size_t Align;
        void operator()(std::byte* p) const noexcept;
    };
    void AddChunk();

    const std::size_t Size;
    const std::size_t Align;
    mutable std::mutex M;
    FreeBlock* FreeHead = nullptr;
    std::vector<std::unique_ptr<std::byte[], AlignedDelete>> Chunks;
    /// Blocks of the newest chunk not handed out yet, from Fresh on.
    std::byte* Fresh = nullptr;
    std::size_t FreshLeft = 0;
    std::size_t LiveCount = 0;
    std::size_t CapacityCount = 0;
};

namespace Detail
{
/// The one pool of blocks the size and alignment of T, made on first use and never destroyed.
template <typename T> BlockPool& PoolOf()
{
    alignas(BlockPool) static std::byte storage[sizeof(BlockPool)];
    static BlockPool* pool = ::new (storage) BlockPool(sizeof(T), alignof(T));
    return *pool;
}
} // namespace Detail

/// Base for a class whose objects come from a pool of their own type (see the file comment). Only
/// `new T` and `delete` go through it; arrays and other classes are unaffected. A class that has two
/// such bases (a pooled class derived from another) names its own with using-declarations.
template <typename T> class PoolAllocated
{
public:
    static void* operator new(std::size_t n)
    {
        if (n != sizeof(T)) return ::operator new(n);
        return Detail::PoolOf<T>().Take();
    }
    static void* operator new(std::size_t n, std::align_val_t a)
    {
        if (n != sizeof(T) || static_cast<std::size_t>(a) > alignof(T)) return ::operator new(n, a);
        return Detail::PoolOf<T>().Take();
    }
    static void operator delete(void* p, std::size_t n) noexcept
    {
        // The unsized forms: sized global deallocation is not declared by every compiler's default.
        if (n != sizeof(T))
            ::operator delete(p);
        else
            Detail::PoolOf<T>().Give(p);
    }
    static void operator delete(void* p, std::size_t n, std::align_val_t a) noexcept
    {
        if (n != sizeof(T) || static_cast<std::size_t>(a) > alignof(T))
            ::operator delete(p, a);
        else
            Detail::PoolOf<T>().Give(p);
    }
};

/// A standard allocator drawing single objects from the pool of their type (arrays of more than one
/// from the global heap): for std::allocate_shared and node containers.
template <typename T> struct PoolAllocator
{
    using value_type = T;
    PoolAllocator() = default;
    template <typename U> PoolAllocator(const PoolAllocator<U>&) noexcept {}
    T* allocate(std::size_t n)
    {
        if (n == 1) return static_cast<T*>(Detail::PoolOf<T>().Take());
        return static_cast<T*>(::operator new (n * sizeof(T), std::align_val_t{alignof(T)}));
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        if (n == 1)
            Detail::PoolOf<T>().Give(p);
        else
            ::operator delete (p, std::align_val_t{alignof(T)});
    }
    template <typename U> bool operator==(const PoolAllocator<U>&) const noexcept { return true; }
};

} // namespace Engine
