// Panel: the base of full screens and pop-ups.
//
// States: hidden -> (Show) opening -> (opening animation ends) shown -> (Close) closing ->
// (closing animation ends) hidden. Show and Close requests made while either animation runs are
// dropped, so a panel cannot be closed before its opening has finished.
//
// Subclasses play their animations in the On... steps and call the base version at the end of each
// override; the base OnShowFinish / OnCloseFinish end the animation flags. A plain Panel has no
// animation of its own: its opening and closing last until a subclass (or code) calls the finish step.
#pragma once

#include "engine/Engine.h"
#include "framework/ui/IPanel.h"

namespace Engine
{
class Button;
}

namespace Pelorin
{

class Panel : public Engine::ComponentT<Panel>, public IPanel
{
public:
    Panel() { bReceivesUpdate = false; }
    /// A copy starts hidden and without callbacks.
    Panel(const Panel& o) : Engine::ComponentT<Panel>(o), bCanCloseByBack(o.bCanCloseByBack) {}

    /// Called when closing starts; none unless registered.
    CloseStartCallback PanelCloseStartCallback;
    /// Called when closing has finished, with IsDeleteOnClose().
    CloseFinishCallback PanelCloseFinishCallback;
    bool IsShowingAnim = false;
    bool IsClosingAnim = false;
    /// Shown and not yet finished closing.
    bool IsPanelShown = false;
    /// When the panel was last opened, counting openings of all panels (0: never); the newest open
    /// panel is the one on top.
    uint64_t ShowOrder = 0;

    void Show() override;
    void Close() override;
    Engine::GameObject* GetPanelObject() override { return &GetGameObject(); }
    bool IsShowing() const final { return IsShowingAnim; }
    bool IsClosing() const final { return IsClosingAnim; }
    bool IsCanCloseByBack() const final { return bCanCloseByBack; }
    void InitCloseCallbacksInUIManager(CloseStartCallback OnStart, CloseFinishCallback OnFinish) final;

    /// True when the panel should be destroyed after closing (by whoever opened it).
    virtual bool IsDeleteOnClose() const { return false; }
    /// Open for the player: opening or shown, not closing.
    virtual bool IsOpenToPlayer() const { return IsPanelShown && !IsClosingAnim; }
    /// The control that closes the panel or goes back from it; null when it has none.
    virtual Engine::Button* GetBackButton() const { return nullptr; }
    /// The next value for ShowOrder.
    static uint64_t NextShowOrder();

protected:
    virtual void OnShowStart() {}
    virtual void OnShowFinish();
    virtual void OnCloseStart();
    virtual void OnCloseFinish();

private:
    bool bCanCloseByBack = false;
};

} // namespace Pelorin
