// Large pages for the main heap. A match touches every worm segment each frame; at tens of
// thousands of segments their objects spread over hundreds of megabytes, and with 4 KB pages
// nearly every one of those accesses misses the processor's address-translation cache. With 2 MB
// pages the same objects need a few hundred translations instead of tens of thousands.
//
// PreferLargePages lets the main heap grow in one region of `heapBytes` of address space (memory is
// only taken as it is used) and asks the kernel to back that region with large pages. It works on
// Linux with transparent huge pages set to "always" or "madvise" and does nothing elsewhere, or
// where another allocator replaces the C library's (sanitizer builds).
#pragma once

#include <cstddef>

namespace Engine::Memory
{
constexpr std::size_t DefaultHeapReserve = std::size_t{512} << 20;
constexpr std::size_t MinHeapReserve = std::size_t{8} << 20;
constexpr std::size_t MaxHeapReserve = std::size_t{1} << 30;

/// Call first in main, before the program allocates much. `heapBytes` must lie within
/// MinHeapReserve..MaxHeapReserve (8 MB..1 GB; an error is logged otherwise). Returns the bytes of
/// heap advised for large pages: 0 when the platform or the allocator does not allow it, and on
/// every call after the first.
std::size_t PreferLargePages(std::size_t heapBytes = DefaultHeapReserve);
} // namespace Engine::Memory
