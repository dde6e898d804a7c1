/*
 * Builds the food and boost objects of the arena in code and fills the pools that hand them out.
 * Register stores one builder per food look and per boost, and a builder puts together the shared
 * base, the sprites, the pickup component and the sound. AddPools then asks for those templates by
 * address, so Register has to run before it. The food looks share one pool, while each boost gets
 * a pool of its own.
 */
#include "game/pickups/PickupTemplates.h"

#include "engine/assets/Assets.h"
#include "engine/components/Collider2D.h"
#include "engine/components/Rendering.h"
#include "framework/audio/PlayAudio.h"
#include "framework/pool/PoolObject.h"
#include "framework/pool/TheObjectPool.h"
#include "game/app/Constants.h"
#include "game/pickups/PickupItem.h"
#include "game/scenes/GameScenes.h"

namespace Tarsel::PickupTemplates
{
using namespace Engine;

namespace
{
struct BoostLook
{
    std::string_view Tag;
    std::string_view EffectUID;
    std::string_view Icon;
    std::string_view Sound;
};

// Both Register and AddPools walk this table, so a new row brings its template and its pool
// together.
constexpr BoostLook Boosts[] = {
    {Constants::PickUps::SpeedBoost, "SpeedUp", "Pickups[Boost_SpeedUp]", "Boost"},
    {Constants::PickUps::PickupRadius, "PickupRadiusInc", "Pickups[Boost_PickupRadius]", "Boost"},
    {Constants::PickUps::CameraFOV, "CameraFOVInc", "Pickups[Boost_CamFOV]", "Boost"},
    {Constants::PickUps::Invulnerability, "Invulnerability", "Pickups[Boost_Invulnerability]", "Shield"},
};

// A sprite that cannot be loaded leaves the renderer's image as it was; the pickup is still built.
SpriteRenderer* AddSprite(GameObject& g, std::string_view sprite, Vec2 size, int order)
{
    auto* r = g.AddComponent<SpriteRenderer>();
    r->SortingLayer = SortingLayers::Pickups;
    r->SortingOrder = order;
    r->Size = size;
    if (auto s = Assets::LoadSprite(sprite)) r->Image = *s;
    return r;
}

void AddSound(GameObject& g, std::string_view sound)
{
    auto* a = g.AddComponent<Pelorin::PlayAudio>();
    a->OnDisableSound = std::string(sound);
    a->bOnScreenOnly = true;
}

/// The parts every pickup shares: pooled, one trigger on "Pickups", starting hidden.
void BuildPickupBase(GameObject& root, float triggerRadius)
{
    root.SetLayer("Pickups");
    root.AddComponent<Pelorin::PoolObject>();
    root.AddComponent<CircleCollider2D>()->SetRadius(triggerRadius);
    // Zero scale keeps a fresh pickup invisible until whatever shows it raises the scale.
    root.GetTransform().SetLocalScale(Vec3::Zero());
}

void BuildFood(GameObject& root, int look)
{
    BuildPickupBase(root, 0.16f);
    AddSprite(root, "Pickups[Food_" + std::to_string(look) + "]", {0.32f, 0.32f}, 0);
    root.AddComponent<PickupFood>();
    AddSound(root, "Eat");
}

void BuildBoost(GameObject& root, const BoostLook& look)
{
    BuildPickupBase(root, 0.3f);
    // Orders 1 and 2 put the bubble over food, which uses 0, and the icon over its bubble.
    auto* bubble = AddSprite(root, "Pickups[Bubble]", {0.62f, 0.62f}, 1);
    bubble->Tint = Color{1, 1, 1, 0.85f};
    GameObject* icon = GameObject::Create("Icon", &root.GetTransform());
    AddSprite(*icon, look.Icon, {0.4f, 0.4f}, 2);
    root.AddComponent<PickupBoost>()->EffectUID = std::string(look.EffectUID);
    AddSound(root, look.Sound);
}
} // namespace

std::string BoostTemplate(std::string_view PoolTag)
{
    return "BP_" + std::string(PoolTag);
}

void Register()
{
    // The index is captured by value because the loop variable is gone when the builder runs.
    for (int i = 0; i < FoodLooks; ++i)
        Templates::Register("BP_PickupFood_" + std::to_string(i),
                            [i](GameObject& root) { BuildFood(root, i); });
    // Capturing the row by reference holds because the table has static storage and outlives the
    // loop.
    for (const BoostLook& look : Boosts)
        Templates::Register(BoostTemplate(look.Tag), [&look](GameObject& root) { BuildBoost(root, look); });
}

void AddPools(Pelorin::TheObjectPool& Pool, int FoodSize, int BoostSize)
{
    using Pelorin::TheObjectPool;
    Transform* parent = &Pool.GetGameObject().GetTransform();
    TheObjectPool::Pool food{.Tag = std::string(Constants::PickUps::PickupFood),
                             .Size = FoodSize,
                             .Resize = TheObjectPool::ResizePolicy::LIMIT};
    // A look without a template is left out; the pool is added with the looks that remain, even if
    // there are none.
    for (int i = 0; i < FoodLooks; ++i)
        if (GameObject* t = TheObjectPool::TemplateFromAddress("BP_PickupFood_" + std::to_string(i), parent))
            food.Templates.emplace_back(t);
    Pool.Pools.push_back(std::move(food));
    for (const BoostLook& look : Boosts)
    {
        TheObjectPool::Pool boost{
            .Tag = std::string(look.Tag), .Size = BoostSize, .Resize = TheObjectPool::ResizePolicy::LIMIT};
        if (GameObject* t = TheObjectPool::TemplateFromAddress(BoostTemplate(look.Tag), parent))
            boost.Templates.emplace_back(t);
        Pool.Pools.push_back(std::move(boost));
    }
}

} // namespace Tarsel::PickupTemplates
