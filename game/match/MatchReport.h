// Figures of the matches played in this run, for the "match" section of the --report JSON.
// Totals accumulate over every arena load of the run (a restart after game over is a new match).
// Playground feeds the deaths, revives and game overs; MatchSampler (a component of the arena)
// samples lengths, food in sight and sprinting once per second of game time.
#pragma once

#include <string>
#include <vector>

#include "engine/Engine.h"

namespace Engine
{
class Collider2D;
}

namespace Tarsel
{
class Pawn;
class PawnController;
} // namespace Tarsel

namespace Tarsel::MatchReport
{

/// What ended a worm's life.
enum class Cause
{
    Wall,
    PlayerBody, ///< a segment of the player's worm
    AIBody,     ///< a segment of a computer worm
    Unknown
};
const char* CauseName(Cause C);

/// One life of the player's worm, from a start or a revive to its death (or the end of the run).
struct PlayerLife
{
    bool bRevive = false;
    double Start = 0;    ///< game time when the life began
    double Seconds = -1; ///< length of the life; -1 while it goes on
    Cause EndCause = Cause::Unknown;
    int Killer = -1;     ///< worm ID whose body ended it, -1 for a wall
    bool bInput = false; ///< the player steered during the life
    int Place = 0;       ///< place in the ranking at death
    int Score = 0;       ///< controller score at death
};

struct Sample
{
    float Time = 0;
    int PlayerSegments = 0;
    int LongestAISegments = 0;
    int FoodInSight = 0;
    bool bSprinting = false;
};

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
    int LongestAISegments = 0; ///< the longest any computer worm grew over the run
    int ScoreChanges = 0;

    std::vector<int> GameOverPlaces; ///< the player's place at each game over
    std::vector<int> GameOverScores;
    std::vector<PlayerLife> PlayerLives;
    int PlayerDeathsBy[4] = {}; ///< indexed by Cause
    int AIDeathsBy[4] = {};
    std::vector<float> AILifetimes;  ///< seconds from (re)spawn to death of every computer worm's life
    std::vector<double> AILifeStart; ///< by worm ID: when the current life began
    std::vector<Sample> Samples;
    double SprintSeconds = 0; ///< time the player's worm spent sprinting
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

/// Classifies a death from the worm's last fatal contact; `Killer` gets the ID of the body's owner.
Cause ClassifyDeath(const Pawn& Victim, const std::vector<Engine::Ref<PawnController>>& Controllers,
                    int& Killer);
/// p-th percentile (0..1) by linear interpolation; 0 for an empty list.
double Percentile(std::vector<float> Values, double P);

/// Samples the running match once per second of game time.
class MatchSampler : public Engine::ComponentT<MatchSampler>
{
public:
    MatchSampler() = default;
    MatchSampler(const MatchSampler&) = default;

    float Period = 1.0f;
    void OnCreate() override;
    void OnUpdate() override;

private:
    float Timer = 0;
    uint32_t PickupMask = 0;
    std::vector<Engine::Collider2D*> Seen;
};

} // namespace Tarsel::MatchReport
