// PlaygroundState: the plain record of one match: every controller in the order added (the player's
// first), the player's controller and whether the match is running.
#pragma once

#include <vector>

#include "engine/Engine.h"

namespace Tarsel
{

class PawnController;
class PlayerController;

struct PlaygroundState
{
    /// The player's controller; at most one per match.
    Engine::Ref<PlayerController> PController;
    std::vector<Engine::Ref<PawnController>> AllControllers;
    /// True while the match is live; false before set-up completes and while the player is dead.
    bool bRunning = false;

    /// Appends a controller (none is ignored). A second player controller logs
    /// "Player controller is already set!" and stays an ordinary entry.
    void AddController(PawnController* WC);
    /// The first controller whose worm exists and has this ID, or none.
    PawnController* GetController(int ID) const;
};

} // namespace Tarsel
