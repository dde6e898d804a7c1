// UIScoresPanel: the live ranking of every worm of the match by CummulativeWormScore.
//
// Init copies the player's row once for every AI worm; from then on a routine refreshes the rows
// every 1.5 seconds: each row takes its controller's score, the rows are sorted highest first and
// reordered among their siblings, and each gets its rank. Only the first VisibleRows rows and the
// player's own row are shown, so the panel stays small on a phone screen.
#pragma once

#include <memory>
#include <vector>

#include "engine/Engine.h"

namespace Engine
{
class RectTransform;
class Text;
} // namespace Engine

namespace Tarsel
{

class Pawn;
class UIWormStat;
struct PlaygroundState;

class UIScoresPanel : public Engine::ComponentT<UIScoresPanel>
{
public:
    static constexpr float RefreshSeconds = 1.5f;

    UIScoresPanel() { bReceivesUpdate = false; }
    /// A copy starts with no rows of its own.
    UIScoresPanel(const UIScoresPanel& o);

    /// Not written by the ranking.
    Engine::Ref<Engine::Text> ScoresLabel;
    /// The player's own row, also the template of the other rows.
    Engine::Ref<Tarsel::UIWormStat> UIWormStat;
    /// Container of the rows.
    Engine::Ref<Engine::RectTransform> Parent;
    /// The ranking routine runs while true.
    bool bPlaying = false;
    std::shared_ptr<PlaygroundState> TarselState;
    std::vector<Engine::Ref<Tarsel::UIWormStat>> AllPlayers;
    /// How many leading rows are shown (the player's row is always shown).
    int VisibleRows = 5;

    /// Builds the rows from the match state (the running match's, or TarselState when set beforehand)
    /// and starts the ranking routine.
    void Init();
    /// Does nothing: the ranking refreshes by itself.
    void SetNewScore(Pawn* Who, int NewScore);
    /// The player's place, 1 = first, as of the last ranking pass.
    int GetMyPlace() const;
    /// One ranking pass now (the routine's step).
    void RefreshRanking();

private:
    Engine::Routine RankingRoutine();
    Engine::RoutineHandle RankingHandle;
};

} // namespace Tarsel
