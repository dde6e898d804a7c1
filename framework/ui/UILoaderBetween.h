// UILoaderBetween: the full-screen loading overlay that covers every scene change. The leaving scene
// shows it and loads the next scene from the show callback; the arriving scene hides it once ready.
//
// Show fades the overlay's active images in from 0 (and the optional group from where it stands) over
// the duration, then calls back; Hide fades every image out from 1, then deactivates the overlay and
// calls back. A Show asked while a Hide runs stops the Hide (the overlay must end up covering), and a
// Show asked while the overlay already covers the screen calls back at once instead of fading again.
#pragma once

#include <functional>
#include <vector>

#include "engine/Engine.h"

namespace Engine
{
class CanvasGroup;
class Image;
} // namespace Engine

namespace Pelorin
{

class UILoaderBetween : public Engine::ComponentT<UILoaderBetween>
{
public:
    UILoaderBetween() { bReceivesUpdate = false; }
    UILoaderBetween(const UILoaderBetween&) = default;

    /// Seconds of each fade; -1 stands for 0.5.
    float timeToShowHide = -1;
    std::vector<Engine::Ref<Engine::Image>> LoaderBcgrImages;
    /// Optional group that fades with the images.
    Engine::Ref<Engine::CanvasGroup> OverlayGroup;
    /// Optional waiting-for-players text.
    Engine::Ref<Engine::GameObject> UIWaitForPlayersText;
    /// Optional alternative contents: NormalObject without a hint, HintObject with one.
    Engine::Ref<Engine::GameObject> NormalObject;
    Engine::Ref<Engine::GameObject> HintObject;

    /// The fade duration in seconds.
    float Duration() const { return timeToShowHide == -1 ? 0.5f : timeToShowHide; }
    /// Active, not hiding, and every active image and the group fully opaque.
    bool IsCovering() const;

    void Show(std::function<void()> FinishCallback, bool bHint);
    void Hide(std::function<void()> FinishCallback, bool bHint);
    /// Shows, runs ActionBetween, then hides, each step waiting for the previous one to end.
    void ShowHideOverlay(std::function<void()> ActionBetween, bool bHint);
    void EnableFakeText();

    void OnCreate() override;

private:
    void Prepare(bool bHint);
    Engine::Routine ShowRoutine(std::function<void()> FinishCallback);
    Engine::Routine HideRoutine(std::function<void()> FinishCallback);
    Engine::Routine ShowHideRoutine(std::function<void()> ActionBetween);
    Engine::RoutineHandle HideHandle;
    bool bHiding = false;
};

} // namespace Pelorin
