#include "game/ui/widgets/ButtonWidgets.h"

namespace Tarsel
{
using namespace Engine;

// ---- ButtonAnimation ----------------------------------------------------------------------------

Transform& ButtonAnimation::Target() const
{
    GameObject* go = transformToScale.Get();
    return go ? go->GetTransform() : GetTransform();
}

void ButtonAnimation::OnCreate()
{
    if (!transformToScale) transformToScale = &GetGameObject();
    _startScale = bSetStartScale ? startScale : Target().LocalScale();
}

void ButtonAnimation::OnDestroy()
{
    _currentTween.Kill();
}

void ButtonAnimation::Track(Tween T)
{
    _currentTween = T;
    _isTweeningInProgress = true;
    T.OnKill(
        [self = Ref<ButtonAnimation>(this), T]
        {
            ButtonAnimation* a = self.Get();
            if (!a || !(a->_currentTween == T)) return;
            a->_currentTween = Tween{};
            a->_isTweeningInProgress = false;
        });
}

void ButtonAnimation::OnPointerDown(PointerEventData&)
{
    _isDown = true;
    PointerDown();
}

void ButtonAnimation::OnPointerUp(PointerEventData&)
{
    if (!_isDown) return;
    _isDown = false;
    PointerUp();
}

void ButtonAnimation::OnPointerExit(PointerEventData& e)
{
    if (!_isDown || e.bDragging) return;
    if ((Target().LocalScale() - _startScale).SqrLength() < ZeroSqrLength) return;
    _isDown = false;
    _currentTween.Kill();
    Track(Tweens::Scale(Target(), _startScale, 0.1f).SetUpdate(true));
}

void ButtonAnimation::PointerDown()
{
    RunDownAnimation(_startScale * pressScalePerc);
}

void ButtonAnimation::PointerUp()
{
    RunUpAnimation(isScaleUp, _startScale);
}

void ButtonAnimation::RunDownAnimation(Vec3 TargetScale)
{
    _currentTween.Kill();
    Track(Tweens::Scale(Target(), TargetScale, pressDurationSec).SetUpdate(true));
}

void ButtonAnimation::RunUpAnimation(bool bScaleUp, Vec3 Rest)
{
    _currentTween.Kill();
    if (!bScaleUp) return;
    Sequence s = Tweens::NewSequence();
    s.Append(Tweens::Scale(Target(), Rest * releaseScalePerc, 0.6f * releaseDurationSec))
        .Append(Tweens::Scale(Target(), Rest, 0.4f * releaseDurationSec));
    s.SetUpdate(true);
    Track(s);
}

// ---- NeedClickButton ----------------------------------------------------------------------------

void NeedClickButton::TurnOn()
{
    bIsOn = true;
    if (Component* a = ButtonAnimator.Get()) a->SetEnabled(true);
}

void NeedClickButton::TurnOffForever()
{
    bIsOn = false;
    StopAllRoutines();
    CancelInvoke("Resume");
    if (Component* a = ButtonAnimator.Get()) a->SetEnabled(false);
}

void NeedClickButton::OnPointerDown(PointerEventData&)
{
    if (!bIsOn) return;
    CancelInvoke("Resume");
    if (Component* a = ButtonAnimator.Get()) a->SetEnabled(false);
}

void NeedClickButton::OnPointerUp(PointerEventData&)
{
    if (!bIsOn) return;
    const float wait = ButtonAnimation ? ButtonAnimation->releaseDurationSec : 0.0f;
    Invoke("Resume", wait,
           [self = Ref<NeedClickButton>(this)]
           {
               NeedClickButton* n = self.Get();
               if (!n || !n->bIsOn) return;
               if (Component* a = n->ButtonAnimator.Get()) a->SetEnabled(true);
           });
}

// ---- UIPulse ------------------------------------------------------------------------------------

void UIPulse::OnEnable()
{
    Transform& t = GetTransform();
    Rest = t.LocalScale();
    Pulse = Tweens::Scale(t, Rest * Scale, HalfPeriod)
                .SetEase(Ease::InOutSine)
                .SetLoops(-1, LoopType::Yoyo)
                .SetUpdate(true);
}

void UIPulse::OnDisable()
{
    Pulse.Kill();
    GetTransform().SetLocalScale(Rest);
}

// ---- listeners ----------------------------------------------------------------------------------

void ClickListener::OnPointerClick(PointerEventData&)
{
    EventOnClick.Raise();
}

void DoubleClickListener::OnUpdate()
{
    if (ClickDelayRemained > 0) ClickDelayRemained -= Time::DeltaTime();
}

void DoubleClickListener::OnPointerClick(PointerEventData&)
{
    Click();
}

void DoubleClickListener::Click()
{
    ++ClickCount;
    if (ClickCount > 1 && ClickDelayRemained > 0)
    {
        EventDoubleClick.Raise();
        ClickDelayRemained = -1;
        ClickCount = 0;
    }
    else
        ClickDelayRemained = ClickDelay;
}

} // namespace Tarsel
