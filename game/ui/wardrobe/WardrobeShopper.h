// WardrobeShopper: the autopilot's visit to the wardrobe in the lobby. When the player holds enough
// soft currency for a skin they lack, it opens the wardrobe with its button, opens the skin's tab,
// browses to the cheapest such skin with the arrow, buys it with the buy button and closes the
// wardrobe, pausing between steps as a person would. It works only through the screen's controls.
#pragma once

#include <string>

#include "game/app/ConfigAssets.h"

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
    enum class EPhase
    {
        Decide,
        OpenTab,
        Browse,
        Close,
        Done
    };
    EPhase Phase = EPhase::Decide;
    float Wait = 0;
    std::string Target;
    int Target_Rarity = 0;
    int Steps = 0;
};

} // namespace Tarsel
