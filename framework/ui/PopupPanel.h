// PopupPanel: a dialog over a dimmed background. Opening: the background fades in to BackgroundAlpha
// over 0.3 s while the dialog swells by up to 20% and settles (0.5 s); closing: the background fades
// out over 0.6 s while the dialog shrinks away (0.4 s, ease-in-back). All of it runs on unscaled time,
// so pop-ups animate while the game is paused. The dialog's content takes no input while it animates.
//
// A pop-up with DeleteOnClose false is deactivated when its closing ends (kept for reuse); one with
// DeleteOnClose true is left as it is for whoever opened it (the UIManager destroys it).
#pragma once

#include "framework/ui/Panel.h"

namespace Engine
{
class Button;
class CanvasGroup;
class Image;
class RectTransform;
} // namespace Engine

namespace Pelorin
{

class PopupPanel : public Engine::ComponentT<PopupPanel, Panel>
{
public:
    static constexpr float BackgroundFadeInSeconds = 0.3f;
    static constexpr float PunchSeconds = 0.5f;
    static constexpr float BackgroundFadeOutSeconds = 0.6f;
    static constexpr float ShrinkSeconds = 0.4f;

    /// The dialog's content; its input blocking is switched off while the panel animates.
    Engine::Ref<Engine::CanvasGroup> InnerCGroup;
    /// The dialog's rectangle that swells on opening and shrinks on closing.
    Engine::Ref<Engine::RectTransform> ScalableRect;
    /// The dimming image behind the dialog.
    Engine::Ref<Engine::Image> Background;
    /// Wired to Close() when the panel first runs.
    Engine::Ref<Engine::Button> CloseButton;
    bool DeleteOnClose = true;
    /// The background's opacity when shown.
    float BackgroundAlpha = 0.82f;

    bool IsDeleteOnClose() const override { return DeleteOnClose; }
    Engine::Button* GetBackButton() const override;

    void OnStart() override;
    void OnDestroy() override;

protected:
    void OnShowStart() override;
    void OnShowFinish() override;
    void OnCloseStart() override;
    void OnCloseFinish() override;

private:
    void SetContentInput(bool bOn);
};

} // namespace Pelorin
