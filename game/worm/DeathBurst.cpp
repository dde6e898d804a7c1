#include "game/worm/DeathBurst.h"

#include <cmath>

#include "engine/assets/Assets.h"
#include "framework/pool/PoolObject.h"
#include "framework/pool/TheObjectPool.h"
#include "game/scenes/GameScenes.h"

namespace Tarsel
{
using namespace Engine;

namespace
{
constexpr const char* RingSprite = "Assets/Tarsel/Art/Playground/FX/T_DeathBurstRing.png";
constexpr const char* SparkSprite = "Assets/Tarsel/Art/Playground/FX/T_DeathBurstSpark.png";

float EaseOutCubic(float t)
{
    const float u = 1.0f - t;
    return 1.0f - u * u * u;
}
} // namespace

DeathBurst::DeathBurst(const DeathBurst& o)
    : ComponentT<DeathBurst>(o), Ring(o.Ring), Sparks(o.Sparks), Duration(o.Duration), Tint(o.Tint)
{
}

void DeathBurst::RegisterTemplate()
{
    Templates::Register(PoolTag,
                        [](GameObject& root)
                        {
                            auto* pooled = root.AddComponent<Pelorin::PoolObject>();
                            auto* burst = root.AddComponent<DeathBurst>();
                            pooled->Lifetime = burst->Duration + 0.05f;
                            auto sprite = [&root](const char* name, const char* address, int order)
                            {
                                GameObject* go = GameObject::Create(name, &root.GetTransform());
                                auto* r = go->AddComponent<SpriteRenderer>();
                                if (auto s = Assets::LoadSprite(address)) r->Image = *s;
                                r->SortingLayer = SortingLayers::Effects;
                                r->SortingOrder = order;
                                r->Blend = BlendMode::Additive;
                                return r;
                            };
                            burst->Ring = sprite("Ring", RingSprite, 1);
                            for (int i = 0; i < SparkCount; ++i)
                                burst->Sparks[static_cast<std::size_t>(i)] = sprite("Spark", SparkSprite, 2);
                        });
}

DeathBurst* DeathBurst::Spawn(Vec3 At, float Scale)
{
    if (!Pelorin::TheObjectPool::Exist()) return nullptr;
    GameObject* go = Pelorin::TheObjectPool::Get(PoolTag, At, Quat::Identity(), true);
    DeathBurst* burst = go ? go->GetComponent<DeathBurst>() : nullptr;
    if (burst) burst->Play(At, Scale);
    return burst;
}

void DeathBurst::Play(Vec3 At, float Scale)
{
    GetTransform().SetPosition(At);
    Size = std::max(Scale, 0.3f) * 2.0f;
    Spin = Random::Range(0.0f, 360.0f / SparkCount);
    Elapsed = 0;
    if (auto* pooled = GetComponent<Pelorin::PoolObject>()) pooled->RestartLifetime();
    Apply();
}

void DeathBurst::OnUpdate()
{
    if (!IsPlaying()) return;
    Elapsed += Time::DeltaTime();
    Apply();
}

void DeathBurst::Apply()
{
    const float k = std::min(Elapsed / std::max(Duration, 1e-3f), 1.0f);
    const float out = EaseOutCubic(k);
    const float fade = 1.0f - k;
    if (SpriteRenderer* r = Ring.Get())
    {
        const float s = Size * (0.35f + 1.4f * out);
        r->GetTransform().SetLocalScale({s, s, 1});
        r->Tint = Color{Tint.R, Tint.G, Tint.B, Tint.A * fade * fade};
    }
    for (int i = 0; i < SparkCount; ++i)
    {
        SpriteRenderer* r = Sparks[static_cast<std::size_t>(i)].Get();
        if (!r) continue;
        const float a = (Spin + 360.0f * static_cast<float>(i) / SparkCount) * Deg2Rad;
        // Every other spark flies a little farther, so the ring of sparks is not too even.
        const float reach = Size * (i % 2 ? 1.5f : 1.15f) * out;
        r->GetTransform().SetLocalPosition({std::sin(a) * reach, std::cos(a) * reach, 0});
        const float s = Size * 0.35f * (1.0f - 0.5f * k);
        r->GetTransform().SetLocalScale({s, s, 1});
        r->Tint = Color{Tint.R, Tint.G, Tint.B, Tint.A * fade};
    }
}

} // namespace Tarsel
