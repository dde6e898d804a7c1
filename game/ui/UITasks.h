// UITasks: the in-match task box: what to do, the time left, progress and the reward.
//
// A collect task (ScoreToGain > 0) completes once the player's worm reaches ScoreToGain points (its
// absolute score) in time and fails when the time runs out; a survival task (ScoreToGain <= 0)
// completes when the time runs out and fails when the player's worm dies first. A completed task
// pays its reward into the inventory (with the application root) and stays on screen with its
// result; a failed one slides up off the screen and is hidden. A later death slides a completed
// task away too.
#pragma once

#include <optional>
#include <vector>

#include "engine/Engine.h"
#include "engine/render/RenderTypes.h"
#include "game/app/ConfigAssets.h"

namespace Engine
{
class Image;
class RectTransform;
class Slider;
class Text;
} // namespace Engine

namespace Tarsel
{

class UITasks : public Engine::ComponentT<UITasks>
{
public:
    /// Anchored height the failed box slides to (above the top edge).
    static constexpr float HiddenAnchoredY = 191.0f;
    static constexpr float SlideSeconds = 1.0f;

    UITasks() { bReceivesUpdate = false; }
    UITasks(const UITasks& o);

    Engine::Ref<Engine::Text> Title;
    Engine::Ref<Engine::Text> TimerText;
    Engine::Ref<Engine::Image> RewardImage;
    /// Shown as the reward picture for a loot-box reward.
    Engine::Sprite ChestSprite;
    /// 0..1.
    Engine::Ref<Engine::Slider> ProgressSlider;
    Engine::Ref<Engine::RectTransform> BoxRect;
    /// The reward icon that pulses on success.
    Engine::Ref<Engine::RectTransform> CoinsTransform;
    Engine::Ref<Engine::Text> ResultText;
    /// [0] failed, [1] completed.
    std::vector<Engine::Color> Colors;
    int SecondsLeft = 0;
    /// The running task; none once forgotten.
    std::optional<Tarsel::Task> Task;
    /// The best player score seen.
    int Score = 0;
    /// Shows the reward's amount (look only).
    Engine::Ref<Engine::Text> RewardAmountText;

    /// Starts the box for `NewTask`; without one the box is hidden.
    void InitWith(const Tarsel::Task* NewTask);
    /// A new absolute score of the player's worm (collect tasks only).
    void SetScore(int NewScore);
    void SetTaskEnded(bool bComplete);
    /// Stops the box and hides it.
    void OnGameOver();
    /// The task has started and not yet ended.
    bool IsRunning() const { return bRunning; }

    void OnDestroy() override;

private:
    Engine::Routine TimerRoutine();
    void ShowProgress();
    void Hide();
    bool bRunning = false;
    Engine::Vec2 ShownAnchoredPos;
    bool bHasShownPos = false;
};

} // namespace Tarsel
