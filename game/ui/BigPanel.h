// Tarsel::BigPanel: the game's full-screen panel. Open fades its background group in over 0.5 s;
// Close fades it out over 0.3 s and then deactivates the panel. The content takes no input while the
// panel fades. Close has no guard and uses neither the Panel animation flags nor its callbacks.
#pragma once

#include "framework/ui/Panel.h"

namespace Engine
{
class Button;
class CanvasGroup;
} // namespace Engine

namespace Tarsel
{

class BigPanel : public Engine::ComponentT<BigPanel, Pelorin::Panel>
{
public:
    static constexpr float OpenSeconds = 0.5f;
    static constexpr float CloseSeconds = 0.3f;

    Engine::Ref<Engine::CanvasGroup> InnerCGroup;
    Engine::Ref<Engine::CanvasGroup> BackgroundCGroup;
    bool IsOpened = false;
    /// The screen's close control (scene data; optional).
    Engine::Ref<Engine::Button> CloseButton;

    /// Ignored while open.
    void Open();
    void Close() override;
    bool IsOpenToPlayer() const override { return IsOpened; }
    Engine::Button* GetBackButton() const override;

    void OnDestroy() override;

private:
    void SetContentInput(bool bOn);
    void FinishClose();
};

} // namespace Tarsel
