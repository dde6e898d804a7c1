/*
 * Converts loot boxes and slot rows to and from JSON, and loads the configuration that ties slot
 * layout, catalogue and gacha together. Reading is strict about shape and throws RecordError,
 * whereas numbers outside their range in the configuration are reported and clamped. The asset's
 * FromJson reads all three parts first and cross-checks them afterwards, because layout entries
 * refer to the catalogue and catalogue entries refer to gacha boxes. The same box conversion
 * serves the catalogue, the layout and the player's store.
 */
#include "framework/meta/lootbox/LootBox.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>

#include "engine/core/Log.h"

namespace Pelorin
{

bool FLootBox::IsSupply() const
{
    return !UID.empty() && UID.starts_with(LootBoxConfigSO::SupplyBoxPrefix);
}

int FLootBox::RemainingSeconds() const
{
    // Subtracted in 64 bits, because extreme values would overflow int. A timer that has run past
    // its end, such as 4000 of 3600 seconds, gives 0.
    const long long left = (long long)OpenConditions.MaxAmount - OpenConditions.Amount;
    return int(std::clamp<long long>(left, 0, INT_MAX));
}

void to_json(Json& j, const FLootBox& b)
{
    j = Json::object();
    j["UID"] = b.UID;
    j["OpenConditions"] = b.OpenConditions;
    j["GACHAuid"] = b.GACHAuid;
    j["State"] = static_cast<int>(b.State);
    j["TimeLabel"] = b.TimeLabel.ToIso();
    j["RewardAmount"] = b.RewardAmount;
}

void from_json(const Json& j, FLootBox& b)
{
    JsonRead::RequireObject(j, "FLootBox");
    // Reset first, so that nothing from a reused object survives into the new record.
    b = FLootBox{};
    b.UID = JsonRead::String(j, "UID");
    auto oc = j.find("OpenConditions");
    if (oc == j.end() || oc->is_null()) throw RecordError("Loot box " + b.UID + " has no OpenConditions");
    b.OpenConditions = oc->get<Item>();
    b.GACHAuid = JsonRead::String(j, "GACHAuid");
    const int state = JsonRead::Int(j, "State");
    // Checked before the cast, so the switch over states elsewhere meets only named values. The
    // test relies on NONE and READY_TO_OPEN staying the lowest and highest values of the enum.
    if (state < int(FLootBox::EState::NONE) || state > int(FLootBox::EState::READY_TO_OPEN))
        throw RecordError("Loot box " + b.UID + " has an unknown state " + std::to_string(state));
    b.State = static_cast<FLootBox::EState>(state);
    const std::string label = JsonRead::String(j, "TimeLabel");
    if (!label.empty())
    {
        auto t = Engine::DateTime::ParseIso(label);
        if (!t) throw RecordError("Loot box " + b.UID + " has an unreadable TimeLabel");
        // Zero ticks become the plain zero date-time before any conversion, since a time-zone
        // shift would turn "never" into a real start time. A label without a zone is taken as UTC
        // with its ticks unchanged; any other is converted to UTC.
        b.TimeLabel = t->Ticks == 0 ? Engine::DateTime::Zero()
                      : t->Kind == Engine::DateTimeKind::Unspecified
                          ? Engine::DateTime{t->Ticks, Engine::DateTimeKind::Utc}
                          : t->ToUniversalTime();
    }
    b.RewardAmount = JsonRead::Int(j, "RewardAmount");
}

void to_json(Json& j, const FLootBoxStore& s)
{
    j = Json::object();
    Json slots = Json::array();
    // An empty slot is written as null instead of being left out, because a box's position in the
    // list is its slot number.
    for (const auto& b : s.Slots)
        slots.push_back(b ? Json(*b) : Json(nullptr));
    j["Slots"] = std::move(slots);
    j["SimultaneousOpeningBoxesCount"] = s.SimultaneousOpeningBoxesCount;
}

void from_json(const Json& j, FLootBoxStore& s)
{
    JsonRead::RequireObject(j, "FLootBoxStore");
    s = FLootBoxStore{};
    auto slots = j.find("Slots");
    if (slots != j.end() && !slots->is_null())
    {
        if (!slots->is_array()) throw RecordError("Slots is not a list");
        // The limit is tested before any box is parsed, so an oversized list is refused without
        // building its entries.
        if (slots->size() > std::size_t(LootBoxConfigSO::MaxSlots))
            throw RecordError("Too many loot-box slots");
        for (const Json& e : *slots)
        {
            if (e.is_null())
                s.Slots.emplace_back(std::nullopt);
            else
                s.Slots.emplace_back(e.get<FLootBox>());
        }
    }
    s.SimultaneousOpeningBoxesCount = JsonRead::Int(j, "SimultaneousOpeningBoxesCount");
}

const FLootBox* LootBoxConfigSO::GetBox(std::string_view UID) const
{
    if (UID.empty()) return nullptr;
    // The sizes must be compared first: std::equal is given only the start of UID and would read
    // past its end if o were longer. The casts to unsigned char are needed because std::tolower is
    // undefined for negative char values.
    auto same = [UID](const std::string& o)
    {
        return o.size() == UID.size() && std::equal(o.begin(), o.end(), UID.begin(),
                                                    [](char a, char b) {
                                                        return std::tolower(static_cast<unsigned char>(a)) ==
                                                               std::tolower(static_cast<unsigned char>(b));
                                                    });
    };
    // The first match wins when two entries differ only in letter case. The pointer aims into
    // LootBoxes and is valid until that vector changes.
    for (const FLootBox& b : LootBoxes)
        if (same(b.UID)) return &b;
    return nullptr;
}

void FromJson(const Json& j, LootBoxConfigSO& out, std::vector<std::string>& problems)
{
    JsonRead::RequireObject(j, "LootBoxConfigSO");
    // Findings about the layout and the catalogue gather here and are appended last, so they
    // follow the gacha's own problems, which go straight to the caller's list.
    std::vector<std::string> own;
    out = LootBoxConfigSO{};
    if (auto s = j.find("StoreSettings"); s != j.end() && !s->is_null())
        out.StoreSettings = s->get<FLootBoxStore>();
    if (auto l = j.find("LootBoxes"); l != j.end() && !l->is_null())
    {
        if (!l->is_array()) throw RecordError("LootBoxes is not a list");
        for (const Json& e : *l)
            out.LootBoxes.push_back(e.get<FLootBox>());
    }
    // Without gacha data the load step still runs, so the missing configuration is logged in the
    // same way as an empty list.
    if (auto g = j.find("GACHAData"); g != j.end() && !g->is_null())
        FromJson(*g, out.GACHAData, problems);
    else
        out.GACHAData.OnLoaded();

    FLootBoxStore& layout = out.StoreSettings;
    const int slots = int(layout.Slots.size());
    if (slots == 0) own.push_back("the slot layout has no slots");
    // More simultaneous openings than slots could never be used. With 4 slots, a count of 6 is
    // reported and becomes 4; with no slots it becomes 0.
    if (layout.SimultaneousOpeningBoxesCount < 0 || layout.SimultaneousOpeningBoxesCount > slots)
    {
        own.push_back("SimultaneousOpeningBoxesCount " +
                      std::to_string(layout.SimultaneousOpeningBoxesCount) + " is outside 0.." +
                      std::to_string(slots));
        layout.SimultaneousOpeningBoxesCount = std::clamp(layout.SimultaneousOpeningBoxesCount, 0, slots);
    }
    for (int i = 0; i < slots; ++i)
    {
        const auto& t = layout.Slots[std::size_t(i)];
        if (IsEmpty(t)) continue;
        // Needs the catalogue to be read already. The entry is only reported and stays in the
        // layout, so code that uses the layout must still cope with a failed lookup.
        if (!out.GetBox(t->UID))
            own.push_back("slot " + std::to_string(i) + " names the box " + t->UID +
                          ", which the catalogue lacks");
    }
    if (slots > 0 && (IsEmpty(layout.Slots[0]) || !layout.Slots[0]->IsSupply()))
        own.push_back("slot 0 holds no supply box (it is never given to a received box)");
    // Taken by reference because the clamps below correct the catalogue itself, and player boxes
    // are later copied from these entries.
    for (FLootBox& b : out.LootBoxes)
    {
        if (b.UID.empty()) own.push_back("a catalogue box has no UID");
        if (b.OpenConditions.MaxAmount < 0 || b.OpenConditions.MaxAmount > LootBoxConfigSO::MaxOpeningSeconds)
        {
            own.push_back("box " + b.UID + ": opening time " + std::to_string(b.OpenConditions.MaxAmount) +
                          " s is outside 0.." + std::to_string(LootBoxConfigSO::MaxOpeningSeconds));
            b.OpenConditions.MaxAmount =
                std::clamp(b.OpenConditions.MaxAmount, 0, LootBoxConfigSO::MaxOpeningSeconds);
        }
        // At least one draw is required, so a box whose count is 0 is raised to 1 instead of
        // opening to nothing.
        if (b.RewardAmount < 1 || b.RewardAmount > LootBoxConfigSO::MaxRewardAmount)
        {
            own.push_back("box " + b.UID + ": RewardAmount " + std::to_string(b.RewardAmount) +
                          " is outside 1.." + std::to_string(LootBoxConfigSO::MaxRewardAmount));
            b.RewardAmount = std::clamp(b.RewardAmount, 1, LootBoxConfigSO::MaxRewardAmount);
        }
        // The gacha lookup respects letter case, unlike GetBox, so a GACHAuid that differs only in
        // case is reported as missing.
        if (!out.GACHAData.Get(b.GACHAuid))
            own.push_back("box " + b.UID + " draws from the gacha box " + b.GACHAuid +
                          ", which does not exist");
    }
    problems.insert(problems.end(), own.begin(), own.end());
}

} // namespace Pelorin
