// Cost of one match frame without rendering, through the real arena scene: every update, routine and
// delayed call, the physics step, and the autopilot steering the player's worm as a person would.
// Every collider of the game is on; the player's worm only never dies (nobody listens to its death),
// so no game over reloads the arena while frames are measured.
//
//   BM_MatchFrame_Default               the shipped configuration (content/Config) and arena
//   BM_MatchFrame/<segments>/<per worm> worms of a fixed length in an arena grown with the segment
//                                       count so that segments per area stay those of the shipped match
//   BM_MatchFrame_Crowded/<worms>/<per worm>  as many segments in the shipped arena's size
//   BM_WormFollow/<segments>/<per worm> the worms' following step alone, in the arena of BM_MatchFrame
//
// Counters: ns per frame is the benchmark's time; "ns/seg" is the time per body segment and frame;
// "allocs/frame" counts heap allocations per frame after warm-up (engine/core/HeapCounter);
// "deaths/frame" shows how much dying and reviving went on meanwhile; "colliders" are those in the
// broadphase, "retested/frame" and "reinserted/frame" the physics step's work (colliders it looked at
// again, proxies that left their fat box); "setup_s" and "setup_frames"
// are the wall time and frames from loading the arena to a running match.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <functional>

#include "engine/Engine.h"
#include "engine/core/HeapCounter.h"
#include "engine/core/Log.h"
#include "engine/device/Device.h"
#include "engine/input/Input.h"
#include "game/app/Configs.h"
#include "game/control/Autopilot.h"
#include "game/control/PlayerController.h"
#include "game/match/MatchReport.h"
#include "game/match/Playground.h"
#include "game/match/PlaygroundEnvironment.h"
#include "game/scenes/GameScenes.h"
#include "game/worm/Pawn.h"

namespace
{
using namespace Engine;
constexpr float Dt = 1.0f / 60.0f;
/// The shipped arena's side and the body segments its default match holds after warm-up (measured
/// with BM_MatchFrame_Default): about 210 square units per segment.
constexpr float ShippedArenaSide = 240.0f;
constexpr float ShippedSegments = 270.0f;

Tarsel::Autopilot* Pilot = nullptr;
/// Wall seconds from loading the arena to a running match, and the frames that took, of the last start.
double SetupSeconds = 0;
int SetupFrames = 0;

void Frame()
{
    Input::BeginFrame();
    if (Pilot) Pilot->Drive();
    World::Get().Step(Dt);
}

/// Grows the arena to `side` and spreads `worms` spawn points over it in a grid (before set-up).
void GrowArena(float side, int worms)
{
    Tarsel::PlaygroundEnvironment* env = FindObjectOfType<Tarsel::PlaygroundEnvironment>(true);
    if (!env || !env->SpawnPoints) return;
    env->Size = {side, side};
    Transform& parent = env->SpawnPoints->GetTransform();
    const int perRow = std::max(4, static_cast<int>(std::ceil(std::sqrt(static_cast<float>(worms)))));
    const float step = side * 0.8f / static_cast<float>(perRow);
    std::vector<GameObject*> points;
    for (int i = 0; i < parent.ChildCount(); ++i)
        points.push_back(&parent.GetChild(i)->GetGameObject());
    for (int i = 0; i < perRow * perRow; ++i)
    {
        GameObject* p = i < static_cast<int>(points.size()) ? points[static_cast<std::size_t>(i)]
                                                            : GameObject::Create("SpawnPoint", &parent);
        const float x = -side * 0.4f + step * (static_cast<float>(i % perRow) + 0.5f);
        const float y = -side * 0.4f + step * (static_cast<float>(i / perRow) + 0.5f);
        p->GetTransform().SetLocalPosition({x, y, 0});
    }
}

/// Loads the arena (with `edit` applied to a configuration read from content, the arena grown to
/// `side` when positive) and plays it until the match runs and `warmSeconds` have passed. Returns
/// false when the match could not be built.
bool StartArena(const std::function<void(Tarsel::Configs&)>& edit, float side, int worms, float warmSeconds)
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
    if (side > 0) GrowArena(side, worms);
    Pilot = Tarsel::Autopilot::Install();
    const auto setupStart = std::chrono::steady_clock::now();
    SetupFrames = 0;
    for (; SetupFrames < 20000 && !(Tarsel::Playground::Exist() && Tarsel::Playground::I().TarselState);
         ++SetupFrames)
        Frame();
    SetupSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - setupStart).count();
    if (!Tarsel::Playground::Exist() || !Tarsel::Playground::I().TarselState) return false;
    if (Tarsel::PlayerController* pc = Tarsel::Playground::I().TarselState->PController.Get())
        if (Tarsel::Pawn* p = pc->MyPawn.Get()) p->EventOnWormDead.Clear();
    for (float t = 0; t < warmSeconds; t += Dt)
        Frame();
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
    const uint64_t allocsBefore = HeapCounter::Count();
    long long frames = 0;
    uint64_t retested = 0, reinserted = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        Frame();
        ++frames;
        const PhysicsStats st = Physics2D::Server().Stats();
        retested += st.MovedLastStep;
        reinserted += st.ReinsertedLastStep;
    }
    const double ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    const uint64_t allocs = HeapCounter::Count() - allocsBefore;
    state.counters["segments"] = segments;
    state.counters["setup_s"] = SetupSeconds;
    state.counters["setup_frames"] = SetupFrames;
    state.counters["worms"] = worms;
    state.counters["allocs/frame"] = frames ? double(allocs) / double(frames) : 0.0;
    state.counters["colliders"] = Physics2D::Server().Stats().Enabled;
    state.counters["retested/frame"] = frames ? double(retested) / double(frames) : 0.0;
    state.counters["reinserted/frame"] = frames ? double(reinserted) / double(frames) : 0.0;
    state.counters["deaths/frame"] =
        frames ? double(f.AIDeaths + f.PlayerDeaths - deathsBefore) / double(frames) : 0.0;
    if (segments > 0 && frames > 0) state.counters["ns/seg"] = ns / double(frames) / double(segments);
}

void Finish()
{
    Pilot = nullptr;
    World::Reset();
}

void BM_MatchFrame_Default(benchmark::State& state)
{
    if (!StartArena({}, 0, 0, 5.0f))
    {
        state.SkipWithError("the arena could not be built");
        return;
    }
    RunFrames(state);
    Finish();
}

/// Worms of `perWorm` segments that keep their length.
std::function<void(Tarsel::Configs&)> FixedWorms(int worms, int perWorm)
{
    return [=](Tarsel::Configs& c)
    {
        c.PlayConfig.TarselAmount = worms;
        c.PlayConfig.InitialTarselLength = perWorm - 1;
        c.PlayConfig.InitialRoomScoreRange = {0, 1};
        c.PlayConfig.NewAITarselScoreRange = {0, 1};
        c.PlayConfig.TarselConfig.Length = Engine::Curve::Constant(static_cast<float>(perWorm - 1));
    };
}

/// Starts the arena of range(0) segments in worms of range(1), grown to the shipped density; marks the
/// benchmark as failed when it cannot be built.
bool StartGrownArena(benchmark::State& state)
{
    const int segments = static_cast<int>(state.range(0));
    const int perWorm = static_cast<int>(state.range(1));
    const int worms = std::max(1, segments / perWorm);
    const float side = ShippedArenaSide * std::sqrt(static_cast<float>(segments) / ShippedSegments);
    if (StartArena(FixedWorms(worms, perWorm), side, worms, 5.0f)) return true;
    state.SkipWithError("the arena could not be built");
    return false;
}

void BM_MatchFrame(benchmark::State& state)
{
    if (!StartGrownArena(state)) return;
    RunFrames(state);
    Finish();
}

void BM_MatchFrame_Crowded(benchmark::State& state)
{
    const int worms = static_cast<int>(state.range(0));
    if (!StartArena(FixedWorms(worms, static_cast<int>(state.range(1))), 0, 0, 5.0f))
    {
        state.SkipWithError("the arena could not be built");
        return;
    }
    RunFrames(state);
    Finish();
}

/// The worms' following step alone (every worm's body and tail after its head), in the arena of
/// BM_MatchFrame with as many segments, after the same warm-up. Counter "ns/seg" as there.
void BM_WormFollow(benchmark::State& state)
{
    if (!StartGrownArena(state)) return;
    std::vector<Tarsel::Pawn*> pawns;
    for (const auto& c : Tarsel::Playground::I().TarselState->AllControllers)
        if (c && c->MyPawn) pawns.push_back(c->MyPawn.Get());
    const int inMatch = SegmentsInMatch();
    for (auto _ : state)
        for (Tarsel::Pawn* p : pawns)
            p->OnUpdate();
    state.counters["segments"] = inMatch;
    if (inMatch > 0)
        state.counters["ns/seg"] =
            benchmark::Counter(double(inMatch) * double(state.iterations()),
                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    Finish();
}
} // namespace

BENCHMARK(BM_MatchFrame_Default)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MatchFrame)
    ->Args({1000, 100})
    ->Args({10000, 100})
    ->Args({40000, 100})
    ->Args({100000, 100})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MatchFrame_Crowded)->Args({200, 200})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WormFollow)->Args({1000, 100})->Args({100000, 100})->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
