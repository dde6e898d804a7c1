// Internal to game/scenes: template registration used by RegisterGame and the arena's builder.
#pragma once

namespace Tarsel
{
void RegisterGameTemplates();
} // namespace Tarsel
