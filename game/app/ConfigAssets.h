// Configuration records held by Configs: the general settings with the in-match tasks, and the
// shop's list of offers (whose skin items the arena loads).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "framework/core/Json.h"
#include "framework/items/Item.h"

namespace Tarsel
{

/// The in-match task: reach ScoreToGain points within SecondsToLast seconds when ScoreToGain is
/// above 0, otherwise stay alive for SecondsToLast seconds; Reward is granted on success.
struct Task
{
    int SecondsToLast = 0;
    int ScoreToGain = 0;
    Pelorin::Item Reward;
};

struct GeneralConfigSO
{
    std::vector<Task> AllTasks;
    /// The lobby's length-boost factor.
    float SizeCoeff = 2;
    /// The price of a boost in the lobby's offers.
    Pelorin::Item PowerupPrice;
};

/// One shop offer.
struct ShopItemData
{
    enum class RARITY
    {
        BASIC = 0,
        RARE = 1,
        EPIC = 2,
        VIP = 3
    };
    std::string UID;
    /// Empty = sold for the cost; "ads" = given for a rewarded ad.
    std::string SKU;
    RARITY Rarity = RARITY::BASIC;
    Pelorin::ItemWithPrice ItemWithPrice;
};

struct ShopConfigSO
{
    std::vector<ShopItemData> ShopItems;
};

/// Readers of the JSON assets. Problems are appended to `problems`; bad entries are skipped.
void FromJson(const Pelorin::Json& j, GeneralConfigSO& out, std::vector<std::string>& problems);
void FromJson(const Pelorin::Json& j, ShopConfigSO& out, std::vector<std::string>& problems);

} // namespace Tarsel
