// ProgressConfigSO: the ladder of a progress track, a configuration asset read from JSON:
//   {"Key": "TaskRoad", "ProgressItem": {item} | null,
//    "Levels": [{"Required": 0, "Reward": {item} | null}, ...]}
// Required is an integer 0 .. 999999998 that never falls from one level to the next; level 0 normally
// requires 0. An empty Key means the track cannot be saved.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/core/Json.h"
#include "framework/items/Item.h"
#include "framework/meta/progress/AProgress.h"

namespace Pelorin
{

class ProgressConfigSO
{
public:
    /// Base of the save keys; empty means the track cannot be saved.
    std::string Key;
    /// Template of the interval item (its type and UID name the progress currency); none for a plain count.
    std::optional<Item> ProgressItem;
    /// The ladder, index 0 first.
    std::vector<AProgress::Level> Levels;

    /// Levels[LevelIndex].Reward; null for an index outside the ladder or a level without a reward.
    const Item* GetReward(int LevelIndex) const;
    /// The level reached by `CurrentProgress`: the last level whose Required it meets (-1 when none,
    /// or without levels). CurrentRequired gets that level's Required (0 when none) and NextRequired
    /// the following level's (NoNextLevel when there is none).
    int GetLevel(int CurrentProgress, int& CurrentRequired, int& NextRequired) const;
    int GetLevel(int CurrentProgress) const
    {
        int c = 0, n = 0;
        return GetLevel(CurrentProgress, c, n);
    }
    /// (Levels[Level].Required, Levels[Level + 1].Required) when both exist; none otherwise.
    std::optional<std::pair<int, int>> GetExpValesForLevel(int Level) const;

    /// Reads a ladder. Each problem (a level that is not an object, a Required outside 0 .. 999999998
    /// or below the previous one, a reward that is not an item) is appended to `problems`, naming the
    /// level; the bad level is left out. False when the JSON is not a ladder at all.
    static bool FromJson(const Json& j, ProgressConfigSO& out, std::vector<std::string>& problems);
    /// Reads the ladder asset at `address` (for example "Config/TaskRewardRoad.json"). Problems are
    /// logged as "[ERROR] Configuration: <address>: ..."; null when the asset is missing or not a ladder.
    static std::shared_ptr<ProgressConfigSO> LoadAsset(std::string_view address);
};

} // namespace Pelorin
