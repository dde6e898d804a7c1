/*
 * Keeps the enabled flag here and forwards routine and delayed-call requests to the world.
 */
#include "engine/scene/Component.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace Engine
{

// Of this class's fields only the two flags are carried over; Owner, the lifecycle flags and the
// update slots start at their defaults, so a clone begins detached and not yet created.
Component::Component(const Component& other)
    : Object(other), bReceivesUpdate(other.bReceivesUpdate), bEnabled(other.bEnabled)
{
}

Component::~Component() = default;

const std::string& Component::GetName() const
{
    static const std::string none = "(detached)";
    return Owner ? Owner->GetName() : none;
}

void Component::SetEnabled(bool enabled)
{
    if (bEnabled == enabled) return;
    // Stored before the world is told, so code it calls already sees the new state; a detached
    // component just keeps the flag.
    bEnabled = enabled;
    if (Owner) World::Get().OnEnabledChanged(this, enabled);
}

RoutineHandle Component::StartRoutine(Routine routine) { return World::Get().StartRoutine(this, std::move(routine)); }
void Component::StopRoutine(RoutineHandle handle) { World::Get().StopRoutine(handle); }
void Component::StopAllRoutines() { World::Get().StopRoutinesOf(this); }

void Component::Invoke(std::string_view name, float seconds, std::function<void()> fn)
{
    World::Get().AddInvoke(this, name, seconds, std::move(fn));
}
void Component::CancelInvoke(std::string_view name) { World::Get().CancelInvoke(this, name, false); }
void Component::CancelInvoke() { World::Get().CancelInvoke(this, {}, true); }
bool Component::IsInvoking(std::string_view name) const { return World::Get().IsInvoking(this, name); }

} // namespace Engine
