// xoshiro256** seeded through splitmix64: small, fast, and the same sequence on every platform and
// compiler, which the standard distributions do not promise.
#include "engine/core/Random.h"

#include <chrono>
#include <cmath>
#include <random>

namespace Engine::Random
{
namespace
{
struct Generator
{
    uint64_t S[4] = {};
    uint64_t SeedValue = 0;
    bool Seeded = false;
};

Generator G;

uint64_t SplitMix64(uint64_t& x)
{
    uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

constexpr uint64_t Rotl(uint64_t x, int k)
{
    return (x << k) | (x >> (64 - k));
}

void EnsureSeeded()
{
    if (G.Seeded) return;
    // Unseeded runs still report their seed through CurrentSeed, so any run can be replayed.
    std::random_device device;
    uint64_t entropy = (uint64_t(device()) << 32) ^ device();
    entropy ^= uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    Seed(entropy);
}

/// Uniform in [0, span) without modulo bias (Lemire's multiply-and-reject).
uint64_t Below(uint64_t span)
{
    unsigned __int128 m = (unsigned __int128)Next() * span;
    uint64_t low = uint64_t(m);
    if (low < span)
    {
        uint64_t threshold = -span % span;
        while (low < threshold)
        {
            m = (unsigned __int128)Next() * span;
            low = uint64_t(m);
        }
    }
    return uint64_t(m >> 64);
}

/// One of 2^24 evenly spaced values from 0 to 1, both ends included.
float UnitInclusive()
{
    constexpr uint64_t Steps = (1u << 24) - 1;
    return float(double(Next() >> 40) / double(Steps));
}
} // namespace

void Seed(uint64_t seed)
{
    G.SeedValue = seed;
    G.Seeded = true;
    uint64_t x = seed;
    for (uint64_t& word : G.S)
        word = SplitMix64(x);
}

uint64_t CurrentSeed()
{
    EnsureSeeded();
    return G.SeedValue;
}

uint64_t Next()
{
    EnsureSeeded();
    uint64_t* s = G.S;
    const uint64_t result = Rotl(s[1] * 5, 7) * 9;
    const uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 45);
    return result;
}

int Range(int min, int max)
{
    if (max <= min) return min;
    uint64_t span = uint64_t(int64_t(max) - int64_t(min));
    return int(int64_t(min) + int64_t(Below(span)));
}

float Range(float min, float max)
{
    // lerp returns exactly min at 0 and exactly max at 1, so both ends stay reachable.
    return std::lerp(min, max, UnitInclusive());
}

float Value()
{
    return UnitInclusive();
}

Vec2 InsideUnitCircle()
{
    // Rejection from the square keeps the density uniform and every result inside the disc.
    for (;;)
    {
        float x = UnitInclusive() * 2.0f - 1.0f;
        float y = UnitInclusive() * 2.0f - 1.0f;
        if (x * x + y * y <= 1.0f) return {x, y};
    }
}

Vec2 OnUnitCircle()
{
    float angle = UnitInclusive() * 2.0f * Pi;
    return {std::cos(angle), std::sin(angle)};
}
} // namespace Engine::Random
