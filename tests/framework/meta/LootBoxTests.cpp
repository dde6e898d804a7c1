/*
 * Checks the loot box controller from first start to restart: slots, countdowns, the opening
 * limit, saving and adapting saved slots to a changed configuration. Each test builds a
 * configuration in code, starts a controller on a new game object and drives it through its public
 * calls, while listeners record the openings. Time comes from a clock the tests set themselves, so
 * hours pass without waiting. A restart destroys the controller and starts another one on the same
 * preferences, so whatever survives has gone through the save.
 */
#include <filesystem>

#include "engine/scene/GameObject.h"
#include "framework/meta/lootbox/LootBoxController.h"
#include "framework/persistence/Persistence.h"
#include "tests/framework/FrameworkTestSupport.h"

namespace P = Pelorin;
using State = P::FLootBox::EState;
using PelorinTest::At;

namespace
{
// The timer item counts in seconds: Amount is the time waited so far, 0 here, and MaxAmount the
// time the box needs.
P::FLootBox Def(std::string uid, int seconds, std::string gacha = "G", int rewards = 2)
{
    P::FLootBox b;
    b.UID = uid;
    b.OpenConditions = P::Item("Timer", uid, 0, seconds);
    b.GACHAuid = std::move(gacha);
    b.RewardAmount = rewards;
    return b;
}
// A layout slot needs only the UID; the rest of the box comes from the catalogue when the store is
// built.
std::optional<P::FLootBox> LayoutSlot(std::string uid)
{
    P::FLootBox b;
    b.UID = std::move(uid);
    return b;
}

/// Slot 0 the daily supply box (600 s), three ordinary slots, one ordinary box opening at a time.
P::LootBoxConfigSO TestConfig()
{
    P::LootBoxConfigSO c;
    c.StoreSettings.Slots = {LayoutSlot("SUPPLY_1"), std::nullopt, std::nullopt, std::nullopt};
    c.StoreSettings.SimultaneousOpeningBoxesCount = 1;
    // Broken names a gacha box that GACHAData lacks, for the test of openings without rewards.
    c.LootBoxes = {Def("SUPPLY_1", 600), Def("CommonBox", 3600), Def("Broken", 60, "NoSuchGacha")};
    P::BoxData g;
    g.BoxUID = "G";
    g.RewardsList.emplace_back(P::Item("Resource", "SOFT", 10, 10), 1);
    c.GACHAData.Boxes = {g};
    // Called after the boxes are in place, since this configuration is filled in by hand.
    c.GACHAData.OnLoaded();
    return c;
}

// Rewards without a value means the opening had no gacha box to draw from, as opposed to an empty
// draw.
struct Opened
{
    std::string UID;
    std::optional<std::vector<P::Item>> Rewards;
};

class LootBoxes : public PelorinTest::WorldTest
{
protected:
    std::vector<Opened> Openings;
    int Updates = 0;
    Engine::EventToken Token = Engine::EventToken::Make();

    // The data and both listeners are in place before BeginPlay, which loads or creates the slots,
    // so nothing it raises is missed.
    P::LootBoxController* Start(const P::LootBoxConfigSO& config = TestConfig())
    {
        auto* c = Engine::GameObject::Create("Boxes")->AddComponent<P::LootBoxController>();
        c->Data = config;
        c->EventOnLootBoxOpenReward.Add(Token,
                                        [this](const P::FLootBox& b, int, const auto& r) {
                                            Openings.push_back({b.UID, r});
                                        });
        c->EventOnUpdate.Add(Token, [this](const P::FLootBoxStore&) { ++Updates; });
        c->BeginPlay();
        return c;
    }
    /// A second run: the first controller is gone, a new one reads the same saved slots.
    P::LootBoxController* Restart(P::LootBoxController* old, const P::LootBoxConfigSO& config = TestConfig())
    {
        // Destroyed at once rather than at a later step, so the two controllers never run side by
        // side on one save.
        Engine::DestroyImmediate(&old->GetGameObject());
        return Start(config);
    }
    // Writes plain JSON under the bare key, while the controller saves under the key with _cr
    // appended. The controller reads this form too, which lets tests plant saves by hand.
    static void SaveRaw(const std::string& json) { Engine::Prefs::SetString("LootBoxesKey", json); }
    // Dereferences the slot unchecked, so use it only where the slot is known to be filled.
    static const P::FLootBox& Box(P::LootBoxController* c, int slot) { return *c->GetMyBox(slot); }
};
} // namespace

TEST_F(LootBoxes, FirstStartMakesTheSupplyBoxReadyAndSavesTheSlots)
{
    auto* c = Start();
    EXPECT_EQ(Logged("Init new Loot boxes store for player!"), 1u);
    ASSERT_EQ(c->PlayerBoxes.Slots.size(), 4u);
    // On the first start the supply box needs no waiting: its time counts as fully served, 600 of
    // 600 seconds.
    EXPECT_EQ(Box(c, 0).State, State::READY_TO_OPEN);
    EXPECT_EQ(Box(c, 0).OpenConditions.Amount, 600);
    EXPECT_EQ(c->FreeSlotsAmount(), 3);
    EXPECT_TRUE(Engine::Prefs::HasKey("LootBoxesKey_cr"));

    auto saved = P::Persistence::GetEncrypted<std::optional<P::FLootBoxStore>>("LootBoxesKey", std::nullopt);
    ASSERT_TRUE(saved);
    EXPECT_EQ((*saved).Slots[0]->State, State::READY_TO_OPEN);
    // The start time is stored as UTC text. From 08:55:59 the 600 seconds end at 09:05:59.
    EXPECT_EQ((*saved).Slots[0]->TimeLabel.ToIso(), "2024-03-07T08:55:59Z");
    EXPECT_FALSE((*saved).Slots[1].has_value());

    // Opening the supply box gives its rewards and starts its next countdown from now.
    c->BoxAction(0, 100);
    ASSERT_EQ(Openings.size(), 1u);
    EXPECT_EQ(Openings[0].Rewards->size(), 2u);
    EXPECT_EQ(Box(c, 0).State, State::OPENING);
    EXPECT_EQ(Box(c, 0).OpenConditions.Amount, 0);
    EXPECT_EQ(Box(c, 0).TimeLabel, Engine::Clock::UtcNow());
}

// The box needs 3600 seconds from 10:00:00. At 10:30:00, after the restart, 1800 are served and
// 1800 remain; at 10:59:59 it is still opening and at 11:00:00 it is ready.
TEST_F(LootBoxes, CountdownRunsOnUtcTimeAcrossARestartOfTheSameDataFolder)
{
    // The process id keeps test runs that happen at the same time out of each other's folder.
    const auto dir =
        std::filesystem::temp_directory_path() / ("tarsel-lootbox-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    Engine::Prefs::Open(dir.string());
    Engine::Clock::SetFixedUtc(At(2024, 3, 7, 10, 0, 0));
    auto* c = Start();
    const int slot = c->AddBox("commonbox"); // catalogue look-up ignores case
    ASSERT_EQ(slot, 1);
    EXPECT_EQ(Box(c, slot).State, State::NEW);
    // A new box needs two actions before its countdown runs.
    c->BoxAction(slot, 0);
    c->BoxAction(slot, 0);
    EXPECT_EQ(Box(c, slot).State, State::OPENING);
    Engine::Destroy(&c->GetGameObject());
    Step();
    // Flushing and then resetting the preferences makes the second run depend on what reached the
    // folder, not on values left in memory.
    Engine::Prefs::Flush();
    Engine::Prefs::ResetForTests();

    // The game is closed for half an hour.
    Engine::Clock::SetFixedUtc(At(2024, 3, 7, 10, 30, 0));
    Engine::Prefs::Open(dir.string());
    Engine::Log::ClearCapture();
    c = Start();
    EXPECT_EQ(Logged("Init new Loot boxes store for player!"), 0u);
    // Switching the routine on brings the boxes up to date at once; the amount is right before any
    // step is made.
    c->ToggleTickRoutine(true);
    EXPECT_EQ(Box(c, slot).State, State::OPENING);
    EXPECT_EQ(Box(c, slot).OpenConditions.Amount, 1800);
    EXPECT_EQ(Box(c, slot).RemainingSeconds(), 1800);

    Engine::Clock::SetFixedUtc(At(2024, 3, 7, 10, 59, 59));
    // The steps only give the tick routine its turn. The waited time is taken from the UTC clock,
    // which stays at the value set above, so 1.1 stepped seconds do not complete the box.
    StepSeconds(1.1);
    EXPECT_EQ(Box(c, slot).State, State::OPENING);
    Engine::Clock::SetFixedUtc(At(2024, 3, 7, 11, 0, 0));
    StepSeconds(1.1);
    EXPECT_EQ(Box(c, slot).State, State::READY_TO_OPEN);

    c->BoxAction(slot, 100);
    EXPECT_EQ(Openings.back().UID, "CommonBox");
    // An opened ordinary box leaves its slot, which makes three slots free again.
    EXPECT_TRUE(P::IsEmpty(c->PlayerBoxes.Slots[1]));
    EXPECT_EQ(c->FreeSlotsAmount(), 3);
    // The preferences let go of the folder before it is deleted.
    Engine::Prefs::ResetForTests();
    std::filesystem::remove_all(dir);
}

TEST_F(LootBoxes, ElapsedSecondsRoundHalfToEvenAndNeverGoNegative)
{
    auto* c = Start();
    const int slot = c->AddBox("CommonBox");
    c->StartOpen(slot);
    // Taken once, so each case is measured from the same start and the cases do not add up.
    const Engine::DateTime start = Engine::Clock::UtcNow();
    struct Case
    {
        double Seconds;
        int Amount;
    };
    // 2.5 goes down to 2 and 3.5 up to 4, both to the even neighbour; plain rounding would give 3
    // for the first. The -90 case is a clock set back to before the start, which counts as no time
    // waited.
    for (Case k : {Case{2.5, 2}, Case{3.5, 4}, Case{0.49, 0}, Case{-90, 0}})
    {
        Engine::Clock::SetFixedUtc(start + Engine::TimeSpan::FromSeconds(k.Seconds));
        // A speed-up of 0 shifts nothing but makes the controller work out the waited time again.
        c->SpeedUp(slot, 0);
        EXPECT_EQ(Box(c, slot).OpenConditions.Amount, k.Amount) << k.Seconds;
        EXPECT_EQ(Box(c, slot).State, State::OPENING) << k.Seconds;
    }
}

TEST_F(LootBoxes, OpeningLimitHoldsOrdinaryBoxesButNotSupplyBoxes)
{
    auto* c = Start();
    // Opening the supply box starts its next countdown, so one box is already opening before the
    // ordinary ones are tried.
    c->OpenSlot(0);
    const int a = c->AddBox("CommonBox"), b = c->AddBox("CommonBox");
    c->StartOpen(a);
    // The limit is 1 and box a holds that place, so this call is refused and b stays new.
    c->StartOpen(b);
    EXPECT_EQ(Logged("Simultaneous opening boxes limit reached!"), 1u);
    EXPECT_EQ(Box(c, b).State, State::NEW);
    EXPECT_TRUE(c->OpeningLimitReached());
    // The count with false includes the supply box, giving 2, although the limit compares ordinary
    // boxes alone.
    EXPECT_EQ(c->OpeningBoxAmount(false), 2);
    EXPECT_EQ(Box(c, 0).State, State::OPENING);

    // A speed-up moves the start back; past the opening time the box is ready and the next may start.
    c->SpeedUp(a, 3600);
    EXPECT_EQ(Box(c, a).State, State::READY_TO_OPEN);
    // Box a is ready, no longer opening, so its place under the limit is free even though it still
    // occupies its slot.
    c->StartOpen(b);
    EXPECT_EQ(Box(c, b).State, State::OPENING);
}

TEST_F(LootBoxes, ReceivedBoxesSkipSlotZeroButUseEveryOtherEmptySlot)
{
    // Slot 0 names a supply box the catalogue lacks: it stays as an empty slot in the store.
    P::LootBoxConfigSO config = TestConfig();
    config.StoreSettings.Slots = {LayoutSlot("SUPPLY_GONE"), std::nullopt, std::nullopt};
    auto* c = Start(config);
    ASSERT_EQ(c->PlayerBoxes.Slots.size(), 3u);
    // Slot 0 is empty too, but it is reserved for the supply box and passed over.
    EXPECT_EQ(c->AddBox("CommonBox"), 1);
    EXPECT_EQ(c->AddBox("CommonBox"), 2);
    // With slots 1 and 2 taken there is no room left, even though slot 0 is still empty.
    EXPECT_EQ(c->AddBox("CommonBox"), -1);
    EXPECT_EQ(Logged("There is no free slot!"), 1u);
    // An unknown UID is reported as such even while the slots are full.
    EXPECT_EQ(c->AddBox("Nope"), -1);
    EXPECT_EQ(Logged("Unable to find loot box by UID: Nope"), 1u);
    EXPECT_TRUE(c->HasOrdinaryBox());

    // The next start keeps the saved slots rather than rebuilding them.
    Engine::Log::ClearCapture();
    c = Restart(c, config);
    EXPECT_EQ(Logged("Init new Loot boxes store for player!"), 0u);
    EXPECT_EQ(c->SlotOf("CommonBox"), 1);
    EXPECT_FALSE(P::IsEmpty(c->PlayerBoxes.Slots[2]));
}

TEST_F(LootBoxes, UnusableSavesAreReplacedByANewStore)
{
    // One counting box in slot 1, shared by the cases below; each broken case spoils a single
    // aspect of the save.
    const char* slot1 =
        R"({"UID": "CommonBox", "OpenConditions": {"Type": "Timer", "UID": "CommonBox", "Amount": 0,
        "MaxAmount": 3600}, "GACHAuid": "G", "State": 3, "TimeLabel": "2024-03-07T09:00:00Z", "RewardAmount": 2})";
    const std::string good =
        std::string(R"({"Slots": [null, )") + slot1 + R"(, null, null], "SimultaneousOpeningBoxesCount": 1})";
    struct Case
    {
        const char* Why;
        std::string Json;
        // True if the saved slots must be used, false if a new store must take their place.
        bool bKept;
    };
    const Case cases[] = {
        {"readable", good, true},
        {"fewer slots than the layout", std::string(R"({"Slots": [null, )") + slot1 + R"(, null]})", false},
        {"unknown state", std::string(good).replace(good.find("\"State\": 3"), 10, "\"State\": 7"), false},
        {"no open conditions", R"({"Slots": [null, {"UID": "CommonBox", "State": 3}, null, null]})", false},
        {"unreadable time", std::string(good).replace(good.find("2024-03-07T09"), 13, "yesterday"), false},
    };
    for (const Case& k : cases)
    {
        // Every start writes its own save, so the previous case must be wiped before the next one
        // is planted.
        Engine::Prefs::DeleteAll();
        Engine::Log::ClearCapture();
        SaveRaw(k.Json);
        auto* c = Start();
        // The init message appears exactly when the save was rejected, and then the planted box is
        // gone as well.
        EXPECT_EQ(Logged("Init new Loot boxes store for player!"), k.bKept ? 0u : 1u) << k.Why;
        EXPECT_EQ(c->SlotOf("CommonBox"), k.bKept ? 1 : -1) << k.Why;
        EXPECT_EQ(c->PlayerBoxes.Slots.size(), 4u) << k.Why;
        // Removes the controller before the next case replaces the save beneath it.
        Engine::DestroyImmediate(&c->GetGameObject());
    }
}

// Each restart goes on from the slots the previous one saved, so the stages build on each other
// and their order matters.
TEST_F(LootBoxes, ReconcilingFollowsTheLayoutAndTheCatalogue)
{
    auto* c = Start();
    c->OpenSlot(0);
    Engine::Clock::Advance(Engine::TimeSpan::FromSeconds(100));
    // Brings the waited time up to date, so that the 100 seconds are in the saved slot before the
    // restart.
    c->SpeedUp(0, 0);
    c->AddBox("CommonBox");

    // The daily box's opening time changes; it keeps its 100 waited seconds and its state.
    P::LootBoxConfigSO changed = TestConfig();
    // The waited time is kept and the new total applied: 100 of 600 becomes 100 of 300, so the box
    // is still opening.
    changed.LootBoxes[0].OpenConditions.MaxAmount = 300;
    changed.LootBoxes[0].RewardAmount = 5;
    c = Restart(c, changed);
    EXPECT_EQ(Box(c, 0).State, State::OPENING);
    EXPECT_EQ(Box(c, 0).OpenConditions.Amount, 100);
    EXPECT_EQ(Box(c, 0).OpenConditions.MaxAmount, 300);
    EXPECT_EQ(Box(c, 0).RewardAmount, 5);

    // Its definition disappears: the slot is kept as saved, with an error.
    P::LootBoxConfigSO gone = TestConfig();
    // The first catalogue entry is SUPPLY_1, which the layout still names.
    gone.LootBoxes.erase(gone.LootBoxes.begin());
    Engine::Log::ClearCapture();
    c = Restart(c, gone);
    EXPECT_EQ(c->SlotOf("SUPPLY_1"), 0);
    EXPECT_EQ(Engine::Log::CountContaining("slot 0 kept as saved"), 1u);

    // The layout stops naming a supply box in slot 0: the supply box goes, the ordinary box stays.
    P::LootBoxConfigSO plain = TestConfig();
    // The catalogue has the supply box again, so its removal comes from the layout alone.
    plain.StoreSettings.Slots[0].reset();
    c = Restart(c, plain);
    EXPECT_TRUE(P::IsEmpty(c->PlayerBoxes.Slots[0]));
    EXPECT_EQ(c->SlotOf("CommonBox"), 1);
}

TEST_F(LootBoxes, OpeningWithoutAGachaBoxOrAStartTimeIsReported)
{
    auto* c = Start();
    const int slot = c->AddBox("Broken");
    // OpenSlot opens the box directly, without its countdown having run.
    c->OpenSlot(slot);
    ASSERT_EQ(Openings.size(), 1u);
    EXPECT_FALSE(Openings[0].Rewards.has_value());
    EXPECT_EQ(Engine::Log::CountContaining("its gacha box NoSuchGacha is missing"), 1u);
    // The box is used up although it gave no rewards.
    EXPECT_TRUE(P::IsEmpty(c->PlayerBoxes.Slots[std::size_t(slot)]));

    // A saved box counting down without a start time starts now instead of being finished long ago.
    Engine::Prefs::DeleteAll();
    // A start time in year 1 stands for none at all. Taken literally, far more than 3600 seconds
    // would have passed and the box would be ready at once.
    SaveRaw(R"({"Slots": [null, {"UID": "CommonBox", "OpenConditions": {"Type": "Timer", "UID": "CommonBox",
        "Amount": 0, "MaxAmount": 3600}, "GACHAuid": "G", "State": 3, "TimeLabel": "0001-01-01T00:00:00",
        "RewardAmount": 2}, null, null]})");
    c = Restart(c);
    c->ToggleTickRoutine(true);
    EXPECT_EQ(Box(c, 1).State, State::OPENING);
    EXPECT_EQ(Box(c, 1).TimeLabel, Engine::Clock::UtcNow());
}

TEST_F(LootBoxes, TickRoutineStartsAgainAfterItEnded)
{
    auto* c = Start();
    c->ToggleTickRoutine(true);
    // A second start is refused with a message, so there is never more than one tick routine.
    c->ToggleTickRoutine(true);
    EXPECT_EQ(Logged("Tick Coroutine is already running!"), 1u);
    c->ToggleTickRoutine(false);
    c->ToggleTickRoutine(false);
    EXPECT_EQ(Logged("Unable to stop coroutine: Tick Coroutine is not running!"), 1u);

    c->ToggleTickRoutine(true);
    // Deactivating the object ends its routines and reactivating does not bring them back. The
    // controller must notice this, or it would believe it was still ticking and refuse the next
    // start.
    c->GetGameObject().SetActive(false);
    Step();
    c->GetGameObject().SetActive(true);
    EXPECT_FALSE(c->IsTicking());
    c->ToggleTickRoutine(true);
    EXPECT_TRUE(c->IsTicking());
    // Still the single message from the first part: the start after reactivation was not mistaken
    // for a second one.
    EXPECT_EQ(Logged("Tick Coroutine is already running!"), 1u);
}
