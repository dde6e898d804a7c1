// The loading overlay's show, hide and show-hide routines with their durations.
#include <gtest/gtest.h>

#include "engine/ui/Ui.h"
#include "framework/ui/UILoaderBetween.h"
#include "tests/framework/ui/UiPanelTest.h"

namespace
{
using namespace Engine;

// Builds a loader by hand in its hidden state, inactive and transparent, with one active and one
// inactive background, so tests can tell which images a fade touches.
class Loader : public PelorinTest::UiPanelTest
{
protected:
    void SetUp() override
    {
        // Has to run first, because it creates the Root canvas that everything below is attached
        // to.
        UiPanelTest::SetUp();
        Ui::CreateImage("Arena", Root->GetTransform(), Color::White());
        RectTransform* root = Ui::CreateStretched("Loader", Root->GetTransform());
        L = root->GetGameObject().AddComponent<Pelorin::UILoaderBetween>();
        Bg = Ui::CreateImage("Bg", root->GetTransform(), Color::Black());
        Spare = Ui::CreateImage("SpareBg", root->GetTransform(), Color::Black());
        Spare->GetGameObject().SetActive(false);
        L->LoaderBcgrImages = {Bg, Spare};
        L->OverlayGroup = root->GetGameObject().AddComponent<CanvasGroup>();
        L->NormalObject = &Ui::CreateRect("Normal", root->GetTransform())->GetGameObject();
        L->HintObject = &Ui::CreateRect("Hint", root->GetTransform())->GetGameObject();
        root->GetGameObject().SetActive(false);
        L->OverlayGroup->Alpha = 0;
    }
    bool Active() const { return L->GetGameObject().ActiveSelf(); }

    Pelorin::UILoaderBetween* L = nullptr;
    Image* Bg = nullptr;
    Image* Spare = nullptr;
};

TEST_F(Loader, DrawsOnTopOfItsSiblings)
{
    RectTransform* made = nullptr;
    {
        CreationScope scope; // as in a scene build: siblings made after it, then creation runs
        made = Ui::CreateStretched("SceneLoader", Root->GetTransform());
        made->GetGameObject().AddComponent<Pelorin::UILoaderBetween>();
        Ui::CreateImage("MadeLater", Root->GetTransform(), Color::White());
    }
    EXPECT_EQ(made->GetTransform().SiblingIndex(), Root->GetTransform().ChildCount() - 1);

    // This sibling now lies above the loader, so only a move made by Show can bring the loader
    // back to the end.
    Ui::CreateImage("Later", Root->GetTransform(), Color::White());
    L->Show(nullptr, false);
    EXPECT_EQ(L->GetTransform().SiblingIndex(), Root->GetTransform().ChildCount() - 1)
        << "shown, it is drawn over everything again";
}

TEST_F(Loader, ShowFadesTheActiveImagesInAndCallsBackAfterTheDuration)
{
    struct Case
    {
        float Setting;
        float Expected;
    };
    // A negative setting selects the default of half a second; 0.2 is taken as it is.
    for (const Case c : {Case{-1, 0.5f}, Case{0.2f, 0.2f}})
    {
        SCOPED_TRACE(c.Setting);
        L->timeToShowHide = c.Setting;
        // The first case leaves the overlay covering, and a Show in that state calls back at once
        // without fading. Hiding it by hand lets the second case fade again.
        L->GetGameObject().SetActive(false);
        L->OverlayGroup->Alpha = 0;
        int called = 0;
        L->Show([&] { ++called; }, true);
        EXPECT_TRUE(Active());
        EXPECT_FALSE(L->NormalObject->ActiveSelf());
        EXPECT_TRUE(L->HintObject->ActiveSelf()) << "the hint content when asked for";
        EXPECT_EQ(Bg->Alpha(), 0.0f);
        // The two steps bracket the end: 0.05 s before it there is no callback yet, and 0.01 s
        // after it there has been exactly one.
        StepSeconds(c.Expected - 0.05);
        EXPECT_EQ(called, 0);
        EXPECT_GT(Bg->Alpha(), 0.5f);
        StepSeconds(0.06);
        EXPECT_EQ(called, 1);
        EXPECT_NEAR(Bg->Alpha(), 1.0f, 1e-3);
        EXPECT_NEAR(L->OverlayGroup->Alpha, 1.0f, 1e-3);
        EXPECT_TRUE(L->IsCovering());
    }
}

TEST_F(Loader, HideFadesEveryImageOutThenDeactivatesAndCallsBack)
{
    int called = 0;
    // The loader is inactive at this point, so Hide has to activate it and make its images opaque
    // before it can fade them out.
    L->Hide([&] { ++called; }, false);
    EXPECT_TRUE(Active());
    EXPECT_TRUE(L->NormalObject->ActiveSelf());
    EXPECT_FALSE(L->HintObject->ActiveSelf());
    EXPECT_EQ(Spare->Alpha(), 1.0f) << "inactive images are faded too";
    StepSeconds(0.45);
    EXPECT_TRUE(Active());
    EXPECT_EQ(called, 0);
    StepSeconds(0.06);
    EXPECT_FALSE(Active());
    EXPECT_EQ(called, 1);
    EXPECT_NEAR(Bg->Alpha(), 0.0f, 1e-3);
}

TEST_F(Loader, ShowHideOverlayRunsTheActionWhenCoveredAndIsGoneHalfASecondLater)
{
    // A negative time means that the action has not run yet.
    double actionAt = -1;
    L->ShowHideOverlay([&] { actionAt = Time::TimeSinceStart(); }, false);
    // The checks fall at 0.45, 0.55, 0.95 and 1.05 s: half a second to cover, the action, then
    // half a second to uncover.
    StepSeconds(0.45);
    EXPECT_LT(actionAt, 0);
    StepSeconds(0.1);
    EXPECT_NEAR(actionAt, 0.5, 0.02);
    StepSeconds(0.4);
    EXPECT_TRUE(Active());
    StepSeconds(0.1);
    EXPECT_FALSE(Active()) << "gone about half a second after the action";
}

TEST_F(Loader, ShowWhileHidingEndsCoveredAndShowWhileCoveredCallsBackAtOnce)
{
    // Puts the overlay straight into its covered state, so the hide starts from there without a
    // Show before it.
    L->GetGameObject().SetActive(true);
    L->OverlayGroup->Alpha = 1;
    L->Hide(nullptr, false);
    // Halfway through the hide, so Show meets a fade that is still running.
    StepSeconds(0.25);
    int shown = 0;
    L->Show([&] { ++shown; }, false);
    // Reaches 0.85 s after the hide began, well past the 0.5 s at which it would have deactivated
    // the overlay.
    StepSeconds(0.6);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(Active()) << "the earlier hide does not take the overlay away";
    EXPECT_TRUE(L->IsCovering());

    // A second show (both the screen and the match asking) does not uncover the screen to fade again.
    L->Show([&] { ++shown; }, false);
    // No time is stepped in between: the callback has already run when Show returns.
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(Bg->Alpha(), 1.0f);
}

} // namespace
