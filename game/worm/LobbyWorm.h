// LobbyWorm: the decorative worm of the lobby: a fixed chain of segments placed in the scene that
// follows its head with the worm's own step, wears the player's active skin and can be lengthened
// by the lobby's length offer. The head is moved by the lobby scene itself.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/components/Rendering.h"
#include "game/worm/PawnSkin.h"

namespace Tarsel
{

class PawnBody;

class LobbyWorm : public Engine::ComponentT<LobbyWorm>
{
public:
    /// The segments from the head on; the last entry is the tail. Each entry's Parent is scene data.
    std::vector<Engine::Ref<PawnBody>> Body;
    Engine::Ref<Engine::SpriteRenderer> Head;
    float BodyFollowSpeed = 5;
    float LerpRate = 0.5f;
    /// The last entry of Body, taken when the worm starts.
    Engine::Ref<PawnBody> Tail;

    /// The player's active skin UID while the application root exists; none (the worm keeps its
    /// scene look) otherwise. The application root installs it.
    static void SetActiveSkinSource(std::function<std::string()> Source);

    void SwitchSkin(const PawnSkin& S);
    /// Adds floor((Coeff - 1) × entries) copies of the last segment before the tail and re-attaches
    /// the tail behind them.
    void IncreaseLength(float Coeff);

    void OnStart() override;
    void OnUpdate() override;

private:
    Engine::Routine LoadActiveSkin(std::string UID);
};

} // namespace Tarsel
