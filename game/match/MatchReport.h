// Figures of the matches played in this run, for the "match" section of the --report JSON.
// Totals accumulate over every arena load of the run (a restart after game over is a new match).
#pragma once

#include <string>

namespace Tarsel::MatchReport
{

struct Figures
{
    int Matches = 0;         ///< arena set-ups completed
    int FailedSetups = 0;    ///< arena loads whose configuration could not make a match
    std::string LastFailure; ///< the reason of the last failed set-up
    int Worms = 0;           ///< worms of the last match
    int PlayerDeaths = 0;
    int AIDeaths = 0;
    int PlayerRevives = 0;
    int AIRevives = 0;
    int GameOvers = 0;
    int PlayerBestScore = 0;
    int PlayerBestPlace = 0; ///< best (lowest) place at a player's death; 0 before any
    int LongestWormSegments = 0;
    int LongestWormScore = 0;
    int ScoreChanges = 0;
    /// Heap allocations in steady play: frames of a running match with the player's worm alive for
    /// at least SteadyAfterSeconds (so arena loads, revives and the screens between are left out).
    long long SteadyFrames = 0;
    long long SteadyAllocations = 0;
    long long SteadyFramesWithAllocations = 0;
    long long MaxAllocationsInASteadyFrame = 0;
};

/// Seconds of uninterrupted play after which frames count as steady.
constexpr float SteadyAfterSeconds = 2.0f;

Figures& Get();
void Reset();
/// Adds the "match" provider to the run report (once).
void Install();

} // namespace Tarsel::MatchReport
