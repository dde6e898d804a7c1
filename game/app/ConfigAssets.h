// Configuration records held by Configs: the general settings with the in-match tasks, and the
// shop's list of offers (whose skin items the arena loads).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/Json.h"
#include "framework/items/Item.h"

namespace Tarsel
{

/// The in-match task: reach ScoreToGain points within SecondsToLast seconds when ScoreToGain is
/// above 0, otherwise stay alive for SecondsToLast seconds; Reward is granted on success.
/// Ranges: SecondsToLast 1..MaxSeconds, ScoreToGain 0..MaxScore, Reward.Amount 1..MaxAmount.
struct Task
{
    static constexpr int MaxSeconds = 3600;
    static constexpr int MaxScore = 1000000;
    int SecondsToLast = 0;
    int ScoreToGain = 0;
    Pelorin::Item Reward;
};

/// Ranges: SizeCoeff MinSizeCoeff..MaxSizeCoeff, PowerupPrice.Amount 0..MaxAmount, AllTasks a list of
/// at most MaxTasks tasks.
struct GeneralConfigSO
{
    static constexpr float MinSizeCoeff = 1.0f, MaxSizeCoeff = 5.0f;
    static constexpr int MaxAmount = 1000000;
    static constexpr std::size_t MaxTasks = 100;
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

/// Ranges: at most MaxItems offers; Rarity 0..3; amounts of the item and its cost
/// 0..GeneralConfigSO::MaxAmount.
struct ShopConfigSO
{
    static constexpr std::size_t MaxItems = 1000;
    std::vector<ShopItemData> ShopItems;
};

/// Readers of the JSON assets. Problems are appended to `problems`; bad entries are skipped.
void FromJson(const Pelorin::Json& j, GeneralConfigSO& out, std::vector<std::string>& problems);
void FromJson(const Pelorin::Json& j, ShopConfigSO& out, std::vector<std::string>& problems);

} // namespace Tarsel
