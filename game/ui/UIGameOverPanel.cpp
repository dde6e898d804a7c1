/*
 * Shows a score and a place, then passes the player's choice to the handler given to ShowPanel:
 * true for a restart, false for the other button. Both clicks go through Answer, which calls that
 * handler at most once and then closes the panel.
 */
#include "game/ui/UIGameOverPanel.h"

#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace Tarsel
{
using namespace Engine;

UIGameOverPanel::UIGameOverPanel(const UIGameOverPanel& o)
    : ComponentT<UIGameOverPanel, Pelorin::PopupPanel>(o), RankLabel(o.RankLabel), WeightLabel(o.WeightLabel),
      RestartButton(o.RestartButton), LobbyButton(o.LobbyButton)
{
}

void UIGameOverPanel::OnCreate()
{
    if (Button* b = RestartButton.Get()) b->EventOnClick.Add(this, &UIGameOverPanel::OnRestartClick);
    if (Button* b = LobbyButton.Get()) b->EventOnClick.Add(this, &UIGameOverPanel::OnCloseClick);
}

void UIGameOverPanel::OnDestroy()
{
    if (Button* b = RestartButton.Get()) b->EventOnClick.Remove(this, &UIGameOverPanel::OnRestartClick);
    if (Button* b = LobbyButton.Get()) b->EventOnClick.Remove(this, &UIGameOverPanel::OnCloseClick);
    Pelorin::PopupPanel::OnDestroy();
}

void UIGameOverPanel::ShowPanel(int Score, int Place, std::function<void(bool)> ExitHandler)
{
    if (Text* t = WeightLabel.Get()) t->SetText(std::to_string(Score));
    if (Text* t = RankLabel.Get()) t->SetText(std::to_string(Place));
    OnExitClick = std::move(ExitHandler);
    Show();
}

void UIGameOverPanel::Answer(bool bReplay)
{
    // The handler is taken out first: a second tap (or a scripted click) reports nothing more.
    std::function<void(bool)> cb = std::move(OnExitClick);
    // A moved-from std::function is left in an unspecified state, so it is emptied explicitly; the
    // test below relies on that when Answer runs again.
    OnExitClick = nullptr;
    // An empty handler is allowed: the panel then just closes.
    if (cb) cb(bReplay);
    Close();
}

void UIGameOverPanel::OnRestartClick()
{
    Answer(true);
}
void UIGameOverPanel::OnCloseClick()
{
    Answer(false);
}

} // namespace Tarsel
