// LobbyGameMode: the lobby scene's controller (one per lobby scene). When it first runs it hides the
// loading overlay that the previous scene left covering the screen; the play button leaves through
// the same overlay for the arena. A lobby loaded without the loading scene before it (--scene Lobby)
// makes and starts the application root on the spot.
#pragma once

#include "engine/Engine.h"
#include "framework/core/Manager.h"

namespace Pelorin
{
class UILoaderBetween;
}

namespace Tarsel
{

class UILobby;
class LobbyWorm;

class LobbyGameMode : public Pelorin::AManager<LobbyGameMode>
{
public:
    LobbyGameMode() { bReceivesUpdate = false; }
    LobbyGameMode(const LobbyGameMode& o)
        : Pelorin::AManager<LobbyGameMode>(o), UILobby(o.UILobby), UILoaderBetween(o.UILoaderBetween),
          LobbyWorm(o.LobbyWorm)
    {
    }

    Engine::Ref<Tarsel::UILobby> UILobby;
    Engine::Ref<Pelorin::UILoaderBetween> UILoaderBetween;
    Engine::Ref<Tarsel::LobbyWorm> LobbyWorm;

    /// Covers the screen with the overlay, then loads "Playground". A second call while leaving does
    /// nothing.
    void LoadZadarodu();
    /// The next match starts with the configured longer worm (until the lobby is loaded again), and the
    /// lobby worm grows by the same factor.
    void IncreaseLength();
    bool IsLeaving() const { return bLeaving; }

    void OnStart() override;

protected:
    /// A lobby started without the loading scene makes and starts the application root itself.
    void Init() override;

private:
    bool bLeaving = false;
};

} // namespace Tarsel
