// ATaskImplementation: what makes one task progress. An implementation listens to the game's events
// (ToggleSubscrptionToEvents) and calls UpdateProgress; the task master relays its progress events.
// TaskImplementationFactory turns a task record into its implementation by ImplUID; the base factory
// knows none.
#pragma once

#include <memory>

#include "engine/core/Event.h"
#include "engine/scene/Object.h"
#include "framework/meta/tasks/FTask.h"

namespace Pelorin
{

class ATaskMaster;

class ATaskImplementation
{
public:
    using TaskProgressChange = Engine::Event<const FTask&>;
    /// Raised after every accepted progress update, with the task.
    TaskProgressChange EventOnTaskProgressChange;
    /// The task driven, shared with the master's record.
    std::shared_ptr<FTask> CurrentTaskState;
    /// The master that started this implementation (a weak handle).
    Engine::Ref<ATaskMaster> MyMaster;

    virtual ~ATaskImplementation() = default;

    /// Remembers the master and subscribes to the game's events.
    virtual void BeginPlay(ATaskMaster& Master);
    /// Unsubscribes from the game's events.
    virtual void EndPlay();
    /// While the task is NEW, IDLE or COMPLETE: adds `Delta` to the progress (a negative one logs
    /// "Negative progress? Is it right?" and is still added), makes the task COMPLETE once the target is
    /// reached (progress keeps counting afterwards) and raises EventOnTaskProgressChange. Not saved
    /// until the master saves.
    virtual void UpdateProgress(int Delta);
    /// Subscribes to (true) or unsubscribes from (false) what the task counts; the base does nothing.
    virtual void ToggleSubscrptionToEvents(bool bSubscribe);
};

class TaskImplementationFactory
{
public:
    virtual ~TaskImplementationFactory() = default;
    /// The implementation for a task, or null when there is none for its ImplUID (always, in the base).
    virtual std::unique_ptr<ATaskImplementation>
    GetImplementation(const std::shared_ptr<FTask>& InitialState);
};

} // namespace Pelorin
