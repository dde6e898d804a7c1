#include "engine/scene/Object.h"

#include "engine/core/BlockPool.h"

namespace Engine
{
namespace
{
uint64_t GNextId = 1;
}

Detail::CloneRecorder*& Detail::ActiveCloneRecorder()
{
    static CloneRecorder* rec = nullptr;
    return rec;
}

// Life blocks are read by every Ref look-up: those of objects made together sit together.
Object::Object()
    : Life(std::allocate_shared<Detail::LifeBlock>(PoolAllocator<Detail::LifeBlock>())), Id(GNextId++)
{
    Life->Ptr = this;
}

Object::Object(const Object&) : Object() {}

Object::~Object() { KillLife(); }
} // namespace Engine
