// Shared small operations: safe list access and random choice, 2D headings and rotation, random
// spreads, item comparisons.
//
// Angle convention: a direction's heading is in degrees from +Y toward +X (clockwise on a Y-up
// screen), in 0..360: (0, 1) -> 0, (1, 0) -> 90, (0, -1) -> 180, (-1, 0) -> 270.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/components/Rendering.h"
#include "engine/core/Routine.h"
#include "engine/ui/Graphic.h"
#include "engine/core/Random.h"
#include "engine/math/Math.h"
#include "framework/items/Item.h"

namespace Pelorin::ExtensionMethods
{

/// The element at `Index`, or T{} (none, or (0, 0) for a vector) for a missing list or an index
/// outside 0..count-1.
template <typename T> T GetSafe(const std::vector<T>* SomeList, int Index)
{
    if (!SomeList || Index < 0 || static_cast<std::size_t>(Index) >= SomeList->size()) return T{};
    return (*SomeList)[static_cast<std::size_t>(Index)];
}
template <typename T> T GetSafe(const std::vector<T>& SomeList, int Index) { return GetSafe(&SomeList, Index); }

/// A uniformly random element (from the shared random source), or T{} for a missing or empty list.
template <typename T> T Random(const std::vector<T>* ChooseFrom)
{
    if (!ChooseFrom || ChooseFrom->empty()) return T{};
    return (*ChooseFrom)[static_cast<std::size_t>(Engine::Random::Range(0, static_cast<int>(ChooseFrom->size())))];
}
template <typename T> T Random(const std::vector<T>& ChooseFrom) { return Random(&ChooseFrom); }

/// `Vec` turned counter-clockwise by `Degrees`.
Engine::Vec2 Rotate(Engine::Vec2 Vec, float Degrees);
/// The heading of `Vec` in degrees, 0..360 (see the convention above); 0 for the zero vector.
float Angle(Engine::Vec2 Vec);
/// True when the world position, projected to screen pixels by `Cam`, lies strictly inside the screen
/// widened by the offsets; depth is not tested. False without a camera.
bool IsOnScreen(const Engine::Camera* Cam, Engine::Vec3 WolrdPos, float WidthOffset, float HeightOffset);
/// A uniformly random integer from max(1, Value - Delta) inclusive to max(2, Value + Delta) exclusive.
int RandomNear(int Value, int Delta);
/// `InitialPos` moved in x and y by a uniformly random point of the disc of radius `Radius`.
Engine::Vec3 NearInCircleRaidus(Engine::Vec3 InitialPos, float Radius);
/// True for a present, non-empty text.
inline bool NotNulAndEmpty(std::string_view Str) { return !Str.empty(); }
inline bool NotNulAndEmpty(const std::string* Str) { return Str && !Str->empty(); }

/// False when either is missing, I1's type or I2's UID is empty; else exact equality of type and UID.
bool TypeUIDEqual(const Item* I1, const Item* I2);
inline bool TypeUIDEqual(const Item& I1, const Item& I2) { return TypeUIDEqual(&I1, &I2); }
/// The first element TypeUIDEqual to `Other`; nullptr when none (also for a missing list or item).
const Item* GetFirstWithTypeUID(const std::vector<Item>* List, const Item* Other);
/// True when the item's type is "LootBox" (false without an item).
bool IsLootBox(const Item* I);
inline bool IsLootBox(const Item& I) { return IsLootBox(&I); }
/// A routine for the caller to run: loads the sprite at address `UID`, checks once per frame until the
/// load has finished and then puts the sprite into `I`. A failed load leaves the image as it was.
Engine::Routine LoadSprite(Engine::Ref<Engine::Image> I, std::string UID);
/// An empty loot-box slot: no record, or a record whose UID is empty.
template <typename LootBox> bool IsEmpty(const LootBox* LB) { return !LB || LB->UID.empty(); }

} // namespace Pelorin::ExtensionMethods
