/*
 * Gathers match statistics in one shared Figures object and turns them into JSON on request. Two
 * paths here write to it: a hook at the end of each frame counts heap allocations, and the sampler
 * component polls the running match. The report provider reads those totals and adds live values,
 * such as the current worms and pool usage, taken at the moment of the report. Because allocations
 * are themselves measured, the recording code reserves its buffers ahead of play.
 */
#include "game/match/MatchReport.h"

#include <algorithm>
#include <cmath>

#include "engine/app/Report.h"
#include "engine/components/Collider2D.h"
#include "engine/components/Rendering.h"
#include "engine/core/HeapCounter.h"
#include "engine/core/Time.h"
#include "engine/scene/World.h"
#include "framework/pool/TheObjectPool.h"
#include "game/control/PawnController.h"
#include "game/control/PlayerController.h"
#include "game/match/Playground.h"
#include "game/pickups/EffectsController.h"
#include "game/ui/UISpeedUpButton.h"
#include "game/worm/Move2D.h"
#include "game/worm/Pawn.h"
#include "game/worm/PawnBody.h"

namespace Tarsel::MatchReport
{
using namespace Engine;

// The object is created on the first call and stays at the same address. Reset assigns into it, so
// a Figures reference survives a reset, but references to elements of its vectors do not.
Figures& Get()
{
    static Figures f;
    return f;
}

void Reset()
{
    // Room for an hour of samples and a long match's lives up front, so recording does not
    // allocate in play.
    Figures f;
    f.Samples.reserve(3600);
    f.AILifetimes.reserve(2048);
    f.PlayerLives.reserve(64);
    f.GameOverPlaces.reserve(64);
    f.GameOverScores.reserve(64);
    // Moved rather than copied, because a copy of empty vectors need not keep the reserved
    // capacity. The allocation watch is not touched here; it has its own reset hook.
    Get() = std::move(f);
}

const char* CauseName(Cause C)
{
    switch (C)
    {
    case Cause::Wall:
        return "wall";
    case Cause::PlayerBody:
        return "player_body";
    case Cause::AIBody:
        return "ai_body";
    default:
        return "unknown";
    }
}

// Finds the owner of the touched object by comparing addresses, first with each worm's tail, then
// with its body segments. Killer stays -1 for a wall, for no recorded contact and for an object no
// listed worm owns, so read the returned cause to tell these apart.
Cause ClassifyDeath(const Pawn& Victim, const std::vector<Ref<PawnController>>& Controllers, int& Killer)
{
    Killer = -1;
    const GameObject* hit = Victim.LastFatalContact.Get();
    if (!hit) return Cause::Unknown;
    // The border layer is tested first, which spares a wall death the search through every worm's
    // segments.
    if (hit->Layer() == Victim.BordersLayerIndex) return Cause::Wall;
    for (const auto& c : Controllers)
    {
        const PawnController* wc = c.Get();
        const Pawn* owner = wc ? wc->MyPawn.Get() : nullptr;
        if (!owner) continue;
        bool owns = owner->Tail && &owner->Tail->GetGameObject() == hit;
        // The !owns condition skips the body when the tail already matched and stops at the first
        // matching segment.
        for (std::size_t i = 0; !owns && i < owner->Body.size(); ++i)
            if (const PawnBody* b = owner->Body[i].Get()) owns = &b->GetGameObject() == hit;
        if (!owns) continue;
        Killer = owner->ID;
        // ID 0 is the player's worm; any other ID counts as a computer worm.
        return owner->ID == 0 ? Cause::PlayerBody : Cause::AIBody;
    }
    return Cause::Unknown;
}

// The list is taken by value because it is sorted here; the caller's order must stay as recorded.
// For {10, 20, 30, 40} and P 0.25 the position is 0.75, so the result is 10 + 10 * 0.75 = 17.5.
double Percentile(std::vector<float> Values, double P)
{
    if (Values.empty()) return 0;
    std::sort(Values.begin(), Values.end());
    const double at = std::clamp(P, 0.0, 1.0) * static_cast<double>(Values.size() - 1);
    const auto lo = static_cast<std::size_t>(std::floor(at));
    // At P 1 the position is the last index, and without this limit hi would point past the end.
    const std::size_t hi = std::min(lo + 1, Values.size() - 1);
    return Values[lo] + (Values[hi] - Values[lo]) * (at - static_cast<double>(lo));
}

namespace
{
// The array size of 4 must match the number of Cause values, whose numeric order is the index. A
// new cause needs this size, the loop and the arrays in Figures changed together, and a name in
// CauseName.
Json CauseCounts(const int (&by)[4])
{
    Json j = Json::object();
    for (int i = 0; i < 4; ++i)
        j[CauseName(static_cast<Cause>(i))] = by[i];
    return j;
}

// State carried from one frame's end to the next: the allocation count at that point and the
// seconds of unbroken play so far.
struct SteadyWatch
{
    uint64_t AllocationsAtFrameEnd = 0;
    float PlayingFor = 0;
};
SteadyWatch Watch;

// Any missing link on the way from the match to the player's worm means not playing, so this can
// be called while no arena is loaded.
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
    // Updated before the early return below, so allocations of frames that are not counted do not
    // spill into the next counted one.
    Watch.AllocationsAtFrameEnd = now;
    // Uses the time gathered before this frame. With frames of 0.5 seconds the timer reaches 2.0
    // at the end of the fourth, and the fifth is the first one counted.
    const bool steady = Watch.PlayingFor >= SteadyAfterSeconds;
    // Any break in play, such as a death, sets the time back to zero, so the waiting period starts
    // over after a revive.
    Watch.PlayingFor = PlayerPlaying() ? Watch.PlayingFor + Engine::Time::DeltaTime() : 0.0f;
    // The second test drops the frame in which play stopped, which would still pass as steady by
    // its earlier time.
    if (!steady || !PlayerPlaying()) return;
    Figures& f = Get();
    ++f.SteadyFrames;
    f.SteadyAllocations += frame;
    // The comparison adds 1 or 0.
    f.SteadyFramesWithAllocations += frame > 0;
    f.MaxAllocationsInASteadyFrame = std::max(f.MaxAllocationsInASteadyFrame, frame);
}

void ResetWatch()
{
    // Starts from the current count instead of zero; otherwise the next frame would be charged
    // with every allocation made before the reset.
    Watch = SteadyWatch{Engine::HeapCounter::Count(), 0.0f};
}
} // namespace

// Nothing here checks for an earlier call, so the caller must make it only once. The provider
// captures nothing and reads the figures when the report is built, not when it is registered.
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
            // The key is present only after a failed set-up, so readers must allow for its
            // absence.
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
            m["game_over_places"] = f.GameOverPlaces;
            m["game_over_scores"] = f.GameOverScores;
            m["player_deaths_by"] = CauseCounts(f.PlayerDeathsBy);
            m["ai_deaths_by"] = CauseCounts(f.AIDeathsBy);
            m["longest_ai_worm_segments"] = f.LongestAISegments;
            m["sprint_seconds"] = f.SprintSeconds;
            m["ai_lifetimes"] = f.AILifetimes;
            // Each Percentile call copies and sorts the whole list, which is acceptable for a
            // report but not for every frame. With no lives recorded, count and percentiles are
            // all 0.
            m["ai_lifetime_seconds"] = {
                {"count", f.AILifetimes.size()},          {"p10", Percentile(f.AILifetimes, 0.1)},
                {"p25", Percentile(f.AILifetimes, 0.25)}, {"p50", Percentile(f.AILifetimes, 0.5)},
                {"p75", Percentile(f.AILifetimes, 0.75)}, {"p90", Percentile(f.AILifetimes, 0.9)}};
            Engine::Json lives = Engine::Json::array();
            for (const PlayerLife& l : f.PlayerLives)
                lives.push_back({{"revive", l.bRevive},
                                 {"start", l.Start},
                                 {"seconds", l.Seconds},
                                 {"cause", CauseName(l.EndCause)},
                                 {"killer", l.Killer},
                                 {"input", l.bInput},
                                 {"place", l.Place},
                                 {"score", l.Score}});
            m["player_lives"] = lives;
            Engine::Json samples = Engine::Json::array();
            for (const Sample& s : f.Samples)
                samples.push_back(
                    {s.Time, s.PlayerSegments, s.LongestAISegments, s.FoodInSight, s.bSprinting ? 1 : 0});
            m["samples"] = {
                {"columns", {"time", "player_segments", "longest_ai_segments", "food_in_sight", "sprinting"}},
                {"rows", samples}};
            Engine::Json& heap = m["steady_play_allocations"];
            // Lets a reader tell a true zero from a run in which allocations could not be counted.
            heap["counted"] = Engine::HeapCounter::Available();
            heap["frames"] = f.SteadyFrames;
            heap["allocations"] = f.SteadyAllocations;
            heap["per_frame"] = f.SteadyFrames ? double(f.SteadyAllocations) / double(f.SteadyFrames) : 0.0;
            heap["frames_with_allocations"] = f.SteadyFramesWithAllocations;
            heap["max_in_a_frame"] = f.MaxAllocationsInASteadyFrame;

            // Begins with the recorded longest worm and lets current worms replace it. Only a
            // strictly longer one does: against a recorded 40 segments, a worm of 40 changes
            // nothing, while one of 41 replaces both length and score, keeping the pair from the
            // same worm.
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
                        // Dead worms add nothing here but are still listed below and can still be
                        // the longest.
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
            // Kept outside Figures, so Reset does not clear it.
            m["distance_travelled"] = Move2D::TotalDistance;
            if (!live.empty()) m["current_worms"] = live;

            Engine::Json pools = Engine::Json::object();
            if (Pelorin::TheObjectPool::Exist())
                for (const char* tag :
                     {"BP_WormBody", "BP_PawnTail", "VFX_INVULNERABILITY", "DeltaScoreVisual", "Pickup_Food"})
                {
                    Pelorin::TheObjectPool::PoolStats s;
                    // A tag without statistics is left out rather than reported as zeros.
                    if (Pelorin::TheObjectPool::I().GetStats(tag, s))
                        pools[tag] = {{"in_use", s.InUse}, {"slots", s.Slots}, {"available", s.Available}};
                }
            m["pools_in_use"] = pools;
        });
}

// ---- sampler ------------------------------------------------------------------------------------

void MatchSampler::OnCreate()
{
    PickupMask = Physics2D::LayerMask({"Pickups"});
    // Room for hours of samples and thousands of lives up front, so steady play does not allocate.
    Figures& f = Get();
    // At the default Period of 1 second, 8192 samples last about 2 hours 16 minutes.
    if (f.Samples.capacity() < 8192) f.Samples.reserve(8192);
    if (f.AILifetimes.capacity() < 8192) f.AILifetimes.reserve(8192);
    Seen.reserve(1024);
}

// Works at two rates: sprint time and the longest computer worm are updated every frame, while a
// full sample is stored only when the timer runs out.
void MatchSampler::OnUpdate()
{
    if (!Playground::Exist()) return;
    const Playground& match = Playground::I();
    const auto& state = match.TarselState;
    if (!state) return;
    Figures& f = Get();
    const PlayerController* pc = state->PController.Get();
    const Pawn* player = pc ? pc->MyPawn.Get() : nullptr;
    const bool sprinting = player && player->bAlive && player->Effects &&
                           player->Effects->Find(UISpeedUpButton::EffectUID) != nullptr;
    if (sprinting) f.SprintSeconds += Time::DeltaTime();

    int longestAI = 0;
    for (const auto& c : state->AllControllers)
        if (const PawnController* wc = c.Get(); wc && wc != pc)
            if (const Pawn* p = wc->MyPawn.Get()) longestAI = std::max(longestAI, p->BodyCount());
    // Done before the timer check, so a peak between two samples is not lost.
    f.LongestAISegments = std::max(f.LongestAISegments, longestAI);

    Timer -= Time::DeltaTime();
    if (Timer > 0) return;
    // Adding the period keeps the overshoot, so sampling does not drift: a timer of 0.01 after a
    // frame of 0.03 is -0.02, and the next wait is 0.98. After a frame longer than the period, the
    // following frames each take a sample until the timer is positive again.
    Timer += Period;
    Sample s;
    s.Time = static_cast<float>(Time::TimeSinceStart());
    s.LongestAISegments = longestAI;
    s.bSprinting = sprinting;
    // A sample is stored even with the player dead or absent; its segments and food then stay 0.
    if (player && player->bAlive)
    {
        s.PlayerSegments = player->BodyCount();
        const Camera* cam = match.MainCam.Get();
        // Food in sight is counted in a circle around the worm, not in the exact view rectangle.
        // The radius follows the camera's zoom, with 14 used when there is no camera.
        const float radius = cam ? cam->OrthographicSize : 14.0f;
        // Seen is a member so that its storage is reused from one query to the next.
        Physics2D::OverlapCircle(player->POS().XY(), radius, PickupMask, Seen);
        s.FoodInSight = static_cast<int>(Seen.size());
    }
    f.Samples.push_back(s);
}

} // namespace Tarsel::MatchReport
