/*
 * Drives one shared task record: starting subscribes to whatever the task counts, each update
 * changes the record in place, and listeners are then told.
 */
#include "framework/meta/tasks/ATaskImplementation.h"

#include "engine/core/Log.h"
#include "framework/meta/tasks/ATaskMaster.h"

namespace Pelorin
{

void ATaskImplementation::BeginPlay(ATaskMaster& Master)
{
    MyMaster = Engine::Ref<ATaskMaster>(&Master);
    ToggleSubscrptionToEvents(true);
}

void ATaskImplementation::EndPlay()
{
    ToggleSubscrptionToEvents(false);
}

void ATaskImplementation::UpdateProgress(int Delta)
{
    if (!CurrentTaskState) return;
    FTask& task = *CurrentTaskState;
    // COMPLETE tasks still count, but any state outside these three ignores updates and raises
    // nothing.
    if (task.State != FTask::EState::NEW && task.State != FTask::EState::IDLE &&
        task.State != FTask::EState::COMPLETE)
        return;
    if (Delta < 0) Engine::Log::Error("Negative progress? Is it right?");
    if (task.Progress)
    {
        task.Progress->Amount = Detail::SatAdd(task.Progress->Amount, Delta);
        // At 4 of 5, a delta of 2 gives 6 and completes the task. A later negative delta lowers
        // the amount but does not undo COMPLETE.
        if (task.Progress->Amount >= task.Progress->MaxAmount) task.State = FTask::EState::COMPLETE;
    }
    if (EventOnTaskProgressChange.HasListeners()) EventOnTaskProgressChange.Raise(task);
}

void ATaskImplementation::ToggleSubscrptionToEvents(bool) {}

std::unique_ptr<ATaskImplementation>
TaskImplementationFactory::GetImplementation(const std::shared_ptr<FTask>&)
{
    return nullptr;
}

} // namespace Pelorin
