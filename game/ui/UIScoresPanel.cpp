/*
 * Ranks the worms by keeping their rows in AllPlayers and re-sorting that list on a timer. Init
 * fills the list and binds rows to worms, so it has to run before a pass has anything to rank. A
 * pass finds each row's controller by the row's ID, then hands the row its index in the sorted
 * list.
 */
#include "game/ui/UIScoresPanel.h"

#include <algorithm>

#include "engine/ui/RectTransform.h"
#include "game/control/PawnController.h"
#include "game/control/PlayerController.h"
#include "game/match/Playground.h"
#include "game/match/PlaygroundState.h"
#include "game/ui/UIWormStat.h"
#include "game/worm/Pawn.h"

namespace Tarsel
{
using namespace Engine;

// AllPlayers, TarselState, bPlaying and the routine handle keep their defaults, so a copy ranks
// nothing until its own Init.
UIScoresPanel::UIScoresPanel(const UIScoresPanel& o)
    : ComponentT<UIScoresPanel>(o), ScoresLabel(o.ScoresLabel), UIWormStat(o.UIWormStat), Parent(o.Parent),
      VisibleRows(o.VisibleRows)
{
}

void UIScoresPanel::Init()
{
    Tarsel::UIWormStat* mine = UIWormStat.Get();
    if (!mine)
    {
        Log::Error("[ERROR] The ranking has no row template", GetGameObject().GetName());
        return;
    }
    AllPlayers.clear();
    AllPlayers.emplace_back(mine);
    if (Playground::Exist() && Playground::I().TarselState) TarselState = Playground::I().TarselState;
    Transform* parent = Parent.Get() ? &Parent->GetTransform() : mine->GetTransform().Parent();
    Pawn* playerWorm = nullptr;
    if (TarselState)
    {
        for (const auto& c : TarselState->AllControllers)
        {
            PawnController* wc = c.Get();
            Pawn* worm = wc ? wc->MyPawn.Get() : nullptr;
            if (!worm) continue;
            if (worm->ID == 0)
            {
                // ID 0 marks the player, who uses the template row instead of a copy; the first
                // such worm serves unless PController below supplies the pawn.
                if (!playerWorm) playerWorm = worm;
                continue;
            }
            Tarsel::UIWormStat* row = Instantiate(*mine, parent);
            if (!row) continue;
            row->GetGameObject().SetName("Row_" + std::to_string(worm->ID));
            row->SetWhiteColor();
            AllPlayers.emplace_back(row);
            row->Init(*worm);
        }
        if (PlayerController* pc = TarselState->PController.Get()) playerWorm = pc->MyPawn.Get();
    }
    if (playerWorm) mine->Init(*playerWorm);
    bPlaying = true;
    // A repeated Init would otherwise leave two ranking loops running.
    if (RankingHandle) StopRoutine(RankingHandle);
    RankingHandle = StartRoutine(RankingRoutine());
}

void UIScoresPanel::SetNewScore(Pawn*, int) {}

int UIScoresPanel::GetMyPlace() const
{
    const Tarsel::UIWormStat* mine = UIWormStat.Get();
    return mine ? mine->OrderNum + 1 : 1;
}

void UIScoresPanel::RefreshRanking()
{
    // Rows destroyed since the last pass must go first, because the steps below dereference the
    // entries unchecked.
    std::erase_if(AllPlayers, [](const Ref<Tarsel::UIWormStat>& r) { return !r; });
    for (const Ref<Tarsel::UIWormStat>& r : AllPlayers)
        if (TarselState) r->SetScore(TarselState->GetController(r->ID));
    // Equal scores keep no particular order.
    std::sort(AllPlayers.begin(), AllPlayers.end(),
              [](const Ref<Tarsel::UIWormStat>& a, const Ref<Tarsel::UIWormStat>& b)
              { return a->Score > b->Score; });
    for (std::size_t i = 0; i < AllPlayers.size(); ++i)
    {
        Tarsel::UIWormStat* row = AllPlayers[i].Get();
        const int index = static_cast<int>(i);
        row->GetTransform().SetSiblingIndex(index);
        row->SetOrderNum(index);
        // With VisibleRows at 5, indices 0 to 4 are active; a row at index 7 is active only if its
        // ID is 0.
        row->GetGameObject().SetActive(index < VisibleRows || row->ID == 0);
    }
}

Routine UIScoresPanel::RankingRoutine()
{
    // Clearing bPlaying ends the loop only after the current wait.
    while (bPlaying)
    {
        RefreshRanking();
        co_await Wait::Seconds(RefreshSeconds);
    }
    RankingHandle = {};
}

} // namespace Tarsel
