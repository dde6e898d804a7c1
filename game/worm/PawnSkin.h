// PawnSkin: the three sprites a worm wears, and the skin loader shared by the arena and the lobby.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/core/Routine.h"
#include "engine/render/RenderTypes.h"

namespace Tarsel
{

struct PawnSkin
{
    std::string UID;                    ///< the skin item's UID
    std::optional<Engine::Sprite> Head; ///< none when not loaded
    std::optional<Engine::Sprite> Body;
    std::optional<Engine::Sprite> Tail; ///< may stay missing: a worm can live without a tail sprite
};

namespace ExtensionMethods
{
/// Loads "TarselSkins[T_Head_<UID>]", "...T_Body_..." and "...T_Tail_..." one after another into the
/// skin, waiting a frame at a time. A failed load leaves that sprite missing and goes on. Finishes at
/// once for a missing skin or an empty UID. Run it from a routine (`co_await LoadSkin(skin)`).
Engine::Routine LoadSkin(std::shared_ptr<PawnSkin> Skin);
/// True when the skin exists, has a UID and both its head and body sprites.
bool IsValid(const PawnSkin* Skin);
inline bool IsValid(const PawnSkin& Skin) { return IsValid(&Skin); }
} // namespace ExtensionMethods

} // namespace Tarsel
