// The link between localization and the UI toolkit: LocaleText labels read and write the toolkit's
// Text component, and language changes update the labels under the main canvas (the UIManager's).
#pragma once

#include <string_view>

namespace Engine
{
class GameObject;
class Text;
} // namespace Engine

namespace Pelorin::UILocale
{

/// Sets LocaleText's label adapter and Locale's main-canvas look-up, unless they are already set.
/// Call once when the first screen is built; calling it again changes nothing.
void Install();
/// Gives `label` the text of `Sid` now and keeps the SID for language changes (adds a LocaleText).
void Bind(Engine::Text& label, std::string_view Sid);
/// Shows the current language's text on every LocaleText under `root`, inactive ones included.
void Refresh(Engine::GameObject& root);

} // namespace Pelorin::UILocale
