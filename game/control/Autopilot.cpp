#include "game/control/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "engine/app/App.h"
#include "engine/components/Collider2D.h"
#include "engine/input/Input.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "framework/core/ExtensionMethods.h"
#include "game/app/LobbyGameMode.h"
#include "game/control/PlayerController.h"
#include "game/match/Playground.h"
#include "game/match/PlaygroundEnvironment.h"
#include "game/pickups/PickupItem.h"
#include "game/ui/RevivePanel.h"
#include "game/ui/UIGameOverPanel.h"
#include "game/ui/UIPlayground.h"
#include "game/ui/lobby/UILobby.h"
#include "game/ui/lobby/boxes/LobbyBoxesAutoplay.h"
#include "game/worm/Move2D.h"
#include "game/worm/Pawn.h"
#include "game/worm/PawnHead.h"

namespace Tarsel
{
using namespace Engine;

namespace
{
/// Half the thickness of the arena's walls: their inner face lies this far inside the arena's edge.
constexpr float WallHalfThickness = 1.5f;
constexpr float ScreenCheckPeriod = 0.25f;

bool Usable(const Button* b)
{
    return b && b->IsActiveAndEnabled() && b->IsInteractable();
}
} // namespace

Autopilot::Autopilot(const Autopilot& o)
    : Engine::ComponentT<Autopilot>(o), WallMargin(o.WallMargin), BodySightRadius(o.BodySightRadius),
      FoodSightRadius(o.FoodSightRadius), AnswerDelay(o.AnswerDelay), LobbyDelay(o.LobbyDelay),
      StickCentre(o.StickCentre), DragShare(o.DragShare), SprintAppetite(o.SprintAppetite),
      MaxSprintAppetite(o.MaxSprintAppetite)
{
}

Autopilot* Autopilot::Install()
{
    static bool bLoopHooked = false;
    if (!bLoopHooked)
    {
        bLoopHooked = true;
        App::AddFrameCallback(
            []
            {
                if (Autopilot* p = Current.Get(); p && p->IsActiveAndEnabled()) p->Drive();
            });
    }
    if (Autopilot* existing = FindObjectOfType<Autopilot>(true)) return existing;
    GameObject* go = GameObject::Create("Autopilot");
    Log::Info("Autopilot is playing the player's worm", go->GetName());
    return go->AddComponent<Autopilot>();
}

void Autopilot::OnCreate()
{
    Current = this;
    PickupMask = Physics2D::LayerMask({"Pickups"});
    BodyMask = Physics2D::LayerMask({"WormBody"});
    SprintAppetite = Random::Range(0.0f, MaxSprintAppetite);
    // Room for a crowded view up front, so that looking never allocates in play.
    Seen.reserve(256);
}

Pawn* Autopilot::PlayerWorm() const
{
    if (!Playground::Exist()) return nullptr;
    const auto& state = Playground::I().TarselState;
    PlayerController* pc = state ? state->PController.Get() : nullptr;
    return pc ? pc->MyPawn.Get() : nullptr;
}

// ---- the brain ----------------------------------------------------------------------------------

Vec2 Autopilot::WallPush(Vec2 Head) const
{
    Vec2 half{120, 120};
    if (Playground::Exist())
        if (const PlaygroundEnvironment* env = Playground::I().Env.Get()) half = env->GetSize() * 0.5f;
    half = half - Vec2{WallHalfThickness, WallHalfThickness};
    auto push = [this](float gap)
    { return gap < WallMargin ? 1.0f - std::max(gap, 0.0f) / WallMargin : 0.0f; };
    return {push(Head.X + half.X) - push(half.X - Head.X), push(Head.Y + half.Y) - push(half.Y - Head.Y)};
}

const PickupItem* Autopilot::PickupOf(Collider2D& Collider)
{
    const uint64_t hash =
        static_cast<uint64_t>(reinterpret_cast<std::uintptr_t>(&Collider)) * 0x9E3779B97F4A7C15ull;
    KnownPickup& k = Known[static_cast<std::size_t>(hash >> 56) % Known.size()];
    // A kept item alive on the same collider is still the first on its object: components are only added
    // after it.
    if (k.Collider == &Collider && k.ColliderId == Collider.InstanceId())
        if (const PickupItem* item = k.Item.Get(); item && !item->bDestroyCalled) return item;
    PickupItem* item = Collider.GetGameObject().GetComponent<PickupItem>();
    if (item)
    {
        k.Collider = &Collider;
        k.ColliderId = Collider.InstanceId();
        k.Item = item;
    }
    return item;
}

Vec2 Autopilot::WantedDirection(const Pawn& Worm)
{
    const Vec2 head = Worm.POS().XY();
    Vec2 heading = Worm.Move ? Worm.Move->CurrentMoveDirection.Normalized() : Vec2{};
    if (heading.IsZero()) heading = {0, 1};
    const Collider2D* own = Worm.Head ? Worm.Head->MyCollider.Get() : nullptr;

    // The best pickup in sight: near, ahead, and a boost before food.
    Vec2 goal{};
    float bestValue = 0;
    Physics2D::OverlapCircle(head, FoodSightRadius, PickupMask, Seen);
    for (Collider2D* c : Seen)
    {
        const Vec2 to = c->WorldCenter() - head;
        const float dist = to.Length();
        if (dist < 1e-3f) continue;
        const float ahead = 0.35f + 0.65f * (0.5f + 0.5f * Vec2::Dot(to / dist, heading));
        // Not even as a boost would it beat the best so far: no need to look at what it is.
        constexpr float BoostWeight = 3.0f;
        if (BoostWeight * ahead / (dist + 1.0f) <= bestValue) continue;
        const PickupItem* item = PickupOf(*c);
        if (!item || item->bPickudUp) continue;
        const float value =
            (item->Type() == PickupItem::EType::POWERUP ? BoostWeight : 1.0f) * ahead / (dist + 1.0f);
        if (value > bestValue)
        {
            bestValue = value;
            goal = to / dist;
        }
    }
    if (goal.IsZero())
    {
        WanderTimer -= Time::DeltaTime();
        if (WanderTimer <= 0 || Wander.IsZero())
        {
            // A new heading now and then, pulled toward the middle of the arena where worms are.
            const Vec2 turned =
                Pelorin::ExtensionMethods::Rotate(heading, static_cast<float>(Random::Range(-50, 51)));
            Wander = (turned + (-head).Normalized() * 0.4f).Normalized();
            WanderTimer = Random::Range(1.5f, 3.0f);
        }
        goal = Wander;
    }

    // Other worms' bodies ahead push the head aside, the nearer the harder.
    Vec2 away{};
    Physics2D::OverlapCircle(head + heading * (BodySightRadius * 0.6f), BodySightRadius, BodyMask, Seen);
    for (Collider2D* c : Seen)
    {
        if (own && Physics2D::IsIgnored(own, c)) continue;
        const Vec2 d = head - c->WorldCenter();
        const float dist = std::max(d.Length(), 0.3f);
        away = away + d / dist * ((BodySightRadius * 1.6f - dist) / BodySightRadius);
    }

    Vec2 dir = goal + away * 2.5f + WallPush(head) * 4.0f;
    if (dir.IsZero()) dir = heading;
    return dir.Normalized();
}

// ---- the stick ----------------------------------------------------------------------------------

void Autopilot::HoldStick(Vec2 Direction)
{
    const Joystick* stick = nullptr;
    const PointerJoystick* pointer = nullptr;
    if (Playground::Exist())
        if (const auto& state = Playground::I().TarselState)
            if (PlayerController* pc = state->PController.Get())
            {
                stick = pc->JInput.Control.Get();
                pointer = pc->JInput.Pointer.Get();
            }
    if (stick && !stick->IsActiveAndEnabled()) stick = nullptr;
    if (!bHolding)
    {
        // The stick takes its centre where the pointer goes down (inside the screen's stick zone when
        // the screen has one); the drag starts next frame.
        const Vec2 screen = Input::ScreenSize();
        StickOrigin = {screen.X * StickCentre.X, screen.Y * StickCentre.Y};
        if (stick)
            if (const auto* zone = stick->GetComponent<RectTransform>())
                StickOrigin = zone->ScreenRect().Center();
        Input::InjectPointer(PointerPhase::Down, StickOrigin);
        bHolding = true;
        HeldFrames = 0;
        return;
    }
    // A press the screen did not take (an overlay was still up) is lifted and tried again.
    if (++HeldFrames > 3 && stick && !stick->IsHeld())
    {
        ReleaseStick();
        return;
    }
    // Within the stick's reach, so a dragging stick never moves its base and the value keeps the angle.
    float reach = 90;
    if (stick && stick->Base)
        reach = stick->Base->ScreenRect().W * 0.5f * stick->HandleRange;
    else if (pointer)
        reach = pointer->RadiusPixels;
    Input::InjectPointer(PointerPhase::Move,
                         StickOrigin + Vec2{Direction.X, -Direction.Y} * (reach * DragShare));
}

void Autopilot::ReleaseStick()
{
    if (!bHolding) return;
    Input::InjectPointer(PointerPhase::Up, StickOrigin);
    bHolding = false;
}

void Autopilot::OnDisable()
{
    ReleaseStick();
    Sprint(false);
}

// ---- sprint -------------------------------------------------------------------------------------

void Autopilot::Sprint(bool bOn)
{
    if (bOn == bSprinting) return;
    bSprinting = bOn;
    Input::InjectKey(Key::Space, bOn);
}

void Autopilot::UpdateSprint()
{
    SprintTimer -= Time::DeltaTime();
    if (SprintTimer > 0) return;
    // Each span of 1..3 s is on with the appetite's probability, so that share of the time sprints.
    SprintTimer = Random::Range(1.0f, 3.0f);
    Sprint(SprintAppetite > 0 && Random::Range(0.0f, 1.0f) < SprintAppetite);
}

// ---- screens ------------------------------------------------------------------------------------

void Autopilot::AnswerScreens()
{
    ScreenCheckTimer -= Time::DeltaTime();
    if (ScreenCheckTimer > 0) return;
    ScreenCheckTimer = ScreenCheckPeriod;

    RevivePanel* revive = nullptr;
    for (RevivePanel* p : FindObjectsOfType<RevivePanel>())
        if (!p->HasAnswered() && !p->IsAdOnScreen()) revive = p;
    UIGameOverPanel* gameOver = nullptr;
    for (UIGameOverPanel* p : FindObjectsOfType<UIGameOverPanel>())
        if (p->OnExitClick && p->IsPanelShown && !p->IsShowingAnim) gameOver = p;
    // A match screen that answers its own game over (it alternates replay and lobby) is left to it.
    if (gameOver && Playground::Exist())
        if (const UIPlayground* ui = Playground::I().PlaygroundUI.Get(); ui && ui->bAutoAnswer)
            gameOver = nullptr;
    if (!revive && !gameOver)
    {
        ScreenUpFor = 0;
        return;
    }
    ScreenUpFor += ScreenCheckPeriod;
    if (ScreenUpFor < AnswerDelay) return;

    if (revive)
    {
        if (Button* pay = revive->PayHardButton.Get(); Usable(pay) && !WardrobeShopper::SavingForASkin())
        {
            Log::Info("Autopilot pays for a revive", GetGameObject().GetName());
            pay->Click();
        }
        else if (Button* ad = revive->AdsButton.Get(); !bUsedAdRevive && Usable(ad))
        {
            Log::Info("Autopilot watches the advertisement for a revive", GetGameObject().GetName());
            bUsedAdRevive = true;
            ad->Click();
        }
        else if (Button* no = revive->NoButton.Get(); Usable(no))
            no->Click();
        else
            revive->OnReviveCancel();
    }
    else if (Button* lobby = gameOver->LobbyButton.Get(); Usable(lobby) && WardrobeShopper::AffordableSkin())
    {
        Log::Info("Autopilot goes to the lobby to buy a skin", GetGameObject().GetName());
        lobby->Click();
    }
    else if (Button* again = gameOver->RestartButton.Get(); Usable(again))
        again->Click();
    else
        gameOver->OnRestartClick();
    ScreenUpFor = 0;
}

// ---- frame --------------------------------------------------------------------------------------

void Autopilot::DriveLobby()
{
    UILobby* lobby = FindObjectOfType<UILobby>();
    // The open wardrobe hides the play button, so the visit goes on before the button is looked at.
    if (lobby && Shopper.Step(*lobby, Time::DeltaTime())) return;
    Button* play = lobby ? lobby->PlayButton.Get() : nullptr;
    if (!Usable(play)) return;
    LobbyUpFor += Time::DeltaTime();
    if (LobbyUpFor < LobbyDelay) return;
    // Ready boxes are opened before the next match (never in the middle of the tap on play).
    if (TapPhase == 0 && LobbyBoxes::AutoplayStep()) return;
    const RectTransform* r = play->GetComponent<RectTransform>();
    if (!r) return;
    const Vec2 at = r->ScreenRect().Center();
    // Down this frame, up the next: a tap the button sees as a click.
    if (TapPhase == 0)
    {
        Log::Info("Autopilot taps play", GetGameObject().GetName());
        Input::InjectPointer(PointerPhase::Down, at);
        TapPhase = 1;
    }
    else if (TapPhase == 1)
    {
        Input::InjectPointer(PointerPhase::Up, at);
        TapPhase = 2;
        SinceTap = 0;
    }
    else if ((SinceTap += Time::DeltaTime()) > RetapSeconds &&
             !(LobbyGameMode::Exist() && LobbyGameMode::I().IsLeaving()))
        TapPhase = 0; // the tap was taken by something above the button (a pop-up, an advertisement)
}

void Autopilot::Drive()
{
    if (!Playground::Exist())
    {
        DriveLobby();
        return;
    }
    Pawn* worm = PlayerWorm();
    const bool running =
        Playground::Exist() && Playground::I().TarselState && Playground::I().TarselState->bRunning;
    if (!worm || !worm->bAlive || !running)
    {
        ReleaseStick();
        Sprint(false);
        if (Playground::Exist() && Playground::I().TarselState) AnswerScreens();
        return;
    }
    ScreenUpFor = 0;
    if (!bSteers) return;
    Steer = WantedDirection(*worm);
    HoldStick(Steer);
    UpdateSprint();
}

} // namespace Tarsel
