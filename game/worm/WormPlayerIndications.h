// On-screen indications of the player's worm: the steering arrow (WormPlayerIndications), the score
// popups rule (PlayerDeltaScoreEffect) and the pooled popup itself (DeltaScoreVisual, pool tag
// "DeltaScoreVisual"). AI worms drop their indications at BeginPlay.
#pragma once

#include <string>

#include "engine/Engine.h"
#include "engine/components/Rendering.h"
#include "engine/core/Curve.h"

namespace Tarsel
{

class Pawn;
class Move2D;
class PlayerDeltaScoreEffect;

class WormPlayerIndications : public Engine::ComponentT<WormPlayerIndications>
{
public:
    Engine::Ref<PlayerDeltaScoreEffect> PDeltaScore;
    /// The arrow object, shown while the player steers.
    Engine::Ref<Engine::GameObject> MoveArrow;
    Engine::Ref<Move2D> Move;

    /// For the player's worm starts the popups; for any other worm destroys its own object.
    void BeginPlay(bool bPlayer, Pawn* Worm);
    void OnUpdate() override;
};

/// Shows a popup for every score change of the player's worm; gains closer together than
/// DelayBetween are summed into one popup; losses show "-" at once.
class PlayerDeltaScoreEffect : public Engine::ComponentT<PlayerDeltaScoreEffect>
{
public:
    PlayerDeltaScoreEffect() { bReceivesUpdate = false; }
    PlayerDeltaScoreEffect(const PlayerDeltaScoreEffect&) = default;

    float DelayBetween = 0.2f;
    int LastDeltaScore = 0;
    /// Seconds since the scene loaded at the last gain popup.
    float LastShownDeltaEffect = 0;
    int DirectionIndex = 0;
    Engine::Ref<Pawn> MyWorm;

    void BeginPlay(Pawn* MyWormToSet);
    /// The popup rule.
    void AddDeltaScore(int DeltaScore);

    void OnDestroy() override;

private:
    void MyWorm_EventOnScoreChange(Pawn* Who, int Prev, int Current, int DeltaScore);
    void DelayedShow();
    void ShowByNumber(int Number);
};

/// The pooled popup: a world-space text flying outward in one of DIR_AMOUNT directions. It animates
/// itself; its pool object gives it back when its Lifetime runs out.
class DeltaScoreVisual : public Engine::ComponentT<DeltaScoreVisual>
{
public:
    /// Easing (0..1 over 0..1) of the loss popup's shrink and of the gain popup's growth.
    Engine::Curve ScaleCurve = Engine::Curve::Linear(0, 0, 1, 1);
    Engine::Curve DmgScaleCurve = Engine::Curve::Linear(0, 0, 1, 1);
    Engine::Ref<Engine::TextMesh> Label;
    Engine::Color GreenColor = Engine::Color::Hex(0x7CFF6B);
    Engine::Color RedColor = Engine::Color::Hex(0xFF5A5A);
    float Radius = 140;
    /// The moving and scaling child that holds the text.
    Engine::Ref<Engine::GameObject> TweenTransform;
    float Duration = 0.8f;
    float DmgDuration = 1.5f;
    int DIR_AMOUNT = 8;
    float IncStartOffset = 50;
    float DmgStartOffset = 0;

    /// Plays one popup: a gain for Delta > 0, else a loss.
    void Show(float Delta, int Index);
    /// The flight direction of popup `Index` (up, then clockwise in DIR_AMOUNT steps).
    Engine::Vec2 Direction(int Index) const;

    void OnUpdate() override;
    void OnDisable() override;

private:
    bool bPlaying = false;
    bool bGain = false;
    float Elapsed = 0;
    Engine::Vec2 Dir{};
    float StartOffset = 0;
    void Apply();
};

} // namespace Tarsel
