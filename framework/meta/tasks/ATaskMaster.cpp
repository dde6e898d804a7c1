/*
 * Ties a saved set of tasks to the objects that advance them and to a reward road fed by claimed
 * rewards. BeginPlay must run first, since it fills SaveData and starts the implementations, which
 * share the task records and so update the set directly. Progress alone is not saved; replacing or
 * claiming is. The road is stored separately from the set, and Save writes both.
 */
#include "framework/meta/tasks/ATaskMaster.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "framework/meta/progress/AProgress.h"
#include "framework/meta/progress/ProgressConfigSO.h"
#include "framework/persistence/Persistence.h"

namespace Pelorin
{

std::optional<FUserTasks> ATaskMaster::Load(std::string_view Key)
{
    return Persistence::GetEncrypted<std::optional<FUserTasks>>(Key, std::nullopt);
}

bool ATaskMaster::RoadFinished(const AProgress& Road)
{
    // A ladder of five levels is finished when ClaimedReward is 4. Without a ladder a road is
    // never finished.
    return Road.Config && Road.ClaimedReward + 1 == static_cast<int>(Road.Config->Levels.size());
}

void ATaskMaster::RestartRoad(AProgress& Road)
{
    Road.Init(0);
    // Init leaves the claimed index alone, so it has to be reset here; otherwise the road would
    // still count as finished. The reset reaches storage only with the next Save.
    Road.ClaimedReward = -1;
}

void ATaskMaster::BeginPlay(std::shared_ptr<TaskImplementationFactory> FactoryToSet)
{
    // Implementations of an earlier run hold records of the old set, so they are stopped before
    // that set is replaced.
    StopAll();
    Factory = std::move(FactoryToSet);
    SaveData = Load(SaveKey());
    if (AllTasks)
    {
        if (!SaveData)
        {
            SaveData.emplace();
            SaveData->Data = AllTasks->GenerateForNewUser();
            SaveData->Created = Engine::Clock::UtcNow();
        }
        else if (!SaveData->Valid())
        {
            SaveData->Data = AllTasks->GenerateNewTasks();
            SaveData->Created = Engine::Clock::UtcNow();
        }
    }
    if (!SaveData || !AllTasks || !AllTasks->RewardRoadConfig)
    {
        Engine::Log::Error("Unablt to init Reward Road for tasks!", GetName());
    }
    else
    {
        auto road = std::make_shared<AProgress>();
        road->Config = AllTasks->RewardRoadConfig;
        // Init forms the save keys that Load needs; Load then overwrites the zero start with the
        // stored numbers.
        road->Init(0);
        road->Load();
        if (RoadFinished(*road)) RestartRoad(*road);
        SaveData->RewardRoad = std::move(road);
    }
    if (SaveData)
        for (const auto& task : SaveData->Data)
            InitImplementation(task);
}

void ATaskMaster::InitImplementation(const std::shared_ptr<FTask>& Task)
{
    // Tasks that are already COMPLETE or claimed when the set is loaded get no implementation, so
    // they stop counting.
    if (!Task || (Task->State != FTask::EState::NEW && Task->State != FTask::EState::IDLE) || !Factory)
        return;
    std::unique_ptr<ATaskImplementation> impl = Factory->GetImplementation(Task);
    if (!impl) return;
    if (!impl->CurrentTaskState) impl->CurrentTaskState = Task;
    // The reference stays valid when ActiveTasks grows, because the vector moves only the owning
    // pointers.
    ATaskImplementation& ref = *impl;
    ActiveTasks.push_back(std::move(impl));
    ref.BeginPlay(*this);
    // The relay is attached after BeginPlay, so progress raised while the implementation starts is
    // not passed on to EventTaskProgress.
    ref.EventOnTaskProgressChange.Add(this, &ATaskMaster::Impl_EventOnTaskProgressChange);
}

void ATaskMaster::Impl_EventOnTaskProgressChange(const FTask& Task)
{
    if (EventTaskProgress.HasListeners()) EventTaskProgress.Raise(Task);
}

std::shared_ptr<FTask> ATaskMaster::ReplaceTask(int Index)
{
    if (!SaveData || !AllTasks) return nullptr;
    const FTask* old = SaveData->Get(Index);
    if (!old) return nullptr;
    // A copy is taken because the record is about to be replaced, while its difficulty, index and
    // text are still needed.
    const FTask previous = *old;
    auto it = std::find_if(ActiveTasks.begin(), ActiveTasks.end(),
                           [Index](const auto& impl)
                           { return impl->CurrentTaskState && impl->CurrentTaskState->Index == Index; });
    if (it != ActiveTasks.end())
    {
        (*it)->EventOnTaskProgressChange.Remove(this, &ATaskMaster::Impl_EventOnTaskProgressChange);
        (*it)->EndPlay();
        ActiveTasks.erase(it);
    }
    else
        Engine::Log::Error("Unable to remove task implementatino for: " + previous.ToString());
    std::shared_ptr<FTask> fresh = AllTasks->GenerateByDifficulty(previous.Difficulty, previous.Index);
    if (!fresh || !SaveData->ReplaceTask(Index, fresh))
    {
        Engine::Log::Error("Uanble to replace task! " + previous.ToString());
        return nullptr;
    }
    InitImplementation(fresh);
    Save();
    return fresh;
}

std::optional<Item> ATaskMaster::ClaimReward(int TaskIndex)
{
    if (!SaveData) return std::nullopt;
    FTask* task = SaveData->Get(TaskIndex);
    if (!task)
    {
        Engine::Log::Error("Unable to claim reward on task Index: " + std::to_string(TaskIndex));
        return std::nullopt;
    }
    if (task->State != FTask::EState::COMPLETE)
    {
        Engine::Log::Error("Unable to get reward! Wrong state: " + ToString(task->State));
        return std::nullopt;
    }
    // Changing the state first makes a second claim fail the check above, and also makes
    // UpdateProgress ignore further events for this task.
    task->State = FTask::EState::REWARD_CLAIMED;
    const Item reward = Item::CopyOf(task->Reward ? &*task->Reward : nullptr);
    // Only the Amount counts for the road, whatever the item is: a reward of 20 moves a road at 90
    // to 110.
    if (SaveData->RewardRoad) SaveData->RewardRoad->ReportProgress(reward.Amount);
    Save();
    return reward;
}

bool ATaskMaster::ClaimRewardRoad(int Index)
{
    if (!SaveData || !SaveData->RewardRoad) return false;
    AProgress& road = *SaveData->RewardRoad;
    const int levels = road.Config ? static_cast<int>(road.Config->Levels.size()) : 0;
    // On a five-level ladder with the road at level 2, indices 0 to 2 are accepted.
    if (Index < 0 || Index >= levels || Index > road.CurrentLevel)
    {
        Engine::Log::Error("[ERROR] Reward road level " + std::to_string(Index) +
                               " cannot be claimed: the road is at level " +
                               std::to_string(road.CurrentLevel) + " of " + std::to_string(levels) + ".",
                           GetName());
        return false;
    }
    road.ClaimReward(Index);
    bool restarted = false;
    // Restarting before the save means the stored road is already the fresh one, at amount 0;
    // progress beyond the last level is not carried over.
    if (RoadFinished(road))
    {
        Engine::Log::Warning("Init new reward road!");
        RestartRoad(road);
        restarted = true;
    }
    // The claim is kept at once: a claim lost in a restart could be taken again.
    Save();
    // An ordinary successful claim also returns false; true reports only that the road started
    // over.
    return restarted;
}

void ATaskMaster::Save()
{
    if (!SaveData) return;
    Persistence::SaveEncrypted(SaveKey(), *SaveData);
    if (SaveData->RewardRoad) SaveData->RewardRoad->Save();
}

void ATaskMaster::StopAll()
{
    for (auto& impl : ActiveTasks)
    {
        // Detaching the relay before EndPlay keeps progress raised during shutdown from reaching
        // EventTaskProgress listeners.
        impl->EventOnTaskProgressChange.Remove(this, &ATaskMaster::Impl_EventOnTaskProgressChange);
        impl->EndPlay();
    }
    ActiveTasks.clear();
}

void ATaskMaster::OnDestroy()
{
    StopAll();
}

} // namespace Pelorin
