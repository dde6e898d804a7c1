// Cost of one match frame without rendering: every update, routine and delayed call and the physics
// step, through the real arena scene.
//
//   BM_MatchFrame_Default          the shipped configuration (content/Config)
//   BM_MatchFrame/<worms>/<segs>   worms of a fixed starting length
//
// Counters: ns per frame is the benchmark's time; "per_segment" is the time per body segment in the
// match; "allocs/frame" counts heap allocations per frame after warm-up (a counting operator new in
// this binary); "deaths/frame" shows how much dying and reviving went on meanwhile. The player's
// worm is made untouchable, so no game over reloads the arena while frames are measured.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/device/Device.h"
#include "game/app/Configs.h"
#include "game/control/PlayerController.h"
#include "game/match/MatchReport.h"
#include "game/match/Playground.h"
#include "game/scenes/GameScenes.h"
#include "game/worm/Pawn.h"
#include "game/worm/PawnHead.h"

namespace
{
std::atomic<long long> Allocations{0};
}

void* operator new(std::size_t n)
{
    Allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace
{
using namespace Engine;
constexpr float Dt = 1.0f / 60.0f;

/// Loads the arena (with `edit` applied to a configuration read from content) and plays it until the
/// match runs and `warmSeconds` have passed. Returns false when the match could not be built.
bool StartArena(const std::function<void(Tarsel::Configs&)>& edit, float warmSeconds)
{
    World::Reset();
    Log::SetConsoleEnabled(false);
    Haptics::SetEnabled(false);
    Random::Seed(1);
    Tarsel::RegisterGame();
    Tarsel::MatchReport::Reset();
    Engine::GameObject* go = Templates::Instantiate("Configs");
    if (!go) return false;
    if (edit) edit(*go->GetComponent<Tarsel::Configs>());
    Scenes::LoadNow("Playground");
    for (int i = 0; i < 5000 && !(Tarsel::Playground::Exist() && Tarsel::Playground::I().TarselState); ++i)
        World::Get().Step(Dt);
    if (!Tarsel::Playground::Exist() || !Tarsel::Playground::I().TarselState) return false;
    // Nobody steers the player's worm here; so that the measured frames stay in steady play (no
    // game over and arena reload), its head never touches anything. AI worms still die on it.
    if (Tarsel::PlayerController* pc = Tarsel::Playground::I().TarselState->PController.Get())
        if (Tarsel::Pawn* p = pc->MyPawn.Get())
            if (p->Head && p->Head->MyCollider) p->Head->MyCollider->SetEnabled(false);
    for (float t = 0; t < warmSeconds; t += Dt) World::Get().Step(Dt);
    return true;
}

int SegmentsInMatch()
{
    int n = 0;
    for (const auto& c : Tarsel::Playground::I().TarselState->AllControllers)
        if (c && c->MyPawn) n += c->MyPawn->BodyCount();
    return n;
}

void RunFrames(benchmark::State& state)
{
    const int segments = SegmentsInMatch();
    const int worms = static_cast<int>(Tarsel::Playground::I().TarselState->AllControllers.size());
    const auto& f = Tarsel::MatchReport::Get();
    const int deathsBefore = f.AIDeaths + f.PlayerDeaths;
    const long long allocsBefore = Allocations.load();
    long long frames = 0;
    for (auto _ : state)
    {
        World::Get().Step(Dt);
        ++frames;
    }
    const long long allocs = Allocations.load() - allocsBefore;
    state.counters["segments"] = segments;
    state.counters["worms"] = worms;
    state.counters["allocs/frame"] = frames ? double(allocs) / double(frames) : 0.0;
    state.counters["deaths/frame"] =
        frames ? double(f.AIDeaths + f.PlayerDeaths - deathsBefore) / double(frames) : 0.0;
    if (segments > 0)
        state.counters["per_segment"] = benchmark::Counter(
            double(segments), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_MatchFrame_Default(benchmark::State& state)
{
    if (!StartArena({}, 5.0f))
    {
        state.SkipWithError("the arena could not be built");
        return;
    }
    RunFrames(state);
    World::Reset();
}

void BM_MatchFrame(benchmark::State& state)
{
    const int worms = static_cast<int>(state.range(0));
    const int segments = static_cast<int>(state.range(1));
    auto edit = [&](Tarsel::Configs& c) {
        c.PlayConfig.TarselAmount = worms;
        c.PlayConfig.InitialTarselLength = segments - 1;
        // Scores that keep every worm at its starting length.
        c.PlayConfig.InitialRoomScoreRange = {0, 1};
        c.PlayConfig.NewAITarselScoreRange = {0, 1};
        c.PlayConfig.TarselConfig.Length = Engine::Curve::Constant(static_cast<float>(segments - 1));
    };
    if (!StartArena(edit, 5.0f))
    {
        state.SkipWithError("the arena could not be built");
        return;
    }
    RunFrames(state);
    World::Reset();
}
} // namespace

BENCHMARK(BM_MatchFrame_Default)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MatchFrame)->Args({50, 100})->Args({200, 200})->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
