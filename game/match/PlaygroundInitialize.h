// PlaygroundInitialize: builds a match. Asked once by the match manager (InitPlease), it lays out
// the arena, caches every loadable skin one after another, creates the controllers from templates
// (the player's first), one worm per controller (worm ID = controller index, so the player's worm
// is 0), and raises EventOnInitResult with the finished state.
//
// A configuration that cannot make a match (no worm count, no spawn point, no usable skin, missing
// templates) raises EventOnInitFailed with a one-line reason instead; nothing is left half-running.
#pragma once

#include <memory>
#include <string>

#include "engine/Engine.h"

namespace Tarsel
{

struct PlaygroundState;
class PawnController;

class PlaygroundInitialize : public Engine::ComponentT<PlaygroundInitialize>
{
public:
    PlaygroundInitialize() { bReceivesUpdate = false; }
    PlaygroundInitialize(const PlaygroundInitialize&) = default;

    Engine::Event<std::shared_ptr<PlaygroundState>> EventOnInitResult;
    Engine::Event<const std::string&> EventOnInitFailed;
    /// Parent of all worm objects.
    Engine::Ref<Engine::GameObject> PawnsContainer;
    /// Parent of all controller objects.
    Engine::Ref<Engine::GameObject> ControllerContainer;

    void InitPlease();

private:
    Engine::Routine BuildMatch();
    Engine::Routine CacheSkins();
    Engine::Routine CreateController(std::shared_ptr<PlaygroundState> State, bool bPlayer);
    Engine::Routine CreateWorm(Engine::Ref<PawnController> Owner, int ID);
    void Fail(const std::string& Reason);
    bool bStarted = false;
};

} // namespace Tarsel
