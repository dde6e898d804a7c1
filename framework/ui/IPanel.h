// IPanel: the life cycle every screen and pop-up shares, as the UIManager and scene controls see it.
#pragma once

#include <functional>

namespace Engine
{
class GameObject;
}

namespace Pelorin
{

class IPanel
{
public:
    /// Called when a panel starts closing.
    using CloseStartCallback = std::function<void(IPanel*)>;
    /// Called when a panel has finished closing, with whether it is to be deleted on close.
    using CloseFinishCallback = std::function<void(IPanel*, bool)>;

    virtual ~IPanel() = default;

    /// Opens the panel with its opening animation; dropped while an animation runs.
    virtual void Show() = 0;
    /// Closes the panel with its closing animation; dropped while an animation runs.
    virtual void Close() = 0;
    /// The game object the panel lives on.
    virtual Engine::GameObject* GetPanelObject() = 0;
    /// The opening animation is running.
    virtual bool IsShowing() const = 0;
    /// The closing animation is running.
    virtual bool IsClosing() const = 0;
    /// Whether a back action may close the panel.
    virtual bool IsCanCloseByBack() const = 0;
    /// Stores the two callbacks (replacing earlier ones); either may be empty.
    virtual void InitCloseCallbacksInUIManager(CloseStartCallback OnStart, CloseFinishCallback OnFinish) = 0;
};

} // namespace Pelorin
