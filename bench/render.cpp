// Frame cost of the render server on a large headless match: 8000 worm segments from 4 skins (each
// worm's segments in descending sorting orders, as worms draw them), 300 pickups, a tiled arena
// floor, a gradient plane and a HUD with ranking texts; and a frame of the real arena with its HUD,
// drawn by the software renderer offscreen at 540 x 960 (BM_ArenaFrame).
#include "engine/Engine.h"
#include "engine/assets/Assets.h"
#include "engine/components/Rendering.h"
#include "engine/core/HeapCounter.h"
#include "engine/core/Log.h"
#include "engine/device/Device.h"
#include "engine/input/Input.h"
#include "engine/render/RenderServer.h"
#include "engine/ui/Ui.h"
#include "game/app/Configs.h"
#include "game/control/Autopilot.h"
#include "game/control/PlayerController.h"
#include "game/match/MatchReport.h"
#include "game/match/Playground.h"
#include "game/scenes/GameScenes.h"
#include "game/worm/Pawn.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

using namespace Engine;

// Heap allocations are counted by engine/core/HeapCounter (the server promises none per frame).
namespace
{
long Allocations()
{
    return static_cast<long>(HeapCounter::Count());
}
} // namespace

namespace
{
constexpr int Worms = 40;
constexpr int SegmentsPerWorm = 200; // 8000 segments
constexpr int Pickups = 300;
constexpr float ArenaHalf = 40.0f;
constexpr float WormSpread = 16.0f; ///< worms start within this distance of the centre

std::vector<uint8_t> Disc(int size, uint8_t r, uint8_t g, uint8_t b)
{
    std::vector<uint8_t> px(static_cast<size_t>(size) * size * 4);
    const float c = (size - 1) * 0.5f, rad = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            float d = std::hypot(x - c, y - c) / rad;
            uint8_t* p = &px[(static_cast<size_t>(y) * size + x) * 4];
            float shade = 1.0f - 0.4f * d;
            p[0] = uint8_t(r * shade);
            p[1] = uint8_t(g * shade);
            p[2] = uint8_t(b * shade);
            p[3] = d < 1.0f ? 255 : 0;
        }
    return px;
}

struct Segment
{
    Vec3 Pos;
    float Angle;
    int Skin;
    int Order;
};

struct Match
{
    RenderServer R;
    Sprite Skins[4];
    Sprite Food[3];
    Sprite Floor;
    std::vector<Segment> Segments;
    std::vector<SpriteDraw> PickupDraws;
    std::vector<std::string> Ranking;
    std::vector<std::string> Scores;
    std::vector<MeshVertex> Plane;
    std::vector<uint32_t> PlaneIdx{0, 1, 2, 1, 3, 2};

    explicit Match(bool drawPixels)
    {
        Log::SetConsoleEnabled(false);
        R.Init({.Headless = true, .Width = 540, .Height = 960, .DrawPixels = drawPixels});
        const uint8_t colours[4][3] = {{230, 80, 60}, {80, 200, 90}, {70, 120, 230}, {240, 200, 60}};
        for (int i = 0; i < 4; ++i)
            Skins[i] = R.WholeSprite(
                R.MakeTexture(64, 64, Disc(64, colours[i][0], colours[i][1], colours[i][2])), 64);
        for (int i = 0; i < 3; ++i)
            Food[i] = R.WholeSprite(R.MakeTexture(24, 24, Disc(24, 255, uint8_t(120 + 60 * i), 200)), 60);
        std::vector<uint8_t> tile(128 * 128 * 4);
        for (size_t i = 0; i < tile.size(); i += 4)
        {
            int x = int(i / 4) % 128, y = int(i / 4) / 128;
            uint8_t v = ((x / 16 + y / 16) & 1) ? 40 : 48;
            tile[i] = v;
            tile[i + 1] = uint8_t(v + 10);
            tile[i + 2] = uint8_t(v + 20);
            tile[i + 3] = 255;
        }
        Floor = R.WholeSprite(R.MakeTexture(128, 128, tile), 32, {0, 0});

        std::mt19937 rng(3);
        std::uniform_real_distribution<float> pos(-WormSpread, WormSpread), turn(-0.08f, 0.08f);
        for (int w = 0; w < Worms; ++w)
        {
            // Worm 0 is the player, near the camera; the rest roam the arena.
            Vec2 p = w == 0 ? Vec2{0, 0} : Vec2{pos(rng), pos(rng)};
            float heading = w * 0.7f, bend = turn(rng);
            for (int s = 0; s < SegmentsPerWorm; ++s)
            {
                heading += bend;
                p += Vec2{std::cos(heading), std::sin(heading)} * 0.18f;
                Segments.push_back({{p, 0}, heading * Rad2Deg - 90.0f, w % 4, 1 - s});
            }
        }
        for (int i = 0; i < Pickups; ++i)
        {
            SpriteDraw d;
            d.Image = Food[i % 3];
            d.Position = {pos(rng) * 0.5f, pos(rng) * 0.5f, 0};
            d.SortingOrder = -1000;
            PickupDraws.push_back(d);
        }
        for (int i = 0; i < 100; ++i)
            Scores.push_back("Счёт: " + std::to_string(1000 + i));
        for (int i = 0; i < 10; ++i)
            Ranking.push_back(std::to_string(i + 1) + ". Игрок " + std::to_string(i) + "  " +
                              std::to_string(5000 - i * 321));
        const Color top = Color::Hex(0x1b2a49), bottom = Color::Hex(0x0d1424);
        Plane = {{{-40, 40, 0}, top, {0, 1}},
                 {{40, 40, 0}, top, {1, 1}},
                 {{-40, -40, 0}, bottom, {0, 0}},
                 {{40, -40, 0}, bottom, {1, 0}}};
    }

    void Frame(const CameraState& cam, int frame)
    {
        R.BeginFrame(cam);
        R.DrawMesh({.Vertices = Plane, .Indices = PlaneIdx, .Position = cam.Position, .SortingLayer = -2});
        R.DrawSprite({.Image = Floor,
                      .Position = {-ArenaHalf, -ArenaHalf, 0},
                      .Size = {2 * ArenaHalf, 2 * ArenaHalf},
                      .SortingLayer = -1,
                      .Mode = DrawMode::Tiled});
        SpriteDraw seg;
        seg.Size = {0.45f, 0.45f};
        for (const SpriteDraw& p : PickupDraws)
            R.DrawSprite(p);
        for (const Segment& s : Segments)
        {
            seg.Image = Skins[s.Skin];
            seg.Position = s.Pos;
            seg.AngleDegrees = s.Angle;
            seg.SortingOrder = s.Order;
            R.DrawSprite(seg);
        }
        TextStyle popup;
        popup.Size = 0.6f;
        popup.Align = TextAlign::Center;
        popup.OutlineWidth = 0.06f;
        R.DrawWorldText({.Text = "+25", .Position = {0.5f, 1.0f, 0}, .Style = popup, .SortingOrder = 100});

        TextStyle hud;
        hud.Size = 22;
        hud.Tint = Color::White();
        hud.ShadowColor = {0, 0, 0, 0.6f};
        hud.ShadowOffset = {1, 2};
        R.DrawUiRect({10, 10, 240, 280}, {0, 0, 0, 0.35f});
        for (size_t i = 0; i < Ranking.size(); ++i)
            R.DrawUiText({.Text = Ranking[i], .Box = {20, 20 + 26.0f * i, 220, 26}, .Style = hud});
        TextStyle score = hud;
        score.Size = 40;
        score.Bold = true;
        score.Align = TextAlign::Center;
        score.OutlineWidth = 3;
        R.DrawUiText(
            {.Text = Scores[static_cast<size_t>(frame % 100)], .Box = {0, 880, 540, 60}, .Style = score});
        R.EndFrame();
        R.Present();
    }
};

void Report(benchmark::State& state, const RenderServer& r)
{
    const FrameStats& st = r.LastFrameStats();
    state.counters["draw_calls"] = st.DrawCalls;
    state.counters["quads"] = st.Quads;
    state.counters["culled"] = st.Culled;
    state.counters["world_draws"] = st.WorldDraws;
}

void RunMatch(benchmark::State& state, bool drawPixels, float ortho)
{
    Match m(drawPixels);
    CameraState cam;
    cam.Position = {0, 0, -10};
    cam.OrthographicSize = ortho;
    int frame = 0;
    for (int i = 0; i < 100; ++i)
        m.Frame(cam, frame++); // every score text once: the glyph cache is warm
    const long before = Allocations();
    for (auto _ : state)
        m.Frame(cam, frame++);
    state.counters["allocs_per_frame"] = static_cast<double>(Allocations() - before) /
                                         static_cast<double>(std::max<int64_t>(1, state.iterations()));
    Report(state, m.R);
}
} // namespace

/// The player's view in a late match: a zoomed-out camera sees part of the arena.
static void BM_MatchFrame(benchmark::State& state)
{
    RunMatch(state, true, 14.0f);
}
BENCHMARK(BM_MatchFrame)->Unit(benchmark::kMillisecond);

/// Every segment on screen at once: the worst case for the software rasterizer.
static void BM_MatchFrameEverythingVisible(benchmark::State& state)
{
    RunMatch(state, true, 36.0f);
}
BENCHMARK(BM_MatchFrameEverythingVisible)->Unit(benchmark::kMillisecond);

/// The same, without rasterizing: what submission, culling, sorting and batching cost.
static void BM_MatchFrameBuildOnly(benchmark::State& state)
{
    RunMatch(state, false, 36.0f);
}
BENCHMARK(BM_MatchFrameBuildOnly)->Unit(benchmark::kMicrosecond);

namespace
{
/// The shipped arena played by the autopilot and drawn as the game draws it: the world, then the
/// HUD. Time per frame covers the simulation step too (a few tens of microseconds).
void ArenaFrame(benchmark::State& state)
{
    RenderServer server;
    server.Init({.Headless = true, .Width = 540, .Height = 960, .DrawPixels = true});
    Render::SetServer(&server);
    Assets::SetContentRoot(Assets::ContentRoot()); // sprites are loaded for this server
    Input::SetScreenSizeOverride(server.ScreenSize());
    World::Reset();
    Haptics::SetEnabled(false);
    Random::Seed(1);
    Tarsel::RegisterGame();
    Tarsel::MatchReport::Reset();
    Tarsel::Autopilot* pilot = nullptr;
    auto frame = [&]
    {
        Input::BeginFrame();
        if (pilot) pilot->Drive();
        World::Get().Step(1.0f / 60.0f);
        Camera* cam = Camera::Main();
        server.BeginFrame(cam ? cam->State() : CameraState{});
        Render::SubmitWorld(server);
        Ui::Submit(server);
        server.EndFrame();
        server.Present();
    };
    if (Templates::Instantiate("Configs")) Scenes::LoadNow("Playground");
    pilot = Tarsel::Autopilot::Install();
    for (int i = 0; i < 20000 && !(Tarsel::Playground::Exist() && Tarsel::Playground::I().TarselState); ++i)
        frame();
    if (!Tarsel::Playground::Exist() || !Tarsel::Playground::I().TarselState)
    {
        state.SkipWithError("the arena could not be built");
        Render::SetServer(nullptr);
        World::Reset();
        return;
    }
    if (Tarsel::PlayerController* pc = Tarsel::Playground::I().TarselState->PController.Get())
        if (Tarsel::Pawn* p = pc->MyPawn.Get()) p->EventOnWormDead.Clear();
    for (int i = 0; i < 600; ++i)
        frame(); // ten seconds of play: worms have grown, the HUD shows scores
    double drawCalls = 0;
    long long frames = 0;
    for (auto _ : state)
    {
        frame();
        drawCalls += server.LastFrameStats().DrawCalls;
        ++frames;
    }
    Report(state, server);
    state.counters["draw_calls"] = frames ? drawCalls / double(frames) : 0.0;
    state.counters["ms/frame"] =
        benchmark::Counter(double(frames) * 1e-3, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    Render::SetServer(nullptr);
    World::Reset();
}
} // namespace

/// A frame of the shipped arena with its HUD, software-rendered offscreen at 540 x 960.
static void BM_ArenaFrame(benchmark::State& state)
{
    ArenaFrame(state);
}
BENCHMARK(BM_ArenaFrame)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
