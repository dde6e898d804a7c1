// DeathBurst: the short impact a worm leaves where its head dies: a ring that swells and fades and
// a handful of sparks flying outward, drawn additively over the worms. Bursts are pooled under the
// tag "VFX_DEATH_BURST" (the template of the same name) and give themselves back when they end.
#pragma once

#include <array>

#include "engine/Engine.h"
#include "engine/components/Rendering.h"

namespace Tarsel
{

class DeathBurst : public Engine::ComponentT<DeathBurst>
{
public:
    static constexpr const char* PoolTag = "VFX_DEATH_BURST";
    static constexpr int SparkCount = 8;

    DeathBurst() = default;
    DeathBurst(const DeathBurst& o);

    Engine::Ref<Engine::SpriteRenderer> Ring;
    std::array<Engine::Ref<Engine::SpriteRenderer>, SparkCount> Sparks;
    /// Seconds from impact to nothing.
    float Duration = 0.45f;
    /// Colour of the flash (the sprites are white).
    Engine::Color Tint{1.0f, 0.93f, 0.72f, 1.0f};

    /// Starts the burst at `At` for a worm of visual scale `Scale`.
    void Play(Engine::Vec3 At, float Scale);
    bool IsPlaying() const { return Elapsed < Duration; }

    /// Takes a burst from the pool and plays it; nothing when the pool has none.
    static DeathBurst* Spawn(Engine::Vec3 At, float Scale);
    /// Registers the template "VFX_DEATH_BURST".
    static void RegisterTemplate();

    void OnUpdate() override;

private:
    void Apply();
    float Elapsed = 1e9f;
    float Size = 1;
    float Spin = 0;
};

} // namespace Tarsel
