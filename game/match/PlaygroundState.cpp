/*
 * Records controllers as they are created and later finds one through the ID of the worm it
 * drives, so a lookup can only succeed once worms have been attached.
 */
#include "game/match/PlaygroundState.h"

#include "game/control/PlayerController.h"
#include "game/worm/Pawn.h"

namespace Tarsel
{

void PlaygroundState::AddController(PawnController* WC)
{
    if (!WC) return;
    AllControllers.emplace_back(WC);
    if (auto* pc = dynamic_cast<PlayerController*>(WC))
    {
        if (PController)
            Engine::Log::Error("Player controller is already set!", WC->GetGameObject().GetName());
        else
            PController = pc;
    }
}

PawnController* PlaygroundState::GetController(int ID) const
{
    // Controllers that are gone or have no worm are passed over.
    for (const auto& c : AllControllers)
        if (PawnController* wc = c.Get())
            if (Pawn* p = wc->MyPawn.Get(); p && p->ID == ID) return wc;
    return nullptr;
}

} // namespace Tarsel
