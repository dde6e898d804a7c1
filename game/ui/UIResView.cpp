/*
 * Each setter acts straight on the ResAmount text and does nothing when that reference is empty;
 * Item and ResImage stay as they are.
 */
#include "game/ui/UIResView.h"

#include <string>

#include "engine/ui/Graphic.h"

namespace Tarsel
{
using namespace Engine;

void UIResView::SetAmount(int Amount, bool bUseX)
{
    // An Amount of 5 gives "x5" with bUseX and "5" without.
    if (Text* t = ResAmount.Get()) t->SetText((bUseX ? "x" : "") + std::to_string(Amount));
}

void UIResView::SetBoth(const Pelorin::Item* ItemToShow, bool bUseX)
{
    if (ItemToShow && !ItemToShow->UID.empty()) SetAmount(ItemToShow->Amount, bUseX);
}

void UIResView::SetAmountRange(int Min, int Max)
{
    if (Text* t = ResAmount.Get()) t->SetText(std::to_string(Min) + " - " + std::to_string(Max));
}

void UIResView::SetTextColor(Color Color)
{
    if (Text* t = ResAmount.Get()) t->Tint = Color;
}

} // namespace Tarsel
