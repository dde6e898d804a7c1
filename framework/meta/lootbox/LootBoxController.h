// LootBoxController: owns the player's loot-box slots, runs the one-second timer, performs every
// state change, saves the slots after each change (enciphered under "LootBoxesKey") and announces
// changes. Held by the application root for the whole run; BeginPlay once at start-up.
//
// A box opens by waiting: once started it counts UTC seconds from its stored start, so time passes
// while the game is closed. Ordinary boxes arrive from the inventory and take the first free slot
// from slot 1 on (slot 0 is the daily supply box); at most SimultaneousOpeningBoxesCount of them
// count down at once. Supply boxes belong to the layout, ignore the limit, and start waiting again
// as soon as they are opened.
//
// Every change raises EventOnUpdate and then saves, unless stated otherwise.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "framework/meta/gacha/Gacha.h"
#include "framework/meta/lootbox/LootBox.h"

namespace Pelorin
{

class LootBoxController : public Engine::ComponentT<LootBoxController>
{
public:
    static constexpr std::string_view SaveFileKey = "LootBoxesKey";

    using StoreEvent = Engine::Event<const FLootBoxStore&>;
    using RewardEvent = Engine::Event<const FLootBox&, int, const std::optional<std::vector<Item>>&>;

    StoreEvent EventOnInitDone; ///< once, when the slots are ready
    StoreEvent EventOnUpdate;   ///< after every change of a box or slot
    /// After every opening: the box as it was opened, the opening count and the rewards (none when
    /// its gacha box is missing).
    RewardEvent EventOnLootBoxOpenReward;

    /// The configuration; set before BeginPlay.
    LootBoxConfigSO Data;
    /// The player's slots, owned here and read by the screens.
    FLootBoxStore PlayerBoxes;
    Gacha GACHA;

    /// Figures of this run: boxes placed in slots, boxes opened, and the rewards handed out as
    /// "Type/UID" -> total amount.
    struct RunStats
    {
        int BoxesAdded = 0;
        int BoxesOpened = 0;
        std::map<std::string, long long> Rewards;
    } Stats;

    LootBoxController() = default;
    LootBoxController(const LootBoxController& o)
        : Engine::ComponentT<LootBoxController>(o), Data(o.Data), PlayerBoxes(o.PlayerBoxes), GACHA(o.GACHA)
    {
    }

    /// Builds the gacha and sets up the slots from the save and the layout.
    void BeginPlay();
    /// Starts (true) or stops (false) the one-second timer.
    void ToggleTickRoutine(bool bNewTickFlag);
    bool IsTicking() const;

    /// The player's action on a slot: NEW -> IDLE, IDLE -> start, OPENING -> speed up by `Amount`
    /// seconds, READY_TO_OPEN -> open.
    void BoxAction(int SlotNum, int Amount);
    /// Moves a started box's start `Amount` seconds earlier and re-evaluates it.
    void SpeedUp(int SlotNum, int Amount);
    /// Places a new box of the catalogue's `NewBoxUID` in the first free slot from slot 1 on;
    /// its slot index, or -1 (logged) for an unknown box or when no slot is free.
    int AddBox(std::string_view NewBoxUID);
    /// The slot's box (null for an empty slot); null and logged for an index out of range.
    const FLootBox* GetMyBox(int SlotNum) const;
    /// Starts the slot's timer (the opening limit permitting for an ordinary box).
    void StartOpen(int SlotNum);
    /// Opens the slot's box now, whatever its state.
    void OpenSlot(int SlotNum);
    /// Draws `Amount` x RewardAmount rewards for a box outside the slots; no slot changes, no save.
    void OpenBox(const FLootBox* BoxToOpen, int Amount);
    void RemoveBoxFromSlot(int SlotNum);

    /// Missing entries in the slots (an entry with an empty UID is not counted).
    int FreeSlotsAmount() const;
    /// The first empty slot (missing entry or empty UID), -1 when none.
    int FreeSlotIndex() const;
    /// Non-empty boxes in OPENING, supply boxes left out when `bExceptSupply`.
    int OpeningBoxAmount(bool bExceptSupply) const;
    bool OpeningLimitReached() const;
    /// The slot of the first box whose UID is exactly `UID`; -1 when none.
    int SlotOf(std::string_view UID) const;
    /// True when a slot holds a box that is neither empty nor a supply box.
    bool HasOrdinaryBox() const;
    void Save();

    void OnDestroy() override;

private:
    FLootBox* Slot(int SlotNum);
    void Changed();
    /// Brings a box's elapsed seconds up to date; READY_TO_OPEN (raised and saved) once it has waited.
    void UpdateBoxTimer(FLootBox& Box);
    void ReconcileSlots(FLootBoxStore& Loaded);
    FLootBoxStore NewStore();
    Engine::Routine TimerRoutine();
    void Count(const std::optional<std::vector<Item>>& Rewards);

    Engine::RoutineHandle TickRoutineHandle;
};

} // namespace Pelorin
