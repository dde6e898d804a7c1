// Widgets that screens attach to their controls: the press/release scale animation of a button, the
// attention animation that pauses while a button is held, and click / double-click listeners. Each
// needs a raycast target graphic on its object (or a child) to receive the pointer.
#pragma once

#include "engine/Engine.h"
#include "engine/tween/Tween.h"
#include "engine/ui/PointerEvents.h"

namespace Tarsel
{

/// Shrinks a pressed button a little (0.2 s) and, on release, pulses it past its size and back
/// (0.6 / 0.4 of 0.3 s), on real time so it also plays while the game is paused. A pointer that leaves
/// the pressed button brings it back to its rest scale in 0.1 s, and the release then plays no pulse.
class ButtonAnimation : public Engine::ComponentT<ButtonAnimation>,
                        public Engine::IPointerDownHandler,
                        public Engine::IPointerUpHandler,
                        public Engine::IPointerExitHandler
{
public:
    ButtonAnimation() { bReceivesUpdate = false; }
    ButtonAnimation(const ButtonAnimation& o)
        : Engine::ComponentT<ButtonAnimation>(o), pressScalePerc(o.pressScalePerc),
          pressDurationSec(o.pressDurationSec), releaseScalePerc(o.releaseScalePerc),
          releaseDurationSec(o.releaseDurationSec), bSetStartScale(o.bSetStartScale),
          startScale(o.startScale), transformToScale(o.transformToScale), isScaleUp(o.isScaleUp)
    {
    }

    float pressScalePerc = 0.95f;
    float pressDurationSec = 0.2f;
    float releaseScalePerc = 1.03f;
    float releaseDurationSec = 0.3f;
    /// Rest at startScale instead of the scale the object has when created.
    bool bSetStartScale = false;
    Engine::Vec3 startScale = Engine::Vec3::One();
    /// The object scaled; its own object when unset.
    Engine::Ref<Engine::GameObject> transformToScale;
    /// Pulse on release (false: stay pressed-in until the next tween).
    bool isScaleUp = true;

    Engine::Vec3 RestScale() const { return _startScale; }
    void SetStartScale(Engine::Vec3 Scale) { _startScale = Scale; }
    bool IsDown() const { return _isDown; }
    bool IsTweening() const { return _isTweeningInProgress; }

    void OnCreate() override;
    void OnDestroy() override;
    void OnPointerDown(Engine::PointerEventData& e) override;
    void OnPointerUp(Engine::PointerEventData& e) override;
    void OnPointerExit(Engine::PointerEventData& e) override;

protected:
    virtual void PointerDown();
    virtual void PointerUp();
    void RunDownAnimation(Engine::Vec3 Target);
    void RunUpAnimation(bool bScaleUp, Engine::Vec3 Rest);

private:
    Engine::Transform& Target() const;
    void Track(Engine::Tween T);
    Engine::Vec3 _startScale = Engine::Vec3::One();
    Engine::Tween _currentTween;
    bool _isDown = false;
    bool _isTweeningInProgress = false;
};

/// Keeps an attention animation (any component, e.g. a looping pulse) running on a button until the
/// player has used it: pressing pauses it, releasing resumes it after the button's release pulse.
class NeedClickButton : public Engine::ComponentT<NeedClickButton>,
                        public Engine::IPointerDownHandler,
                        public Engine::IPointerUpHandler
{
public:
    NeedClickButton() { bReceivesUpdate = false; }
    NeedClickButton(const NeedClickButton& o)
        : Engine::ComponentT<NeedClickButton>(o), ButtonAnimator(o.ButtonAnimator),
          ButtonAnimation(o.ButtonAnimation), bIsOn(o.bIsOn)
    {
    }

    /// The attention animation, enabled while it should play.
    Engine::Ref<Engine::Component> ButtonAnimator;
    Engine::Ref<Tarsel::ButtonAnimation> ButtonAnimation;
    bool bIsOn = true;

    void TurnOn();
    void TurnOffForever();

    void OnPointerDown(Engine::PointerEventData& e) override;
    void OnPointerUp(Engine::PointerEventData& e) override;
};

/// An attention pulse: while enabled its object swells to Scale and back, over and over (real time).
/// Disabling it stops the pulse at the object's rest scale.
class UIPulse : public Engine::ComponentT<UIPulse>
{
public:
    UIPulse() { bReceivesUpdate = false; }
    UIPulse(const UIPulse& o) : Engine::ComponentT<UIPulse>(o), Scale(o.Scale), HalfPeriod(o.HalfPeriod) {}

    float Scale = 1.04f;
    float HalfPeriod = 0.7f;

    void OnEnable() override;
    void OnDisable() override;

private:
    Engine::Tween Pulse;
    Engine::Vec3 Rest = Engine::Vec3::One();
};

/// Raises EventOnClick for every click on its object.
class ClickListener : public Engine::ComponentT<ClickListener>, public Engine::IPointerClickHandler
{
public:
    ClickListener() { bReceivesUpdate = false; }
    ClickListener(const ClickListener& o) : Engine::ComponentT<ClickListener>(o) {}

    Engine::Event<> EventOnClick;

    void OnPointerClick(Engine::PointerEventData& e) override;
};

/// Raises EventDoubleClick for two clicks less than ClickDelay apart. The click count is not cleared
/// when the delay runs out, so after one click any two quick clicks raise it.
class DoubleClickListener : public Engine::ComponentT<DoubleClickListener>,
                            public Engine::IPointerClickHandler
{
public:
    DoubleClickListener() = default;
    DoubleClickListener(const DoubleClickListener& o)
        : Engine::ComponentT<DoubleClickListener>(o), ClickDelay(o.ClickDelay)
    {
    }

    Engine::Event<> EventDoubleClick;
    float ClickDelay = 0.5f;
    float ClickDelayRemained = 0;
    int ClickCount = 0;

    void OnUpdate() override;
    void OnPointerClick(Engine::PointerEventData& e) override;
    /// One click, as the pointer gives it.
    void Click();
};

} // namespace Tarsel
