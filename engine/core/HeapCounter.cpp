/*
 * Keeps a running total of operator new calls in one shared atomic. The throwing forms go through
 * two helpers that bump it and then allocate, while the nothrow forms do both inline. The delete
 * forms leave it alone, so the total counts calls made, not blocks still live.
 */
#include "engine/core/HeapCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define TARSEL_COUNT_HEAP 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARSEL_COUNT_HEAP 0
#endif
#endif
#ifndef TARSEL_COUNT_HEAP
#define TARSEL_COUNT_HEAP 1
#endif

namespace
{
// Constant-initialised, so allocations made by static constructors in other units are counted
// correctly.
std::atomic<uint64_t> Allocations{0};
}

namespace Engine::HeapCounter
{
uint64_t Count()
{
    return Allocations.load(std::memory_order_relaxed);
}
bool Available()
{
    return TARSEL_COUNT_HEAP != 0;
}
} // namespace Engine::HeapCounter

#if TARSEL_COUNT_HEAP
namespace
{
void* Allocate(std::size_t n)
{
    // Counted before malloc runs, so a failed attempt counts too. Relaxed order is enough because
    // no other data depends on the counter.
    Allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like failure here, so zero bytes become one.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* AllocateAligned(std::size_t n, std::align_val_t a)
{
    Allocations.fetch_add(1, std::memory_order_relaxed);
    const std::size_t align = static_cast<std::size_t>(a);
    // Rounds up to a multiple of the alignment, as aligned_alloc expects: 20 bytes at 16 gives 35
    // / 16 * 16 = 32.
    const std::size_t size = (n + align - 1) / align * align;
    if (void* p = std::aligned_alloc(align, size ? size : align)) return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t n)
{
    return Allocate(n);
}
void* operator new[](std::size_t n)
{
    return Allocate(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    // Does not use Allocate, whose bad_alloc would terminate the program inside noexcept; failure
    // returns null.
    Allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept
{
    Allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
void* operator new(std::size_t n, std::align_val_t a)
{
    return AllocateAligned(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a)
{
    return AllocateAligned(n, a);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
// Memory from aligned_alloc is released by plain free, so the alignment is not needed.
void operator delete(void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
#endif
