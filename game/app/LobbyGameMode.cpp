/*
 * Controls entering and leaving the lobby: Init ensures a started application root, OnStart
 * uncovers the screen, and LoadZadarodu covers it again before changing scene.
 */
#include "game/app/LobbyGameMode.h"

#include "framework/ui/UILoaderBetween.h"
#include "game/app/Configs.h"
#include "game/app/Constants.h"
#include "game/app/TarselGame.h"
#include "game/app/User.h"
#include "game/worm/LobbyWorm.h"

namespace Tarsel
{
using namespace Engine;

void LobbyGameMode::Init()
{
    if (TarselGame::Exist() && TarselGame::I().IsStarted()) return;
    Log::Info("The lobby starts the application root itself", "LobbyGameMode");
    TarselGame::I().StartUp();
}

void LobbyGameMode::OnStart()
{
    if (Pelorin::UILoaderBetween* l = UILoaderBetween.Get(); l && l->IsActiveAndEnabled())
        l->Hide(nullptr, false);
}

void LobbyGameMode::LoadZadarodu()
{
    // Set once and not reset here, so repeated presses cannot start a second load.
    if (bLeaving) return;
    bLeaving = true;
    Log::Info("Leaving the lobby for the arena", GetGameObject().GetName());
    auto load = [] { Scenes::Load(Constants::Scenes::ZADARODU); };
    if (Pelorin::UILoaderBetween* l = UILoaderBetween.Get())
    {
        // Hide leaves the overlay deactivated, so it is activated before Show.
        l->GetGameObject().SetActive(true);
        l->Show(load, false);
    }
    else
        load();
}

void LobbyGameMode::IncreaseLength()
{
    const float coeff = Configs::GetSizeCoeff();
    // The factor is assigned, not multiplied: with 2, a second call leaves the user's value at 2,
    // not 4.
    if (TarselGame::Exist())
        if (User* u = TarselGame::I().User.Get()) u->InitialSizeCoef = coeff;
    if (Tarsel::LobbyWorm* w = LobbyWorm.Get()) w->IncreaseLength(coeff);
}

} // namespace Tarsel
