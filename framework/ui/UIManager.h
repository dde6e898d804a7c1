// UIManager: the persistent keeper of panels opened through it (a stack, oldest first). It relays
// their show and close events, destroys a panel that asks to be deleted once it has closed, and asks
// every panel it holds to close when a scene loads. The game's own panels open themselves with Show();
// ShowPanel and CloseTopPanel serve controls wired in scenes.
#pragma once

#include <vector>

#include "engine/Engine.h"
#include "framework/core/Manager.h"
#include "framework/ui/IPanel.h"

namespace Engine
{
class Canvas;
}

namespace Pelorin
{

class UIManager : public AManager<UIManager>
{
public:
    UIManager() { bReceivesUpdate = false; }
    UIManager(const UIManager& o) : AManager<UIManager>(o) {}

    /// The panels opened through ShowPanel that have not finished closing, oldest first.
    std::vector<Engine::Ref<IPanel>> Panels;
    /// Where pop-ups are placed: the object tagged "PopupsContainer", else the main canvas.
    Engine::Ref<Engine::GameObject> PopupsContainer;

    Engine::Event<IPanel*> PanelStartCloseEvent;
    Engine::Event<IPanel*> PanelFinishCloseEvent;
    Engine::Event<IPanel*> PanelStartShowEvent;

    /// The canvas of the object tagged "MainCanvas", looked up on first use and again once it is gone.
    Engine::Canvas* MainCanvas();
    /// The same look-up without a manager (null when no such canvas is loaded).
    static Engine::Canvas* FindMainCanvas();

    /// Appends the panel, gives it the manager's close callbacks, shows it and raises PanelStartShowEvent.
    void ShowPanel(IPanel* P);
    /// Closes the newest panel; nothing on an empty stack. The flag is accepted for scene controls.
    void CloseTopPanel(bool IsByBackButton);

    void OnPanelClosingStart(IPanel* P);
    void OnPanelClosingFinish(IPanel* P, bool IsDeleteOnClose);

    void OnDestroy() override;

protected:
    bool DontDOnLoad() const override { return true; }
    void Init() override;

private:
    void Scenes_EventSceneLoaded(const std::string& Name);
    Engine::Ref<Engine::Canvas> CachedCanvas;
    Engine::EventToken SceneToken;
};

} // namespace Pelorin
