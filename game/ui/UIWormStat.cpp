/*
 * Binds a ranking row to a worm and writes its name, rank and score to the labels. Each widget is
 * optional: a missing one is skipped, while the stored value still changes.
 */
#include "game/ui/UIWormStat.h"

#include <string>

#include "engine/ui/Graphic.h"
#include "game/app/RandomNames.h"
#include "game/control/PawnController.h"
#include "game/ui/UIServices.h"
#include "game/worm/Pawn.h"

namespace Tarsel
{
using namespace Engine;

void UIWormStat::Init(const Pawn& Worm)
{
    ID = Worm.ID;
    const std::string name = ID == 0 ? UIServices::PlayerName() : RandomNames::GetName();
    if (Text* t = NameText.Get()) t->SetText(name);
}

void UIWormStat::SetWhiteColor()
{
    for (const Ref<Text>& r : {NameText, OrderText, ScoreText})
        if (Text* t = r.Get()) t->Tint = EnemyColor;
    if (Image* img = RowImage.Get(); img && EnemyRowSprite.Texture) img->Source = EnemyRowSprite;
}

void UIWormStat::SetOrderNum(int NewOrderNum)
{
    OrderNum = NewOrderNum;
    // Rank 0 reads "1. " and is the one rank that shows the crown.
    if (Text* t = OrderText.Get()) t->SetText(std::to_string(OrderNum + 1) + ". ");
    if (GameObject* crown = LeaderMark.Get()) crown->SetActive(OrderNum == 0);
}

void UIWormStat::SetScore(int NewScore)
{
    Score = NewScore;
    if (Text* t = ScoreText.Get()) t->SetText(std::to_string(Score));
}

void UIWormStat::SetScore(const PawnController* WC)
{
    // Without a controller or its worm, the row keeps the last score it showed.
    if (!WC || !WC->MyPawn) return;
    SetScore(WC->CummulativeWormScore);
}

} // namespace Tarsel
