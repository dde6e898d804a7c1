/*
 * Fills a statistics pop-up from the user's data and shows its back button while it is fully open.
 * The first Show runs Init, which finds the element for each statistic by object name, and the
 * element formats the value as a number or a duration.
 */
#include "game/ui/lobby/UIUserStatsPanel.h"

#include "engine/ui/Ui.h"
#include "framework/core/TimerFormat.h"
#include "game/app/TarselGame.h"
#include "game/app/User.h"

namespace Tarsel
{
using namespace Engine;

void UIStatElement::Init(int Amount)
{
    Text* t = ScoreText.Get();
    if (!t) return;
    t->SetText(bUseAsDate ? Pelorin::TimerFormat::LongTime(Amount) : std::to_string(Amount));
}

void UIUserStatsPanel::Show()
{
    Pelorin::PopupPanel::Show();
    if (!bInitialized) Init();
}

void UIUserStatsPanel::Init()
{
    bInitialized = true;
    User* u = TarselGame::Exist() ? TarselGame::I().User.Get() : nullptr;
    if (!u) return;
    if (Text* t = Username.Get()) t->SetText(u->Data.Name);
    for (const auto& [uid, value] : u->Data.StatsData.Data)
        for (const Ref<UIStatElement>& e : UIStatElements)
            if (UIStatElement* el = e.Get(); el && el->GetGameObject().GetName() == uid)
            {
                el->Init(value);
                // The first element with a matching name takes the value. A statistic without an
                // element is passed over.
                break;
            }
}

void UIUserStatsPanel::OnShowFinish()
{
    if (GameObject* b = BackButton.Get()) b->SetActive(true);
    Pelorin::PopupPanel::OnShowFinish();
}

void UIUserStatsPanel::OnCloseStart()
{
    if (GameObject* b = BackButton.Get()) b->SetActive(false);
    Pelorin::PopupPanel::OnCloseStart();
}

} // namespace Tarsel
