// InputField: single-line UTF-8 text entry (the player's name).
//
// A press on the field selects and focuses it; while focused it reads the frame's typed text and
// editing keys from engine/input: text is inserted at the caret (up to CharacterLimit code points),
// Backspace and Delete remove one code point, Left/Right/Home/End move the caret, Enter ends the
// edit, Escape ends it and restores the text it had when the edit began. Pressing anywhere else also
// ends the edit. Every end of an edit raises EventOnEndEdit with the text.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace Engine
{

class InputField final : public ComponentT<InputField, Selectable>,
                         public IPointerClickHandler,
                         public ISelectHandler,
                         public IUpdateSelectedHandler
{
public:
    InputField() = default;
    InputField(const InputField& o);

    /// Shows the text (and the caret while focused).
    Ref<Text> TextComponent;
    /// Shown while the text is empty.
    Ref<Graphic> Placeholder;
    /// Most code points the text may hold; 0 = no limit.
    int CharacterLimit = 0;
    Color CaretColor = Color::Black();
    /// Caret blinks per second; 0 keeps it steady.
    float CaretBlinkRate = 0.85f;

    Event<const std::string&> EventOnEndEdit;
    Event<const std::string&> EventOnValueChanged;

    const std::string& GetText() const { return Value; }
    /// Replaces the text (cut to CharacterLimit); raises EventOnValueChanged when it changed.
    void SetText(std::string_view text);
    void SetTextWithoutNotify(std::string_view text);
    bool IsFocused() const { return bFocused; }
    /// Caret position in code points.
    int CaretPosition() const { return Caret; }
    /// Focuses the field (selects it) as a press would.
    void ActivateInputField();
    /// Ends the edit (EventOnEndEdit) if focused.
    void DeactivateInputField();

    void OnPointerClick(PointerEventData& e) override;
    void OnSelect() override;
    void OnDeselect() override;
    void OnUpdateSelected() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

private:
    void Focus();
    void EndEdit();
    void Display();
    void Changed();
    std::string Value;
    std::string EditStart;
    int Caret = 0;
    bool bFocused = false;
    uint64_t LastSerial = 0;
    double BlinkStart = 0;
};

namespace Utf8
{
/// Code points in UTF-8 text (continuation bytes are not counted).
int Length(std::string_view s);
/// Byte offset of code point `index` (the end of the text when it has fewer).
size_t Offset(std::string_view s, int index);
/// The first `count` code points.
std::string_view Prefix(std::string_view s, int count);
} // namespace Utf8

} // namespace Engine
