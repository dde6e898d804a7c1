// Internal: the per-identifier clip lists and last-play times shared by both sound managers, and the
// play-by-identifier rule. Promises nothing beyond those managers' needs.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "framework/audio/AudioSource.h"
#include "framework/items/OrderedMap.h"

namespace Pelorin::Detail
{

template <typename Key> struct KeyTraits
{
    using Hash = std::hash<Key>;
    using Eq = std::equal_to<Key>;
};
template <> struct KeyTraits<std::string>
{
    using Hash = TextHash;
    using Eq = std::equal_to<>;
};

template <typename Key> struct SoundTables
{
    template <typename V>
    using Map = std::unordered_map<Key, V, typename KeyTraits<Key>::Hash, typename KeyTraits<Key>::Eq>;

    std::optional<Map<std::vector<SoundClip>>> TypeClipTable;
    std::optional<Map<float>> SoundDelayTable;
    /// Entries taken out of the delay table, reused for the next sounds it records.
    std::vector<typename Map<float>::node_type> SpareDelays;

    /// Empties the delay table (made when there is none), keeping its entries for reuse.
    void ClearDelays()
    {
        if (!SoundDelayTable)
        {
            SoundDelayTable.emplace();
            return;
        }
        while (!SoundDelayTable->empty())
            SpareDelays.push_back(SoundDelayTable->extract(SoundDelayTable->begin()));
    }

    /// Empties the delay table and gives it room for every sound of the clip table, so the first play of
    /// each sound allocates nothing.
    void PrepareDelays()
    {
        ClearDelays();
        if (!TypeClipTable) return;
        SoundDelayTable->reserve(TypeClipTable->size());
        for (const auto& entry : *TypeClipTable)
            RecordDelay(entry.first, 0.0f);
        ClearDelays();
    }

    template <typename K> void RecordDelay(const K& sound, float now)
    {
        if (auto last = SoundDelayTable->find(sound); last != SoundDelayTable->end())
        {
            last->second = now;
            return;
        }
        if (SpareDelays.empty())
        {
            SoundDelayTable->emplace(Key(sound), now);
            return;
        }
        auto node = std::move(SpareDelays.back());
        SpareDelays.pop_back();
        node.key() = sound;
        node.mapped() = now;
        SoundDelayTable->insert(std::move(node));
    }

    /// One clip of `sound` (random for a negative index) on `sfx`, unless muted, unknown, out of range
    /// or played less than the gap ago (`globalDelay`, or the clip's length when that is 0 or less).
    template <typename K>
    bool PlaySound(const K& sound, int index, AudioSource* sfx, bool bMuted, float globalDelay)
    {
        if (!sfx || bMuted || !TypeClipTable) return false;
        auto entry = TypeClipTable->find(sound);
        if (entry == TypeClipTable->end()) return false;
        const std::vector<SoundClip>& clips = entry->second;

        const SoundClip* clip = nullptr;
        if (index < 0)
        {
            if (!clips.empty()) clip = &clips[std::size_t(Engine::Random::Range(0, int(clips.size())))];
        }
        else if (std::size_t(index) < clips.size())
        {
            clip = &clips[std::size_t(index)];
        }
        if (!clip) return false;

        const float gap = globalDelay > 0 ? globalDelay : clip->Length;
        const float now = float(Engine::Time::TimeSinceSceneLoad());
        if (SoundDelayTable)
        {
            auto last = SoundDelayTable->find(sound);
            if (last != SoundDelayTable->end() && !(last->second + gap < now)) return false;
            RecordDelay(sound, now);
        }
        else
        {
            Engine::Log::Error("[ERROR] SoundManager Error! SoundDelayTable is nt initilized!");
        }
        sfx->PlayOneShot(*clip);
        return true;
    }
};

} // namespace Pelorin::Detail
