// Cost of PhysicsServer::Step with its events drained, per step and per moving collider.
//
//   BM_MoversAmongStatics/<movers>/<statics>  random walkers in a field of static circles
//   BM_Worms/<worms>/<segments>               every collider moves, as worm bodies do
//   BM_StaticOnly/<statics>                   nothing moves: the step should cost next to nothing
#include "engine/physics/PhysicsServer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

using namespace Engine;

namespace
{

constexpr int Body = 2, Head = 3, Pickups = 4;

void Report(benchmark::State& state, const PhysicsServer& p, std::size_t movers, std::size_t events,
            std::size_t reinserted, const char* perName = "per_mover")
{
    PhysicsStats st = p.Stats();
    state.counters["colliders"] = st.Colliders;
    state.counters["contacts"] = st.Contacts;
    state.counters["pairs"] = st.Pairs;
    state.counters["tree_height"] = st.TreeHeight;
    state.counters["retested"] = st.MovedLastStep;
    state.counters["reinserted/step"] = benchmark::Counter(double(reinserted), benchmark::Counter::kAvgIterations);
    state.counters["events/step"] =
        benchmark::Counter(double(events), benchmark::Counter::kAvgIterations);
    // Seconds per step per mover, shown in the time unit of the suffix (e.g. 85n = 85 ns).
    if (movers > 0)
        state.counters[perName] = benchmark::Counter(
            double(movers), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_MoversAmongStatics(benchmark::State& state)
{
    const int movers = int(state.range(0)), statics = int(state.range(1));
    // About one static circle per 10 square units keeps the density the same at any count.
    const float side = std::sqrt(float(statics + movers) * 10.0f);
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> pos(0, side), dir(0, 2 * Pi), turn(-0.25f, 0.25f);
    const float speed = 0.15f;
    // Steering like a worm head: a wandering heading at a constant speed. The turns come from a
    // table so the generator stays out of the timing.
    std::vector<float> turns(4096);
    for (float& t : turns) t = turn(rng);

    PhysicsServer p;
    p.Reserve(std::size_t(movers + statics));
    for (int i = 0; i < statics; ++i)
        p.Create({.Radius = 0.5f, .Layer = Pickups, .UserData = uint64_t(i), .Position = {pos(rng), pos(rng)}});
    std::vector<ColliderId> moving;
    std::vector<Vec2> at;
    std::vector<float> heading;
    for (int i = 0; i < movers; ++i)
    {
        at.push_back({pos(rng), pos(rng)});
        heading.push_back(dir(rng));
        moving.push_back(p.Create({.Radius = 0.6f, .Layer = Head, .UserData = uint64_t(statics + i), .Position = at.back()}));
    }
    p.Step();
    p.DeliverEvents([](const ContactEvent&) {});

    std::size_t events = 0, reinserted = 0, nextTurn = 0;
    auto count = [&events](const ContactEvent&) { ++events; };
    for (auto _ : state)
    {
        for (int i = 0; i < movers; ++i)
        {
            heading[i] += turns[nextTurn++ & 4095];
            at[i] += Vec2{std::cos(heading[i]), std::sin(heading[i])} * speed;
            if (at[i].X < 0 || at[i].X > side || at[i].Y < 0 || at[i].Y > side) heading[i] += Pi;
            p.SetTransform(moving[i], at[i]);
        }
        p.Step();
        reinserted += p.Stats().ReinsertedLastStep;
        p.DeliverEvents(count);
    }
    Report(state, p, std::size_t(movers), events, reinserted);
}
BENCHMARK(BM_MoversAmongStatics)->Args({1000, 10000})->Args({1000, 100000})->Args({4000, 10000});

void BM_Worms(benchmark::State& state)
{
    const int worms = int(state.range(0)), segments = int(state.range(1));
    const float spacing = 0.4f, radius = 0.5f, speed = 0.2f;
    const float side = std::sqrt(float(worms)) * float(segments) * spacing * 0.8f;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(0, side), turn(-0.08f, 0.08f), dir(0, 2 * Pi);

    PhysicsServer p;
    p.Reserve(std::size_t(worms * (segments + 1)));
    // Bodies pass through bodies; heads die on bodies (the head ignores its own).
    p.SetLayersCollide(Body, Body, false);
    struct Worm
    {
        ColliderId HeadId;
        std::vector<ColliderId> Parts;
        std::vector<Vec2> Trail; ///< ring of head positions, one per step
        std::size_t TrailStart = 0;
        Vec2 At;
        float Heading = 0;
    };
    std::vector<Worm> all(static_cast<std::size_t>(worms));
    uint64_t user = 0;
    // A segment sits `lag` steps behind the head, so the body keeps the spacing.
    const int lag = std::max(1, int(spacing / speed));
    for (Worm& w : all)
    {
        w.At = {pos(rng), pos(rng)};
        w.Heading = dir(rng);
        // Start stretched out behind the head, so every segment moves from the first step.
        Vec2 back{-std::cos(w.Heading) * speed, -std::sin(w.Heading) * speed};
        for (int k = 0; k <= segments * lag; ++k) w.Trail.push_back(w.At + back * float(k));
        w.HeadId = p.Create({.Radius = radius, .Layer = Head, .UserData = user++, .Position = w.At});
        for (int s = 0; s < segments; ++s)
        {
            Vec2 at = w.Trail[std::size_t((s + 1) * lag)];
            w.Parts.push_back(p.Create({.Radius = radius, .Layer = Body, .UserData = user++, .Position = at}));
            p.IgnorePair(w.HeadId, w.Parts.back());
        }
    }
    p.Step();
    p.DeliverEvents([](const ContactEvent&) {});

    std::size_t events = 0, reinserted = 0;
    auto count = [&events](const ContactEvent&) { ++events; };
    for (auto _ : state)
    {
        for (Worm& w : all)
        {
            w.Heading += turn(rng);
            w.At += Vec2{std::cos(w.Heading), std::sin(w.Heading)} * speed;
            if (w.At.X < 0 || w.At.X > side || w.At.Y < 0 || w.At.Y > side) w.Heading += Pi;
            const std::size_t n = w.Trail.size();
            w.TrailStart = (w.TrailStart + n - 1) % n;
            w.Trail[w.TrailStart] = w.At;
            p.SetTransform(w.HeadId, w.At);
            for (int s = 0; s < segments; ++s)
                p.SetTransform(w.Parts[std::size_t(s)], w.Trail[(w.TrailStart + std::size_t((s + 1) * lag)) % n]);
        }
        p.Step();
        reinserted += p.Stats().ReinsertedLastStep;
        p.DeliverEvents(count);
    }
    Report(state, p, std::size_t(worms * (segments + 1)), events, reinserted);
}
BENCHMARK(BM_Worms)->Args({50, 200})->Args({100, 200})->Args({200, 200});

void BM_StaticOnly(benchmark::State& state)
{
    const int statics = int(state.range(0));
    const float side = std::sqrt(float(statics) * 10.0f);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> pos(0, side);
    PhysicsServer p;
    std::vector<ColliderId> ids;
    for (int i = 0; i < statics; ++i) ids.push_back(p.Create({.Radius = 0.5f, .Position = {pos(rng), pos(rng)}}));
    p.Step();
    p.DeliverEvents([](const ContactEvent&) {});
    for (auto _ : state)
    {
        // Fronts push unchanged transforms every frame; that must stay free.
        for (ColliderId id : ids) p.SetTransform(id, p.Position(id));
        p.Step();
        p.DeliverEvents([](const ContactEvent&) {});
    }
    Report(state, p, ids.size(), 0, 0, "per_pushed");
}
BENCHMARK(BM_StaticOnly)->Arg(10000);

} // namespace

BENCHMARK_MAIN();
