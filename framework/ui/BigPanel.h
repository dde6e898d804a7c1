// BigPanel: a full screen that fades in and out as a whole (0.4 s each way). Its content takes no
// input while it fades. At the end of its closing it stays active at opacity 0 and lets input through.
#pragma once

#include "framework/ui/Panel.h"

namespace Engine
{
class Button;
class CanvasGroup;
class Image;
} // namespace Engine

namespace Pelorin
{

class BigPanel : public Engine::ComponentT<BigPanel, Panel>
{
public:
    static constexpr float FadeSeconds = 0.4f;

    /// The whole panel's group; without one the panel opens and closes at once.
    Engine::Ref<Engine::CanvasGroup> CGroup;
    Engine::Ref<Engine::Image> Background;
    /// Wired to Close() when the panel first runs.
    Engine::Ref<Engine::Button> CloseButton;
    bool DeleteOnClose = false;

    bool IsDeleteOnClose() const override { return DeleteOnClose; }
    Engine::Button* GetBackButton() const override;

    void OnStart() override;
    void OnDestroy() override;

protected:
    void OnShowStart() override;
    void OnShowFinish() override;
    void OnCloseStart() override;
};

} // namespace Pelorin
