#include "Showcase.h"
#include "engine/app/App.h"

int main(int argc, char** argv)
{
    TarselApp::RegisterShowcase();
    Engine::App::SetDefaultScene("Showcase");
    return Engine::App::Run(argc, argv);
}
