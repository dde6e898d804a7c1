/*
 * Keeps a running amount, the ladder level it maps to and the highest claimed level in step. Init
 * must come before Save or Load, because it forms the keys both of them depend on. ReportProgress
 * then moves the amount and level forward and announces the result, while claims are tracked
 * apart, so that unclaimed rewards are simply the levels between the two indices. The ladder is
 * consulted for levels, bounds and rewards but never changed here.
 */
#include "framework/meta/progress/AProgress.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "framework/meta/progress/ProgressConfigSO.h"
#include "framework/persistence/Persistence.h"

namespace Pelorin
{

namespace
{
constexpr std::string_view SuffixProgress = "_Progress";
constexpr std::string_view SuffixLevel = "_Level";
constexpr std::string_view SuffixClaimed = "_RwdIndex";
constexpr std::string_view EmptyKeysMessage = "Empty save keys! Check progress config!";
} // namespace

void AProgress::Init(int Amount)
{
    if (!Config) Engine::Log::Error("[ERROR] A progress track was started without its ladder.");
    CurrentInterval = Config && Config->ProgressItem ? *Config->ProgressItem : Item{};
    int cur = 0, next = 0;
    CurrentLevel = Config ? Config->GetLevel(Amount, cur, next) : -1;
    // Bounds exist only for a level that has a next one. At level -1 or at the last level the
    // interval keeps the amounts of the copied progress item.
    if (Config)
        if (auto bounds = Config->GetExpValesForLevel(CurrentLevel))
        {
            CurrentInterval.Amount = bounds->first;
            CurrentInterval.MaxAmount = bounds->second;
        }
    CurrentAmount = Amount;
    if (Config && !Config->Key.empty())
    {
        KeyProgress = Config->Key + std::string(SuffixProgress);
        KeyLevel = Config->Key + std::string(SuffixLevel);
        KeyClaimedRewardIndex = Config->Key + std::string(SuffixClaimed);
    }
}

int AProgress::ReportProgress(int DeltaProgress)
{
    CurrentAmount = Detail::SatAdd(CurrentAmount, DeltaProgress);
    int cur = 0, next = AProgress::NoNextLevel;
    // Without a ladder the level is -1, so from a CurrentLevel of -1 or above the difference
    // cannot be positive and the block that dereferences Config is not entered.
    const int level = Config ? Config->GetLevel(CurrentAmount, cur, next) : -1;
    const int deltaLevel = level - CurrentLevel;
    std::optional<std::vector<Item>> reward;
    // Only a gain moves the stored level and interval. If the amount drops from level 3 to level 1
    // the call returns -2 and CurrentLevel stays 3, so climbing back to 3 counts as no gain.
    if (deltaLevel > 0)
    {
        CurrentInterval.Amount = cur;
        CurrentInterval.MaxAmount = next;
        reward.emplace();
        // Both ends are left out: going from level 1 to 4 collects the rewards of levels 2 and 3.
        // A gain of a single level therefore passes an empty list, not null.
        for (int l = CurrentLevel + 1; l < level; ++l)
            if (const Item* r = Config->GetReward(l)) reward->push_back(*r);
        CurrentLevel = level;
    }
    if (EventOnProgressChange.HasListeners())
        EventOnProgressChange.Raise(CurrentInterval, CurrentAmount, CurrentLevel, deltaLevel,
                                    reward ? &*reward : nullptr);
    return deltaLevel;
}

void AProgress::ClaimReward(int RewardIndex)
{
    // Taking the maximum means a late claim of a lower level cannot make higher ones claimable
    // again.
    ClaimedReward = std::max(ClaimedReward, RewardIndex);
}

const Item* AProgress::GetReward(int Level) const
{
    return Config ? Config->GetReward(Level) : nullptr;
}

std::optional<std::vector<Item>> AProgress::GetUnclaimedRewards() const
{
    // None means nothing lies above the claimed index; an empty list means there are such levels
    // but they carry no reward. With ClaimedReward -1 and CurrentLevel 2, levels 0, 1 and 2 are
    // looked up.
    if (ClaimedReward >= CurrentLevel) return std::nullopt;
    std::vector<Item> rewards;
    for (int l = ClaimedReward + 1; l <= CurrentLevel; ++l)
        if (const Item* r = GetReward(l)) rewards.push_back(*r);
    return rewards;
}

void AProgress::SetLevel(int NewLevel)
{
    // The level is stored before the bounds are looked up, so it stays changed even when the
    // lookup fails. CurrentAmount is not adjusted.
    CurrentLevel = NewLevel;
    auto bounds = Config ? Config->GetExpValesForLevel(NewLevel) : std::nullopt;
    if (!bounds)
    {
        Engine::Log::Error("Something went wrong here!");
        return;
    }
    CurrentInterval.Amount = bounds->first;
    CurrentInterval.MaxAmount = bounds->second;
}

bool AProgress::HasKeys() const
{
    // Init forms all three keys together, so testing two of them also covers the claimed-reward
    // key.
    if (!KeyProgress.empty() && !KeyLevel.empty()) return true;
    Engine::Log::Error(EmptyKeysMessage);
    return false;
}

int AProgress::LevelCount() const
{
    return Config ? static_cast<int>(Config->Levels.size()) : 0;
}

void AProgress::Save() const
{
    if (!HasKeys()) return;
    Persistence::SaveEncrypted(KeyProgress, CurrentAmount);
    Persistence::SaveEncrypted(KeyLevel, CurrentLevel);
    Persistence::SaveEncrypted(KeyClaimedRewardIndex, ClaimedReward);
}

void AProgress::Load()
{
    if (!HasKeys()) return;
    CurrentAmount = Persistence::GetEncrypted<int>(KeyProgress, 0);
    // The level is taken as stored, not worked out again from the amount, since it may rightly be
    // higher than the amount alone gives after a negative delta.
    CurrentLevel = Persistence::GetEncrypted<int>(KeyLevel, 0);
    ClaimedReward = Persistence::GetEncrypted<int>(KeyClaimedRewardIndex, -1);
    if (auto bounds = Config ? Config->GetExpValesForLevel(CurrentLevel) : std::nullopt)
    {
        CurrentInterval.Amount = bounds->first;
        CurrentInterval.MaxAmount = bounds->second;
        return;
    }
    // The last level has no next level; play gives it the open-ended interval, and so does a load.
    const int count = LevelCount();
    // The count test keeps an empty or absent ladder out: its count - 1 is -1, which would match
    // level -1 and lead to back() on no levels.
    if (count > 0 && CurrentLevel == count - 1)
    {
        CurrentInterval.Amount = Config->Levels.back().Required;
        CurrentInterval.MaxAmount = NoNextLevel;
        return;
    }
    Engine::Log::Error(
        "Unable to initialize AProgress from save data!  Amount: " + std::to_string(CurrentAmount) +
        "  Level: " + std::to_string(CurrentLevel) + "  ClaimedReward: " + std::to_string(ClaimedReward));
}

} // namespace Pelorin
