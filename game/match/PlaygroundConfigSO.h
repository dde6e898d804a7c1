// PlaygroundConfigSO: the configuration of a match (backgrounds, worm count, starting lengths and
// scores, growth curves), read from "Config/PlaygroundConfig.json".
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "framework/core/Json.h"
#include "game/worm/WormPointsSO.h"

namespace Tarsel
{

/// An integer range: X inclusive, Y exclusive.
struct IntRange
{
    int X = 0;
    int Y = 0;
};

/// Ranges (a value outside is a configuration problem and the match does not start):
///   TarselAmount 1..MaxWorms, InitialTarselLength 1..MaxInitialLength (body segments),
///   InitialRoomScoreRange and NewAITarselScoreRange: X and Y in 0..MaxStartScore with Y >= X,
///   AvailableBGs at most MaxBackgrounds names, TarselConfig: see WormPointsSO.
struct PlaygroundConfigSO
{
    static constexpr int MaxWorms = 64;
    static constexpr int MaxInitialLength = 500;
    static constexpr int MaxStartScore = 100000;
    static constexpr std::size_t MaxBackgrounds = 64;

    /// Names of background tiles; one is picked at random per match.
    std::vector<std::string> AvailableBGs;
    /// Base starting length of a worm (the player's is multiplied by the length coefficient).
    int InitialTarselLength = 0;
    /// Number of controllers, and so of worms, the player's included.
    int TarselAmount = 0;
    /// Starting score of each AI worm at the start of a match.
    IntRange InitialRoomScoreRange;
    /// Score an AI worm comes back with after each death.
    IntRange NewAITarselScoreRange;
    WormPointsSO TarselConfig;
};

/// Reads the asset. Every problem is appended to `problems` (one line each); members that are
/// missing or malformed keep their defaults. Returns true when there was none.
bool FromJson(const Pelorin::Json& j, PlaygroundConfigSO& out, std::vector<std::string>& problems);

} // namespace Tarsel
