// RandomNames: the display names of computer-controlled worms in the match ranking.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace Tarsel
{

class RandomNames
{
public:
    static constexpr std::size_t Count = 469;

    /// One of the nicknames, drawn uniformly from Engine::Random on every call (calls may repeat).
    static std::string GetName();
    /// Every nickname, in a fixed order.
    static const std::array<std::string_view, Count>& All();
};

} // namespace Tarsel
