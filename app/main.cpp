#include "Showcase.h"
#include "engine/app/App.h"
#include "game/scenes/GameScenes.h"

int main(int argc, char** argv)
{
    TarselApp::RegisterShowcase();
    Tarsel::RegisterGame();
    Engine::App::SetDefaultScene(Tarsel::LoadingSceneName);
    return Engine::App::Run(argc, argv);
}
