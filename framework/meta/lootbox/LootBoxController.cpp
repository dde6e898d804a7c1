/*
 * Runs the player's row of loot boxes: it loads or creates the store, advances the timers, and
 * hands out rewards through events. A box goes from NEW to IDLE, OPENING and READY_TO_OPEN; an
 * ordinary box then leaves its slot, while a supply box starts over. Waiting time is always
 * derived from the UTC start label, so it also passes while the routine or the game is not
 * running. BeginPlay must come first, and ToggleTickRoutine starts the regular checks. Changes to
 * slots go through Changed, which notifies listeners and saves.
 */
#include "framework/meta/lootbox/LootBoxController.h"

#include <climits>

#include "engine/core/DateTime.h"
#include "engine/core/Log.h"
#include "engine/math/Math.h"
#include "engine/scene/World.h"
#include "framework/persistence/Persistence.h"

namespace Pelorin
{
using Engine::Log::Error;
using State = FLootBox::EState;

namespace
{
// Compares ticks alone, so the kind of the date-time does not matter.
bool IsZero(const Engine::DateTime& t)
{
    return t.Ticks == 0;
}
} // namespace

// ---- set-up ----

void LootBoxController::BeginPlay()
{
    // Built before any slot is handled, because every opening draws from it.
    GACHA.Init(Data.GACHAData.Boxes);
    const FLootBoxStore& layout = Data.StoreSettings;
    auto loaded = Persistence::GetEncrypted<std::optional<FLootBoxStore>>(SaveFileKey, std::nullopt);
    // A save is kept only if it has as many slots as the layout; otherwise the whole store is
    // rebuilt. ReconcileSlots depends on this, as it uses one index for both lists.
    if (loaded && loaded->Slots.size() == layout.Slots.size())
    {
        PlayerBoxes = std::move(*loaded);
        ReconcileSlots(PlayerBoxes);
    }
    else
    {
        Engine::Log::Warning("Init new Loot boxes store for player!", GetName());
        PlayerBoxes = NewStore();
        for (int i = 0; i < int(PlayerBoxes.Slots.size()); ++i)
        {
            FLootBox* b = Slot(i);
            if (!b || !b->IsSupply()) continue;
            // SpeedUp ignores a box without a start label, so one is set first. Moving it back by
            // the full opening time makes the supply box ready at once: with 3600 seconds needed,
            // it counts as started an hour ago.
            b->TimeLabel = Engine::Clock::UtcNow();
            SpeedUp(i, b->OpenConditions.MaxAmount);
        }
    }
    // The limit comes from the configuration even for a loaded save, so a changed setting takes
    // effect at the next start.
    PlayerBoxes.SimultaneousOpeningBoxesCount = layout.SimultaneousOpeningBoxesCount;
    EventOnInitDone.Raise(PlayerBoxes);
    // Runs after the init event, so listeners know the store before updates from StartOpen arrive.
    // Supply boxes just made ready are no longer NONE or IDLE and are not restarted.
    for (int i = 0; i < int(PlayerBoxes.Slots.size()); ++i)
    {
        const FLootBox* b = Slot(i);
        if (b && b->IsSupply() && (b->State == State::NONE || b->State == State::IDLE)) StartOpen(i);
    }
    Save();
}

FLootBoxStore LootBoxController::NewStore()
{
    FLootBoxStore store;
    for (std::size_t i = 0; i < Data.StoreSettings.Slots.size(); ++i)
    {
        const auto& t = Data.StoreSettings.Slots[i];
        // Only supply slots are filled for a new player; every other slot starts empty and is
        // filled by AddBox.
        if (IsEmpty(t) || !t->IsSupply())
        {
            store.Slots.emplace_back(std::nullopt);
            continue;
        }
        const FLootBox* d = Data.GetBox(t->UID);
        // The slot stays (empty) so the store keeps the layout's length and is not rebuilt next start.
        if (!d)
            Error("[ERROR] Unable to find loot box by UID: " + t->UID + " (slot " + std::to_string(i) +
                      " stays empty)",
                  GetName());
        store.Slots.emplace_back(d ? std::optional<FLootBox>(*d) : std::nullopt);
    }
    return store;
}

void LootBoxController::ReconcileSlots(FLootBoxStore& Loaded)
{
    for (std::size_t i = 0; i < Loaded.Slots.size(); ++i)
    {
        const auto& t = Data.StoreSettings.Slots[i];
        auto& p = Loaded.Slots[i];
        if (IsEmpty(t))
        {
            // The layout no longer has a supply box here, so a saved one is removed. An ordinary
            // box in the same place belongs to the player and stays.
            if (!IsEmpty(p) && p->IsSupply()) p.reset();
            continue;
        }
        const FLootBox* d = Data.GetBox(t->UID);
        if (!d)
        {
            // Keep what the player has rather than wiping the slot over a configuration slip.
            Error("[ERROR] Unable to find loot box by UID: " + t->UID + " (slot " + std::to_string(i) +
                      " kept as saved)",
                  GetName());
            continue;
        }
        if (IsEmpty(p) || !t->IsSupply())
            p = *d;
        else if (p->IsSupply())
        {
            // Length and reward count follow the current definition, while progress, state and
            // start label stay as saved. A box saved at 600 of 3600 seconds whose definition now
            // says 1800 continues at 600 of 1800.
            const int elapsed = p->OpenConditions.Amount;
            p->OpenConditions = d->OpenConditions;
            p->OpenConditions.Amount = elapsed;
            p->RewardAmount = d->RewardAmount;
        }
    }
}

// ---- timer ----

void LootBoxController::ToggleTickRoutine(bool bNewTickFlag)
{
    // A routine can end without passing through this method, which leaves an old handle behind.
    // Dropping it first keeps a later start from being refused as already running.
    if (TickRoutineHandle && !Engine::World::Get().IsRoutineRunning(TickRoutineHandle))
        TickRoutineHandle = {};
    if (bNewTickFlag)
    {
        if (TickRoutineHandle)
        {
            Error("Tick Coroutine is already running!", GetName());
            return;
        }
        TickRoutineHandle = StartRoutine(TimerRoutine());
        return;
    }
    if (!TickRoutineHandle)
    {
        Error("Unable to stop coroutine: Tick Coroutine is not running!", GetName());
        return;
    }
    StopRoutine(TickRoutineHandle);
    // Cleared by hand because a stopped routine never reaches the last line of TimerRoutine.
    TickRoutineHandle = {};
}

bool LootBoxController::IsTicking() const
{
    return TickRoutineHandle && Engine::World::Get().IsRoutineRunning(TickRoutineHandle);
}

Engine::Routine LootBoxController::TimerRoutine()
{
    while (GetGameObject().ActiveInHierarchy())
    {
        // The size and the slot are looked up afresh on each pass, since a box turning ready
        // raises an event whose listeners may change the slots.
        for (int i = 0; i < int(PlayerBoxes.Slots.size()); ++i)
            if (FLootBox* b = Slot(i); b && b->State == State::OPENING) UpdateBoxTimer(*b);
        // Unscaled time keeps the checks going when the game's time scale is 0. The interval
        // affects only how soon a finished box is noticed, not how long it takes.
        co_await Engine::Wait::UnscaledSeconds(1.0f);
    }
    TickRoutineHandle = {};
}

void LootBoxController::UpdateBoxTimer(FLootBox& Box)
{
    const Engine::DateTime now = Engine::Clock::UtcNow();
    if (IsZero(Box.TimeLabel))
    {
        // A box counting down without a start would read as finished ages ago: start it from now.
        Engine::Log::Warning(
            "Loot box " + Box.UID + " was opening without a start time; its timer starts now", GetName());
        Box.TimeLabel = now;
        Box.OpenConditions.Amount = 0;
        Changed();
        return;
    }
    // A clock moved back gives 0 waited seconds, never a negative count.
    const double elapsed = std::max(0.0, (now - Box.TimeLabel).TotalSeconds());
    Box.OpenConditions.Amount = int(std::min<double>(INT_MAX, Engine::Mathf::RoundHalfEven(elapsed)));
    // Does not look at the current state, which lets BeginPlay make a supply box ready without
    // opening it first. Ordinary progress is neither announced nor saved here, as it can be
    // recomputed from the label.
    if (Box.OpenConditions.Amount >= Box.OpenConditions.MaxAmount)
    {
        Box.State = State::READY_TO_OPEN;
        Changed();
    }
}

// ---- actions ----

void LootBoxController::BoxAction(int SlotNum, int Amount)
{
    FLootBox* b = Slot(SlotNum);
    if (!b) return;
    // Each call moves the box one step at most: a NEW box needs one call to become IDLE and
    // another to start its timer. Amount is used only while OPENING, as the seconds to skip.
    switch (b->State)
    {
    case State::NEW:
        b->State = State::IDLE;
        Changed();
        break;
    case State::IDLE:
        StartOpen(SlotNum);
        break;
    case State::OPENING:
        SpeedUp(SlotNum, Amount);
        break;
    case State::READY_TO_OPEN:
        OpenSlot(SlotNum);
        break;
    case State::NONE:
        break;
    }
}

void LootBoxController::SpeedUp(int SlotNum, int Amount)
{
    FLootBox* b = Slot(SlotNum);
    if (!b || IsZero(b->TimeLabel)) return;
    // The start is moved back instead of raising the waited seconds, which the next timer update
    // would overwrite. A box started 600 seconds ago and sped up by 900 counts 1500 seconds
    // waited. Amount is widened so that the tick count is computed in 64 bits.
    b->TimeLabel =
        b->TimeLabel - Engine::TimeSpan::FromTicks((long long)Amount * Engine::TimeSpan::TicksPerSecond);
    const State before = b->State;
    UpdateBoxTimer(*b);
    // Still needed when the box is not ready yet, because the moved label must be saved or the
    // speed-up would be lost on restart.
    if (b->State == before) Changed(); // a box that turned ready has already been announced
}

int LootBoxController::AddBox(std::string_view NewBoxUID)
{
    const FLootBox* d = Data.GetBox(NewBoxUID);
    if (!d)
    {
        Error("Unable to find loot box by UID: " + std::string(NewBoxUID), GetName());
        return -1;
    }
    // Slot 0 belongs to the daily supply box; a received box takes the first empty slot after it.
    int i = -1;
    for (int s = 1; s < int(PlayerBoxes.Slots.size()); ++s)
        if (IsEmpty(PlayerBoxes.Slots[std::size_t(s)]))
        {
            i = s;
            break;
        }
    if (i < 1)
    {
        Error("There is no free slot!", GetName());
        return -1;
    }
    FLootBox box = *d;
    // Overrides whatever state the catalogue entry carries, so a received box waits for BoxAction
    // before its timer can start.
    box.State = State::NEW;
    PlayerBoxes.Slots[std::size_t(i)] = std::move(box);
    ++Stats.BoxesAdded;
    Changed();
    return i;
}

const FLootBox* LootBoxController::GetMyBox(int SlotNum) const
{
    // A bad index is logged, whereas an empty slot within range returns nullptr silently.
    if (SlotNum < 0 || SlotNum >= int(PlayerBoxes.Slots.size()))
    {
        Error("GetMyBox -> Bad Parameters!", GetName());
        return nullptr;
    }
    const auto& s = PlayerBoxes.Slots[std::size_t(SlotNum)];
    return s ? &*s : nullptr;
}

FLootBox* LootBoxController::Slot(int SlotNum)
{
    const FLootBox* b = GetMyBox(SlotNum);
    // The cast is valid because this method is non-const and the box lives in this object's own
    // PlayerBoxes. A box with an empty UID counts as absent, so callers need no separate check.
    return IsEmpty(b) ? nullptr : const_cast<FLootBox*>(b);
}

void LootBoxController::StartOpen(int SlotNum)
{
    FLootBox* b = Slot(SlotNum);
    if (!b)
    {
        Error("Unablet o fidn box in slot! " + std::to_string(SlotNum), GetName());
        return;
    }
    // Supply boxes neither count towards the limit nor are held back by it, so their cycle
    // continues while ordinary boxes fill it.
    if (!b->IsSupply() && OpeningLimitReached())
    {
        Error("Simultaneous opening boxes limit reached!", GetName());
        return;
    }
    b->TimeLabel = Engine::Clock::UtcNow();
    b->OpenConditions.Amount = 0;
    b->State = State::OPENING;
    Changed();
}

void LootBoxController::OpenSlot(int SlotNum)
{
    const FLootBox* found = Slot(SlotNum);
    if (!found) return;
    const FLootBox box = *found; // listeners may change the slots while the rewards are handed out
    auto rewards = GACHA.OpenBox(box.GACHAuid, box.RewardAmount);
    if (!rewards)
        Error("[ERROR] Loot box " + box.UID + " gave nothing: its gacha box " + box.GACHAuid + " is missing",
              GetName());
    // Counted and announced even when the gacha box is missing; listeners then receive no reward
    // list and must handle that.
    Count(rewards);
    EventOnLootBoxOpenReward.Raise(box, 1, rewards);
    if (!box.IsSupply())
    {
        RemoveBoxFromSlot(SlotNum);
        return;
    }
    // Looked up again because a listener may have emptied the slot during the event. The supply
    // box then begins its next wait at once.
    if (FLootBox* b = Slot(SlotNum))
    {
        b->OpenConditions.Amount = 0;
        b->TimeLabel = Engine::DateTime::Zero();
        b->State = State::IDLE;
        StartOpen(SlotNum);
    }
}

void LootBoxController::OpenBox(const FLootBox* BoxToOpen, int Amount)
{
    if (!BoxToOpen) return;
    // Opens a box outside the slots, so no timer, slot or save is involved. Three boxes of 5 draws
    // make 15; the product is formed in 64 bits and held to 0..10,000, and a negative Amount gives
    // an empty list.
    const long long draws = std::clamp<long long>((long long)Amount * BoxToOpen->RewardAmount, 0, 10'000);
    auto rewards = GACHA.OpenBox(BoxToOpen->GACHAuid, int(draws));
    if (!rewards)
        Error("[ERROR] Loot box " + BoxToOpen->UID + " gave nothing: its gacha box " + BoxToOpen->GACHAuid +
                  " is missing",
              GetName());
    Count(rewards);
    EventOnLootBoxOpenReward.Raise(*BoxToOpen, Amount, rewards);
}

void LootBoxController::Count(const std::optional<std::vector<Item>>& Rewards)
{
    ++Stats.BoxesOpened;
    // Amounts add up under a "Type/UID" key, so 5 and 7 of the same item are recorded as 12.
    if (Rewards)
        for (const Item& r : *Rewards)
            Stats.Rewards[r.Type + "/" + r.UID] += r.Amount;
}

void LootBoxController::RemoveBoxFromSlot(int SlotNum)
{
    // Only an index out of range stops here, after GetMyBox has logged it. An empty slot passes
    // and still triggers an update and a save.
    if (!GetMyBox(SlotNum) && (SlotNum < 0 || SlotNum >= int(PlayerBoxes.Slots.size()))) return;
    PlayerBoxes.Slots[std::size_t(SlotNum)].reset();
    Changed();
}

// ---- queries ----

int LootBoxController::FreeSlotsAmount() const
{
    int n = 0;
    for (const auto& s : PlayerBoxes.Slots)
        n += !s.has_value();
    return n;
}

int LootBoxController::FreeSlotIndex() const
{
    // Starts at slot 0, unlike the search in AddBox, so the result can be 0 when the supply slot
    // is empty.
    for (int i = 0; i < int(PlayerBoxes.Slots.size()); ++i)
        if (IsEmpty(PlayerBoxes.Slots[std::size_t(i)])) return i;
    return -1;
}

int LootBoxController::OpeningBoxAmount(bool bExceptSupply) const
{
    int n = 0;
    for (const auto& s : PlayerBoxes.Slots)
        if (!IsEmpty(s) && s->State == State::OPENING && !(bExceptSupply && s->IsSupply())) ++n;
    return n;
}

bool LootBoxController::OpeningLimitReached() const
{
    // A limit of 0 counts as reached from the start, so no ordinary box can then be opened.
    return OpeningBoxAmount(true) >= PlayerBoxes.SimultaneousOpeningBoxesCount;
}

int LootBoxController::SlotOf(std::string_view UID) const
{
    // Matches the exact spelling, which for boxes from AddBox is the catalogue's and not
    // necessarily the one passed in.
    for (int i = 0; i < int(PlayerBoxes.Slots.size()); ++i)
        if (!IsEmpty(PlayerBoxes.Slots[std::size_t(i)]) && PlayerBoxes.Slots[std::size_t(i)]->UID == UID)
            return i;
    return -1;
}

bool LootBoxController::HasOrdinaryBox() const
{
    for (const auto& s : PlayerBoxes.Slots)
        if (!IsEmpty(s) && !s->IsSupply()) return true;
    return false;
}

void LootBoxController::Save()
{
    Persistence::SaveEncrypted(SaveFileKey, PlayerBoxes);
}

void LootBoxController::Changed()
{
    // Listeners run before the save, so any change they make to the store is written with it.
    EventOnUpdate.Raise(PlayerBoxes);
    Save();
}

void LootBoxController::OnDestroy()
{
    StopAllRoutines();
    TickRoutineHandle = {};
}

} // namespace Pelorin
