#include "game/control/PlayerInput.h"

#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Selectable.h"
#include "framework/ui/Panel.h"
#include "game/services/ads/UIAdCard.h"
#include "game/services/review/UIReviewPrompt.h"
#include "game/ui/RevivePanel.h"
#include "game/ui/UIGameOverPanel.h"

namespace Tarsel
{
using namespace Engine;

void PointerJoystick::OnUpdate()
{
    // Pointer actions are read in order by serial, so a press is anchored where it happened even
    // when it moved within the same frame.
    Vec2 current = LastPosition;
    for (const PointerEvent& e : Input::PointerEvents())
    {
        if (e.Serial <= LastSerial) continue;
        LastSerial = e.Serial;
        if (e.Phase == PointerPhase::Down && !bHeld)
        {
            bHeld = true;
            PointerId = e.PointerId;
            Origin = current = e.Position;
        }
        else if (bHeld && e.PointerId == PointerId)
        {
            current = e.Position;
            if (e.Phase == PointerPhase::Up) bHeld = false;
        }
    }
    if (bHeld && PointerId == Input::MousePointerId) current = Input::MousePosition();
    if (!bHeld)
    {
        Value = {};
        return;
    }
    LastPosition = current;
    Vec2 drag = current - Origin;
    drag.Y = -drag.Y; // screen Y grows downwards
    const float len = drag.Length();
    if (len < DeadZonePixels || RadiusPixels <= 0)
    {
        Value = {};
        return;
    }
    if (len > RadiusPixels) drag = drag * (RadiusPixels / len);
    Value = drag / RadiusPixels;
}

void PointerJoystick::OnDisable()
{
    bHeld = false;
    Value = {};
}

namespace
{
/// The button when a tap could press it now: shown, interactable, and under no group that lets taps
/// through (a panel's content while it animates).
Button* Tappable(Button* b)
{
    if (!b || !b->IsActiveAndEnabled() || !b->IsInteractable()) return nullptr;
    for (const Transform* t = &b->GetTransform(); t; t = t->Parent())
    {
        const CanvasGroup* g = t->GetGameObject().GetComponent<CanvasGroup>();
        if (!g || !g->Enabled()) continue;
        if (!g->bBlocksRaycasts) return nullptr;
        if (g->bIgnoreParentGroups) break;
    }
    return b;
}

/// The screen-wide cards over every scene: the advertisement card, then the review prompt. True when
/// one is open (whether or not its button could be pressed yet).
bool AnswerOverlays()
{
    if (UIAdCard* card = FindObjectOfType<UIAdCard>(); card && card->IsOpen())
    {
        if (Button* close = Tappable(card->CloseButton.Get())) close->Click();
        return true;
    }
    if (UIReviewPrompt* prompt = FindObjectOfType<UIReviewPrompt>(); prompt && prompt->IsOpen())
    {
        if (Button* later = Tappable(prompt->LaterButton.Get())) later->Click();
        return true;
    }
    return false;
}
} // namespace

bool LobbyEscapeKey::AnswerTopPanel()
{
    if (AnswerOverlays()) return true;
    Pelorin::Panel* top = nullptr;
    for (Pelorin::Panel* p : FindObjectsOfType<Pelorin::Panel>())
        if (p->IsOpenToPlayer() && (!top || p->ShowOrder > top->ShowOrder)) top = p;
    if (!top) return false;
    if (Button* back = Tappable(top->GetBackButton())) back->Click();
    return true;
}

void LobbyEscapeKey::OnUpdate()
{
    // The field ends its own edit on Escape, before or after this runs in the frame.
    const InputField* field = NameField.Get();
    const bool editing = field && field->IsFocused();
    const bool wasEditing = bEditedLastFrame;
    bEditedLastFrame = editing;
    if (editing || wasEditing) return;
    if (Input::GetKeyDown(Key::Escape)) AnswerTopPanel();
}

bool EscapeKey::AnswerOpenPopup()
{
    auto usable = [](Button* b) { return b && b->IsActiveAndEnabled() && b->IsInteractable() ? b : nullptr; };
    if (AnswerOverlays()) return true;
    for (RevivePanel* p : FindObjectsOfType<RevivePanel>())
    {
        if (p->HasAnswered() || p->IsAdOnScreen() || !p->IsPanelShown || p->IsShowingAnim) continue;
        if (Button* no = usable(p->NoButton.Get()))
            no->Click();
        else
            p->OnReviveCancel();
        return true;
    }
    for (UIGameOverPanel* p : FindObjectsOfType<UIGameOverPanel>())
    {
        if (!p->OnExitClick || !p->IsPanelShown || p->IsShowingAnim) continue;
        if (Button* back = usable(p->LobbyButton.Get()))
            back->Click();
        else
            p->OnCloseClick();
        return true;
    }
    return false;
}

void EscapeKey::OnUpdate()
{
    if (Input::GetKeyDown(Key::Escape)) AnswerOpenPopup();
}

namespace PlayerInput
{
JoystickRef FindJoystick()
{
    JoystickRef r;
    r.Control = FindObjectOfType<Engine::Joystick>(true);
    if (!r.Control) r.Pointer = FindObjectOfType<PointerJoystick>(true);
    return r;
}
bool HasJoystick(const JoystickRef& Joystick)
{
    return static_cast<bool>(Joystick);
}
Vec2 JoystickAxes(const JoystickRef& Joystick)
{
    if (const Engine::Joystick* j = Joystick.Control.Get()) return j->Direction();
    if (const PointerJoystick* p = Joystick.Pointer.Get()) return p->Axes();
    return {};
}
bool KeyHeld(char K)
{
    if (K < 'A' || K > 'Z') return false;
    return Input::GetKey(static_cast<Key>(static_cast<int>(Key::A) + (K - 'A')));
}
} // namespace PlayerInput

} // namespace Tarsel
