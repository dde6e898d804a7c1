/*
 * Runs a timed wait beside the application's start-up, then reports completion through the
 * overlay's callback, or directly when there is no overlay.
 */
#include "game/app/LoadingGameMode.h"

#include "framework/ui/UILoaderBetween.h"
#include "game/app/TarselGame.h"

namespace Tarsel
{
using namespace Engine;

void LoadingGameMode::OnStart()
{
    StartRoutine(WaitAndCover());
    TarselGame::I().StartUp();
}

Routine LoadingGameMode::WaitAndCover()
{
    co_await Wait::Seconds(WaitSeconds);
    if (Pelorin::UILoaderBetween* l = Loader.Get())
        l->Show(
            [self = Ref<LoadingGameMode>(this)]
            {
                if (LoadingGameMode* m = self.Get()) m->Complete();
            },
            false);
    else
        Complete();
}

void LoadingGameMode::Complete()
{
    // The flag is set before the event, so a listener that leads back here cannot raise it twice.
    if (bComplete) return;
    bComplete = true;
    EventOnLoadingComplete.Raise();
}

} // namespace Tarsel
