/*
 * Runs tweens in a stepped world and checks the values they write, when they end and which
 * callbacks fire. A tween starts from a Tweens function, is configured by chained calls on its
 * handle, and then moves on with each world step until it completes, is killed or loses its
 * target. The handle stays usable afterwards and reports the tween as inactive. Since values
 * change only on frames, the tests allow a frame of slack on times and step slightly past the
 * nominal end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "../scene/TestWorld.h"
#include "engine/components/Rendering.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

using namespace Engine;

namespace
{
// The default step of the fixture, used as the tolerance for anything that can only happen on a
// frame.
constexpr float Frame = 1.0f / 60.0f;

void ExpectVec(Vec3 got, Vec3 want, float tol, const std::string& what)
{
    EXPECT_NEAR(got.X, want.X, tol) << what;
    EXPECT_NEAR(got.Y, want.Y, tol) << what;
    EXPECT_NEAR(got.Z, want.Z, tol) << what;
}

// Waited must be set before the routine starts, because Run reaches its co_await straight away.
class Awaiter : public ComponentT<Awaiter>
{
public:
    bool bDone = false;
    Tween Waited;
    Routine Run()
    {
        co_await Waited;
        bDone = true;
    }
};
} // namespace

class TweenTest : public EngineTest::WorldTest
{
protected:
    GameObject* Make(const char* name = "T") { return GameObject::Create(name); }
};

TEST_F(TweenTest, EveryKindReachesItsEndValue)
{
    float generic = 0;
    // Start builds what the tween needs on a fresh object and returns the tween; Check looks at
    // the same object after the end. Each tween lasts 0.5 s, so one loop can serve them all.
    struct Case
    {
        const char* Name;
        std::function<Tween(GameObject&)> Start;
        std::function<void(GameObject&)> Check;
    };
    const Case cases[] = {
        {"move", [](GameObject& g) { return Tweens::Move(g.GetTransform(), {3, 4, 5}, 0.5f); },
         [](GameObject& g) { ExpectVec(g.GetTransform().Position(), {3, 4, 5}, 1e-5f, "move"); }},
        {"local move under a moved parent",
         [](GameObject& g) {
             // With the parent at x = 10, a local end of (1, 2) must show up as world position
             // (11, 2). A tween that wrote world positions would end at (1, 2).
             GameObject* parent = GameObject::Create("P");
             parent->GetTransform().SetPosition({10, 0, 0});
             g.GetTransform().SetParent(&parent->GetTransform(), false);
             return Tweens::LocalMove(g.GetTransform(), {1, 2, 0}, 0.5f);
         },
         [](GameObject& g) { ExpectVec(g.GetTransform().Position(), {11, 2, 0}, 1e-5f, "local move"); }},
        {"scale", [](GameObject& g) { return Tweens::Scale(g.GetTransform(), 2.5f, 0.5f); },
         [](GameObject& g) { ExpectVec(g.GetTransform().LocalScale(), {2.5f, 2.5f, 2.5f}, 1e-5f, "scale"); }},
        {"rotate the short way",
         [](GameObject& g) { return Tweens::LocalRotate(g.GetTransform(), 270, 0.5f); },
         [](GameObject& g) { EXPECT_NEAR(g.GetTransform().LocalRotation().ZDegrees(), -90, 1e-3f); }},
        {"fade an image keeps its colour",
         [](GameObject& g) {
             auto* img = g.AddComponent<Image>();
             // The colour channels all differ, so a fade that touched more than the alpha would be
             // caught.
             img->Tint = {0.2f, 0.4f, 0.6f, 1};
             return Tweens::Fade(*img, 0.25f, 0.5f);
         },
         [](GameObject& g) { EXPECT_EQ(g.GetComponent<Image>()->Tint, (Color{0.2f, 0.4f, 0.6f, 0.25f})); }},
        {"fade a text", [](GameObject& g) { return Tweens::Fade(*g.AddComponent<Text>(), 0, 0.5f); },
         [](GameObject& g) { EXPECT_EQ(g.GetComponent<Text>()->Tint.A, 0); }},
        {"fade a canvas group", [](GameObject& g) { return Tweens::Fade(*g.AddComponent<CanvasGroup>(), 0.1f, 0.5f); },
         [](GameObject& g) { EXPECT_FLOAT_EQ(g.GetComponent<CanvasGroup>()->Alpha, 0.1f); }},
        {"fade a sprite", [](GameObject& g) { return Tweens::Fade(*g.AddComponent<SpriteRenderer>(), 0.5f, 0.5f); },
         [](GameObject& g) { EXPECT_FLOAT_EQ(g.GetComponent<SpriteRenderer>()->Tint.A, 0.5f); }},
        {"fill", [](GameObject& g) { return Tweens::FillAmount(*g.AddComponent<Image>(), 0.3f, 0.5f); },
         [](GameObject& g) { EXPECT_FLOAT_EQ(g.GetComponent<Image>()->FillAmount, 0.3f); }},
        {"colour", [](GameObject& g) { return Tweens::ColorTo(*g.AddComponent<Image>(), {1, 0, 0, 0.5f}, 0.5f); },
         [](GameObject& g) { EXPECT_EQ(g.GetComponent<Image>()->Tint, (Color{1, 0, 0, 0.5f})); }},
        {"anchored position",
         [](GameObject& g) { return Tweens::AnchorPos(*RectTransform::Of(g), {50, -20}, 0.5f); },
         [](GameObject& g) { EXPECT_EQ(g.GetComponent<RectTransform>()->AnchoredPosition(), (Vec2{50, -20})); }},
        {"getter and setter",
         [&generic](GameObject& g) {
             // This tween knows only two functions, so SetTarget ties it to an object explicitly.
             return Tweens::ToFloat([&generic] { return generic; }, [&generic](float v) { generic = v; }, 7, 0.5f)
                 .SetTarget(&g);
         },
         [&generic](GameObject&) { EXPECT_FLOAT_EQ(generic, 7); }},
    };
    for (const Case& c : cases)
    {
        GameObject* g = Make(c.Name);
        bool completed = false;
        Tween t = c.Start(*g).OnComplete([&] { completed = true; });
        EXPECT_TRUE(t.IsActive()) << c.Name;
        // The additional frame absorbs rounding in the summed frame times.
        StepSeconds(0.5f + Frame);
        c.Check(*g);
        EXPECT_TRUE(completed) << c.Name;
        EXPECT_FALSE(t.IsActive()) << c.Name;
    }
}

TEST(TweenEasing, NamedEasesAtStartMiddleAndEnd)
{
    struct Case
    {
        // The Out form mirrors the In form, so their values at one half add up to 1: InQuad gives
        // 0.5 * 0.5 = 0.25 and OutQuad 0.75. Back and elastic leave the range 0 to 1 on the way,
        // as with -0.0876975 and 1.0876975.
        Ease E;
        float AtHalf;
    };
    const Case cases[] = {
        {Ease::Linear, 0.5f},      {Ease::InQuad, 0.25f},      {Ease::OutQuad, 0.75f},
        {Ease::InOutQuad, 0.5f},   {Ease::InCubic, 0.125f},    {Ease::OutCubic, 0.875f},
        {Ease::InSine, 1 - std::cos(Pi / 4)}, {Ease::OutSine, std::sin(Pi / 4)}, {Ease::InOutSine, 0.5f},
        {Ease::InCirc, 1 - std::sqrt(0.75f)}, {Ease::OutCirc, std::sqrt(0.75f)}, {Ease::InOutCirc, 0.5f},
        {Ease::InBack, -0.0876975f}, {Ease::OutBack, 1.0876975f}, {Ease::InOutBack, 0.5f},
        {Ease::OutElastic, 1.015625f}, {Ease::InElastic, -0.015625f}, {Ease::InOutElastic, 0.5f},
    };
    for (const Case& c : cases)
    {
        const auto name = Easing::Name(c.E);
        EXPECT_FLOAT_EQ(Easing::Evaluate(c.E, 0), 0) << name;
        EXPECT_NEAR(Easing::Evaluate(c.E, 0.5f), c.AtHalf, 1e-5f) << name;
        EXPECT_NEAR(Easing::Evaluate(c.E, 1), 1, 1e-6f) << name;
        // Filled in by FromName, so that each ease makes the round trip through its name.
        Ease back;
        ASSERT_TRUE(Easing::FromName(name, back));
        EXPECT_EQ(back, c.E);
    }
    EXPECT_GT(Easing::Evaluate(Ease::OutBack, 0.8f), 1.0f) << "overshoots before settling";
}

TEST_F(TweenTest, DefaultEaseIsOutQuadAndCurvesCanEase)
{
    GameObject* a = Make();
    GameObject* b = Make();
    Tweens::LocalMove(a->GetTransform(), {100, 0, 0}, 1.0f);
    // A curve that is already at 1 half-way: the tween arrives early and stays.
    Tweens::LocalMove(b->GetTransform(), {100, 0, 0}, 1.0f).SetEase(Curve::Linear(0, 0, 0.5f, 1));
    StepSeconds(0.5f);
    // OutQuad at half time is 1 - 0.5 * 0.5 = 0.75, hence 75 of 100. A linear default would give
    // 50.
    EXPECT_NEAR(a->GetTransform().LocalPosition().X, 75, 1.0f);
    EXPECT_NEAR(b->GetTransform().LocalPosition().X, 100, 1e-3f);
}

TEST_F(TweenTest, PunchSwingsAndReturnsExactlyToTheStart)
{
    struct Case
    {
        float Elasticity;
        bool bGoesBelow;
    };
    for (Case c : {Case{1.0f, true}, Case{0.0f, false}})
    {
        GameObject* g = Make();
        g->GetTransform().SetLocalScale({2, 2, 1});
        Tween t = Tweens::PunchScale(g->GetTransform(), {0.2f, 0.2f, 0}, 0.5f, 3, c.Elasticity);
        // Both start at the resting scale, so lo stays at exactly 2 if the scale never dips below
        // it.
        float lo = 2, hi = 2;
        while (t.IsActive())
        {
            Step();
            lo = std::min(lo, g->GetTransform().LocalScale().X);
            hi = std::max(hi, g->GetTransform().LocalScale().X);
        }
        EXPECT_GT(hi, 2.15f) << "swells by up to the punch";
        // The punch adds at most 0.2 to the resting 2, so 2.2 is the ceiling.
        EXPECT_LE(hi, 2.2f + 1e-5f);
        if (c.bGoesBelow) EXPECT_LT(lo, 1.9f);
        else EXPECT_GE(lo, 2.0f - 1e-6f) << "no elasticity: never below the start";
        // Compared without tolerance: the last frame has to restore the start value itself, or
        // repeated punches would let the scale drift.
        EXPECT_EQ(g->GetTransform().LocalScale(), (Vec3{2, 2, 1}));
    }
}

TEST_F(TweenTest, SequencePlaysAppendedJoinedIntervalAndCallbackInTime)
{
    GameObject* g = Make();
    Transform& t = g->GetTransform();
    // Negative until the callback has run, so a callback that never fires fails the time checks
    // below.
    double callbackAt = -1, completeAt = -1;
    Sequence s = Tweens::NewSequence();
    // Timeline: the first move runs from 0 to 0.5 s with the scale joined at its start, the
    // interval lasts until 0.75 s, the callback fires there, and the second move runs until 1.25
    // s.
    s.Append(Tweens::LocalMove(t, {1, 0, 0}, 0.5f).SetEase(Ease::Linear))
        .Join(Tweens::Scale(t, 2.0f, 0.25f).SetEase(Ease::Linear))
        .AppendInterval(0.25f)
        .AppendCallback([&] { callbackAt = Time::TimeSinceStart(); })
        .Append(Tweens::LocalMove(t, {1, 1, 0}, 0.5f).SetEase(Ease::Linear));
    s.OnComplete([&] { completeAt = Time::TimeSinceStart(); });
    // The joined tween runs inside the first move and adds nothing: 0.5 + 0.25 + 0.5 = 1.25.
    EXPECT_FLOAT_EQ(s.Duration(), 1.25f);

    StepSeconds(0.25f);
    EXPECT_NEAR(t.LocalPosition().X, 0.5f, 0.04f);
    EXPECT_NEAR(t.LocalScale().X, 2.0f, 1e-5f) << "the joined tween ran alongside";
    StepSeconds(0.5f);
    ExpectVec(t.LocalPosition(), {1, 0, 0}, 1e-5f, "after the interval");
    StepSeconds(0.25f);
    EXPECT_NEAR(callbackAt, 0.75, Frame + 1e-6);
    EXPECT_NEAR(t.LocalPosition().Y, 0.5f, 0.04f) << "the last move starts where the first ended";
    // The second move takes its start value when its turn comes. Had it been read while the
    // sequence was built, X would run from 0 again and be about 0.5 here.
    EXPECT_NEAR(t.LocalPosition().X, 1.0f, 1e-5f);
    StepSeconds(0.3f);
    EXPECT_NEAR(completeAt, 1.25, Frame + 1e-6);
    ExpectVec(t.LocalPosition(), {1, 1, 0}, 1e-5f, "end");
    EXPECT_FALSE(s.IsActive());
    EXPECT_EQ(Tweens::ActiveCount(), 0) << "the sequence's tweens went with it";
}

TEST_F(TweenTest, KilledWithAndWithoutCompletion)
{
    GameObject* g = Make();
    Transform& t = g->GetTransform();
    int completed = 0, killed = 0;
    Tween a = Tweens::LocalMove(t, {10, 0, 0}, 1.0f).SetEase(Ease::Linear);
    a.OnComplete([&] { ++completed; }).OnKill([&] { ++killed; });
    StepSeconds(0.5f);
    a.Kill();
    // Read after the kill, so any later write by the tween would show up as a difference.
    const float mid = t.LocalPosition().X;
    StepSeconds(1.0f);
    EXPECT_EQ(t.LocalPosition().X, mid) << "a killed tween leaves the value where it was";
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(killed, 1);
    // Done covers killed tweens as well as completed ones, although OnComplete did not run.
    EXPECT_TRUE(a.Done());

    Tween b = Tweens::LocalMove(t, {20, 0, 0}, 1.0f).SetDelay(5).OnComplete([&] { ++completed; });
    // Passing true completes the tween: the end value is written and OnComplete runs, although 5 s
    // of delay were still ahead.
    b.Kill(true);
    EXPECT_EQ(t.LocalPosition().X, 20) << "completing jumps to the end, even before the delay ran";
    EXPECT_EQ(completed, 1);
    b.Kill(true);
    EXPECT_EQ(completed, 1) << "a finished handle does nothing";

    auto* img = g->AddComponent<Image>();
    Tween fade = Tweens::Fade(*img, 0, 1);
    Tween scale = Tweens::Scale(t, 3.0f, 1);
    // Returns how many tweens it ended. Only the scale tween has the transform as its target, and
    // true makes it jump to 3 first.
    EXPECT_EQ(Tweens::KillTarget(t, true), 1);
    EXPECT_EQ(t.LocalScale(), (Vec3{3, 3, 3}));
    EXPECT_TRUE(fade.IsActive()) << "the image's tween has the image as its target, not the transform";
    EXPECT_TRUE(Tweens::IsTweening(img));
    EXPECT_EQ(Tweens::KillTarget(img), 1);
    EXPECT_FALSE(Tweens::IsTweening(img));
    (void)scale;
}

TEST_F(TweenTest, UnscaledTweensRunWhileTimeIsStopped)
{
    GameObject* g = Make();
    GameObject* h = Make();
    Tween scaled = Tweens::LocalMove(g->GetTransform(), {1, 0, 0}, 0.5f);
    // SetUpdate(true) puts the tween on unscaled time; the last argument of DelayedCall below does
    // the same.
    Tween unscaled = Tweens::LocalMove(h->GetTransform(), {1, 0, 0}, 0.5f).SetUpdate(true);
    bool called = false;
    Tweens::DelayedCall(0.3f, [&] { called = true; }, true);
    Time::SetTimeScale(0);
    // Frames are counted because game time is stopped. 40 frames are about 0.67 s, longer than
    // both the tween and the delayed call.
    Step(40);
    EXPECT_EQ(g->GetTransform().LocalPosition().X, 0);
    EXPECT_TRUE(scaled.IsActive());
    EXPECT_EQ(h->GetTransform().LocalPosition().X, 1);
    EXPECT_FALSE(unscaled.IsActive());
    EXPECT_TRUE(called);
}

TEST_F(TweenTest, DestroyedTargetStopsSilently)
{
    GameObject* g = Make();
    bool completed = false, killed = false;
    Tween t = Tweens::Move(g->GetTransform(), {5, 0, 0}, 1.0f).OnComplete([&] { completed = true; });
    t.OnKill([&] { killed = true; });
    GameObject* other = Make();
    auto* img = other->AddComponent<Image>();
    Tween fade = Tweens::Fade(*img, 0, 1.0f);
    StepSeconds(0.5f);
    // Covers both ways to lose a target: the object goes at the end of the frame, the image at
    // once.
    Destroy(g);
    DestroyImmediate(img);
    StepSeconds(1.0f);
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(fade.IsActive());
    EXPECT_FALSE(completed);
    // Losing the target is neither a completion nor a kill, so no callback runs.
    EXPECT_FALSE(killed);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
    EXPECT_EQ(Log::Captured().size(), 0u) << "nothing to report";
}

TEST_F(TweenTest, DelayReadsTheStartValueLateAndLoopsRepeat)
{
    GameObject* g = Make();
    Transform& t = g->GetTransform();
    Tweens::LocalMove(t, {10, 0, 0}, 0.5f).SetDelay(0.5f).SetEase(Ease::Linear);
    StepSeconds(0.25f);
    t.SetLocalPosition({8, 0, 0}); // set during the delay: the tween starts from here
    StepSeconds(0.5f);
    // At this point 0.25 s of the 0.5 s move have run, from 8 towards 10, which gives 9. Starting
    // from the value at creation would give 5.
    EXPECT_NEAR(t.LocalPosition().X, 9.0f, 0.1f);

    struct Case
    {
        LoopType Type;
        int Count;
        float End;
    };
    // Restart ends at 1 after each loop, Yoyo goes there and back to 0, and Incremental adds the
    // distance each time, reaching 3 after three loops.
    for (Case c : {Case{LoopType::Restart, 2, 1}, Case{LoopType::Yoyo, 2, 0}, Case{LoopType::Incremental, 3, 3}})
    {
        GameObject* o = Make();
        Tween tw = Tweens::LocalMove(o->GetTransform(), {1, 0, 0}, 0.2f).SetLoops(c.Count, c.Type);
        StepSeconds(0.2f * c.Count + Frame);
        EXPECT_FALSE(tw.IsActive());
        EXPECT_NEAR(o->GetTransform().LocalPosition().X, c.End, 1e-5f) << static_cast<int>(c.Type);
    }

    GameObject* spin = Make();
    Tween forever = Tweens::RotateBy(spin->GetTransform(), 90, 0.2f).SetLoops(-1, LoopType::Incremental);
    StepSeconds(0.5f); // in the third loop
    // An endless tween has no last loop to jump to, so Complete takes it to the end of the loop it
    // is in. After 0.5 s at 0.2 s a loop that is the third: 3 * 90 = 270 degrees, read back as
    // -90.
    forever.Complete();
    EXPECT_NEAR(spin->GetTransform().LocalRotation().ZDegrees(), -90, 1e-3f) << "270 degrees: end of the third loop";
}

TEST_F(TweenTest, PathPassesThroughItsPointsInThePlane)
{
    GameObject* g = Make();
    // The object sits at Z 3 while the points say 9, so the check in the loop shows that their Z
    // is ignored.
    g->GetTransform().SetLocalPosition({0, 0, 3});
    const Vec3 points[] = {{1, 1, 9}, {2, 0, 9}};
    Tween t = Tweens::LocalPath(g->GetTransform(), points, 1.0f).SetEase(Ease::Linear);
    float nearest = 1e9f;
    while (t.IsActive())
    {
        Step();
        Vec3 p = g->GetTransform().LocalPosition();
        // Frames sample the path in steps and may pass the corner point between two of them, so
        // the closest approach is kept and compared with a small tolerance.
        nearest = std::min(nearest, Vec2::Distance(p.XY(), {1, 1}));
        EXPECT_EQ(p.Z, 3) << "a flat path keeps its Z";
    }
    EXPECT_LT(nearest, 0.05f);
    ExpectVec(g->GetTransform().LocalPosition(), {2, 0, 3}, 1e-4f, "path end");
}

TEST_F(TweenTest, RoutinesCanAwaitATween)
{
    GameObject* g = Make();
    auto* a = g->AddComponent<Awaiter>();
    // Lasts 0.3 s, so the routine is still waiting after 0.2 s and has resumed by 0.4 s.
    a->Waited = Tweens::Scale(g->GetTransform(), 2.0f, 0.3f);
    a->StartRoutine(a->Run());
    StepSeconds(0.2f);
    EXPECT_FALSE(a->bDone);
    StepSeconds(0.2f);
    EXPECT_TRUE(a->bDone);
}

TEST_F(TweenTest, FinishedTweensGiveTheirSlotsBack)
{
    GameObject* g = Make();
    // Only growth from here on counts, whatever size the pool already has.
    const int before = Tweens::PoolCapacity();
    for (int wave = 0; wave < 20; ++wave)
    {
        // Eight tweens on the same transform run side by side, and all end within the 0.1 s that
        // follow. Over 20 waves that makes 160 tweens, yet the pool may grow by no more than 8, so
        // each wave has to reuse the slots of the one before.
        for (int i = 0; i < 8; ++i) Tweens::Scale(g->GetTransform(), 1.0f + i, 0.05f);
        StepSeconds(0.1f);
    }
    EXPECT_EQ(Tweens::ActiveCount(), 0);
    EXPECT_LE(Tweens::PoolCapacity() - before, 8);
}
