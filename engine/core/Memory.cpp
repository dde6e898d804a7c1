#include "engine/core/Memory.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#define TARSEL_LARGE_PAGES 1
#else
#define TARSEL_LARGE_PAGES 0
#endif

namespace Engine::Memory
{

std::size_t PreferLargePages(std::size_t heapBytes)
{
    if (heapBytes < MinHeapReserve || heapBytes > MaxHeapReserve)
    {
        Log::Error("Memory::PreferLargePages: heap reserve of " + std::to_string(heapBytes) +
                   " bytes is outside 8 MB..1 GB; large pages not used");
        return 0;
    }
    static bool bDone = false;
    if (bDone) return 0;
    bDone = true;
#if TARSEL_LARGE_PAGES
    constexpr uintptr_t Large = uintptr_t{2} << 20;
    // The heap grows by heapBytes at once and never gives its top back, so that it stays one region
    // of the address space: advice given to it now covers what it holds later.
    const int reserve = static_cast<int>(heapBytes);
    if (mallopt(M_TOP_PAD, reserve) != 1 || mallopt(M_TRIM_THRESHOLD, reserve) != 1) return 0;
    const uintptr_t before = reinterpret_cast<uintptr_t>(sbrk(0));
    // Blocks this small come from the heap (larger ones are mapped apart); the first that does not
    // fit makes it grow.
    void* blocks[64];
    int taken = 0;
    while (taken < 64 && reinterpret_cast<uintptr_t>(sbrk(0)) == before)
        blocks[taken++] = std::malloc(64 * 1024);
    for (int i = 0; i < taken; ++i)
        std::free(blocks[i]);
    const uintptr_t after = reinterpret_cast<uintptr_t>(sbrk(0));
    const uintptr_t start = (before + Large - 1) & ~(Large - 1), end = after & ~(Large - 1);
    if (after <= before || end <= start) return 0; // another allocator, or the heap cannot grow
    if (madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE) != 0)
    {
        Log::Debug("Memory::PreferLargePages: the kernel refused large pages for the heap");
        return 0;
    }
    Log::Debug("Memory::PreferLargePages: " + std::to_string((end - start) >> 20) +
               " MB of heap on large pages where the kernel has them");
    return end - start;
#else
    return 0;
#endif
}

} // namespace Engine::Memory
