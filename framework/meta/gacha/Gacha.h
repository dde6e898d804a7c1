// Weighted random rewards. A configuration asset (GachaConfigSO) lists boxes; each box (BoxData) lists
// candidate rewards (GachaItem): an item template with an amount range and an integer weight. A Gacha
// builds one GachaBox per configured box, with the weights turned into running totals, and answers
// "open this box n times" and "what could this box give". It keeps no state and touches no inventory:
// callers add the returned items themselves.
//
// Ranges: a weight is 0..1,000,000 (a negative one is logged when the asset is read and counts as 0,
// a larger one is an error and capped); a template gives Amount..MaxAmount inclusive (a MaxAmount below
// Amount gives Amount).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/core/Json.h"
#include "framework/items/Item.h"
#include "framework/items/OrderedMap.h"

namespace Pelorin
{

struct GachaItem
{
    /// The reward template: Type, UID and the amount range Amount..MaxAmount (both inclusive).
    Pelorin::Item Item;
    /// Relative chance in the asset; inside a built GachaBox the running total up to this entry.
    int Weight = 0;

    GachaItem() = default;
    GachaItem(Pelorin::Item I, int W) : Item(std::move(I)), Weight(W) {}
};

struct BoxData
{
    std::string BoxUID;
    std::vector<GachaItem> RewardsList; ///< in configured order
};

/// A holder of box lists.
struct GachaConfig
{
    std::vector<BoxData> Data;
};

/// The gacha configuration asset.
class GachaConfigSO
{
public:
    static constexpr int MaxWeight = 1'000'000;

    std::vector<BoxData> Boxes;

    /// The load step: indexes Boxes by BoxUID (the first box of an identifier wins). An empty list
    /// logs "GACHA boxes config is empty!" and builds no table.
    void OnLoaded();
    /// The box of `BoxUID`, or nullptr when absent (also before OnLoaded or for an empty asset).
    const BoxData* Get(std::string_view BoxUID) const;

private:
    std::unordered_map<std::string, std::size_t, Detail::TextHash, std::equal_to<>> Table;
};

/// Reads {"Boxes": [{"BoxUID", "RewardsList": [{"Item": {...}, "Weight"}]}]} and runs the load step.
/// Weights outside 0..MaxWeight are appended to `problems` (for the caller to log) and brought into range.
/// A malformed shape throws RecordError.
void FromJson(const Json& j, GachaConfigSO& out, std::vector<std::string>& problems);
void to_json(Json& j, const GachaItem& g);
void to_json(Json& j, const BoxData& b);

/// One box built from its BoxData.
class GachaBox
{
public:
    std::string UID;

    /// Builds the running totals. Negative weights count as 0.
    void InitBoxWithData(const BoxData& Data);
    /// One weighted draw: a new item with an amount drawn from the template's range and MaxAmount 0.
    /// None (logged "Rewards are null!") for a box without entries. When every weight is 0 the draw
    /// logs "Couldn't generate reward by weight!" and gives a copy of a uniformly chosen template.
    std::optional<Item> GenerateReward() const;
    /// `Amount` draws in a row (empty results skipped); empty for Amount <= 0.
    std::vector<Item> OpenBox(int Amount) const;
    /// Each distinct Type/UID once, in order of first appearance, with the widest configured range;
    /// none for a box without entries.
    std::optional<std::vector<Item>> GetPossibleRewards() const;

    int GetTotalWeight() const { return TotalWeight; }

private:
    int TotalWeight = 0;
    std::vector<GachaItem> InnerRewardList;
};

class Gacha
{
public:
    std::vector<GachaBox> GachaBoxes;

    /// Replaces the boxes by one per entry, in order (a repeated identifier gets a box of its own).
    void Init(const std::vector<BoxData>* AllBoxDatas);
    void Init(const std::vector<BoxData>& AllBoxDatas) { Init(&AllBoxDatas); }
    /// Opens the first box whose UID equals `BoxUID` exactly `Amount` times; none (logged as an
    /// error) when no box has that identifier.
    std::optional<std::vector<Item>> OpenBox(std::string_view BoxUID, int Amount) const;
    /// The possible rewards of the first box of `BoxUID`; none when there is no such box.
    std::optional<std::vector<Item>> GetPossibleReward(std::string_view BoxUID) const;

private:
    const GachaBox* Find(std::string_view BoxUID) const;
};

} // namespace Pelorin
