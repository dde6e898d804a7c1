// Panels: the state rules of Panel, the pop-up's animations on unscaled time, the big panel's fades
// and the UIManager's stack, through real UI objects in a headless world.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"
#include "framework/ui/BigPanel.h"
#include "framework/ui/PopupPanel.h"
#include "framework/ui/UIManager.h"
#include "tests/framework/ui/UiPanelTest.h"

namespace
{
using namespace Engine;
using Pelorin::IPanel;
using PelorinTest::UiPanelTest;

/// A Panel whose animation steps the test ends by hand, logging every step.
class StepPanel : public ComponentT<StepPanel, Pelorin::Panel>
{
public:
    // Records the animations that really began, so a dropped Show or Close leaves no entry.
    std::vector<std::string> Steps;
    bool bDelete = false;
    bool IsDeleteOnClose() const override { return bDelete; }
    // Stands for the end of the opening animation. No timer runs in this panel, so it stays in its
    // showing state until the test calls this.
    void FinishShow() { OnShowFinish(); }
    void FinishClose() { OnCloseFinish(); }

protected:
    void OnShowStart() override
    {
        Steps.push_back("show-start");
        Panel::OnShowStart();
    }
    void OnCloseStart() override
    {
        Steps.push_back("close-start");
        Panel::OnCloseStart();
    }
};

using Panels = UiPanelTest;

TEST_F(Panels, ShowAndCloseAreDroppedWhileEitherAnimationRuns)
{
    auto* p = GameObject::Create("Panel")->AddComponent<StepPanel>();
    std::vector<std::string> calls;
    // Both callbacks compare the panel they are given with `p`, and the second also reads
    // IsPanelShown at the moment of the call, which a check afterwards could not do.
    p->InitCloseCallbacksInUIManager(
        [&](IPanel* who) { calls.push_back(who == p ? "start(p)" : "start(?)"); },
        [&](IPanel* who, bool del)
        {
            // The panel reads as hidden by the time it reports its end.
            calls.push_back(std::string(who == p ? "finish(p," : "finish(?,") + (del ? "1" : "0") +
                            (p->IsPanelShown ? ",shown)" : ")"));
        });

    p->Show();
    EXPECT_TRUE(p->IsShowing());
    // The panel counts as shown from the start of its opening, and it goes on doing so until its
    // closing has finished.
    EXPECT_TRUE(p->IsPanelShown);
    p->Close(); // dropped: a panel cannot close before its opening has finished
    p->Show();  // dropped
    EXPECT_FALSE(p->IsClosing());
    p->FinishShow();
    EXPECT_FALSE(p->IsShowing());

    p->Close();
    EXPECT_TRUE(p->IsClosing());
    p->Close(); // dropped
    p->Show();  // dropped
    EXPECT_TRUE(p->IsPanelShown);
    // Raised only after the closing began, so the 1 in "finish(p,1)" shows that the panel is asked
    // about deletion at the end.
    p->bDelete = true;
    p->FinishClose();
    EXPECT_FALSE(p->IsClosing());
    EXPECT_FALSE(p->IsPanelShown);

    // One entry for each animation proves that the four dropped calls started nothing.
    EXPECT_EQ(p->Steps, (std::vector<std::string>{"show-start", "close-start"}));
    EXPECT_EQ(calls, (std::vector<std::string>{"start(p)", "finish(p,1)"}));
    EXPECT_FALSE(p->IsCanCloseByBack());

    // Hidden again, it opens anew.
    p->Show();
    EXPECT_TRUE(p->IsShowing());
}

TEST_F(Panels, PopupOpensOnUnscaledTimeWhileTheGameIsPaused)
{
    Pelorin::PopupPanel* p = MakePopup();
    p->GetGameObject().SetActive(false);
    // With the game clock stopped, only animations on unscaled time can advance. The fixture's
    // TearDown sets the scale back to 1.
    Time::SetTimeScale(0);

    p->Show();
    EXPECT_TRUE(p->GetGameObject().ActiveSelf()) << "showing activates the panel";
    EXPECT_FALSE(p->InnerCGroup->bBlocksRaycasts) << "the content takes no input while it opens";
    // About a third of the way through the opening, the background must lie strictly between
    // transparent and its final 0.82.
    StepUnscaled(0.15f);
    const float midAlpha = p->Background->Alpha();
    EXPECT_GT(midAlpha, 0.05f);
    EXPECT_LT(midAlpha, 0.82f);
    EXPECT_NE(p->ScalableRect->GetTransform().LocalScale().X, 1.0f) << "the dialog swells while it opens";
    // 0.15 + 0.3 = 0.45 s is just short of the half second, and the next step to 0.55 s is just
    // past it.
    StepUnscaled(0.3f);
    EXPECT_TRUE(p->IsShowing()) << "opening lasts half a second";
    StepUnscaled(0.1f);
    EXPECT_FALSE(p->IsShowing());
    EXPECT_NEAR(p->Background->Alpha(), 0.82f, 1e-3);
    EXPECT_NEAR(p->ScalableRect->GetTransform().LocalScale().X, 1.0f, 1e-3) << "and settles back";
    EXPECT_TRUE(p->InnerCGroup->bBlocksRaycasts);
    EXPECT_EQ(Time::TimeSinceStart(), 0.0) << "the game clock never moved";
}

TEST_F(Panels, CloseButtonTappedDuringTheOpeningDoesNothingAndAfterwardsCloses)
{
    Pelorin::PopupPanel* p = MakePopup();
    p->DeleteOnClose = false;
    Step(); // the panel starts and wires its close button
    p->Show();
    StepUnscaled(0.1f);
    // A tap takes two frames, one for press and one for release, so it ends near 0.13 s, well
    // within the opening.
    Tap(*p->CloseButton->GetComponent<RectTransform>());
    EXPECT_FALSE(p->IsClosing());
    // Lets the opening run out. Had the early tap been remembered, the panel would now be closing.
    StepUnscaled(0.5f);
    ASSERT_FALSE(p->IsShowing());

    Tap(*p->CloseButton->GetComponent<RectTransform>());
    EXPECT_TRUE(p->IsClosing());
}

TEST_F(Panels, PopupClosingEndsWithTheBackgroundFadeAndKeepsOnlyReusablePanels)
{
    struct Case
    {
        bool DeleteOnClose;
        bool bActiveAfter;
    };
    // The pop-up hides itself only when it is kept for reuse. One marked for deletion stays active
    // and merely reports so, since destroying it is the manager's part and none is involved here.
    for (const Case c : {Case{false, false}, Case{true, true}})
    {
        SCOPED_TRACE(c.DeleteOnClose ? "DeleteOnClose" : "kept for reuse");
        Pelorin::PopupPanel* p = MakePopup();
        p->DeleteOnClose = c.DeleteOnClose;
        int finished = 0;
        // Starts as the opposite of the expected value, so the check passes only if the callback
        // has set it.
        bool reportedDelete = !c.DeleteOnClose;
        p->InitCloseCallbacksInUIManager({},
                                         [&](IPanel*, bool del)
                                         {
                                             ++finished;
                                             reportedDelete = del;
                                         });
        p->Show();
        // Close is dropped during the opening, so the half second has to pass first.
        StepUnscaled(0.55f);
        p->Close();
        EXPECT_FALSE(p->InnerCGroup->bBlocksRaycasts);
        // At 0.45 s the dialog has shrunk to nothing while the background is still fading; the end
        // is reported by 0.65 s.
        StepUnscaled(0.45f);
        EXPECT_NEAR(p->ScalableRect->GetTransform().LocalScale().X, 0.0f, 1e-3)
            << "the dialog has shrunk away";
        EXPECT_EQ(finished, 0) << "closing lasts as long as the background's fade";
        StepUnscaled(0.2f);
        EXPECT_EQ(finished, 1);
        EXPECT_EQ(reportedDelete, c.DeleteOnClose);
        EXPECT_FALSE(p->IsPanelShown);
        EXPECT_EQ(p->GetGameObject().ActiveSelf(), c.bActiveAfter);
        // Removes this pop-up, and the step gives the removal a frame, before the next case makes
        // its own.
        Destroy(&p->GetGameObject());
        Step();
    }
}

TEST_F(Panels, PopupWithoutItsAnimatedPartsStillOpensAndCloses)
{
    // Without a dialog to scale the opening ends after half a second; without a background the
    // closing ends with the dialog's shrink.
    Pelorin::PopupPanel* noRect = MakePopup(true, false);
    // The dialog normally sets the length of the opening; without one the panel must still leave
    // its showing state by itself.
    noRect->Show();
    StepUnscaled(0.45f);
    EXPECT_TRUE(noRect->IsShowing());
    StepUnscaled(0.1f);
    EXPECT_FALSE(noRect->IsShowing());

    Pelorin::PopupPanel* noBg = MakePopup(false, true);
    noBg->Show();
    StepUnscaled(0.55f);
    noBg->Close();
    // 0.45 s is enough here, whereas a pop-up with a background is still closing at that time.
    StepUnscaled(0.45f);
    EXPECT_FALSE(noBg->IsClosing());
    EXPECT_FALSE(noBg->IsPanelShown);
}

TEST_F(Panels, BigPanelFadesInAndOutAndBlocksInputMeanwhile)
{
    RectTransform* root = Ui::CreateStretched("Big", Root->GetTransform());
    auto* p = root->GetGameObject().AddComponent<Pelorin::BigPanel>();
    // The whole panel fades through this one group, so it has to be set before Show.
    p->CGroup = root->GetGameObject().AddComponent<CanvasGroup>();
    int finished = 0;
    p->InitCloseCallbacksInUIManager({}, [&](IPanel*, bool) { ++finished; });

    p->Show();
    EXPECT_EQ(p->CGroup->Alpha, 0.0f);
    EXPECT_FALSE(p->CGroup->bBlocksRaycasts);
    // The opening is still running at 0.35 s and over at 0.45 s; until then the panel takes no
    // input.
    StepSeconds(0.35);
    EXPECT_TRUE(p->IsShowing());
    StepSeconds(0.1);
    EXPECT_FALSE(p->IsShowing());
    EXPECT_EQ(p->CGroup->Alpha, 1.0f);
    EXPECT_TRUE(p->CGroup->bBlocksRaycasts);

    p->Close();
    StepSeconds(0.45);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(p->CGroup->Alpha, 0.0f);
    EXPECT_TRUE(p->GetGameObject().ActiveSelf()) << "a closed big panel stays, transparent";
}

class UIManagerStack : public UiPanelTest
{
protected:
    void SetUp() override
    {
        UiPanelTest::SetUp();
        // Gives the scene test something to load; the scene holds a single object.
        Scenes::Register("PanelTestScene", [] { GameObject::Create("Ground"); });
    }
    Pelorin::UIManager& M() { return Pelorin::UIManager::I(); }
};

TEST_F(UIManagerStack, ShowPanelRelaysEventsAndDestroysDeletablePanelsOnceClosed)
{
    std::vector<std::string> events;
    const EventToken tok = EventToken::Make();
    M().PanelStartShowEvent.Add(tok, [&](IPanel*) { events.push_back("show"); });
    M().PanelStartCloseEvent.Add(tok, [&](IPanel*) { events.push_back("close-start"); });
    // Notes whether the panel is still listed while the event is being raised. It must be gone by
    // then, so a handler sees the stack as it will remain.
    M().PanelFinishCloseEvent.Add(
        tok, [&](IPanel*)
        { events.push_back(M().Panels.empty() ? "close-finish(removed)" : "close-finish(listed)"); });

    Pelorin::PopupPanel* p = MakePopup();
    // This reference reads as empty once the object is destroyed, whereas the plain pointer `p`
    // must not be used after that.
    Ref<GameObject> go(&p->GetGameObject());
    M().ShowPanel(p);
    ASSERT_EQ(M().Panels.size(), 1u);
    EXPECT_TRUE(p->IsShowing());
    StepUnscaled(0.55f);
    p->Close();
    // Longer than the whole closing, including the background's fade.
    StepUnscaled(0.7f);
    EXPECT_EQ(events, (std::vector<std::string>{"show", "close-start", "close-finish(removed)"}));
    EXPECT_TRUE(M().Panels.empty());
    Step();
    EXPECT_FALSE(go) << "a pop-up deleted on close is destroyed by the manager";

    M().CloseTopPanel(false); // an empty stack: nothing happens
}

TEST_F(UIManagerStack, CloseTopPanelClosesTheNewestOnly)
{
    Pelorin::PopupPanel* a = MakePopup();
    Pelorin::PopupPanel* b = MakePopup();
    M().ShowPanel(a);
    M().ShowPanel(b);
    // One wait finishes both openings, so a panel that stays open below does so by choice and not
    // because its request was dropped.
    StepUnscaled(0.55f);
    M().CloseTopPanel(true);
    EXPECT_TRUE(b->IsClosing());
    EXPECT_FALSE(a->IsClosing());
}

TEST_F(UIManagerStack, SceneLoadAsksEveryPanelToCloseAndEmptiesTheStack)
{
    // A pop-up on its own canvas that survives the scene change, so the request can be seen.
    Canvas* kept = Ui::CreateCanvas("Kept");
    // Without this the panel would go with the old scene and could not be examined after the load.
    DontDestroyOnLoad(&kept->GetGameObject());
    auto* p = kept->GetGameObject().AddComponent<Pelorin::PopupPanel>();
    // With a background the closing takes as long as its fade, so the panel still reads as closing
    // right after the load.
    p->Background = Ui::CreateImage("Background", kept->GetTransform(), Color::Black());
    M().ShowPanel(p);
    // A panel that is still opening would drop the request to close.
    StepUnscaled(0.55f);
    ASSERT_FALSE(p->IsShowing());

    Scenes::LoadNow("PanelTestScene");
    // The stack is emptied at once, without waiting for the panel to finish its closing animation.
    EXPECT_TRUE(M().Panels.empty());
    EXPECT_TRUE(p->IsClosing());
}

} // namespace
