// The game's full-screen panel: its open and close fades, and input held back while it fades.
#include "engine/ui/Ui.h"
#include "game/ui/BigPanel.h"
#include "tests/game/ui/HudTestSupport.h"

using namespace Engine;

using GameBigPanel = TarselTest::HudTest;

TEST_F(GameBigPanel, OpensOnceFadesInAndClosesIntoAnInactivePanel)
{
    Canvas* canvas = Ui::CreateCanvas("Canvas");
    RectTransform* root = Ui::CreateStretched("Shop", canvas->GetTransform());
    auto* p = root->GetGameObject().AddComponent<Tarsel::BigPanel>();
    // The root's group carries the fade and the content's group carries the input block, so the
    // two are checked separately.
    p->BackgroundCGroup = root->GetGameObject().AddComponent<CanvasGroup>();
    p->InnerCGroup =
        Ui::CreateStretched("Content", root->GetTransform())->GetGameObject().AddComponent<CanvasGroup>();
    // Starts inactive, so that Open() is seen to activate it.
    root->GetGameObject().SetActive(false);

    p->Open();
    EXPECT_TRUE(p->IsOpened);
    EXPECT_TRUE(root->GetGameObject().ActiveSelf());
    EXPECT_FALSE(p->InnerCGroup->bBlocksRaycasts);
    // Taken during the fade: a second Open() that started over would change this alpha. At 0.55 s
    // in all the fade has ended.
    StepSeconds(0.25);
    const float midway = p->BackgroundCGroup->Alpha;
    p->Open(); // already open: ignored, the fade goes on
    EXPECT_EQ(p->BackgroundCGroup->Alpha, midway);
    StepSeconds(0.3);
    EXPECT_EQ(p->BackgroundCGroup->Alpha, 1.0f);
    EXPECT_TRUE(p->InnerCGroup->bBlocksRaycasts);

    p->Close();
    EXPECT_FALSE(p->InnerCGroup->bBlocksRaycasts);
    EXPECT_FALSE(p->IsClosing()) << "this close does not use the panel's animation flags";
    // The two waits bracket the end of the close: still open at 0.25 s, inactive at 0.35 s.
    StepSeconds(0.25);
    EXPECT_TRUE(p->IsOpened);
    StepSeconds(0.1);
    EXPECT_FALSE(p->IsOpened);
    EXPECT_FALSE(root->GetGameObject().ActiveSelf());
    // Blocking is on again once the panel is closed.
    EXPECT_TRUE(p->InnerCGroup->bBlocksRaycasts);
}
