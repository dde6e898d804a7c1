/*
 * Keeps no state of its own: vector maths, a screen test, random spreads from the engine's random
 * source and null-tolerant item comparison. GetFirstWithTypeUID applies TypeUIDEqual along a list,
 * so both treat empty fields alike. LoadSprite is the one routine and finishes over later frames.
 */
#include "framework/core/ExtensionMethods.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/assets/Assets.h"

namespace Pelorin::ExtensionMethods
{

Engine::Vec2 Rotate(Engine::Vec2 Vec, float Degrees)
{
    const float a = Degrees * Engine::Pi / 180.0f;
    const float c = std::cos(a), s = std::sin(a);
    return {Vec.X * c - Vec.Y * s, Vec.Y * c + Vec.X * s};
}

float Angle(Engine::Vec2 Vec)
{
    // X comes first to measure from +Y; (-1, 0) gives -90, which the next step turns into 270.
    float deg = std::atan2(Vec.X, Vec.Y) * 180.0f / Engine::Pi;
    if (Vec.X < 0) deg += 360.0f;
    return deg;
}

bool IsOnScreen(const Engine::Camera* Cam, Engine::Vec3 WolrdPos, float WidthOffset, float HeightOffset)
{
    if (!Cam) return false;
    const Engine::Vec2 p = Cam->WorldToScreenPoint(WolrdPos);
    const Engine::Vec2 size = Cam->ScreenSize();
    return -WidthOffset < p.X && p.X < size.X + WidthOffset && -HeightOffset < p.Y && p.Y < size.Y + HeightOffset;
}

int RandomNear(int Value, int Delta)
{
    // Widened so that the sum cannot overflow. Value 10 with Delta 3 draws 7 to 12; 0 with 0
    // always gives 1.
    const long long lo = std::max<long long>(1, (long long)Value - Delta);
    const long long hi = std::max<long long>(2, (long long)Value + Delta);
    return Engine::Random::Range(int(std::min<long long>(lo, INT_MAX)), int(std::min<long long>(hi, INT_MAX)));
}

Engine::Vec3 NearInCircleRaidus(Engine::Vec3 InitialPos, float Radius)
{
    const Engine::Vec2 d = Engine::Random::InsideUnitCircle() * Radius;
    return {InitialPos.X + d.X, InitialPos.Y + d.Y, InitialPos.Z};
}

bool TypeUIDEqual(const Item* I1, const Item* I2)
{
    // One check per field is enough, as the equality below rules out an empty partner.
    if (!I1 || !I2 || I1->Type.empty() || I2->UID.empty()) return false;
    return I1->Type == I2->Type && I1->UID == I2->UID;
}

const Item* GetFirstWithTypeUID(const std::vector<Item>* List, const Item* Other)
{
    if (!List || !Other) return nullptr;
    for (const Item& i : *List)
        if (TypeUIDEqual(&i, Other)) return &i;
    return nullptr;
}

// Both parameters are taken by value because the routine outlives the call that creates it.
Engine::Routine LoadSprite(Engine::Ref<Engine::Image> I, std::string UID)
{
    auto load = Engine::Assets::LoadSpriteAsync(UID);
    while (!load->Done()) co_await Engine::Wait::NextFrame();
    if (load->Succeeded())
        if (Engine::Image* image = I.Get()) image->Source = load->Result;
}

bool IsLootBox(const Item* I) { return I && I->Type == "LootBox"; }

} // namespace Pelorin::ExtensionMethods
