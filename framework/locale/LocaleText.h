// LocaleText: on a text label whose text, as typed in scene data, is the SID to show. When the label
// first becomes active it shows the text of that SID; a language change shows the new language's text.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/scene/Component.h"

namespace Pelorin
{

class Locale;

class LocaleText : public Engine::ComponentT<LocaleText>
{
public:
    /// How a label component is found on an object and how its text is read and written: the engine's
    /// UI Text unless replaced (tests, other label kinds).
    struct LabelAdapter
    {
        std::function<Engine::Component*(Engine::GameObject&)> Find;
        std::function<std::string(const Engine::Component&)> Read;
        std::function<void(Engine::Component&, const std::string&)> Write;
    };
    static LabelAdapter TextLabels();
    static inline LabelAdapter Labels = TextLabels();

    /// The SID this label shows.
    std::string Sid;
    /// The text label on the same object; found when the component first runs.
    Engine::Ref<Engine::Component> Label;
    /// Set once code gave the label its text through SetText.
    bool IsInitialised = false;
    /// When set, every two-character sequence backslash-n in a shown text becomes a line break.
    bool IsCheckForNewline = false;

    LocaleText() { bReceivesUpdate = false; }

    /// First activation: unless SetText came first, takes the label's text as the SID and, once Locale
    /// is ready, shows the SID's text (before that the label keeps its SID until a language change).
    void OnCreate() override;
    /// Shows Loc's text of Sid.
    virtual void UpdateText(const Locale& Loc);
    /// Shows `NewText` as it is and remembers `Sid` for later language changes.
    virtual void SetText(std::string_view NewText, std::string_view Sid);

    /// The shown text after the line-break rule.
    std::string Prepare(std::string_view text) const;

private:
    void Show(std::string_view text);
    void FindLabel();
};

} // namespace Pelorin
