// The one shared random source. Seeded from the command line (--seed) or by tests, so runs
// are reproducible. Ranges follow one rule everywhere: an integer range includes its minimum
// and excludes its maximum; a float range includes both ends. The sequence for a seed is the same on
// every platform. Until Seed is called the first draw seeds from system entropy (CurrentSeed reports
// it, so the run can be replayed). Main thread only: the draws of a match must keep their order.
#pragma once

#include <cstdint>

#include "engine/math/Math.h"

namespace Engine::Random
{
void Seed(uint64_t seed);
uint64_t CurrentSeed();
/// Raw 64 random bits.
uint64_t Next();
/// min <= r < max; returns min when max <= min.
int Range(int min, int max);
/// min <= r <= max (either order).
float Range(float min, float max);
/// 0 <= r <= 1.
float Value();
/// A uniform point in the unit disc.
Vec2 InsideUnitCircle();
/// A uniform point on the unit circle.
Vec2 OnUnitCircle();
} // namespace Engine::Random
