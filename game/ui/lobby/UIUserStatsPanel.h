// The statistics pop-up: one UIStatElement per statistic, found by the element's object name (the
// statistic's UID). It is filled the first time it is shown in a lobby visit; the lobby is built anew
// after every match, so each visit shows the latest figures.
#pragma once

#include <vector>

#include "engine/Engine.h"
#include "framework/ui/PopupPanel.h"

namespace Engine
{
class Text;
}

namespace Tarsel
{

class UIStatElement : public Engine::ComponentT<UIStatElement>
{
public:
    UIStatElement() { bReceivesUpdate = false; }
    UIStatElement(const UIStatElement&) = default;

    Engine::Ref<Engine::Text> ScoreText;
    /// Show the value as a duration ("00h 01m 05s") instead of a number.
    bool bUseAsDate = false;

    void Init(int Amount);
};

class UIUserStatsPanel : public Engine::ComponentT<UIUserStatsPanel, Pelorin::PopupPanel>
{
public:
    UIUserStatsPanel() = default;
    UIUserStatsPanel(const UIUserStatsPanel& o)
        : Engine::ComponentT<UIUserStatsPanel, Pelorin::PopupPanel>(o), UIStatElements(o.UIStatElements),
          Username(o.Username), BackButton(o.BackButton)
    {
    }

    std::vector<Engine::Ref<UIStatElement>> UIStatElements;
    Engine::Ref<Engine::Text> Username;
    Engine::Ref<Engine::GameObject> BackButton;
    bool bInitialized = false;

    /// Shows the pop-up; fills it the first time.
    void Show() override;
    /// Writes the profile's name and every statistic that has an element.
    void Init();

protected:
    void OnShowFinish() override;
    void OnCloseStart() override;
};

} // namespace Tarsel
