// UIReviewPrompt: the review stand-in's modal, on its own canvas above every screen (below the
// advertisement card), kept across scenes. "Rate" opens the store page, "Later" asks again another
// day, "No, thanks" never again. Under --autoplay it answers "Later" after a moment.
#pragma once

#include <functional>

#include "engine/Engine.h"

namespace Engine
{
class Button;
class Canvas;
} // namespace Engine

namespace Tarsel
{

class UIReviewPrompt : public Engine::ComponentT<UIReviewPrompt>
{
public:
    enum class EAnswer
    {
        Rate,
        Later,
        Dislike
    };
    static constexpr int CanvasOrder = 29000;
    /// Autoplay answers after this many real seconds.
    static constexpr float AutoAnswerSeconds = 2.0f;

    UIReviewPrompt() = default;
    UIReviewPrompt(const UIReviewPrompt&) = default;

    static UIReviewPrompt* Build();

    Engine::Ref<Engine::GameObject> Content;
    Engine::Ref<Engine::Button> RateButton;
    Engine::Ref<Engine::Button> LaterButton;
    Engine::Ref<Engine::Button> DislikeButton;
    bool bAutoplay = false;

    /// Shows the prompt; `OnAnswer` is called once with the player's choice.
    void Open(std::function<void(EAnswer)> OnAnswer);
    bool IsOpen() const { return bOpen; }

    void OnCreate() override;
    void OnDestroy() override;
    void OnUpdate() override;

private:
    void Answer(EAnswer A);
    void OnRateClick() { Answer(EAnswer::Rate); }
    void OnLaterClick() { Answer(EAnswer::Later); }
    void OnDislikeClick() { Answer(EAnswer::Dislike); }
    std::function<void(EAnswer)> Callback;
    bool bOpen = false;
    double AutoAnswerIn = -1;
};

} // namespace Tarsel
