// UIGameOverPanel: the end of the match: the final score and place, and two choices: play again
// (true) or back to the lobby (false). Each choice is reported once and closes the panel.
#pragma once

#include <functional>

#include "framework/ui/PopupPanel.h"

namespace Engine
{
class Button;
class Text;
} // namespace Engine

namespace Tarsel
{

class UIGameOverPanel : public Engine::ComponentT<UIGameOverPanel, Pelorin::PopupPanel>
{
public:
    UIGameOverPanel() { DeleteOnClose = false; }
    UIGameOverPanel(const UIGameOverPanel& o);

    /// The place.
    Engine::Ref<Engine::Text> RankLabel;
    /// The score.
    Engine::Ref<Engine::Text> WeightLabel;
    std::function<void(bool)> OnExitClick;
    /// Bound to OnRestartClick and OnCloseClick.
    Engine::Ref<Engine::Button> RestartButton;
    Engine::Ref<Engine::Button> LobbyButton;

    void ShowPanel(int Score, int Place, std::function<void(bool)> ExitHandler);
    /// Reports true (play again) and closes.
    void OnRestartClick();
    /// Reports false (back to the lobby) and closes.
    void OnCloseClick();

    void OnCreate() override;
    void OnDestroy() override;

private:
    void Answer(bool bReplay);
};

} // namespace Tarsel
