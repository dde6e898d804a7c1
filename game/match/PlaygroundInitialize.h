// PlaygroundInitialize: builds a match. Asked once by the match manager (InitPlease), it lays out
// the arena, caches every loadable skin, creates the controllers from templates (the player's
// first), one worm per controller (worm ID = controller index, so the player's worm is 0), and
// raises EventOnInitResult with the finished state.
//
// Every asset request of a stage is issued at once and the stage waits for all of them: the sprites
// of every skin, then the two controller templates, then the worm template. Sprites of an atlas in
// memory are done at once, so a match normally builds within two frames of being asked for, and
// the cost grows linearly with the number of worms.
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
    Engine::Routine CreateControllers(std::shared_ptr<PlaygroundState> State, int Amount);
    Engine::Routine CreateWorms(std::shared_ptr<PlaygroundState> State);
    void CreateWorm(const std::string& Template, PawnController* Owner, int ID);
    void Fail(const std::string& Reason);
    bool bStarted = false;
};

} // namespace Tarsel
