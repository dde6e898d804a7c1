#include "game/match/MatchReport.h"

#include <algorithm>

#include "engine/app/Report.h"
#include "engine/core/HeapCounter.h"
#include "engine/core/Time.h"
#include "engine/scene/World.h"
#include "framework/pool/TheObjectPool.h"
#include "game/control/PawnController.h"
#include "game/control/PlayerController.h"
#include "game/match/Playground.h"
#include "game/worm/Move2D.h"
#include "game/worm/Pawn.h"

namespace Tarsel::MatchReport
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

namespace
{
struct SteadyWatch
{
    uint64_t AllocationsAtFrameEnd = 0;
    float PlayingFor = 0;
};
SteadyWatch Watch;

bool PlayerPlaying()
{
    if (!Playground::Exist()) return false;
    const auto& state = Playground::I().TarselState;
    if (!state || !state->bRunning) return false;
    const PlayerController* pc = state->PController.Get();
    const Pawn* p = pc ? pc->MyPawn.Get() : nullptr;
    return p && p->bAlive;
}

/// Runs at the end of every frame: the allocations since the last frame's end belong to this frame.
void CountFrameAllocations()
{
    const uint64_t now = Engine::HeapCounter::Count();
    const long long frame = static_cast<long long>(now - Watch.AllocationsAtFrameEnd);
    Watch.AllocationsAtFrameEnd = now;
    const bool steady = Watch.PlayingFor >= SteadyAfterSeconds;
    Watch.PlayingFor = PlayerPlaying() ? Watch.PlayingFor + Engine::Time::DeltaTime() : 0.0f;
    if (!steady || !PlayerPlaying()) return;
    Figures& f = Get();
    ++f.SteadyFrames;
    f.SteadyAllocations += frame;
    f.SteadyFramesWithAllocations += frame > 0;
    f.MaxAllocationsInASteadyFrame = std::max(f.MaxAllocationsInASteadyFrame, frame);
}

void ResetWatch()
{
    Watch = SteadyWatch{Engine::HeapCounter::Count(), 0.0f};
}
} // namespace

void Install()
{
    Engine::World::Get().AddHook(Engine::World::Phase::EndOfFrame, &CountFrameAllocations);
    Engine::World::Get().AddHook(Engine::World::Phase::Reset, &ResetWatch);
    Engine::Report::AddProvider(
        "match",
        [](Engine::Json& report)
        {
            const Figures& f = Get();
            Engine::Json& m = report["match"];
            m["matches"] = f.Matches;
            m["failed_setups"] = f.FailedSetups;
            if (!f.LastFailure.empty()) m["last_failure"] = f.LastFailure;
            m["worms"] = f.Worms;
            m["player_deaths"] = f.PlayerDeaths;
            m["ai_deaths"] = f.AIDeaths;
            m["player_revives"] = f.PlayerRevives;
            m["ai_revives"] = f.AIRevives;
            m["game_overs"] = f.GameOvers;
            m["player_best_score"] = f.PlayerBestScore;
            m["player_best_place"] = f.PlayerBestPlace;
            m["score_changes"] = f.ScoreChanges;
            Engine::Json& heap = m["steady_play_allocations"];
            heap["counted"] = Engine::HeapCounter::Available();
            heap["frames"] = f.SteadyFrames;
            heap["allocations"] = f.SteadyAllocations;
            heap["per_frame"] = f.SteadyFrames ? double(f.SteadyAllocations) / double(f.SteadyFrames) : 0.0;
            heap["frames_with_allocations"] = f.SteadyFramesWithAllocations;
            heap["max_in_a_frame"] = f.MaxAllocationsInASteadyFrame;

            int longest = f.LongestWormSegments, longestScore = f.LongestWormScore;
            int alive = 0;
            Engine::Json live = Engine::Json::array();
            if (Playground::Exist())
                if (const auto& state = Playground::I().TarselState)
                {
                    m["running"] = state->bRunning;
                    for (const auto& c : state->AllControllers)
                    {
                        PawnController* wc = c.Get();
                        Pawn* p = wc ? wc->MyPawn.Get() : nullptr;
                        if (!p) continue;
                        alive += p->bAlive;
                        if (p->BodyCount() > longest)
                        {
                            longest = p->BodyCount();
                            longestScore = p->CurrentScore;
                        }
                        live.push_back({{"id", p->ID},
                                        {"score", p->CurrentScore},
                                        {"segments", p->BodyCount()},
                                        {"alive", p->bAlive},
                                        {"controller_score", wc->CummulativeWormScore}});
                    }
                    if (state->GetController(0)) m["player_place"] = Playground::I().PlayerPlace();
                }
            m["worms_alive"] = alive;
            m["longest_worm"] = {{"segments", longest}, {"score", longestScore}};
            m["distance_travelled"] = Move2D::TotalDistance;
            if (!live.empty()) m["current_worms"] = live;

            Engine::Json pools = Engine::Json::object();
            if (Pelorin::TheObjectPool::Exist())
                for (const char* tag :
                     {"BP_WormBody", "BP_PawnTail", "VFX_INVULNERABILITY", "DeltaScoreVisual", "Pickup_Food"})
                {
                    Pelorin::TheObjectPool::PoolStats s;
                    if (Pelorin::TheObjectPool::I().GetStats(tag, s))
                        pools[tag] = {{"in_use", s.InUse}, {"slots", s.Slots}, {"available", s.Available}};
                }
            m["pools_in_use"] = pools;
        });
}

} // namespace Tarsel::MatchReport
