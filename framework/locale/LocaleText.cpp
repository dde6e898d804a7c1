/*
 * Ties a text label to a SID and rewrites it when the language changes. The SID comes either from
 * the label's own text in OnCreate or from SetText, whichever runs first, and both write through
 * Show, which applies the line-break rule.
 */
#include "framework/locale/LocaleText.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Graphic.h"
#include "framework/locale/Locale.h"

namespace Pelorin
{

LocaleText::LabelAdapter LocaleText::TextLabels()
{
    // The casts in Read and Write rely on the label having come from this Find, so an adapter's
    // functions should be replaced together.
    return {[](Engine::GameObject& g) -> Engine::Component* { return g.GetComponent<Engine::Text>(); },
            [](const Engine::Component& c) { return static_cast<const Engine::Text&>(c).GetText(); },
            [](Engine::Component& c, const std::string& t) { static_cast<Engine::Text&>(c).SetText(t); }};
}

std::string LocaleText::Prepare(std::string_view text) const
{
    std::string out(text);
    if (!IsCheckForNewline) return out;
    // In "a\nb" typed as four characters, the pair at 1 becomes one character and the search
    // resumes at 2.
    for (std::size_t at = out.find("\\n"); at != std::string::npos; at = out.find("\\n", at + 1)) out.replace(at, 2, "\n");
    return out;
}

void LocaleText::Show(std::string_view text)
{
    if (Engine::Component* label = Label.Get(); label && Labels.Write) Labels.Write(*label, Prepare(text));
}

void LocaleText::FindLabel()
{
    if (!Label && Labels.Find) Label = Labels.Find(GetGameObject());
}

void LocaleText::OnCreate()
{
    if (IsInitialised) return;
    FindLabel();
    if (!Label) return;
    Sid = Labels.Read ? Labels.Read(*Label) : std::string{};
    // Before the texts are ready the label keeps showing its SID; the next language change updates it.
    if (Locale::I()) Show(Locale::GetText(Sid));
}

void LocaleText::UpdateText(const Locale& Loc)
{
    if (Label) Show(Loc.Get(Sid));
}

void LocaleText::SetText(std::string_view NewText, std::string_view NewSid)
{
    Sid = NewSid;
    // Stops a later OnCreate from taking the text shown here for a SID.
    IsInitialised = true;
    // Text given before the first activation still reaches the label.
    FindLabel();
    Show(NewText);
}

} // namespace Pelorin
