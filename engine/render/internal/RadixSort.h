// Internal to the render server; no compatibility promised.
// Stable LSD radix sort of (key, index) pairs: world draws sort by (layer, order) keeping submission
// order among equal keys, in linear time and without allocating once the buffers have grown.
#pragma once

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace Engine::RenderInternal
{

struct SortEntry
{
    uint64_t Key;
    uint32_t Index;
};

/// Key for a (layer, order) pair that sorts like the pair of signed integers. Layers are clamped to
/// the 16-bit range.
inline uint64_t SortKey(int layer, int order)
{
    int l = layer < -32768 ? -32768 : (layer > 32767 ? 32767 : layer);
    uint64_t lk = static_cast<uint16_t>(static_cast<uint16_t>(l) ^ 0x8000u);
    uint64_t ok = static_cast<uint32_t>(order) ^ 0x80000000u;
    return (lk << 32) | ok;
}

/// Sorts `data` by Key, stable; `scratch` is working space. Passes whose byte is the same for every
/// entry are skipped, so a frame with one layer costs four passes at most.
inline void RadixSortStable(std::vector<SortEntry>& data, std::vector<SortEntry>& scratch, int keyBytes = 6)
{
    const size_t n = data.size();
    if (n < 2) return;
    if (scratch.size() < n) scratch.resize(n);
    uint32_t counts[8][256];
    std::memset(counts, 0, sizeof(counts));
    for (const SortEntry& e : data)
        for (int b = 0; b < keyBytes; ++b)
            counts[b][(e.Key >> (8 * b)) & 0xFF]++;

    SortEntry* src = data.data();
    SortEntry* dst = scratch.data();
    for (int b = 0; b < keyBytes; ++b)
    {
        uint32_t* c = counts[b];
        if (c[(src[0].Key >> (8 * b)) & 0xFF] == n) continue;
        uint32_t sum = 0;
        for (int v = 0; v < 256; ++v)
        {
            uint32_t t = c[v];
            c[v] = sum;
            sum += t;
        }
        for (size_t i = 0; i < n; ++i)
            dst[c[(src[i].Key >> (8 * b)) & 0xFF]++] = src[i];
        std::swap(src, dst);
    }
    if (src != data.data()) std::memcpy(data.data(), src, n * sizeof(SortEntry));
}

} // namespace Engine::RenderInternal
