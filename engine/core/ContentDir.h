// Where the game's content lives: the folder named by the TARSEL_CONTENT environment variable when it
// is set, otherwise the content folder of the build. Everything read from content (pictures, sounds,
// language files, fonts, configuration, framework settings) is found below it.
#pragma once

#include <string>

namespace Engine
{
/// The content folder, read from the environment on every call (cheap), so a test may change it.
std::string ContentDir();
} // namespace Engine
