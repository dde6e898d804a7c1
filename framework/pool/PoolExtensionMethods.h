// Pool-aware replacements for destroying, activating and instantiating scene objects. They work for
// pooled objects (a PoolObject on them) and plain ones alike.
#pragma once

#include <string_view>

#include "engine/math/Math.h"
#include "engine/scene/GameObject.h"

namespace Pelorin::PoolExtensionMethods
{
/// Gives a pooled object back to its pool; destroys any other object through the engine.
/// A missing or destroyed object logs "[ERROR] Custom Destroy on Destroed Game Object null".
void PoolDestroy(const Engine::Ref<Engine::GameObject>& GO);
/// Activates or deactivates; a pooled object through its pool's slot.
void PoolSetActive(const Engine::Ref<Engine::GameObject>& GO, bool bActive);
/// An object from the pool `PoolTag` at the position and rotation; `GO` is not used. Null without a
/// pool manager.
Engine::GameObject* PoolInstantiate(const Engine::Ref<Engine::GameObject>& GO, std::string_view PoolTag,
                                    Engine::Vec3 Position, Engine::Quat Rotation);
} // namespace Pelorin::PoolExtensionMethods
