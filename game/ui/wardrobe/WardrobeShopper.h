// WardrobeShopper: the autopilot's visit to the shop and the wardrobe in the lobby. While it saves for
// a skin it cannot afford yet, it opens the shop, takes the coin offer (watching its advertisement)
// and closes the shop. When the player then holds enough soft currency for a skin they lack, it opens
// the wardrobe with its button, opens the skin's tab, browses to the cheapest such skin with the
// arrow, buys it with the buy button and closes the wardrobe, pausing between steps as a person
// would. It works only through the screens' controls.
#pragma once

#include <string>

#include "engine/Engine.h"
#include "game/app/ConfigAssets.h"

namespace Engine
{
class Button;
}

namespace Tarsel
{

class UILobby;

class WardrobeShopper
{
public:
    /// Seconds between two steps.
    float StepDelay = 0.6f;

    /// The cheapest skin offer the player can afford and does not own; null when there is none (also
    /// without an inventory or a shop configuration).
    static const ShopItemData* AffordableSkin();
    /// True while some skin on sale is not owned yet: the autopilot then keeps its coins for it.
    static bool SavingForASkin();

    /// One frame of the visit; true while the visit still needs frames (the lobby waits for it).
    bool Step(UILobby& Lobby, float DeltaTime);

private:
    /// Longest wait for the coin offer's advertisement to end.
    static constexpr float MaxAdSeconds = 40.0f;

    enum class EPhase
    {
        ShopDecide,
        ShopTap,
        ShopWatch,
        ShopClose,
        Decide,
        OpenTab,
        Browse,
        Close,
        Done
    };
    EPhase Phase = EPhase::ShopDecide;
    float Watched = 0;
    Engine::Ref<Engine::Button> CoinTile;
    /// The lobby is looked at for a moment first (its screens finish starting meanwhile).
    float Wait = 1.0f;
    std::string Target;
    int Target_Rarity = 0;
    int Steps = 0;
};

} // namespace Tarsel
