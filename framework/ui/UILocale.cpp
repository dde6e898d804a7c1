/*
 * Connects localized labels to the toolkit's Text through callbacks that Install stores in
 * LocaleText and Locale. Bind ties one label to its SID, and Refresh walks a subtree to show the
 * current language again. The callbacks are shared state, so one Install serves every label.
 */
#include "framework/ui/UILocale.h"

#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "framework/locale/Locale.h"
#include "framework/locale/LocaleText.h"
#include "framework/ui/UIManager.h"

namespace Pelorin::UILocale
{
using namespace Engine;

void Install()
{
    // Find alone stands for the whole adapter: if it is set, Read and Write are left as they are
    // too.
    if (!LocaleText::Labels.Find)
        LocaleText::Labels = {
            .Find = [](GameObject& go) -> Component* { return go.GetComponent<Text>(); },
            .Read = [](const Component& c) -> std::string
            {
                const auto* t = dynamic_cast<const Text*>(&c);
                return t ? t->GetText() : std::string{};
            },
            .Write =
                [](Component& c, const std::string& s)
            {
                if (auto* t = dynamic_cast<Text*>(&c)) t->SetText(s);
            },
        };
    if (!Locale::MainCanvas)
        Locale::MainCanvas = []() -> GameObject*
        {
            // Before a manager exists the static look-up is used, so asking for the canvas does
            // not need one.
            Canvas* c = UIManager::Exist() ? UIManager::I().MainCanvas() : UIManager::FindMainCanvas();
            return c ? &c->GetGameObject() : nullptr;
        };
}

void Bind(Text& label, std::string_view Sid)
{
    LocaleText* lt = label.GetGameObject().GetComponent<LocaleText>();
    if (!lt) lt = label.GetGameObject().AddComponent<LocaleText>();
    lt->Label = &label;
    lt->SetText(Locale::GetText(Sid), Sid);
}

void Refresh(GameObject& root)
{
    const Locale* loc = Locale::I();
    // Without a Locale the labels keep the text they have.
    if (!loc) return;
    std::vector<LocaleText*> labels;
    root.GetComponentsInChildren<LocaleText>(labels, true);
    for (LocaleText* l : labels)
        l->UpdateText(*loc);
}

} // namespace Pelorin::UILocale
