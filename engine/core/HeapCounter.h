// Counts heap allocations made through operator new, for benchmarks and the run report.
// Linking this file replaces the global operator new and delete with counting versions that
// forward to malloc and free. Sanitizer builds keep their own allocator and count nothing
// (Available() is false there).
#pragma once

#include <cstdint>

namespace Engine::HeapCounter
{
/// Allocations made since the program started (0 when counting is not available).
uint64_t Count();
/// True when this build counts allocations.
bool Available();
} // namespace Engine::HeapCounter
