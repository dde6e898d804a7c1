#include <cstdio>

#include "Balance.h"
#include "Showcase.h"
#include "engine/app/App.h"
#include "game/control/Autopilot.h"
#include "game/scenes/GameScenes.h"

int main(int argc, char** argv)
{
    if (TarselApp::WantsBalance(argc, argv)) return TarselApp::RunBalance(argc, argv);
    bool bIdle = false;
    std::vector<std::string> args = TarselApp::TakeIdleOption(argc, argv, bIdle);
    Tarsel::Autopilot::bSteers = !bIdle;
    std::vector<char*> argvOut;
    for (std::string& a : args)
        argvOut.push_back(a.data());
    argvOut.push_back(nullptr);

    TarselApp::RegisterShowcase();
    Tarsel::RegisterGame();
    Engine::App::SetDefaultScene(Tarsel::LoadingSceneName);
    // The art and sounds of the loading screen, the lobby and the arena; the advertisement cards and
    // shop pictures load when they are first shown.
    Engine::App::SetPreload({"Atlases", "Assets/Tarsel/Art", "Audio"});
    const int code = Engine::App::Run(static_cast<int>(args.size()), argvOut.data());
    if (code == 0 && TarselApp::WantsHelp(argc, argv)) std::printf("%s", TarselApp::BalanceUsage());
    return code;
}
