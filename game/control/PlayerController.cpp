/*
 * Steers a worm from player input and passes its new effects on to the match UI. The joystick is
 * looked up once at creation and read again on each direction request. The effect subscription
 * follows the worm's life: on at start and revive, off at the end of play. The length coefficient
 * is shared by all controllers through one static source.
 */
#include "game/control/PlayerController.h"

#include <algorithm>

#include "engine/math/Math.h"
#include "game/match/Playground.h"
#include "game/pickups/Effects.h"
#include "game/ui/UIPlayground.h"
#include "game/worm/Pawn.h"
#include "game/worm/WormPointsSO.h"

namespace Tarsel
{
using namespace Engine;

void PlayerController::OnCreate()
{
    JInput = PlayerInput::FindJoystick();
    if (!PlayerInput::HasJoystick(JInput))
        Log::Error("Unable to find Jpystic for Player Controller!", GetGameObject().GetName());
}

void PlayerController::BeginPlay(Pawn* MyWormToSet)
{
    PawnController::BeginPlay(MyWormToSet);
    SubscribeEffects(true);
}

void PlayerController::Revive(Vec3 RevivePos)
{
    PawnController::Revive(RevivePos);
    SubscribeEffects(true);
}

void PlayerController::EndPlay(int LeaveScore)
{
    PawnController::EndPlay(LeaveScore);
    SubscribeEffects(false);
    if (Playground::Exist())
        if (UIPlayground* ui = Playground::I().PlaygroundUI.Get()) ui->OnPlayerEndPlay();
}

namespace
{
std::function<float()>& LengthCoefficientSource()
{
    // Built on first use, so a source can be installed before any controller exists.
    static std::function<float()> source;
    return source;
}
} // namespace

void PlayerController::SetLengthCoefficientSource(std::function<float()> Source)
{
    LengthCoefficientSource() = std::move(Source);
}

float PlayerController::InitialSizeCoef()
{
    // The lobby's length offer raises it through the application root's profile; an arena started
    // on its own plays at the configured length.
    const auto& source = LengthCoefficientSource();
    return source ? source() : 1.0f;
}

int PlayerController::GetInitialSize()
{
    const double size = static_cast<double>(PawnController::GetInitialSize()) * InitialSizeCoef();
    // The coefficient may come from stored data: a worm is never longer than the curves allow.
    if (!(size >= 1.0)) return 1;
    // The cap comes before the cast, so a huge coefficient cannot overflow int. Halves go to the
    // even side: 2.5 gives 2, 3.5 gives 4.
    return static_cast<int>(
        Mathf::RoundHalfEven(std::min(size, static_cast<double>(WormPointsSO::MaxLength))));
}

Vec2 PlayerController::GetMoveDirection()
{
    Vec2 dir{};
    if (PlayerInput::HasJoystick(JInput)) dir = PlayerInput::JoystickAxes(JInput).Normalized();
    // The keys are read only when the joystick gives zero, so a deflected stick wins over held
    // keys.
    if (dir.IsZero()) dir = GetKeyboardInput();
    return dir;
}

Vec2 PlayerController::GetKeyboardInput() const
{
    Vec2 v{};
    if (PlayerInput::KeyHeld('A')) v.X -= 1;
    if (PlayerInput::KeyHeld('D')) v.X += 1;
    if (PlayerInput::KeyHeld('W')) v.Y += 1;
    if (PlayerInput::KeyHeld('S')) v.Y -= 1;
    return v;
}

void PlayerController::Effects_EventOnNewEffect(Pawn*, EffectBase* Effect)
{
    if (Playground::Exist())
        if (UIPlayground* ui = Playground::I().PlaygroundUI.Get()) ui->OnNewPlayerEffect(Effect);
}

void PlayerController::SubscribeEffects(bool bOn)
{
    Pawn* p = MyPawn.Get();
    EffectsController* fx = p ? p->Effects.Get() : nullptr;
    if (!fx) return;
    // Removing first keeps a single subscription when a revive follows a start; otherwise one
    // effect would reach the UI twice.
    fx->EventOnNewEffect.Remove(this, &PlayerController::Effects_EventOnNewEffect);
    if (bOn) fx->EventOnNewEffect.Add(this, &PlayerController::Effects_EventOnNewEffect);
}

} // namespace Tarsel
