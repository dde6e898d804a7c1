// Loot-box records: a box (catalogue entry, slot-layout entry and the player's box alike), the
// player's row of slots, and the configuration asset with the slot layout, the catalogue and the
// gacha the boxes draw from.
//
// Saved form of a box: {"UID", "OpenConditions": {item}, "GACHAuid", "State" (0..4), "TimeLabel"
// (ISO 8601; 0001-01-01T00:00:00 for never), "RewardAmount"}. A state outside 0..4, a missing or
// malformed OpenConditions or an unreadable TimeLabel makes the whole record unreadable.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/DateTime.h"
#include "framework/core/Json.h"
#include "framework/items/Item.h"
#include "framework/meta/gacha/Gacha.h"

namespace Pelorin
{

struct FLootBox
{
    enum class EState : int
    {
        NONE = 0,
        NEW = 1,
        IDLE = 2,
        OPENING = 3,
        READY_TO_OPEN = 4
    };

    std::string UID; ///< box definition; empty means no box
    /// The opening timer: Amount = seconds waited so far, MaxAmount = seconds needed to open.
    Item OpenConditions;
    std::string GACHAuid; ///< the gacha box drawn from
    EState State = EState::NONE;
    /// When the timer was started (UTC; moved back by a speed-up); the zero date-time means never.
    Engine::DateTime TimeLabel = Engine::DateTime::Zero();
    int RewardAmount = 0; ///< gacha draws per opening

    FLootBox() = default;
    /// A copy of `Other`, or an empty box when there is none.
    static FLootBox CopyOf(const FLootBox* Other) { return Other ? *Other : FLootBox{}; }

    /// The UID begins with "SUPPLY" (case-sensitive).
    bool IsSupply() const;
    /// Seconds still to wait, never negative.
    int RemainingSeconds() const;
};

/// The player's slots (a missing entry is an empty slot) and the opening limit of ordinary boxes.
struct FLootBoxStore
{
    std::vector<std::optional<FLootBox>> Slots;
    int SimultaneousOpeningBoxesCount = 0;
};

/// True for a missing box or one with an empty UID.
inline bool IsEmpty(const std::optional<FLootBox>& Box)
{
    return !Box || Box->UID.empty();
}
inline bool IsEmpty(const FLootBox* Box)
{
    return !Box || Box->UID.empty();
}

void to_json(Json& j, const FLootBox& b);
void from_json(const Json& j, FLootBox& b);
void to_json(Json& j, const FLootBoxStore& s);
void from_json(const Json& j, FLootBoxStore& s);

/// The loot-box configuration asset.
///
/// Ranges: at most 16 slots; the opening limit 0..slot count; an opening time 0..31,536,000 seconds
/// (a year); a reward count 1..100. Values outside are reported and brought into range.
class LootBoxConfigSO
{
public:
    static constexpr std::string_view SupplyBoxPrefix = "SUPPLY";
    static constexpr int MaxSlots = 16;
    static constexpr int MaxOpeningSeconds = 31'536'000;
    static constexpr int MaxRewardAmount = 100;

    /// The slot layout: a supply slot holds an entry naming a supply box, any other an empty UID.
    FLootBoxStore StoreSettings;
    /// The catalogue of box definitions.
    std::vector<FLootBox> LootBoxes;
    /// The gacha boxes that GACHAuid names.
    GachaConfigSO GACHAData;

    /// The catalogue entry of `UID` (compared ignoring letter case); nullptr for an empty or unknown UID.
    const FLootBox* GetBox(std::string_view UID) const;
};

/// Reads {"StoreSettings": {...}, "LootBoxes": [...], "GACHAData": {"Boxes": [...]}}. Problems (out of
/// range numbers, layout entries naming no box, boxes naming no gacha box) are appended to `problems`
/// for the caller to log; a malformed shape throws RecordError.
void FromJson(const Json& j, LootBoxConfigSO& out, std::vector<std::string>& problems);

} // namespace Pelorin
