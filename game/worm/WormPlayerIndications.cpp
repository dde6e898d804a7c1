/*
 * Shows the player's steering arrow and turns score changes into flying popups. The worm's score
 * event reaches the effect, which shows a loss at once and sums gains that come too close
 * together. Each popup is a pooled object: Show resets its playing state, then OnUpdate advances
 * Elapsed and Apply derives position, size and tint from it. The effect's BeginPlay has to run
 * first, since it makes the subscription that OnDestroy takes back.
 */
#include "game/worm/WormPlayerIndications.h"

#include <charconv>
#include <cmath>

#include "framework/pool/TheObjectPool.h"
#include "game/worm/Move2D.h"
#include "game/worm/Pawn.h"

namespace Tarsel
{
using namespace Engine;

// ---- WormPlayerIndications ----------------------------------------------------------------------

void WormPlayerIndications::BeginPlay(bool bPlayer, Pawn* Worm)
{
    if (bPlayer)
    {
        if (PlayerDeltaScoreEffect* fx = PDeltaScore.Get()) fx->BeginPlay(Worm);
        return;
    }
    Engine::Destroy(&GetGameObject());
}

void WormPlayerIndications::OnUpdate()
{
    GameObject* arrow = MoveArrow.Get();
    Move2D* move = Move.Get();
    if (!arrow || !move) return;
    const bool steering = !move->CurrentDirection.IsZero();
    if (steering) GetTransform().SetRotation(Quat::FromZ(move->InputDirAngle));
    // Runs every frame but switches the arrow only on a change. When steering stops, the last
    // rotation stays.
    if (arrow->ActiveSelf() != steering) arrow->SetActive(steering);
}

// ---- PlayerDeltaScoreEffect ---------------------------------------------------------------------

namespace
{
constexpr std::string_view DelayedShowName = "DelayedShow";
}

void PlayerDeltaScoreEffect::BeginPlay(Pawn* MyWormToSet)
{
    MyWorm = MyWormToSet;
    if (Pawn* w = MyWorm.Get())
        w->EventOnScoreChange.Add(this, &PlayerDeltaScoreEffect::MyWorm_EventOnScoreChange);
}

void PlayerDeltaScoreEffect::OnDestroy()
{
    // The handler is bound to this object, so it must leave the worm's event before the object
    // goes. If the worm went first, there is nothing to detach from.
    if (Pawn* w = MyWorm.Get())
        w->EventOnScoreChange.Remove(this, &PlayerDeltaScoreEffect::MyWorm_EventOnScoreChange);
}

void PlayerDeltaScoreEffect::MyWorm_EventOnScoreChange(Pawn* Who, int, int, int DeltaScore)
{
    if (Who && Who->ID == 0) AddDeltaScore(DeltaScore);
}

void PlayerDeltaScoreEffect::AddDeltaScore(int DeltaScore)
{
    // A loss touches neither the running sum nor the gain timer, so gains still waiting are shown
    // later, undiminished.
    if (DeltaScore <= 0)
    {
        ShowByNumber(DeltaScore);
        return;
    }
    LastDeltaScore += DeltaScore;
    const float now = static_cast<float>(Time::TimeSinceSceneLoad());
    // With DelayBetween 0.2 and the last gain popup at 10.0, gains of 5 at 10.1 and 3 at 10.15 are
    // held and DelayedShow prints "+8". If another 2 arrives at 10.25 before that call, this
    // branch cancels it and shows "+10" at once.
    if (now - LastShownDeltaEffect > DelayBetween)
    {
        CancelInvoke(DelayedShowName);
        if (LastDeltaScore != 0)
        {
            ShowByNumber(LastDeltaScore);
            LastDeltaScore = 0;
            LastShownDeltaEffect = now;
        }
    }
    else
        Invoke(DelayedShowName, DelayBetween, [this] { DelayedShow(); });
}

void PlayerDeltaScoreEffect::DelayedShow()
{
    // The sum may already have been shown. Without this check a zero would reach Show, which draws
    // it as a loss.
    if (LastDeltaScore == 0) return;
    ShowByNumber(LastDeltaScore);
    LastDeltaScore = 0;
    LastShownDeltaEffect = static_cast<float>(Time::TimeSinceSceneLoad());
}

void PlayerDeltaScoreEffect::ShowByNumber(int Number)
{
    GameObject* go =
        Pelorin::TheObjectPool::Get("DeltaScoreVisual", GetTransform().Position(), Quat::Identity(), true);
    // When the pool gives nothing, the popup is dropped and the direction is not used up; the
    // callers clear their sum all the same.
    if (!go) return;
    if (auto* visual = go->GetComponent<DeltaScoreVisual>())
        visual->Show(static_cast<float>(Number), DirectionIndex);
    ++DirectionIndex;
}

// ---- DeltaScoreVisual ---------------------------------------------------------------------------

namespace
{
float OutQuad(float t)
{
    return 1.0f - (1.0f - t) * (1.0f - t);
}
float InCubic(float t)
{
    return t * t * t;
}

std::string ShortestDecimal(float v)
{
    // The ints that ShowByNumber passes need at most ten digits, well within this buffer. to_chars
    // writes no terminator, so the string ends at res.ptr.
    char buf[32];
    // Fixed notation: a gain of 100000 reads "100000", never "1e+05".
    auto res = std::to_chars(buf, buf + sizeof(buf), v, std::chars_format::fixed);
    return std::string(buf, res.ptr);
}
} // namespace

Vec2 DeltaScoreVisual::Direction(int Index) const
{
    const int n = DIR_AMOUNT > 0 ? DIR_AMOUNT : 1;
    int k = Index % n;
    // The remainder keeps the sign of Index: with 8 directions, -1 stays -1 and becomes 7 here,
    // which is 315 degrees, up and to the left.
    if (k < 0) k += n;
    const float a = static_cast<float>(k) * 360.0f / static_cast<float>(n) * Deg2Rad;
    // Sine goes to x and cosine to y, so 0 degrees points up; index 2 of 8 is 90 degrees and
    // points right.
    return {std::sin(a), std::cos(a)};
}

void DeltaScoreVisual::Show(float Delta, int Index)
{
    GameObject* tween = TweenTransform.Get();
    TextMesh* label = Label.Get();
    // Offsets below are in this scaled space: a Radius of 140 comes out as 2.1 units in the
    // parent's space.
    GetTransform().SetLocalScale({0.015f, 0.015f, 0.015f});
    Dir = Direction(Index);
    bGain = Delta > 0;
    Elapsed = 0;
    bPlaying = true;
    if (!GetGameObject().ActiveSelf()) GetGameObject().SetActive(true);
    if (label)
    {
        label->Text = bGain ? "+" + ShortestDecimal(Delta) : "-";
        label->Style.Tint = bGain ? GreenColor : RedColor;
        label->Style.Size = bGain ? 44.0f : 72.0f;
    }
    StartOffset = bGain ? IncStartOffset : DmgStartOffset;
    if (tween)
    {
        // A gain grows from nothing and a loss shrinks from full size. The start pose is set here
        // because Apply first runs at the next OnUpdate.
        const float s = bGain ? 0.0f : 1.0f;
        tween->GetTransform().SetLocalScale({s, s, s});
        tween->GetTransform().SetLocalPosition({0, StartOffset, 0});
    }
}

void DeltaScoreVisual::OnUpdate()
{
    if (!bPlaying) return;
    Elapsed += Time::DeltaTime();
    Apply();
}

void DeltaScoreVisual::Apply()
{
    GameObject* tween = TweenTransform.Get();
    TextMesh* label = Label.Get();
    const Vec3 start{0, StartOffset, 0};
    const Vec3 end{Dir.X * Radius, Dir.Y * Radius, 0};
    if (bGain)
    {
        const float t = Duration > 0 ? Mathf::Clamp01(Elapsed / Duration) : 1.0f;
        const float s = DmgScaleCurve.Evaluate(t);
        if (tween)
        {
            tween->GetTransform().SetLocalScale({s, s, s});
            tween->GetTransform().SetLocalPosition(Vec3::Lerp(start, end, OutQuad(t)));
        }
        // The fade starts after the flight and lasts half as long. With Duration 0.8, the text is
        // at half its alpha at 1.0 s and playing ends at 1.2 s.
        const float fadeTime = Duration * 0.5f;
        const float f = fadeTime > 0 ? Mathf::Clamp01((Elapsed - Duration) / fadeTime) : 1.0f;
        if (label) label->Style.Tint = GreenColor.WithAlpha(GreenColor.A * (1.0f - f));
        if (Elapsed >= Duration + fadeTime) bPlaying = false;
    }
    else
    {
        const float t = DmgDuration > 0 ? Mathf::Clamp01(Elapsed / DmgDuration) : 1.0f;
        const float s = 1.0f - ScaleCurve.Evaluate(t);
        if (tween)
        {
            tween->GetTransform().SetLocalScale({s, s, s});
            tween->GetTransform().SetLocalPosition(Vec3::Lerp(start, end, OutQuad(t)));
        }
        // A loss fades during its flight, slowly at first: halfway through, InCubic gives 0.125,
        // so 87.5% of the alpha is left.
        if (label) label->Style.Tint = RedColor.WithAlpha(RedColor.A * (1.0f - InCubic(t)));
        if (Elapsed >= DmgDuration) bPlaying = false;
    }
}

void DeltaScoreVisual::OnDisable()
{
    bPlaying = false;
    // Zero size keeps a reused popup from flashing its old text before Show sets it up again.
    if (GameObject* tween = TweenTransform.Get()) tween->GetTransform().SetLocalScale({0, 0, 0});
}

} // namespace Tarsel
