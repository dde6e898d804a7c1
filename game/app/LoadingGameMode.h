// LoadingGameMode: the loading scene's controller. When it first runs it starts the loading wait and
// the application root's start-up; after 1.5 seconds it covers the screen with the loading overlay
// and, once that is fully shown, raises EventOnLoadingComplete (once), on which the root moves on to
// the lobby.
#pragma once

#include "engine/Engine.h"

namespace Pelorin
{
class UILoaderBetween;
}

namespace Tarsel
{

class LoadingGameMode : public Engine::ComponentT<LoadingGameMode>
{
public:
    static constexpr float WaitSeconds = 1.5f;

    LoadingGameMode() { bReceivesUpdate = false; }
    LoadingGameMode(const LoadingGameMode& o) : Engine::ComponentT<LoadingGameMode>(o), Loader(o.Loader) {}

    Engine::Ref<Pelorin::UILoaderBetween> Loader;
    /// Raised once, when the wait is over and the overlay covers the screen.
    Engine::Event<> EventOnLoadingComplete;
    bool IsComplete() const { return bComplete; }

    void OnStart() override;

private:
    Engine::Routine WaitAndCover();
    void Complete();
    bool bComplete = false;
};

} // namespace Tarsel
