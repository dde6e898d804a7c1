#include "engine/core/BlockPool.h"

#include <algorithm>
#include <cstddef>

#if defined(__linux__)
#include <sys/mman.h>
#define TARSEL_LARGE_PAGES 1
#else
#define TARSEL_LARGE_PAGES 0
#endif

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// Free blocks and the unused rest of a chunk are poisoned, so the address sanitizer still reports a
// use after free or a read past an object that came from a pool.
#define TARSEL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define TARSEL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define TARSEL_POISON(p, n) ((void)(p), (void)(n))
#define TARSEL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace Engine
{

namespace
{
constexpr std::size_t MinAlign = alignof(std::max_align_t);
/// A new chunk holds half as many blocks as the pool has (at least MinBlocks), so a pool that keeps
/// growing makes few chunks; chunks stay under MaxChunkBytes unless one block is larger.
constexpr std::size_t MinBlocks = 64;
constexpr std::size_t MaxChunkBytes = std::size_t(2) << 20;
/// A chunk of MaxChunkBytes is placed on a boundary of its size and offered to the system as one
/// large page: a pass over tens of thousands of objects then needs one address translation per
/// chunk instead of one per 4 KB. A pool only makes chunks that large once it holds twice as much,
/// so small scenes keep their memory use.
constexpr std::size_t LargeChunkAlign = MaxChunkBytes;

std::size_t AlignOf(std::size_t align)
{
    // A power of two, or the next one up.
    std::size_t a = MinAlign;
    while (a < align)
        a <<= 1;
    return a;
}
std::size_t RoundUp(std::size_t n, std::size_t align)
{
    return (n + align - 1) / align * align;
}
} // namespace

BlockPool::BlockPool(std::size_t blockSize, std::size_t align)
    : Size(RoundUp(std::max(blockSize, sizeof(FreeBlock)), AlignOf(align))), Align(AlignOf(align))
{
}

void BlockPool::AlignedDelete::operator()(std::byte* p) const noexcept
{
    ::operator delete (p, std::align_val_t{Align});
}

void BlockPool::AddChunk()
{
    std::size_t blocks = std::max(MinBlocks, CapacityCount / 2);
    blocks = std::max<std::size_t>(1, std::min(blocks, MaxChunkBytes / Size));
    const std::size_t bytes = blocks * Size;
    const bool bLarge = TARSEL_LARGE_PAGES && MaxChunkBytes - bytes < Size;
    const std::size_t align = bLarge ? LargeChunkAlign : Align;
    const std::size_t take = bLarge ? MaxChunkBytes : bytes;
    auto* raw = static_cast<std::byte*>(::operator new (take, std::align_val_t{align}));
#if TARSEL_LARGE_PAGES
    // Advice only: where the system has no large page to spare, the chunk stays on small ones.
    if (bLarge) madvise(raw, MaxChunkBytes, MADV_HUGEPAGE);
#endif
    Chunks.emplace_back(raw, AlignedDelete{align});
    TARSEL_POISON(raw, bytes);
    Fresh = raw;
    FreshLeft = blocks;
    CapacityCount += blocks;
}

void* BlockPool::Take()
{
    std::lock_guard lock(M);
    void* block;
    if (FreeHead)
    {
        TARSEL_UNPOISON(FreeHead, Size);
        block = FreeHead;
        FreeHead = FreeHead->Next;
    }
    else
    {
        if (FreshLeft == 0) AddChunk();
        block = Fresh;
        TARSEL_UNPOISON(block, Size);
        Fresh += Size;
        --FreshLeft;
    }
    ++LiveCount;
    return block;
}

void BlockPool::Give(void* block) noexcept
{
    if (!block) return;
    std::lock_guard lock(M);
    auto* b = static_cast<FreeBlock*>(block);
    b->Next = FreeHead;
    TARSEL_POISON(b, Size);
    FreeHead = b;
    --LiveCount;
}

std::size_t BlockPool::Live() const
{
    std::lock_guard lock(M);
    return LiveCount;
}

std::size_t BlockPool::Capacity() const
{
    std::lock_guard lock(M);
    return CapacityCount;
}

} // namespace Engine
