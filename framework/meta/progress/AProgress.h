// AProgress: a progress track. It accumulates an integer amount of a progress currency, maps it onto
// a ladder of levels (ProgressConfigSO), remembers the highest level whose reward was claimed, reports
// every change through EventOnProgressChange and saves its three numbers under keys formed from the
// ladder's Key. A track is a plain object owned by whoever creates it: it does not tick, does not touch
// the inventory and saves only when its owner calls Save.
//
// Use: set Config, Init(0) (forms the save keys), Load(); ReportProgress / ClaimReward; Save() when the
// owner saves. Reaching a level never claims its reward, and claiming never changes the level.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "framework/items/Item.h"

namespace Pelorin
{

class ProgressConfigSO;

class AProgress
{
public:
    /// One rung of the ladder.
    struct Level
    {
        /// The total amount at which this level is reached (0 ..< NoNextLevel).
        int Required = 0;
        /// The level's reward; none for a level without one.
        std::optional<Item> Reward;
    };

    /// Stands for "no next level" in the interval's MaxAmount and in GetLevel's NextRequired.
    static constexpr int NoNextLevel = 999999999;

    /// (interval, amount, level, levels gained, rewards of the levels passed over). The reward list is
    /// null when no level was gained; it is valid only during the call.
    using ProgressChange = Engine::Event<const Item&, int, int, int, const std::vector<Item>*>;
    ProgressChange EventOnProgressChange;

    /// A copy of the ladder's ProgressItem whose Amount and MaxAmount hold the Required of the current
    /// and of the next level: the bounds between which CurrentAmount lies.
    Item CurrentInterval;
    int CurrentAmount = 0;
    /// Index of the highest level reached; -1 while the amount is below level 0's requirement.
    int CurrentLevel = 0;
    /// Index of the highest level whose reward was claimed; -1 = none.
    int ClaimedReward = -1;
    /// The ladder, shared read-only; set by the owner before Init.
    std::shared_ptr<const ProgressConfigSO> Config;

    /// Starts the track at `Amount`: the interval is a fresh copy of the progress item set to the
    /// bounds of the level reached, and the save keys are formed when the ladder has a Key.
    /// ClaimedReward is not touched.
    void Init(int Amount);
    /// Adds `DeltaProgress` (negative lowers the amount, never the level), raises the event and returns
    /// the number of levels gained (negative when the amount fell below the current level's
    /// requirement). Nothing is saved.
    int ReportProgress(int DeltaProgress);
    /// ClaimedReward becomes the larger of itself and `RewardIndex`.
    void ClaimReward(int RewardIndex);
    const Item* GetReward(int Level) const;
    /// The rewards of levels ClaimedReward + 1 .. CurrentLevel in order, levels without one skipped;
    /// none when nothing is left to claim.
    std::optional<std::vector<Item>> GetUnclaimedRewards() const;
    /// Sets the level; the interval takes that level's bounds, or stays with the error "Something went
    /// wrong here!" when the level has no next level.
    void SetLevel(int NewLevel);
    /// Writes CurrentAmount, CurrentLevel and ClaimedReward as enciphered integer records.
    void Save() const;
    /// Reads the three numbers (0, 0 and -1 when missing). A track loaded at its last level gets the
    /// interval (last Required, NoNextLevel), as reaching that level in play gives it.
    void Load();

    /// The save keys (empty until Init with a keyed ladder).
    const std::string& GetKeyProgress() const { return KeyProgress; }
    const std::string& GetKeyLevel() const { return KeyLevel; }
    const std::string& GetKeyClaimedRewardIndex() const { return KeyClaimedRewardIndex; }

private:
    std::string KeyProgress;
    std::string KeyLevel;
    std::string KeyClaimedRewardIndex;

    bool HasKeys() const;
    int LevelCount() const;
};

} // namespace Pelorin
