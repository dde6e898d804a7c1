#include "game/match/MatchReport.h"

#include "engine/app/Report.h"
#include "engine/scene/World.h"
#include "framework/pool/TheObjectPool.h"
#include "game/control/PawnController.h"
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

void Reset() { Get() = Figures{}; }

void Install()
{
    Engine::Report::AddProvider("match", [](Engine::Json& report) {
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
                    live.push_back({{"id", p->ID}, {"score", p->CurrentScore}, {"segments", p->BodyCount()},
                                    {"alive", p->bAlive}, {"controller_score", wc->CummulativeWormScore}});
                }
                if (state->GetController(0)) m["player_place"] = Playground::I().PlayerPlace();
            }
        m["worms_alive"] = alive;
        m["longest_worm"] = {{"segments", longest}, {"score", longestScore}};
        m["distance_travelled"] = Move2D::TotalDistance;
        if (!live.empty()) m["current_worms"] = live;

        Engine::Json pools = Engine::Json::object();
        if (Pelorin::TheObjectPool::Exist())
            for (const char* tag : {"BP_WormBody", "BP_PawnTail", "VFX_INVULNERABILITY", "DeltaScoreVisual", "Pickup_Food"})
            {
                Pelorin::TheObjectPool::PoolStats s;
                if (Pelorin::TheObjectPool::I().GetStats(tag, s))
                    pools[tag] = {{"in_use", s.InUse}, {"slots", s.Slots}, {"available", s.Available}};
            }
        m["pools_in_use"] = pools;
    });
}

} // namespace Tarsel::MatchReport
