// ATaskMaster: the daily tasks' owner, a single-instance component. BeginPlay loads the player's set
// (or generates a first set, or a fresh one once the saved set has expired at midnight UTC), starts
// the reward road and one implementation per running task, and relays their progress through
// EventTaskProgress. Claimed task rewards advance the reward road; the caller grants every reward
// item returned. The set is saved enciphered under "TaskMasterSaveKey", the road under its own keys.
//
// Nothing in the game starts a master: an owner that wants daily tasks sets AllTasks, calls
// BeginPlay with its factory and grants what ClaimReward / ClaimRewardRoad give.
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "framework/core/Manager.h"
#include "framework/meta/tasks/ATaskImplementation.h"
#include "framework/meta/tasks/FTask.h"
#include "framework/meta/tasks/TaskConfigSO.h"

namespace Pelorin
{

class ATaskMaster : public AManager<ATaskMaster>
{
public:
    static constexpr std::string_view DefaultSaveKey = "TaskMasterSaveKey";

    ATaskMaster() = default;
    /// A copy keeps the configuration only; its record and implementations start empty.
    ATaskMaster(const ATaskMaster& o) : AManager<ATaskMaster>(o), AllTasks(o.AllTasks) {}

    /// Relays every implementation's progress event with its task.
    Engine::Event<const FTask&> EventTaskProgress;
    /// The tasks' configuration (scene setting).
    std::shared_ptr<const TaskConfigSO> AllTasks;
    /// One implementation per running task (NEW or IDLE with an implementation), in task order.
    std::vector<std::unique_ptr<ATaskImplementation>> ActiveTasks;
    /// The player's set; none before BeginPlay.
    std::optional<FUserTasks> SaveData;
    std::shared_ptr<TaskImplementationFactory> Factory;

    /// The key of the saved set.
    virtual std::string_view SaveKey() const { return DefaultSaveKey; }
    /// Loads or generates the set (nothing is saved yet), starts the reward road from its own keys
    /// (over again once all its rewards are claimed) and the implementations.
    virtual void BeginPlay(std::shared_ptr<TaskImplementationFactory> FactoryToSet);
    /// Draws a new task of the same difficulty into the position of task `Index`, starts it, saves
    /// and returns it; null when there is no such task or no prototype to draw.
    virtual std::shared_ptr<FTask> ReplaceTask(int Index);
    /// Claims a COMPLETE task: it becomes REWARD_CLAIMED, the road advances by the reward's Amount,
    /// the master saves and returns a copy of the reward (the caller grants it). None, with an error,
    /// for an unknown task or one in another state.
    virtual std::optional<Item> ClaimReward(int TaskIndex);
    /// Claims reward road level `Index` (the caller grants that level's reward) and saves. Once every
    /// level reward is claimed the road starts over ("Init new reward road!") and the answer is true.
    /// False, with an error, for a level that the road has not reached or that is outside the ladder.
    bool ClaimRewardRoad(int Index);
    /// Saves the set under SaveKey, then the reward road.
    virtual void Save();
    /// The set saved under `Key`; none when absent or unreadable.
    static std::optional<FUserTasks> Load(std::string_view Key);

    void OnDestroy() override;

private:
    void InitImplementation(const std::shared_ptr<FTask>& Task);
    void StopAll();
    void Impl_EventOnTaskProgressChange(const FTask& Task);
    static bool RoadFinished(const AProgress& Road);
    static void RestartRoad(AProgress& Road);
};

} // namespace Pelorin
