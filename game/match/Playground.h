// Playground: the match manager of the arena scene (one live instance, Playground::I()).
//
// States: checking configuration -> setting up -> running <-> player dead -> game over -> leaving.
// It makes sure Configs exists, has PlaygroundInitialize build the match, wires itself to every
// controller's death and every worm's score, and handles deaths: the footprint becomes food, the
// worm ends with the score it keeps, an AI worm is revived at once away from the player, the
// player's worm opens the revive offer one second later. AI deaths never change bRunning.
//
// Game over with the application root: the match is recorded in the profile's statistics, then an
// interstitial may show, then the arena reloads (play again) or the lobby loads, behind the loading
// overlay that the match screen raised with the choice. Without the application root the arena runs
// on its own: no statistics, no advertisements, and the game-over choice always restarts the arena.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/components/Rendering.h"
#include "framework/core/Manager.h"
#include "game/match/PlaygroundState.h"
#include "game/ui/UIServices.h"
#include "game/worm/PawnSkin.h"

namespace Tarsel
{

class Pawn;
class PawnController;
class PlaygroundEnvironment;
class PlaygroundInitialize;
class PickupSpawner;
class UIPlayground;
class VCamOrthoSmoothChange;

class Playground : public Pelorin::AManager<Playground>, public IAdUsing
{
public:
    Playground() = default;
    Playground(const Playground& o);

    Engine::Ref<Engine::Camera> MainCam;
    /// Camera zoom multiplier of the camera-view boosts, on top of the score-driven size.
    float CamFOVMF = 1;
    Engine::Ref<PlaygroundEnvironment> Env;
    Engine::Ref<UIPlayground> PlaygroundUI;
    Engine::Ref<Tarsel::PickupSpawner> PickupSpawner;
    /// The current match; none until set-up completes.
    std::shared_ptr<PlaygroundState> TarselState;
    Engine::Ref<PlaygroundInitialize> TarselInit;
    Engine::Ref<VCamOrthoSmoothChange> VCam;
    /// Optional hook called with the dead worm of every death.
    Engine::Callback<Pawn*> OnWormDeadEvent;
    std::vector<PawnSkin> CachedSkins;
    bool bReplay = false;
    /// The reason the match could not be built (empty while all is well).
    std::string FailureReason;
    /// Worms stand still this long when the match opens (while the loading overlay fades and the
    /// player finds the controls), and a revived player's worm while the revive offer closes.
    float StartHoldSeconds = 0;
    float ReviveHoldSeconds = 0;

    void BeginPlay();
    void RestartLevel();
    void GoToLobby();
    /// The last cached skin with this UID; a random cached one for an empty or unknown UID.
    PawnSkin GetCachedSkin(const std::string& UID) const;
    /// A random cached skin for a computer worm: never the player's while another skin is cached.
    PawnSkin GetCachedSkinForAI() const;
    /// The skin the player's worm wears in this match (set by the match set-up).
    std::string PlayerSkinUID;
    void UpdateCamFOVMF(float MF);
    /// Stops the match with an on-screen message and an error naming what is wrong.
    void StopWithMessage(const std::string& Reason);

    void OnStart() override;
    void OnDestroy() override;

    // Handlers (public for tests that drive the flow directly).
    void TarselInit_EventOnInitResult(std::shared_ptr<PlaygroundState> State);
    void TarselInit_EventOnInitFailed(const std::string& Reason);
    void PController_EventOnWormDead(PawnController* WC);
    void PlayerWorm_EventOnScoreChange(Pawn* Who, int Prev, int Current, int DeltaScore);
    void OnReviveResult(bool bSuccess);
    void OnGameOverClick(bool bReplayChoice);
    /// The interstitial after game over has closed: leave as the player chose.
    void OnAdDismissed() override;
    void OnFinishAds(bool) override {}

    /// 1-based place of the player's controller by CummulativeWormScore among all controllers.
    int PlayerPlace() const;

private:
    Engine::Routine StartScene();
    Engine::Routine EnsureConfigs();
    Engine::Routine PlayerGameOver();
    void SetGameOver();
    void LeavePlayground();
    void UpdateCameraFOV();
    bool IsOnScreen(const Pawn& Worm) const;
    /// Turns a worm that has just been placed at a spawn or respawn point to the point's heading.
    void FaceSpawnHeading(Pawn& Worm) const;
    Engine::Routine HoldStill(std::vector<Engine::Ref<Pawn>> Worms, float Seconds);
    Engine::Ref<Engine::GameObject> MessageObject;
};

} // namespace Tarsel
