// Tweens: values animated over time (positions, scales, colours, UI anchors, fills, anything with a
// getter and a setter), one-shot or looping, alone or in sequences.
//
//     Tweens::Scale(t, 1.5f, 0.35f).SetEase(Ease::OutCirc).OnComplete([this] { Land(); });
//     Tweens::PunchScale(t, {0.2f, 0.2f, 0}, 0.5f, 3, 1.0f).SetUpdate(true);   // unscaled time
//     Sequence s = Tweens::NewSequence();
//     s.Append(Tweens::Scale(t, 1.03f, 0.18f)).Append(Tweens::Scale(t, 1.0f, 0.12f));
//     co_await Tweens::Fade(image, 0.0f, 0.4f);                                 // in a Routine
//
// TIMING. Every running tween advances once per frame in the world's AfterRoutines phase (after
// OnUpdate, routines and delayed calls, before OnLateUpdate). A tween counts its time from the moment
// it is made: one made during a frame first moves on the next frame, one made between frames (tests)
// moves on the next step by that step's time. Start values are read when the tween starts (after
// its delay), so a value set in the same frame before that is the one it starts from.
//
// TARGETS. A tween of a Transform or a component stops silently (no callbacks) once its game object or
// component is destroyed. Kill(complete) and Tweens::KillTarget stop tweens on purpose; with
// complete = true the end value is applied and OnComplete runs first.
//
// HANDLES. Tween is a small value handle to pooled storage; copying it does not copy the tween. A
// handle whose tween finished or was killed reads as inactive; calling setters on it does nothing.
// Setters are meant for the frame the tween is made in. Storage is pooled: running tweens never
// allocate per frame; making one may allocate the first time a pool slot is used and for callbacks.
//
// SEQUENCES own the tweens appended to them: those play on the sequence's clock (their own SetUpdate,
// pause and loops-to-infinity do not apply; a finite loop count and a delay do). Killing a sequence
// kills its tweens. Tweens::KillTarget reaches top-level tweens only.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "engine/core/Curve.h"
#include "engine/math/Math.h"
#include "engine/tween/Ease.h"

namespace Engine
{

class Object;
class Transform;
class Image;
class Text;
class Graphic;
class CanvasGroup;
class RectTransform;
class SpriteRenderer;
class TextMesh;

enum class LoopType : uint8_t
{
    Restart,    ///< each loop starts again from the start value
    Yoyo,       ///< every other loop runs backwards
    Incremental ///< each loop continues from where the last ended (move 10 -> 20, 30, ...)
};

class Tween
{
public:
    Tween() = default;

    /// Named ease; default OutQuad (Linear for sequences). For punch tweens the ease shapes each swing.
    Tween& SetEase(Ease ease);
    /// A keyframed curve as the ease: progress 0..1 in, eased progress out (it may leave 0..1).
    Tween& SetEase(const Curve& curve);
    /// Seconds to wait before starting (start values are read after the wait).
    Tween& SetDelay(float seconds);
    /// Plays `count` times in all (-1 = forever; 0 and 1 both mean once).
    Tween& SetLoops(int count, LoopType type = LoopType::Restart);
    /// true: runs on real time, also while the time scale is 0 (pause menus, pop-ups).
    Tween& SetUpdate(bool unscaledTime);
    /// Ties a getter/setter tween to an object: it stops silently once `target` is destroyed, and
    /// Tweens::KillTarget(target) reaches it.
    Tween& SetTarget(const Object* target);
    Tween& SetTarget(const Transform& target);
    /// Called once when the tween reaches its end (also through Kill(true) or Complete()), not when it
    /// is killed without completing or stopped by a destroyed target.
    Tween& OnComplete(std::function<void()> fn);
    /// Called whenever the tween ends for any reason other than a destroyed target, after OnComplete.
    Tween& OnKill(std::function<void()> fn);
    /// Called every frame after the tween applied its value.
    Tween& OnUpdate(std::function<void()> fn);

    /// Stops the tween. With `complete` the end value is applied and OnComplete runs first.
    void Kill(bool complete = false);
    /// Jumps to the end (all loops of a finite tween; the current loop's end of an endless one) and
    /// completes.
    void Complete() { Kill(true); }
    void Pause();
    void Play();

    /// Still running or waiting (not finished, killed or stopped).
    bool IsActive() const;
    bool IsPlaying() const;
    /// The opposite of IsActive; lets a Routine `co_await` a tween.
    bool Done() const { return !IsActive(); }
    explicit operator bool() const { return IsActive(); }
    /// Length of one loop in seconds (a sequence: its whole length); 0 for an inactive handle.
    float Duration() const;
    /// Seconds played, the delay excluded.
    float Elapsed() const;

    bool operator==(const Tween&) const = default;

    // internal
    uint32_t Index = 0;
    uint32_t Generation = 0;
};

class Sequence : public Tween
{
public:
    Sequence() = default;
    explicit Sequence(Tween t) : Tween(t) {}

    /// Plays `t` after everything added so far.
    Sequence& Append(Tween t);
    /// Plays `t` together with the last appended (or joined) tween.
    Sequence& Join(Tween t);
    /// Plays `t` at `seconds` from the sequence's start.
    Sequence& Insert(float seconds, Tween t);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> fn);
    Sequence& InsertCallback(float seconds, std::function<void()> fn);
};

/// 2D path options. Points are joined by a Catmull-Rom spline that passes through each of them, and the
/// tween moves along it at constant speed (before easing).
struct PathOptions
{
    /// Samples per segment for measuring the path's length (more = steadier speed).
    int Resolution = 10;
    /// Keep Z at its start value (the path lies in the XY plane).
    bool bFlat = true;
};

namespace Tweens
{
// ---- Transforms -------------------------------------------------------------------------------------
Tween Move(Transform& t, Vec3 to, float duration);
Tween LocalMove(Transform& t, Vec3 to, float duration);
Tween Scale(Transform& t, Vec3 to, float duration);
Tween Scale(Transform& t, float to, float duration);
/// To a world angle about Z in degrees, the short way round.
Tween Rotate(Transform& t, float zDegrees, float duration);
/// To a local angle about Z, the short way round.
Tween LocalRotate(Transform& t, float zDegrees, float duration);
/// Turns by `deltaDegrees` about the local Z axis (may pass 360: spins).
Tween RotateBy(Transform& t, float deltaDegrees, float duration);
/// Along `points` in world space, starting from the current position (which is the path's first point).
Tween Path(Transform& t, std::span<const Vec3> points, float duration, PathOptions options = {});
Tween LocalPath(Transform& t, std::span<const Vec3> points, float duration, PathOptions options = {});

/// Punches: swing away from the start value by up to `punch` and settle back exactly on it.
/// `vibrato` is the number of swings (at least 1), each smaller than the one before; `elasticity` 0..1
/// is how far the swings go to the other side (0: never past the start value).
Tween PunchScale(Transform& t, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1.0f);
Tween PunchPosition(Transform& t, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1.0f);
Tween PunchRotation(Transform& t, float punchDegrees, float duration, int vibrato = 10, float elasticity = 1.0f);

// ---- UI and drawing components ------------------------------------------------------------------
Tween AnchorPos(RectTransform& r, Vec2 to, float duration);
Tween SizeDelta(RectTransform& r, Vec2 to, float duration);
/// Alpha only; the colour's other channels are left as they are during the tween.
Tween Fade(Graphic& g, float alpha, float duration);
Tween Fade(CanvasGroup& g, float alpha, float duration);
Tween Fade(SpriteRenderer& r, float alpha, float duration);
Tween Fade(TextMesh& t, float alpha, float duration);
Tween ColorTo(Graphic& g, Color to, float duration);
Tween ColorTo(SpriteRenderer& r, Color to, float duration);
Tween ColorTo(TextMesh& t, Color to, float duration);
Tween FillAmount(Image& image, float to, float duration);

// ---- Anything ------------------------------------------------------------------------------------------
Tween ToFloat(std::function<float()> get, std::function<void(float)> set, float to, float duration);
Tween ToVec2(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 to, float duration);
Tween ToVec3(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 to, float duration);
Tween ToColor(std::function<Color()> get, std::function<void(Color)> set, Color to, float duration);
/// Calls `fn` after `seconds` (a tween with nothing to animate; kill it to cancel).
Tween DelayedCall(float seconds, std::function<void()> fn, bool unscaledTime = false);
Sequence NewSequence();

// ---- Control ---------------------------------------------------------------------------------------------
/// Kills every top-level tween whose target is `target` (the Transform for transform tweens, the
/// component for component tweens, the SetTarget object otherwise). Returns how many.
int KillTarget(const Object* target, bool complete = false);
int KillTarget(const Transform& target, bool complete = false);
int KillAll(bool complete = false);
bool IsTweening(const Object* target);
bool IsTweening(const Transform& target);
/// Tweens running or waiting, sequenced ones included.
int ActiveCount();
/// Pool slots ever made (for tests of reuse).
int PoolCapacity();

// internal: advanced by the world hook; exposed for benchmarks
void Advance(float deltaTime, float unscaledDeltaTime);
} // namespace Tweens

} // namespace Engine
