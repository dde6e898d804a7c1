// FTask: one daily task (a configured prototype or one of the player's tasks) and FUserTasks: the
// player's set of tasks with the UTC time it was generated. Both are plain records.
//
// JSON of a task: {"Index", "UID", "ImplUID", "State" (0..4), "Difficulty" (0..3),
// "Progress": item, "Reward": item}; of the set: {"Data": [task, ...], "Created": ISO 8601 UTC}.
// The set's reward road is saved through its own keys, not in this record.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/DateTime.h"
#include "framework/core/Json.h"
#include "framework/items/Item.h"

namespace Pelorin
{

class AProgress;

struct FTask
{
    enum class EState : int
    {
        DISABLED = 0, ///< a prototype that is never drawn
        NEW = 1,
        IDLE = 2,
        COMPLETE = 3,
        REWARD_CLAIMED = 4
    };
    /// Indexes the configuration's DifficultyMultipliers.
    enum class EDifficulty : int
    {
        EASY = 0,
        MEDIUM = 1,
        HARD = 2,
        VERY_HARD = 3
    };

    /// Position of the task in the player's set; identifies it in every operation.
    int Index = 0;
    /// Prototype identifier.
    std::string UID;
    /// What the implementation factory chooses an implementation by.
    std::string ImplUID;
    EState State = EState::NEW;
    EDifficulty Difficulty = EDifficulty::EASY;
    /// Prototype: the target range Amount .. MaxAmount; player's task: progress so far / target.
    std::optional<Item> Progress;
    /// Prototype: the reward range Amount .. MaxAmount; player's task: the reward (Amount = MaxAmount).
    std::optional<Item> Reward;

    FTask() = default;
    /// Copies every field; Progress and Reward become copies of `Other`'s, empty items when it has none.
    static FTask CopyOf(const FTask& Other);

    /// UID not empty and Progress present.
    bool Valid() const;
    /// "Task #<Index> <UID> (<ImplUID>) <STATE> <DIFFICULTY> Progress: <item> Reward: <item>".
    std::string ToString() const;
};

/// "DISABLED", "NEW", "IDLE", "COMPLETE", "REWARD_CLAIMED"; the number for any other value.
std::string ToString(FTask::EState State);
/// "EASY", "MEDIUM", "HARD", "VERY_HARD"; the number for any other value.
std::string ToString(FTask::EDifficulty Difficulty);

void to_json(Json& j, const FTask& t);
/// Throws RecordError for a task that is not an object or has a State / Difficulty out of range.
void from_json(const Json& j, FTask& t);

struct FUserTasks
{
    /// The player's tasks; a null entry stands for a task missing from the record.
    std::vector<std::shared_ptr<FTask>> Data;
    /// When the set was generated (UTC); the zero time means never.
    Engine::DateTime Created;
    /// The reward road; owned with the set but saved through its own keys.
    std::shared_ptr<AProgress> RewardRoad;

    /// The first task whose Index equals `Index`; null when none.
    FTask* Get(int Index) const;
    /// Puts `NewTask` in the list position of the first task whose Index equals `Index`; false when
    /// there is none.
    bool ReplaceTask(int Index, std::shared_ptr<FTask> NewTask);
    /// True when the set has tasks, all present with a UID and a Progress item, and was generated on
    /// today's UTC date. A set dated on an earlier day has expired at midnight UTC; one dated on a
    /// later day (the clock was moved back) is not trusted either.
    bool Valid() const;
};

void to_json(Json& j, const FUserTasks& t);
/// Throws RecordError unless the JSON is an object whose "Data" is a list (or absent / null).
void from_json(const Json& j, FUserTasks& t);

} // namespace Pelorin
