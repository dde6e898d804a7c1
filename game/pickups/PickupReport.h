// Figures of pickups, effects and AI worms for the "pickups" section of the --report JSON: food and
// boosts eaten by the player's worm and by AI worms, effects applied by UID, pickups alive (now and
// at the peak), and the median lifetime of AI worms. Totals accumulate over the whole run.
//
// Every counter has a fixed size or grows only with the set of effect UIDs, so an hour-long run keeps
// the same memory as a short one (AI lifetimes go into a histogram of fixed bins).
#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>

namespace Tarsel::PickupReport
{

struct Figures
{
    int FoodEatenByPlayer = 0;
    int FoodEatenByAI = 0;
    int BoostsEatenByPlayer = 0;
    int BoostsEatenByAI = 0;
    /// Effects handed to a worm's controller, by record UID (extensions of unique effects included).
    std::map<std::string, int, std::less<>> EffectsApplied;
    /// Pickups shown and not yet back in their pool.
    int PickupsAlive = 0;
    int PickupsAlivePeak = 0;
    int FoodPlaced = 0;
    int BoostsPlaced = 0;
    /// Food the spawner wanted to place while the food pool was exhausted.
    int FoodRefused = 0;
    /// Pickups that left the spawner circle: moved ahead of the player, or given back to the pool.
    int Recycled = 0;
    int RecycledToPool = 0;

    /// AI lifetimes in bins of LifetimeBinSeconds; the last bin holds everything longer.
    static constexpr float LifetimeBinSeconds = 0.5f;
    static constexpr int LifetimeBins = 2400;
    std::array<int, LifetimeBins> AILifetimes{};
    int AILives = 0;
};

Figures& Get();
void Reset();
/// Adds the "pickups" provider to the run report (idempotent).
void Install();

/// A pickup was caught by the worm with this ID (0 is the player's); bFood tells food from boosts.
void CountCatch(int WormID, bool bFood);
void CountEffect(std::string_view UID);
/// An entry of 0 for `UID`, so that counting its first use in play adds no entry (entries of 0 are
/// left out of the report).
void PrepareEffect(std::string_view UID);
/// A pickup became visible (+1) or went back to its pool (-1).
void CountAlive(int Delta);
/// One AI worm's life, from its (re)spawn to its death, in seconds.
void RecordAILifetime(float Seconds);
/// The median of the recorded AI lifetimes (to the bin's centre), 0 before any.
float MedianAILifetime();

} // namespace Tarsel::PickupReport
