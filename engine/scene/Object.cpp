#include "engine/scene/Object.h"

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

Object::Object() : Life(std::make_shared<Detail::LifeBlock>()), Id(GNextId++) { Life->Ptr = this; }

Object::Object(const Object&) : Object() {}

Object::~Object() { KillLife(); }
} // namespace Engine
