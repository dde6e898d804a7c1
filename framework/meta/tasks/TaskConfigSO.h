// TaskConfigSO: the daily tasks' configuration asset: the task prototypes, the reward road's ladder,
// the difficulty multipliers, the difficulties of a daily set and a new player's first set; and the
// generation of tasks from it. Read from JSON:
//   {"AllTasks": [task, ...],
//    "RewardRoadConfig": "<address of a progress ladder asset>",
//    "DifficultyMultipliers": [[target x, reward y], ...],   // indexed by difficulty, each 0 .. 1000
//    "TasksDifficultiesBlueprint": [0, 1, 2, ...],          // difficulties 0 .. 3, one per daily task
//    "FirstTasksPack": ["<prototype UID>", ...]}
// A prototype's Progress and Reward give ranges Amount .. MaxAmount with 0 <= Amount <= MaxAmount <=
// 1000000; its State 0 (DISABLED) keeps it from being drawn.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/math/Math.h"
#include "framework/items/OrderedMap.h"
#include "framework/meta/tasks/FTask.h"

namespace Pelorin
{

class ProgressConfigSO;

class TaskConfigSO
{
public:
    /// Upper bound of a prototype's target and reward ranges.
    static constexpr int MaxRange = 1000000;
    /// Upper bound of a difficulty multiplier.
    static constexpr float MaxMultiplier = 1000.0f;

    std::vector<FTask> AllTasks;
    std::shared_ptr<const ProgressConfigSO> RewardRoadConfig;
    /// Per difficulty value: X multiplies the drawn target, Y the drawn reward.
    std::vector<Engine::Vec2> DifficultyMultipliers;
    /// One entry per task of a daily set, in task order.
    std::vector<FTask::EDifficulty> TasksDifficultiesBlueprint;
    /// Prototype UIDs of a new player's first set, in task order.
    std::vector<std::string> FirstTasksPack;

    /// The load step: builds the UID table and the drawable prototypes (State not DISABLED, in order,
    /// duplicates included). Logs "Tasks config is empty!" without prototypes and "Duplicated Tasks! "
    /// + UID for a UID met again (only its first prototype is in the table). Call again after editing.
    void OnLoaded();

    /// The prototype with that UID; null for an empty UID or before the load step.
    const FTask* Get(std::string_view UID) const;

    /// A new player's first set: per FirstTasksPack entry at position p, that prototype (a random one
    /// when the UID is unknown) drawn EASY with Index p.
    std::vector<std::shared_ptr<FTask>> GenerateForNewUser() const;
    /// A daily set: per blueprint entry d at position p, a random prototype drawn at d with Index p.
    /// Empty, with the error "Unable to generate new tasks!", without a blueprint.
    std::vector<std::shared_ptr<FTask>> GenerateNewTasks() const;
    /// Prototype `UID` (or a random one when unknown) drawn at `Difficulty` with `Index`.
    std::shared_ptr<FTask> GenerateByDifficulty(std::string_view UID, FTask::EDifficulty Difficulty,
                                                int Index) const;
    /// A random prototype drawn at `Difficulty` with `Index`; null without prototypes.
    std::shared_ptr<FTask> GenerateByDifficulty(FTask::EDifficulty Difficulty, int Index) const;
    /// A new task from `Prototype`: target = X x r and reward = Y x s rounded half to even, r and s
    /// uniform over the prototype's ranges with the upper end excluded (the lower end when they are
    /// equal), (X, Y) the difficulty's multipliers or (0, 0) without an entry; both at least 1. The
    /// task is NEW with progress 0. Null, with the error "Unable to generate task!", without a prototype.
    std::shared_ptr<FTask> GenerateNewFromProto(const FTask* Prototype, FTask::EDifficulty Difficulty,
                                                int Index) const;

    /// Reads the asset and runs the load step. The reward road ladder is read from the address in
    /// "RewardRoadConfig". Each problem (a bad prototype, multiplier or blueprint entry, a missing
    /// ladder) is appended to `problems`, and the bad entry is left out. False when the JSON is not an
    /// object.
    static bool FromJson(const Json& j, TaskConfigSO& out, std::vector<std::string>& problems);
    /// Reads the asset at `address` ("Config/TasksConfig.json"); problems are logged as
    /// "[ERROR] Configuration: <address>: ..."; null when it is missing or not an object.
    static std::shared_ptr<TaskConfigSO> LoadAsset(std::string_view address);

private:
    std::vector<std::size_t> AvailableTasks;
    std::unordered_map<std::string, std::size_t, Detail::TextHash, std::equal_to<>> DataTable;
    bool bLoaded = false;

    const FTask* RandomPrototype() const;
};

} // namespace Pelorin
