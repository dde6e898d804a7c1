/*
 * Counts what happens to pickups, effects and AI worms in one shared record and turns it into a
 * section of the run report. The counting functions change the record that Get hands out, and the
 * spawner writes its placing figures through the same reference. Install registers a function that
 * reads the record when it is called, so a report shows the figures of that moment.
 */
#include "game/pickups/PickupReport.h"

#include <algorithm>
#include <cmath>

#include "engine/app/Report.h"
#include "framework/pool/TheObjectPool.h"
#include "game/app/Constants.h"

namespace Tarsel::PickupReport
{

Figures& Get()
{
    static Figures f;
    return f;
}

void Reset()
{
    Get() = Figures{};
}

void CountCatch(int WormID, bool bFood)
{
    Figures& f = Get();
    const bool player = WormID == 0;
    if (bFood)
        ++(player ? f.FoodEatenByPlayer : f.FoodEatenByAI);
    else
        ++(player ? f.BoostsEatenByPlayer : f.BoostsEatenByAI);
}

void CountEffect(std::string_view UID)
{
    // The map's comparator accepts a string_view, so a string is built only for a UID not yet
    // listed.
    auto& m = Get().EffectsApplied;
    if (auto it = m.find(UID); it != m.end())
        ++it->second;
    else
        m.emplace(std::string(UID), 1);
}

void PrepareEffect(std::string_view UID)
{
    auto& m = Get().EffectsApplied;
    if (m.find(UID) == m.end()) m.emplace(std::string(UID), 0);
}

void CountAlive(int Delta)
{
    Figures& f = Get();
    // Held at 0 because Reset may run while pickups are shown: their later -1 calls would
    // otherwise take the count below zero.
    f.PickupsAlive = std::max(0, f.PickupsAlive + Delta);
    f.PickupsAlivePeak = std::max(f.PickupsAlivePeak, f.PickupsAlive);
}

void RecordAILifetime(float Seconds)
{
    Figures& f = Get();
    // Written as a negation so that NaN is turned away along with negative times.
    if (!(Seconds >= 0)) return;
    // Bins are half a second wide: 12.3 s goes to bin 24, and 1200 s goes to the last one, 2399.
    const int bin =
        std::min(Figures::LifetimeBins - 1, static_cast<int>(Seconds / Figures::LifetimeBinSeconds));
    ++f.AILifetimes[static_cast<std::size_t>(bin)];
    ++f.AILives;
}

float MedianAILifetime()
{
    const Figures& f = Get();
    if (f.AILives == 0) return 0;
    // Rounded up, so an even count takes the lower of the two middle lives: the 2nd of 4, the 3rd
    // of 5.
    const int half = (f.AILives + 1) / 2;
    int seen = 0;
    for (int i = 0; i < Figures::LifetimeBins; ++i)
    {
        seen += f.AILifetimes[static_cast<std::size_t>(i)];
        // Bin 24 answers 24.5 * 0.5 = 12.25 s.
        if (seen >= half) return (static_cast<float>(i) + 0.5f) * Figures::LifetimeBinSeconds;
    }
    return static_cast<float>(Figures::LifetimeBins) * Figures::LifetimeBinSeconds;
}

void Install()
{
    Engine::Report::AddProvider(
        "pickups",
        [](Engine::Json& report)
        {
            const Figures& f = Get();
            Engine::Json& s = report["pickups"];
            s["food_eaten"] = {{"player", f.FoodEatenByPlayer}, {"ai", f.FoodEatenByAI}};
            s["boosts_eaten"] = {{"player", f.BoostsEatenByPlayer}, {"ai", f.BoostsEatenByAI}};
            Engine::Json effects = Engine::Json::object();
            for (const auto& [uid, n] : f.EffectsApplied)
                if (n != 0) effects[uid] = n;
            s["effects_applied"] = effects;
            s["alive"] = {{"now", f.PickupsAlive}, {"peak", f.PickupsAlivePeak}};
            s["placed"] = {{"food", f.FoodPlaced},
                           {"boosts", f.BoostsPlaced},
                           {"food_refused_pool_full", f.FoodRefused}};
            // Recycled includes the pickups given back: 10 recycled with 3 to the pool means 7
            // moved ahead.
            s["recycled"] = {{"moved_ahead", f.Recycled - f.RecycledToPool}, {"to_pool", f.RecycledToPool}};
            s["ai_lives"] = f.AILives;
            s["ai_median_lifetime_s"] = MedianAILifetime();

            // Stays an empty object when no object pool exists.
            Engine::Json pools = Engine::Json::object();
            if (Pelorin::TheObjectPool::Exist())
                for (std::string_view tag : {Constants::PickUps::PickupFood, Constants::PickUps::SpeedBoost,
                                             Constants::PickUps::PickupRadius, Constants::PickUps::CameraFOV,
                                             Constants::PickUps::Invulnerability})
                {
                    Pelorin::TheObjectPool::PoolStats st;
                    if (Pelorin::TheObjectPool::I().GetStats(tag, st))
                        pools[std::string(tag)] = {
                            {"in_use", st.InUse}, {"slots", st.Slots}, {"objects", st.Count}};
                }
            s["pools"] = pools;
        });
}

} // namespace Tarsel::PickupReport
