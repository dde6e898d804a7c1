/*
 * Runs the started game root through the life of one loot box: it checks the boxes the player
 * starts with, wins one through the inventory, opens it early and compares the coins paid with the
 * controller's own figures. A restart then shows that the slots were saved. The steps share one
 * controller and one inventory, so their order matters: the won box has to land in slot 2 before
 * the calls that name that slot.
 */
#include "framework/meta/lootbox/LootBoxController.h"
#include "game/app/Configs.h"
#include "game/services/notifications/TarselNotifications.h"
#include "tests/game/app/AppTestSupport.h"

namespace P = Pelorin;
using namespace Tarsel;
using State = P::FLootBox::EState;

namespace
{
using LootBoxRoot = TarselTest::AppTest;
}

TEST_F(LootBoxRoot, AMatchRewardBecomesABoxAndOpeningItPaysIntoTheInventory)
{
    TarselGame& g = StartRoot();
    P::LootBoxController* boxes = g.LBController.Get();
    ASSERT_NE(boxes, nullptr);
    ASSERT_EQ(boxes->PlayerBoxes.Slots.size(), 5u) << "the shipped layout";
    EXPECT_TRUE(boxes->IsTicking()) << "the lobby comes next";
    EXPECT_FALSE(UIServices::HasLootbox());

    // Every loot-box reward the match can hand out names a box of the catalogue.
    for (const Task& t : *Configs::GetTasks())
    {
        if (t.Reward.Type == "LootBox")
        {
            EXPECT_NE(boxes->Data.GetBox(t.Reward.UID), nullptr) << t.Reward.UID;
        }
    }

    P::Item won("LootBox", "CommonBox", 1);
    RootUser().Inv->Add(won, true);
    // Add writes the index of the chosen slot back into the item it was given, which is why the
    // calls below work on slot 2.
    EXPECT_EQ(won.MaxAmount, 2) << "the first slot after the two supply boxes";
    EXPECT_TRUE(UIServices::HasLootbox());
    EXPECT_EQ(RootUser().Inv->GetUserItem("LootBox", "CommonBox"), nullptr) << "boxes live in slots";

    // Read before the box is opened; if the box pays no SOFT, gained stays 0 and the balance must
    // not move.
    const int soft = RootUser().Inv->GetUserItem("Resource", "SOFT")->Amount;
    boxes->StartOpen(2);
    boxes->SpeedUp(2, 1800);
    boxes->BoxAction(2, 100);
    EXPECT_TRUE(P::IsEmpty(boxes->PlayerBoxes.Slots[2]));
    int gained = 0;
    for (const auto& [key, amount] : boxes->Stats.Rewards)
        if (key == "Resource/SOFT") gained = int(amount);
    EXPECT_EQ(RootUser().Inv->GetUserItem("Resource", "SOFT")->Amount, soft + gained);
    EXPECT_EQ(boxes->Stats.BoxesAdded, 1);
    EXPECT_EQ(boxes->Stats.BoxesOpened, 1);

    // The slots outlive the run.
    Restart();
    TarselGame& again = StartRoot();
    EXPECT_EQ(again.LBController->SlotOf("CommonBox"), -1);
    EXPECT_EQ(again.LBController->GetMyBox(0)->State, State::READY_TO_OPEN);
}
