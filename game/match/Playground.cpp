/*
 * Drives a match through callbacks and timed routines. OnStart leads through StartScene to
 * BeginPlay, and the set-up result fills TarselState, which the later handlers read. Score events
 * feed the match screen, and those of worm ID 0 also set the camera size and pickup radius. A
 * death is turned into food and recorded in MatchReport, then followed by an immediate revive for
 * an AI worm or by PlayerGameOver for the player. bRunning ties these steps together: the death
 * handler opens the revive offer only while it is set, PlayerGameOver clears it, and
 * OnReviveResult sets it again.
 */
#include "game/match/Playground.h"

#include <algorithm>

#include "engine/assets/Assets.h"
#include "engine/device/Device.h"
#include "game/app/Configs.h"
#include "game/app/Constants.h"
#include "game/control/AIController.h"
#include "game/control/PlayerController.h"
#include "game/match/MatchCamera.h"
#include "game/match/MatchReport.h"
#include "game/match/PlaygroundEnvironment.h"
#include "game/match/PlaygroundInitialize.h"
#include "game/pickups/PickupSpawner.h"
#include "game/ui/UIPlayground.h"
#include "game/worm/DeathBurst.h"
#include "game/worm/Move2D.h"
#include "game/worm/Pawn.h"
#include "game/worm/PawnHead.h"

namespace Tarsel
{
using namespace Engine;

// Copies the scene references and tuning values only. TarselState, the cached skins, the hook, the
// message object and the replay choice start at their defaults, so a copy never shares a running
// match. A new member has to be added to this list by hand or the copy silently gets its default.
Playground::Playground(const Playground& o)
    : Pelorin::AManager<Playground>(o), MainCam(o.MainCam), CamFOVMF(o.CamFOVMF), Env(o.Env),
      PlaygroundUI(o.PlaygroundUI), PickupSpawner(o.PickupSpawner), TarselInit(o.TarselInit), VCam(o.VCam),
      StartHoldSeconds(o.StartHoldSeconds), ReviveHoldSeconds(o.ReviveHoldSeconds)
{
}

// ---- start of the scene -------------------------------------------------------------------------

void Playground::OnStart()
{
    StartRoutine(StartScene());
}

Routine Playground::StartScene()
{
    // EnsureConfigs reports nothing back, so success is judged by asking Configs::Exist again once
    // it has finished.
    co_await EnsureConfigs();
    if (!Configs::Exist())
    {
        StopWithMessage("The configuration holder \"Configs\" could not be made");
        co_return;
    }
    BeginPlay();
}

Routine Playground::EnsureConfigs()
{
    if (Configs::Exist()) co_return;
    auto handle = Assets::LoadTemplateAsync("Configs");
    co_await handle;
    if (!handle->Succeeded()) co_return;
    Templates::Instantiate(handle->Result);
}

void Playground::BeginPlay()
{
    PlaygroundInitialize* init = TarselInit.Get();
    if (!init)
    {
        StopWithMessage("The arena has no match set-up (PlaygroundInitialize)");
        return;
    }
    // Both handlers are attached before InitPlease, so a result raised during that call still
    // arrives here.
    init->EventOnInitResult.Add(this, &Playground::TarselInit_EventOnInitResult);
    init->EventOnInitFailed.Add(this, &Playground::TarselInit_EventOnInitFailed);
    init->InitPlease();
}

void Playground::TarselInit_EventOnInitFailed(const std::string& Reason)
{
    StopWithMessage(Reason);
}

// Can run before any match exists, hence the check on TarselState, and can run more than once:
// each call counts as a failed set-up and replaces the reason.
void Playground::StopWithMessage(const std::string& Reason)
{
    FailureReason = Reason;
    if (TarselState) TarselState->bRunning = false;
    Log::Error("[ERROR] The match cannot start: " + Reason, GetGameObject().GetName());
    MatchReport::Figures& f = MatchReport::Get();
    ++f.FailedSetups;
    f.LastFailure = Reason;

    // The message hangs in front of the main camera, independent of the match screen.
    const std::string text = "The match cannot start.\n" + Reason;
    // The text object is built once; a later failure only changes its text.
    if (!MessageObject)
    {
        GameObject* go = GameObject::Create("Configuration Message");
        auto* t = go->AddComponent<TextMesh>();
        t->Style.Size = 0.6f;
        t->Style.Tint = Color::White();
        t->Style.OutlineWidth = 0.05f;
        t->MaxWidth = 9.0f;
        t->SortingLayer = 100;
        // The assigned camera wins over the scene's main one. With neither, the message is still
        // created but stays without a parent.
        Camera* cam = MainCam.Get() ? MainCam.Get() : Camera::Main();
        if (cam)
        {
            go->GetTransform().SetParent(&cam->GetTransform(), false);
            go->GetTransform().SetLocalPosition({0, 0, 5});
        }
        MessageObject = go;
    }
    if (auto* t = MessageObject->GetComponent<TextMesh>()) t->Text = text;
}

// ---- set-up result ------------------------------------------------------------------------------

void Playground::TarselInit_EventOnInitResult(std::shared_ptr<PlaygroundState> State)
{
    TarselState = std::move(State);
    if (!TarselState) return;
    PlayerController* pc = TarselState->PController.Get();
    Pawn* playerWorm = pc ? pc->MyPawn.Get() : nullptr;
    CameraRig* rig = VCam ? VCam->VCam.Get() : nullptr;
    // The camera follows the head's object, so a worm without a head leaves the previous target in
    // place.
    if (rig && playerWorm && playerWorm->Head) rig->Follow = &playerWorm->Head->GetGameObject();

    std::vector<Ref<Pawn>> worms;
    for (const auto& c : TarselState->AllControllers)
    {
        PawnController* wc = c.Get();
        if (!wc) continue;
        // Subscriptions made here are undone one for one in OnDestroy; keep the two loops in step.
        wc->EventOnWormDead.Add(this, &Playground::PController_EventOnWormDead);
        if (Pawn* p = wc->MyPawn.Get())
        {
            p->EventOnScoreChange.Add(this, &Playground::PlayerWorm_EventOnScoreChange);
            worms.emplace_back(p);
        }
        wc->bActive = true;
    }
    // The worm list is moved into the routine, so it must not be used after this line.
    if (StartHoldSeconds > 0) StartRoutine(HoldStill(std::move(worms), StartHoldSeconds));
    // Has to come after Follow is set, or the camera would snap to the old target.
    if (rig) rig->SnapToTarget();

    const Vec2 size = Env ? Env->GetSize() : Vec2{};
    if (Tarsel::PickupSpawner* spawner = PickupSpawner.Get())
        spawner->BeginPlay(playerWorm ? playerWorm->Move.Get() : nullptr, VCam ? VCam->AimOrthoSize : 1.0f,
                           size);
    if (UIPlayground* ui = PlaygroundUI.Get()) ui->Init();
    TarselState->bRunning = true;

    MatchReport::Figures& f = MatchReport::Get();
    ++f.Matches;
    f.Worms = static_cast<int>(TarselState->AllControllers.size());
    const double now = Time::TimeSinceStart();
    // One start time per controller, indexed later by worm ID. All lives begin at the same moment.
    f.AILifeStart.assign(TarselState->AllControllers.size(), now);
    // Opens the player's first life; the death handler fills in its end.
    f.PlayerLives.push_back({.bRevive = false, .Start = now});
    Log::Info("Match started with " + std::to_string(f.Worms) + " worms", GetGameObject().GetName());
    UIServices::ReportLevelStart();
}

// ---- score --------------------------------------------------------------------------------------

void Playground::PlayerWorm_EventOnScoreChange(Pawn* Who, int, int Current, int)
{
    if (!Who) return;
    MatchReport::Figures& f = MatchReport::Get();
    ++f.ScoreChanges;
    // The score is stored together with the length record, so LongestWormScore belongs to the
    // longest worm and need not be the highest score seen.
    if (Who->BodyCount() > f.LongestWormSegments)
    {
        f.LongestWormSegments = Who->BodyCount();
        f.LongestWormScore = Current;
    }
    if (UIPlayground* ui = PlaygroundUI.Get()) ui->SetNewScore(Current, Who);
    // Everything above applies to every worm; the camera and the pickup radius follow worm ID 0
    // alone.
    if (Who->ID != 0) return;
    if (!Configs::Exist()) return;
    const float size = Configs::I().PlayConfig.TarselConfig.GetCamOrtho(Current);
    // The zoom multiplier affects the view but not the food radius. With a size of 10 and CamFOVMF
    // of 1.5 the camera aims for 15 while the spawner gets 10.
    if (VCamOrthoSmoothChange* v = VCam.Get()) v->AimOrthoSize = size * CamFOVMF;
    if (Tarsel::PickupSpawner* spawner = PickupSpawner.Get()) spawner->SetNewRadius(size);
}

// Factors multiply up, so a boost is taken back by passing its reciprocal: 2 and then 0.5 brings
// the multiplier back to 1.
void Playground::UpdateCamFOVMF(float MF)
{
    CamFOVMF *= MF;
    UpdateCameraFOV();
}

// Recomputes the aim from the worm's current score, so a zoom change shows without waiting for the
// next score event. With no player worm the size for score 0 is used.
void Playground::UpdateCameraFOV()
{
    if (!Configs::Exist() || !VCam) return;
    int score = 0;
    if (TarselState)
        if (PlayerController* pc = TarselState->PController.Get())
            if (Pawn* p = pc->MyPawn.Get()) score = p->CurrentScore;
    VCam->AimOrthoSize = Configs::I().PlayConfig.TarselConfig.GetCamOrtho(score) * CamFOVMF;
}

// ---- deaths -------------------------------------------------------------------------------------

bool Playground::IsOnScreen(const Pawn& Worm) const
{
    // With no camera nothing counts as visible, which also mutes the death haptics. Only the
    // worm's POS() is tested, so a body reaching into view does not count.
    const Camera* cam = MainCam.Get();
    if (!cam) return false;
    const Vec2 sp = cam->WorldToScreenPoint(Worm.POS());
    const Vec2 screen = cam->ScreenSize();
    return sp.X > 0 && sp.X < screen.X && sp.Y > 0 && sp.Y < screen.Y;
}

void Playground::PController_EventOnWormDead(PawnController* WC)
{
    if (!WC) return;
    Pawn* worm = WC->MyPawn.Get();
    const bool bPlayer = TarselState && TarselState->PController.Get() == WC;
    if (worm && IsOnScreen(*worm)) Haptics::Play(bPlayer ? Haptics::Pulse::Failure : Haptics::Pulse::Success);
    OnWormDeadEvent(worm);
    // A short flash where the head hit, before the body turns into food.
    if (worm) DeathBurst::Spawn(worm->POS(), worm->Head ? worm->Head->GetTransform().LocalScale().X : 0.5f);
    if (worm)
        if (Tarsel::PickupSpawner* spawner = PickupSpawner.Get())
        {
            // Taken before EndPlay and Revive, while the body still lies where the worm died. The
            // spawner's own list is filled with the footprint and then moved back to it.
            std::vector<Vec2> points = spawner->TakePointsList();
            worm->GenerateFootprint(points);
            spawner->SpawnFoodOnPoints(std::move(points));
        }

    MatchReport::Figures& f = MatchReport::Get();
    // The player keeps the score reached. An AI worm gets a fresh one from the configured range,
    // where X 100 and Y 200 give 100 to 199; without Configs it keeps its own.
    int keep = WC->CummulativeWormScore;
    if (dynamic_cast<AIController*>(WC) && Configs::Exist())
    {
        const IntRange r = Configs::I().PlayConfig.NewAITarselScoreRange;
        keep = Random::Range(r.X, r.Y);
    }
    int killer = -1;
    const MatchReport::Cause cause =
        worm && TarselState ? MatchReport::ClassifyDeath(*worm, TarselState->AllControllers, killer)
                            : MatchReport::Cause::Unknown;
    const double now = Time::TimeSinceStart();
    const int id = worm ? worm->ID : -1;
    if (bPlayer)
    {
        ++f.PlayerDeaths;
        ++f.PlayerDeathsBy[static_cast<int>(cause)];
        f.PlayerBestScore = std::max(f.PlayerBestScore, WC->CummulativeWormScore);
        const int place = PlayerPlace();
        // A lower place is better and 0 means none recorded yet, so the first valid place is
        // always taken.
        if (place > 0 && (f.PlayerBestPlace == 0 || place < f.PlayerBestPlace)) f.PlayerBestPlace = place;
        // A life is open while its Seconds is negative. Closing it sets the duration, so a
        // repeated death report before a revive cannot overwrite the entry.
        if (!f.PlayerLives.empty() && f.PlayerLives.back().Seconds < 0)
        {
            MatchReport::PlayerLife& life = f.PlayerLives.back();
            life.Seconds = now - life.Start;
            life.EndCause = cause;
            life.Killer = killer;
            // The cast holds because bPlayer means WC is the very object stored in PController.
            life.bInput = static_cast<PlayerController*>(WC)->bSteeredThisLife;
            life.Place = place;
            life.Score = WC->CummulativeWormScore;
        }
    }
    else
    {
        ++f.AIDeaths;
        ++f.AIDeathsBy[static_cast<int>(cause)];
        // The ID is -1 when the worm is gone, so it is checked before it is used as an index.
        if (id >= 0 && static_cast<std::size_t>(id) < f.AILifeStart.size())
        {
            f.AILifetimes.push_back(static_cast<float>(now - f.AILifeStart[static_cast<std::size_t>(id)]));
            // The AI worm is revived further down in this same call, so its next life is timed
            // from now.
            f.AILifeStart[static_cast<std::size_t>(id)] = now;
        }
    }

    // Comes after the figures above, which read the place and the score the worm died with.
    WC->EndPlay(keep);
    if (!bPlayer)
    {
        WC->Revive(Env ? Env->GetRespawnPoint() : Vec3{});
        if (worm) FaceSpawnHeading(*worm);
        ++f.AIRevives;
        return;
    }
    // With bRunning already cleared no second game-over routine starts, so one death leads to one
    // revive offer.
    if (TarselState && TarselState->bRunning)
    {
        Haptics::Play(Haptics::Pulse::Failure);
        StartRoutine(PlayerGameOver());
    }
}

// Call it right after the spawn point was handed out, since LastSpawnRotation is overwritten by
// the next one. The movement direction is set along with the head's rotation so that the worm sets
// off the way it faces.
void Playground::FaceSpawnHeading(Pawn& Worm) const
{
    const PlaygroundEnvironment* env = Env.Get();
    if (!env || !Worm.Head) return;
    Worm.Head->GetTransform().SetRotation(env->LastSpawnRotation);
    if (Worm.Move) Worm.Move->CurrentMoveDirection = Worm.Head->GetTransform().Up().XY();
}

// Takes the list by value because it is used again after the wait, and holds Refs because a worm
// may be gone by then.
Routine Playground::HoldStill(std::vector<Ref<Pawn>> Worms, float Seconds)
{
    for (const Ref<Pawn>& w : Worms)
        if (Pawn* p = w.Get(); p && p->Move) p->Move->SetEnabled(false);
    co_await Wait::Seconds(Seconds);
    // A worm that died meanwhile was switched off by its death and is switched on by its revive.
    for (const Ref<Pawn>& w : Worms)
        if (Pawn* p = w.Get(); p && p->bAlive && p->Move) p->Move->SetEnabled(true);
}

// Counts the controllers with a strictly higher score, so ties share the better place: a player on
// 50 against 80, 50 and 20 is second. Returns 0 when there is no match or no player.
int Playground::PlayerPlace() const
{
    if (!TarselState) return 0;
    const PlayerController* pc = TarselState->PController.Get();
    if (!pc) return 0;
    int place = 1;
    for (const auto& c : TarselState->AllControllers)
        if (const PawnController* wc = c.Get();
            wc && wc != pc && wc->CummulativeWormScore > pc->CummulativeWormScore)
            ++place;
    return place;
}

Routine Playground::PlayerGameOver()
{
    // Cleared before the wait, so that a true value afterwards can only mean that play has
    // resumed.
    if (TarselState) TarselState->bRunning = false;
    if (UIPlayground* ui = PlaygroundUI.Get()) ui->OnPlayerKilled();
    co_await Wait::Seconds(1.0f);
    // A player already back in play (revived meanwhile) is not offered a revive any more.
    if (TarselState && TarselState->bRunning) co_return;
    // The panel's callback holds a Ref, not a bare pointer, because the answer may come after this
    // object is gone. Without a match screen nobody can answer, so the offer counts as declined.
    if (UIPlayground* ui = PlaygroundUI.Get())
        ui->ShowRevivePanel(
            [self = Ref<Playground>(this)](bool ok)
            {
                if (Playground* p = self.Get()) p->OnReviveResult(ok);
            });
    else
        OnReviveResult(false);
}

void Playground::OnReviveResult(bool bSuccess)
{
    if (!bSuccess)
    {
        SetGameOver();
        return;
    }
    if (!TarselState) return;
    if (PlayerController* pc = TarselState->PController.Get())
    {
        // Uses the plain spawn rule, because the respawn rule measures its distance from the
        // player's own worm.
        pc->Revive(Env ? Env->GetSpawnPoint() : Vec3{});
        if (Pawn* worm = pc->MyPawn.Get())
        {
            FaceSpawnHeading(*worm);
            if (ReviveHoldSeconds > 0) StartRoutine(HoldStill({Ref<Pawn>(worm)}, ReviveHoldSeconds));
        }
    }
    MatchReport::Figures& f = MatchReport::Get();
    ++f.PlayerRevives;
    // Opens a new life entry for the next death to close.
    f.PlayerLives.push_back({.bRevive = true, .Start = Time::TimeSinceStart()});
    // Needed for the next death to lead to a revive offer again.
    TarselState->bRunning = true;
    if (Tarsel::PickupSpawner* spawner = PickupSpawner.Get()) spawner->SpawnRandomFood();
}

void Playground::SetGameOver()
{
    MatchReport::Figures& f = MatchReport::Get();
    ++f.GameOvers;
    int score = 0;
    if (TarselState)
        if (PlayerController* pc = TarselState->PController.Get()) score = pc->CummulativeWormScore;
    f.GameOverPlaces.push_back(PlayerPlace());
    f.GameOverScores.push_back(score);
    // Shared by both branches below: the game-over screen calls it with the player's choice, and
    // without a screen it is called at once as a replay.
    auto answer = [self = Ref<Playground>(this)](bool replay)
    {
        if (Playground* p = self.Get()) p->OnGameOverClick(replay);
    };
    if (UIPlayground* ui = PlaygroundUI.Get())
        ui->ShowGameOver(score, answer);
    else
        answer(true);
}

void Playground::OnGameOverClick(bool bReplayChoice)
{
    // Stored because leaving may happen later, from OnAdDismissed, which receives no choice.
    bReplay = bReplayChoice;
    if (!UIServices::RootExists())
    {
        RestartLevel();
        return;
    }
    int score = 0;
    if (TarselState)
        if (PlayerController* pc = TarselState->PController.Get()) score = pc->CummulativeWormScore;
    UIServices::RecordMatch(score, static_cast<int>(Time::TimeSinceSceneLoad()));
    // When an advertisement is shown, OnAdDismissed does the leaving; going on here would change
    // the scene underneath it.
    if (UIServices::TryShowAd(this, "inter", false)) return;
    LeavePlayground();
}

void Playground::OnAdDismissed()
{
    UIServices::SubscribeAds(this, false);
    LeavePlayground();
}

void Playground::LeavePlayground()
{
    if (bReplay)
        RestartLevel();
    else
        GoToLobby();
}

void Playground::RestartLevel()
{
    Scenes::Load(Constants::Scenes::ZADARODU);
}

void Playground::GoToLobby()
{
    // If the lobby cannot be opened the arena restarts, so the player is not left in a finished
    // match.
    if (!UIServices::GoToLobby()) RestartLevel();
}

// The search runs through the whole list without stopping, which is why the last of several equal
// UIDs wins. An empty cache gives a default skin.
PawnSkin Playground::GetCachedSkin(const std::string& UID) const
{
    if (CachedSkins.empty()) return {};
    if (!UID.empty())
    {
        const PawnSkin* found = nullptr;
        for (const PawnSkin& s : CachedSkins)
            if (s.UID == UID) found = &s;
        if (found) return *found;
    }
    return CachedSkins[static_cast<std::size_t>(Random::Range(0, static_cast<int>(CachedSkins.size())))];
}

// Counts the skins that are not the player's, draws k below that count and walks to the k-th of
// them. With A, B, C and the player on B, k is 0 or 1: 0 gives A, 1 gives C. If no other skin
// exists, or the player's UID is unset, any cached skin may be drawn.
PawnSkin Playground::GetCachedSkinForAI() const
{
    int others = 0;
    for (const PawnSkin& s : CachedSkins)
        others += s.UID != PlayerSkinUID;
    if (others == 0 || PlayerSkinUID.empty()) return GetCachedSkin({});
    int k = Random::Range(0, others);
    // The UID test must stay first: it keeps the player's skin from using up a step of k.
    for (const PawnSkin& s : CachedSkins)
        if (s.UID != PlayerSkinUID && k-- == 0) return s;
    return GetCachedSkin({});
}

// ---- end ----------------------------------------------------------------------------------------

void Playground::OnDestroy()
{
    // Without a state no controller was ever subscribed to, so there is nothing to undo.
    if (!TarselState) return;
    for (const auto& c : TarselState->AllControllers)
    {
        PawnController* wc = c.Get();
        if (!wc) continue;
        wc->EventOnWormDead.Remove(this, &Playground::PController_EventOnWormDead);
        if (Pawn* p = wc->MyPawn.Get())
            p->EventOnScoreChange.Remove(this, &Playground::PlayerWorm_EventOnScoreChange);
    }
}

} // namespace Tarsel
