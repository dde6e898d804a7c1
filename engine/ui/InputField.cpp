/*
 * Edits one line of UTF-8 text, with selection deciding focus. A click selects the field, OnSelect
 * focuses it, and OnUpdateSelected then applies the queued edits; losing the selection ends the
 * edit. Changes to the text go through Changed or Display, which copy it to the Text component and
 * toggle the placeholder. Caret counts code points, stays between 0 and the text's length, and is
 * turned into a byte offset before the string is cut.
 */
#include "engine/ui/InputField.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/EventSystem.h"

namespace Engine
{

namespace Utf8
{
int Length(std::string_view s)
{
    int n = 0;
    for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

size_t Offset(std::string_view s, int index)
{
    if (index <= 0) return 0;
    int seen = 0;
    for (size_t i = 0; i < s.size(); ++i)
    {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
        if (seen == index) return i;
        ++seen;
    }
    return s.size();
}

std::string_view Prefix(std::string_view s, int count) { return s.substr(0, Offset(s, count)); }
} // namespace Utf8

namespace
{
/// Typed text without control characters (a single-line field keeps no line breaks or tabs).
std::string Printable(std::string_view in)
{
    std::string out;
    out.reserve(in.size());
    for (char c : in)
    {
        // Without the cast, a signed char would make the bytes of é negative, below 0x20, and they
        // would be dropped.
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) continue;
        out.push_back(c);
    }
    return out;
}
} // namespace

// Copies the text and settings but not the caret, focus or edit state, so a copy starts unfocused.
InputField::InputField(const InputField& o)
    : ComponentT<InputField, Selectable>(o), TextComponent(o.TextComponent), Placeholder(o.Placeholder),
      CharacterLimit(o.CharacterLimit), CaretColor(o.CaretColor), CaretBlinkRate(o.CaretBlinkRate), Value(o.Value)
{
}

void InputField::SetText(std::string_view text)
{
    std::string_view cut = CharacterLimit > 0 ? Utf8::Prefix(text, CharacterLimit) : text;
    if (cut == Value) return;
    Value.assign(cut.data(), cut.size());
    Caret = std::min(Caret, Utf8::Length(Value));
    Changed();
}

void InputField::SetTextWithoutNotify(std::string_view text)
{
    std::string_view cut = CharacterLimit > 0 ? Utf8::Prefix(text, CharacterLimit) : text;
    Value.assign(cut.data(), cut.size());
    Caret = std::min(Caret, Utf8::Length(Value));
    Display();
}

// Restarts the blink so that the caret shows right after a change, and updates the display before
// handlers run.
void InputField::Changed()
{
    BlinkStart = Time::UnscaledTimeSinceStart();
    Display();
    EventOnValueChanged.Raise(Value);
}

void InputField::Display()
{
    if (Text* t = TextComponent.Get())
    {
        t->Value = Value;
        t->CaretIndex = bFocused ? Caret : -1;
        t->CaretColor = CaretColor;
        if (!bFocused) t->bCaretVisible = false;
    }
    if (Graphic* p = Placeholder.Get()) p->SetEnabled(Value.empty());
}

// Focuses through the selection, which leads to OnSelect. Focus is called directly for a field
// that is already selected but was not interactable at that time and so did not take focus.
void InputField::ActivateInputField()
{
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    if (EventSystem::CurrentSelected() != &GetGameObject()) EventSystem::SetSelected(&GetGameObject());
    else Focus();
}

void InputField::DeactivateInputField()
{
    if (EventSystem::CurrentSelected() == &GetGameObject()) EventSystem::SetSelected(nullptr);
    else if (bFocused) EndEdit();
}

// Returns early when focused so that a second click does not overwrite EditStart, the text Escape
// restores.
void InputField::Focus()
{
    if (bFocused || !IsInteractable()) return;
    bFocused = true;
    EditStart = Value;
    Caret = Utf8::Length(Value);
    // Keys typed before the field took focus are not part of the edit.
    LastSerial = Input::LastSerial();
    BlinkStart = Time::UnscaledTimeSinceStart();
    Input::SetTextInputActive(true);
    Display();
}

// Clears bFocused before raising the event, so a nested or repeated call, as in OnDisable, does
// nothing.
void InputField::EndEdit()
{
    if (!bFocused) return;
    bFocused = false;
    Input::SetTextInputActive(false);
    Display();
    EventOnEndEdit.Raise(Value);
}

void InputField::OnPointerClick(PointerEventData&) { ActivateInputField(); }
void InputField::OnSelect() { Focus(); }
void InputField::OnDeselect() { EndEdit(); }

void InputField::OnUpdateSelected()
{
    if (!bFocused) return;
    Ref<InputField> self(this);
    for (size_t i = 0; i < Input::TextEdits().size(); ++i)
    {
        const TextEditEvent e = Input::TextEdits()[i];
        // Serials mark what was already handled, so an edit is applied once.
        if (e.Serial <= LastSerial) continue;
        LastSerial = e.Serial;
        const int len = Utf8::Length(Value);
        switch (e.Pressed)
        {
        case Key::None:
        {
            std::string add = Printable(Input::TextOf(e));
            if (CharacterLimit > 0)
            {
                // With a limit of 10 and 8 code points held, 5 typed ones are cut to 2, on a code
                // point boundary.
                const int room = CharacterLimit - len;
                if (room <= 0) break;
                add.resize(Utf8::Offset(add, room));
            }
            if (add.empty()) break;
            Value.insert(Utf8::Offset(Value, Caret), add);
            Caret += Utf8::Length(add);
            Changed();
            break;
        }
        case Key::Backspace:
            if (Caret > 0)
            {
                // For "né" with the caret at 2, bytes 1 and 2 go, since é takes two bytes.
                const size_t from = Utf8::Offset(Value, Caret - 1), to = Utf8::Offset(Value, Caret);
                Value.erase(from, to - from);
                --Caret;
                Changed();
            }
            break;
        case Key::Delete:
            if (Caret < len)
            {
                const size_t from = Utf8::Offset(Value, Caret), to = Utf8::Offset(Value, Caret + 1);
                Value.erase(from, to - from);
                Changed();
            }
            break;
        case Key::Left: Caret = std::max(0, Caret - 1), BlinkStart = Time::UnscaledTimeSinceStart(); break;
        case Key::Right: Caret = std::min(len, Caret + 1), BlinkStart = Time::UnscaledTimeSinceStart(); break;
        case Key::Home: Caret = 0; break;
        case Key::End: Caret = len; break;
        case Key::Escape:
            if (Value != EditStart)
            {
                Value = EditStart;
                Caret = Utf8::Length(Value);
                Changed();
            }
            DeactivateInputField();
            return;
        case Key::Enter: DeactivateInputField(); return;
        default: break;
        }
        // Changed runs handlers that may have destroyed the field or ended the edit; `self` is
        // tested first because bFocused cannot be read on a destroyed field.
        if (!self || !bFocused) return;
    }
    // Caret moves do not call Changed, so they are shown here.
    Display();
}

void InputField::OnEnable()
{
    Selectable::OnEnable();
    Display();
}

void InputField::OnDisable()
{
    // Deselecting ends the edit through OnDeselect; the EndEdit after it covers a field that is
    // focused without being selected.
    if (EventSystem::CurrentSelected() == &GetGameObject()) EventSystem::SetSelected(nullptr);
    EndEdit();
    Selectable::OnDisable();
}

void InputField::OnUpdate()
{
    Selectable::OnUpdate();
    Text* t = TextComponent.Get();
    if (!t) return;
    if (!bFocused)
    {
        t->bCaretVisible = false;
        return;
    }
    t->CaretIndex = Caret;
    if (CaretBlinkRate <= 0) t->bCaretVisible = true;
    else
    {
        // At 2 blinks per second the period is 0.5 s, and the caret shows for the first 0.25 s of
        // it, counted from BlinkStart.
        const double period = 1.0 / CaretBlinkRate;
        const double phase = std::fmod(Time::UnscaledTimeSinceStart() - BlinkStart, period);
        t->bCaretVisible = phase < period * 0.5;
    }
}

} // namespace Engine
