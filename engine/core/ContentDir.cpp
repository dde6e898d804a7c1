/*
 * A TARSEL_CONTENT that is set but empty counts as unset.
 */
#include "engine/core/ContentDir.h"

#include <cstdlib>

namespace Engine
{
std::string ContentDir()
{
    const char* env = std::getenv("TARSEL_CONTENT");
    return env && *env ? std::string(env) : std::string(TARSEL_CONTENT_DIR);
}
} // namespace Engine
