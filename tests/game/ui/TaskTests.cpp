// The in-match task: which task a match offers, its timer and progress, completion with its reward
// and the slide-away on failure.
#include <set>
#include <string>

#include "engine/ui/Ui.h"
#include "framework/core/TimerFormat.h"
#include "framework/locale/Locale.h"
#include "game/ui/UITasks.h"
#include "tests/game/ui/HudTestSupport.h"

using namespace Engine;
using namespace Tarsel;

namespace
{
// Runs match tasks through selection, progress, time-out, death and reward, reading the outcome
// from the task box and the SOFT balance. Collect and Survive make the two kinds of task, which
// differ in whether ScoreToGain is above 0. Start builds the screen, waits for its texts and then
// gives the task to the box; after that SetScore, OnPlayerKilled or stepped time decides the
// result. The fixture seeds 100 SOFT, and rewards reach that balance only after Root.Install.
Task Collect(int score, int seconds = 60, const char* rewardType = "Resource")
{
    return {.SecondsToLast = seconds, .ScoreToGain = score, .Reward = Pelorin::Item(rewardType, "SOFT", 50)};
}
// A ScoreToGain of 0 marks a survival task: running out of time completes it, where it fails a
// collect task.
Task Survive(int seconds)
{
    return {.SecondsToLast = seconds, .ScoreToGain = 0, .Reward = Pelorin::Item("Resource", "SOFT", 40)};
}

// Root holds the balance for the whole test, while Screen is replaced by each call of Start.
class Tasks : public TarselTest::HudTest
{
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        Root.Inv.AllItems->Add(Pelorin::Item("Resource", "SOFT", 100), true);
    }
    UITasks& Box() { return *Screen->UITasks; }
    // Looks through the parents too, so a box hidden by an inactive parent counts as not shown.
    bool BoxShown() { return Box().BoxRect->GetGameObject().ActiveInHierarchy(); }
    void Start(const Task& t)
    {
        Screen = UIPlayground::Build();
        Step(3); // the texts are loaded
        // Callers often pass a temporary, as in Start(Collect(500)), so this address is valid only
        // until the calling statement ends.
        Box().InitWith(&t);
    }
    TarselTest::FakeRoot Root;
    UIPlayground* Screen = nullptr;
};
} // namespace

TEST_F(Tasks, ChoiceTakesTheLootBoxTaskWhenNoneIsHeldAndNeverDrawsTheLastTask)
{
    struct Case
    {
        const char* Name;
        bool bRoot;
        bool bHasLootbox;
        int LootTaskIndex; ///< -1: no task rewards a loot box
        // Indexes into the five tasks built below. Index 4 is in no set, because the last task is
        // not drawn when there is more than one.
        std::set<int> Expected;
        bool bBoxSlots = true; ///< a loot-box controller can place a won box
    };
    const Case cases[] = {
        {"loot box held", true, true, 2, {0, 1, 2, 3}},
        {"no loot box held", true, false, 2, {2}},
        {"no loot-box task", true, false, -1, {0, 1, 2, 3}},
        {"no application root", false, false, 2, {0, 1, 2, 3}},
        // A box won without slots would be lost: such a task is never offered.
        {"no loot-box controller", true, false, 2, {0, 1, 3}, false},
        {"no root, no loot-box controller", false, false, 2, {0, 1, 3}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        std::vector<Task> tasks;
        // The score encodes the index, since the drawn task is otherwise hard to tell apart: index
        // 2 asks for 300, and 300 / 100 - 1 gives 2 again.
        for (int i = 0; i < 5; ++i)
            tasks.push_back(Collect(100 * (i + 1), 60, i == c.LootTaskIndex ? "LootBox" : "Resource"));
        // The earlier configuration has to go before the next is made, or the case could draw from
        // the old list.
        Configs::Destroy(true);
        MakeHudConfigs(tasks);
        UIServices::Hooks() = {};
        Root.bHasLootbox = c.bHasLootbox;
        if (c.bRoot) Root.Install();
        // The hook is static and keeps its value between cases, so it is cleared before a case may
        // set it.
        Pelorin::Inventory::Hooks.AddLootBox = nullptr;
        if (c.bBoxSlots) Pelorin::Inventory::Hooks.AddLootBox = [](const std::string&) { return 0; };
        std::set<int> drawn;
        // With even odds among four tasks, the chance that 400 draws miss one of them is
        // negligible, so the whole set can be compared.
        for (int i = 0; i < 400; ++i)
        {
            const Task* t = UIPlayground::ChooseMatchTask();
            ASSERT_NE(t, nullptr);
            drawn.insert(t->ScoreToGain / 100 - 1);
        }
        EXPECT_EQ(drawn, c.Expected);
    }
    // Left set, the hook would leak into later tests in the same process.
    Pelorin::Inventory::Hooks.AddLootBox = nullptr;

    Configs::Destroy(true);
    MakeHudConfigs({Survive(30)});
    ASSERT_NE(UIPlayground::ChooseMatchTask(), nullptr);
    EXPECT_EQ(UIPlayground::ChooseMatchTask()->SecondsToLast, 30) << "a list of one gives its only task";
    Configs::Destroy(true);
    MakeHudConfigs({});
    // An empty list yields null, so callers must check before using the task.
    EXPECT_EQ(UIPlayground::ChooseMatchTask(), nullptr);
    Screen = UIPlayground::Build();
    Screen->Init();
    EXPECT_FALSE(BoxShown()) << "no task: no task box";
}

TEST_F(Tasks, CollectTaskCompletesAtTheAbsoluteScoreAndPaysItsRewardOnce)
{
    Root.Install();
    Start(Collect(500));
    EXPECT_EQ(Box().Title->GetText(), "Collect 500 in time");
    Box().SetScore(450);
    Box().SetScore(300); // lower scores are ignored
    // 450 / 500 = 0.9; had the later 300 counted, the bar would stand at 0.6.
    EXPECT_NEAR(Box().ProgressSlider->Value(), 0.9f, 1e-4);
    Box().SetScore(499);
    EXPECT_TRUE(Box().IsRunning());
    Box().SetScore(500);
    EXPECT_FALSE(Box().IsRunning());
    // 100 + 50 = 150, paid in the same call that reaches the target.
    EXPECT_EQ(Root.Soft(), 150);
    EXPECT_FALSE(Box().Title->GetGameObject().ActiveSelf());
    EXPECT_EQ(Box().ResultText->GetText(), Pelorin::Locale::GetText("SID_COMPLETED"));
    EXPECT_EQ(Box().ResultText->Tint, Box().Colors[1]);
    StepSeconds(0.3);
    EXPECT_NE(Box().CoinsTransform->GetTransform().LocalScale().X, 1.0f) << "the reward icon pulses";
    // Scores keep arriving after completion and must not pay a second time.
    Box().SetScore(900);
    StepSeconds(2.0);
    EXPECT_EQ(Root.Soft(), 150) << "paid once";
    EXPECT_TRUE(BoxShown()) << "a completed task stays on screen";

    // A later death slides it away, keeping its result.
    Screen->OnPlayerKilled();
    // The slide takes about one second; 1.05 puts the check just after its end.
    StepSeconds(1.05);
    EXPECT_FALSE(BoxShown());
    EXPECT_EQ(Box().ResultText->GetText(), Pelorin::Locale::GetText("SID_COMPLETED"));
}

TEST_F(Tasks, WithoutTheApplicationRootACompletedTaskPaysAndPulsesNothing)
{
    Start(Collect(500));
    Box().SetScore(500);
    EXPECT_FALSE(Box().IsRunning());
    EXPECT_EQ(Box().ResultText->GetText(), Pelorin::Locale::GetText("SID_COMPLETED"));
    // Ten samples over one second catch a pulse at whatever moment it might start.
    for (int i = 0; i < 10; ++i)
    {
        StepSeconds(0.1);
        EXPECT_EQ(Box().CoinsTransform->GetTransform().LocalScale().X, 1.0f) << "no reward, no pulse";
    }
    EXPECT_EQ(Root.Soft(), 100);
}

TEST_F(Tasks, TimedOutcomes)
{
    struct Case
    {
        const char* Name;
        Task T;
        float DieAt; ///< below 0: the player lives
        bool bRoot;
        bool bCompleted;
        int SoftAfter;
    };
    const Case cases[] = {
        {"survival, time runs out", Survive(60), -1, true, true, 140},
        {"survival, death at 30 s", Survive(60), 30, true, false, 100},
        {"survival without the root", Survive(60), -1, false, true, 100},
        {"collect, time runs out", Collect(300), -1, true, false, 100},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        UIServices::Hooks() = {};
        if (c.bRoot) Root.Install();
        // Root is shared by the cases, so the 40 paid by one would otherwise add to the next.
        Root.Inv.AllItems->Get("Resource", "SOFT")->Amount = 100;
        Start(c.T);
        const float y0 = Box().BoxRect->AnchoredPosition().Y;
        if (c.DieAt >= 0)
        {
            StepSeconds(c.DieAt);
            Screen->OnPlayerKilled();
        }
        else
            StepSeconds(static_cast<float>(c.T.SecondsToLast) + 0.05f);
        EXPECT_EQ(Box().ResultText->GetText(),
                  Pelorin::Locale::GetText(c.bCompleted ? "SID_COMPLETED" : "SID_FAILED"));
        EXPECT_EQ(Box().ResultText->Tint, Box().Colors[c.bCompleted ? 1 : 0]);
        EXPECT_EQ(Root.Soft(), c.SoftAfter);
        // Half a second into the slide, the box is between its rest height and HiddenAnchoredY;
        // the next 0.55 complete the movement.
        StepSeconds(0.5);
        if (!c.bCompleted)
        {
            EXPECT_GT(Box().BoxRect->AnchoredPosition().Y, y0) << "a failed task slides up";
            StepSeconds(0.55);
            EXPECT_NEAR(Box().BoxRect->AnchoredPosition().Y, UITasks::HiddenAnchoredY, 1e-3);
        }
        StepSeconds(0.6);
        // A completed box has had 1.1 seconds by now, longer than a slide takes, and must still be
        // there.
        EXPECT_EQ(BoxShown(), c.bCompleted);
        Destroy(&Screen->GetGameObject());
        Step();
    }
}

TEST_F(Tasks, TimerAndProgressFollowTheClock)
{
    Start(Survive(90));
    EXPECT_EQ(Box().TimerText->GetText(), Pelorin::TimerFormat::ShortTime(90));
    // For a survival task the bar starts full and drains with the time left, the opposite of a
    // collect task, whose bar fills with the score.
    EXPECT_FLOAT_EQ(Box().ProgressSlider->Value(), 1.0f);
    StepSeconds(1.0);
    EXPECT_EQ(Box().TimerText->GetText(), Pelorin::TimerFormat::ShortTime(89));
    EXPECT_NEAR(Box().ProgressSlider->Value(), 89.0f / 90.0f, 1e-4);
    StepSeconds(29.0);
    // 1 + 29 = 30 seconds gone, so 60 of 90 are left and the bar stands at two thirds.
    EXPECT_EQ(Box().SecondsLeft, 60);
    EXPECT_NEAR(Box().ProgressSlider->Value(), 60.0f / 90.0f, 1e-4);
    EXPECT_EQ(Box().Title->GetText(), "Survive 90 seconds");
}
