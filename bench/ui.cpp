// Cost of the UI and tween passes on a lobby-sized screen, per frame, with heap allocations counted.
//
//   BM_UiEventPass/<rows>   layout + geometry + hit-testing of a hovering mouse (the event system's
//                           per-frame pass) for a scrolling list of <rows> shop rows over a few panels
//   BM_UiSubmit/<rows>      the same screen laid out and submitted to a headless server that builds
//                           batches without drawing pixels
//   BM_Tweens/<count>       one frame of <count> endless scale tweens
// "allocs/frame" should read 0 for the first and last: neither pass allocates in steady state.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "engine/core/HeapCounter.h"
#include "engine/input/Input.h"
#include "engine/render/RenderServer.h"
#include "engine/scene/World.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"

namespace
{
long Allocs()
{
    return static_cast<long>(Engine::HeapCounter::Count());
}
} // namespace

using namespace Engine;

namespace
{
void BuildLobby(int rows)
{
    World::Reset();
    Input::Reset();
    Input::SetScreenSizeOverride({1080, 1920});
    Canvas* canvas = Ui::CreateCanvas("Lobby");
    Transform& top = canvas->GetTransform();
    Ui::CreateStretched("Background", top)->GetGameObject().AddComponent<Image>()->Tint =
        Color::Hex(0x203040);
    Ui::CreateText("Coins", top, "12 345", 56, {400, 90}, {-300, -80}, {0.5f, 1});
    Ui::CreateButton("Play", top, "Играть", {500, 160}, {0, 200}, {0.5f, 0});

    Image* view = Ui::CreateImage("Shop", top, Color::White(), {900, 1200});
    auto* scroll = view->GetGameObject().AddComponent<ScrollRect>();
    RectTransform* content = Ui::CreateRect("Content", view->GetTransform());
    content->SetAnchors({0, 1}, {1, 1});
    content->SetPivot({0.5f, 1});
    content->SetSizeDelta({0, 0});
    auto* list = content->GetGameObject().AddComponent<VerticalLayoutGroup>();
    list->Spacing = 12;
    list->bControlChildWidth = true;
    list->bChildForceExpandHeight = false;
    content->GetGameObject().AddComponent<ContentSizeFitter>()->VerticalFit =
        ContentSizeFitter::FitMode::PreferredSize;
    scroll->Content = content;
    for (int i = 0; i < rows; ++i)
    {
        Image* row = Ui::CreateImage("Row", content->GetTransform(), Color::Hex(0xE0E0E0), {800, 140});
        auto* h = row->GetGameObject().AddComponent<HorizontalLayoutGroup>();
        h->Pad = {16, 16, 10, 10};
        h->Spacing = 20;
        h->ChildAlignment = TextAnchor::MiddleLeft;
        h->bChildForceExpandWidth = false;
        Ui::CreateImage("Icon", row->GetTransform(), Color::Hex(0xFFAA00), {120, 120});
        Ui::CreateText("Name", row->GetTransform(), "Скин " + std::to_string(i), 44, {380, 100});
        Ui::CreateButton("Buy", row->GetTransform(), "250", {200, 100});
    }
    Input::InjectPointer(PointerPhase::Move, {540, 900});
}

void BM_UiEventPass(benchmark::State& state)
{
    BuildLobby(static_cast<int>(state.range(0)));
    for (int i = 0; i < 3; ++i)
        EventSystem::Process(); // warm caches: text sizes, list capacity
    const long before = Allocs();
    for (auto _ : state)
        EventSystem::Process();
    state.counters["allocs/frame"] =
        benchmark::Counter(double(Allocs() - before), benchmark::Counter::kAvgIterations);
    World::Reset();
}
BENCHMARK(BM_UiEventPass)->Arg(10)->Arg(50)->Arg(200);

void BM_UiSubmit(benchmark::State& state)
{
    RenderServer server;
    server.Init(RenderConfig{.Headless = true, .Width = 1080, .Height = 1920, .DrawPixels = false});
    BuildLobby(static_cast<int>(state.range(0)));
    auto frame = [&]
    {
        server.BeginFrame(CameraState{});
        Ui::Submit(server);
        server.EndFrame();
    };
    for (int i = 0; i < 3; ++i)
        frame();
    const long before = Allocs();
    for (auto _ : state)
        frame();
    state.counters["allocs/frame"] =
        benchmark::Counter(double(Allocs() - before), benchmark::Counter::kAvgIterations);
    state.counters["drawn"] = Ui::LastDrawnCount();
    state.counters["culled"] = Ui::LastCulledCount();
    World::Reset();
    server.Shutdown();
}
BENCHMARK(BM_UiSubmit)->Arg(10)->Arg(50)->Arg(200);

void BM_Tweens(benchmark::State& state)
{
    World::Reset();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i)
    {
        GameObject* g = GameObject::Create("T");
        Tweens::Scale(g->GetTransform(), 1.2f, 0.5f + 0.001f * i).SetLoops(-1, LoopType::Yoyo);
    }
    Tweens::Advance(1.0f / 60, 1.0f / 60);
    const long before = Allocs();
    for (auto _ : state)
        Tweens::Advance(1.0f / 60, 1.0f / 60);
    state.counters["allocs/frame"] =
        benchmark::Counter(double(Allocs() - before), benchmark::Counter::kAvgIterations);
    state.counters["per_tween"] = benchmark::Counter(
        double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    World::Reset();
}
BENCHMARK(BM_Tweens)->Arg(100)->Arg(1000)->Arg(10000);
} // namespace

BENCHMARK_MAIN();
