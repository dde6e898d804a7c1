// UIPlayground: the match screen and the match's entry point into it. The match (Playground) and the
// player's controller call it; it forwards to its parts: the ranking (UIScoresPanel), the task box
// (UITasks), the running-boost indicators (UIActivatedBoosts), and the revive and game-over pop-ups.
//
// The screen is built in code: Build() makes the whole tree (canvas, safe-area frame, joystick,
// buttons, pop-ups, loading overlay) and returns the component; a UIPlayground added bare to an object
// builds its default tree when it is created, so a scene that only adds the component still gets the
// full screen.
//
// Scene changes: the screen's loading overlay covers the arena from the scene's start until the match
// calls Init (or reports that it cannot start), and it covers the game-over choice before the choice
// is handed to the match, so every restart and every return to the lobby happens behind it.
#pragma once

#include <functional>
#include <string>

#include "engine/Engine.h"
#include "engine/components/Rendering.h"

namespace Engine
{
class Canvas;
class Joystick;
} // namespace Engine

namespace Pelorin
{
class UILoaderBetween;
}

namespace Tarsel
{

class Pawn;
class EffectBase;
class RevivePanel;
class UIGameOverPanel;
class UIScoresPanel;
class UITasks;
class UIActivatedBoosts;
class UIUserBoosts;
class UISpeedUpButton;
struct Task;

class UIPlayground : public Engine::ComponentT<UIPlayground>
{
public:
    /// The price of the first revive of a match.
    static constexpr int FirstRevivePrice = 250;

    UIPlayground() { bReceivesUpdate = false; }
    UIPlayground(const UIPlayground&) = default;

    Engine::Ref<Tarsel::RevivePanel> RevivePanel;
    Engine::Ref<Tarsel::UIGameOverPanel> UIGameOverPanel;
    Engine::Ref<UIScoresPanel> ScoresPanel;
    Engine::Ref<Tarsel::UITasks> UITasks;
    Engine::Ref<UIActivatedBoosts> EffectsIndications;

    // Parts of the built screen.
    Engine::Ref<Pelorin::UILoaderBetween> Loader;
    Engine::Ref<Engine::Canvas> ScreenCanvas;
    Engine::Ref<Engine::Joystick> JoystickControl;
    Engine::Ref<UIUserBoosts> UserBoosts;
    Engine::Ref<UISpeedUpButton> SpeedUpButton;
    /// World text on the camera for short messages; may be none.
    Engine::Ref<Engine::TextMesh> MessageText;
    /// Answers the pop-ups by itself (autoplay runs): the first revive offer of a match takes the
    /// advertisement, later ones run out; the game-over choice alternates between its two buttons.
    bool bAutoAnswer = false;

    /// Makes the match screen under a new canvas (inside the scene being built) and returns it.
    static UIPlayground* Build();

    /// Called by the match once all worms are spawned: chooses the task, starts it and the ranking.
    void Init();
    /// For callers that choose the task themselves.
    void InitTasks(const Task* TaskToRun);
    /// Every score change of any worm of the match.
    void SetNewScore(int NewScore, Pawn* Who);
    void OnNewPlayerEffect(EffectBase* NewEffect);
    void OnPlayerEndPlay();
    void OnPlayerKilled();
    /// Opens the revive offer at the match's price; the handler is answered exactly once.
    void ShowRevivePanel(std::function<void(bool)> OnReviveResult);
    /// Opens the game-over panel with the score and the player's place; the handler is answered once,
    /// after the loading overlay has covered the screen.
    void ShowGameOver(int Score, std::function<void(bool)> OnExitClick);
    /// The player's place (1 = first) as of the last ranking pass.
    int GetMyPlace() const;
    /// Shows `text` on the camera's message label (empty hides it).
    void ShowMessage(const std::string& text);

    /// The task the match offers from the configured list (see ChooseTask).
    static const Task* ChooseMatchTask();
    /// The player's worm of the running match, or null.
    static Pawn* PlayerWorm();

    void OnCreate() override;
    void OnStart() override;

private:
    void BuildInto(Engine::GameObject& root);
    Engine::Routine RevealWhenReady();
    Engine::Routine AutoAnswerRevive();
    Engine::Routine AutoAnswerGameOver();
    bool bBuilt = false;
    bool bInitDone = false;
    int OffersThisMatch = 0;
};

} // namespace Tarsel
