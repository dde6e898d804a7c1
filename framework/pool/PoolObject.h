// PoolObject: the component every pooled object carries (its pool tag and slot), and IPoolObject,
// the optional hand-out / take-back notification of a component on a pooled object.
#pragma once

#include <string>

#include "engine/scene/Component.h"

namespace Pelorin
{

/// Implemented by at most one component of a pooled object that wants to know when it is handed out
/// and taken back (only the first such component is called).
class IPoolObject
{
public:
    virtual ~IPoolObject() = default;
    virtual void PoolBeginPlay() = 0;
    virtual void PoolEndPlay() = 0;
};

class PoolObject : public Engine::ComponentT<PoolObject>
{
public:
    std::string PoolTag;      ///< the owning pool's tag, set when the object is made
    int PoolID = -1;          ///< slot number in the owning pool, set when the object is made
    float ActivationTime = 0; ///< seconds since the scene loaded when the object was last enabled
    /// When greater than 0, the object gives itself back after being active this long. Copies (what
    /// pools hand out) read it when they are made: a copy of a template without a lifetime gets no
    /// update call at all.
    float Lifetime = -1;

    PoolObject() = default;
    PoolObject(const PoolObject& o);

    void OnEnable() override;
    void OnUpdate() override;

    /// "Tag ID Time: ActivationTime".
    std::string ToString() const;

    /// Active time counted toward Lifetime; restarts at every hand-out.
    float GetTimer() const { return Timer; }
    // internal: the pool restarts the count when it hands the object out
    void RestartLifetime() { Timer = 0; }

private:
    float Timer = 0;
};

} // namespace Pelorin
