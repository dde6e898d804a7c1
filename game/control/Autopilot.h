// Autopilot: plays the player's side of a match by itself (--autoplay), for demos, soak runs and
// benchmarks.
//
// It steers through the real input path: it holds the pointer down in the screen's stick zone and
// drags it, so the joystick reports the wanted direction and the player's controller reads it as it
// reads a person's finger. Like a finger it acts between frames: the main loop calls Drive before
// each world step (Install registers that once), so the screen's event system sees every press. Its brain is
// small: keep clear of the walls, turn away from other worms' bodies ahead, go for the best pickup in sight
// (boosts before food), and wander otherwise. It sprints (holds Space) for a share of the time that
// differs from match to match. It answers the screens a match opens through their buttons: on
// the revive offer it pays when it can (unless it is saving its coins for a skin it lacks), watches the
// advertisement once per match when it cannot, and otherwise declines; on the game-over panel it goes to the
// lobby when the player can afford a skin they lack, and otherwise plays again. In the lobby, while it saves
// for a skin, it takes the shop's coin offer, buys the cheapest skin it can afford in the wardrobe, then
// taps the play button after a short look around (again when a pop-up took the tap). All its randomness
// comes from the shared random source.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/Engine.h"
#include "game/ui/wardrobe/WardrobeShopper.h"

namespace Engine
{
class Collider2D;
}

namespace Tarsel
{

class Pawn;
class PickupItem;

class Autopilot : public Engine::ComponentT<Autopilot>
{
public:
    Autopilot() { bReceivesUpdate = false; }
    Autopilot(const Autopilot& o);

    /// Distance from a wall at which turning away begins.
    float WallMargin = 14;
    /// Radius of the look-out for bodies, centred ahead of the head.
    float BodySightRadius = 5;
    /// Radius in which pickups are considered.
    float FoodSightRadius = 12;
    /// Seconds a screen stays up before the autopilot answers it (a person's reaction).
    float AnswerDelay = 1.2f;
    /// Seconds the lobby stays up before the autopilot taps play.
    float LobbyDelay = 2.5f;
    /// Where the pointer is held, as fractions of the screen, when the screen has no stick zone.
    Engine::Vec2 StickCentre{0.5f, 0.6f};
    /// Length of the drag as a share of the stick's reach (past its dead zone, short of its edge).
    float DragShare = 0.7f;
    /// Share of the time it holds the sprint key (Space), in spans of a few seconds; drawn per match
    /// from 0..MaxSprintAppetite when the autopilot is made, so a run of seeds covers every habit.
    float SprintAppetite = 0;
    float MaxSprintAppetite = 0.5f;

    /// False for a player who touches nothing: the autopilot still answers the pop-ups (--autoplay-idle).
    static inline bool bSteers = true;

    /// Adds an autopilot to the loaded scene (one per scene; a second call returns the first) and has
    /// the main loop call Drive before every frame.
    static Autopilot* Install();
    /// One frame's work: steer the player's worm while it plays, answer the screens while it does not.
    void Drive();

    /// The direction the brain wants for the worm now (unit length, or zero without a worm).
    Engine::Vec2 WantedDirection(const Pawn& Worm);
    /// The direction last handed to the stick.
    Engine::Vec2 LastDirection() const { return Steer; }
    bool IsHoldingStick() const { return bHolding; }

    void OnCreate() override;
    void OnDisable() override;

private:
    Pawn* PlayerWorm() const;
    void HoldStick(Engine::Vec2 Direction);
    void ReleaseStick();
    void AnswerScreens();
    void Sprint(bool bOn);
    void UpdateSprint();
    /// In the lobby: a pointer tap on the play button once the lobby has been up for LobbyDelay.
    void DriveLobby();
    Engine::Vec2 WallPush(Engine::Vec2 Head) const;

    Engine::Vec2 Steer{};
    Engine::Vec2 Wander{};
    float WanderTimer = 0;
    bool bHolding = false;
    int HeldFrames = 0;
    Engine::Vec2 StickOrigin{};
    float ScreenUpFor = 0;
    float ScreenCheckTimer = 0;
    bool bUsedAdRevive = false;
    bool bSprinting = false;
    float SprintTimer = 0;
    float LobbyUpFor = 0;
    int TapPhase = 0;
    /// Seconds since the play tap; a tap that did not leave the lobby is made again after RetapSeconds.
    float SinceTap = 0;
    static constexpr float RetapSeconds = 3.0f;
    /// Buys a skin in the wardrobe first when the player can afford one.
    WardrobeShopper Shopper;
    /// The pickup on a collider's object, as GetComponent finds it; remembered per collider (pickups are
    /// pooled: the same ones come into sight again and again).
    const PickupItem* PickupOf(Engine::Collider2D& Collider);
    struct KnownPickup
    {
        const Engine::Collider2D* Collider = nullptr;
        uint64_t ColliderId = 0;
        Engine::Ref<PickupItem> Item;
    };
    std::array<KnownPickup, 256> Known;
    std::vector<Engine::Collider2D*> Seen;
    uint32_t PickupMask = 0;
    uint32_t BodyMask = 0;
    static inline Engine::Ref<Autopilot> Current;
};

} // namespace Tarsel
