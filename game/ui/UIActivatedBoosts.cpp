/*
 * Hands a new effect to the first free indicator and leaves its timing and hiding to that
 * indicator. The list is built from the direct children in OnCreate, so children added later are
 * not used.
 */
#include "game/ui/UIActivatedBoosts.h"

#include "game/pickups/Effects.h"
#include "game/ui/UIActivatedBoostIndication.h"

namespace Tarsel
{
using namespace Engine;

void UIActivatedBoosts::OnCreate()
{
    UIIndications.clear();
    for (Transform* child : GetTransform().GetChildren())
        if (auto* ind = child->GetGameObject().GetComponent<UIActivatedBoostIndication>())
        {
            ind->LoadRunner = this;
            ind->LoadTableIcons();
            UIIndications.emplace_back(ind);
        }
}

void UIActivatedBoosts::LoadTableIcons()
{
    for (const Ref<UIActivatedBoostIndication>& r : UIIndications)
        if (r) r->LoadTableIcons();
}

void UIActivatedBoosts::NewBoost(EffectBase* NewEffect)
{
    if (!NewEffect || NewEffect->Data.UID == HeldSpeedUpUID) return;
    // A slot counts as taken from BeginPlay on, so a unique effect whose icon is still loading is
    // not given a second one.
    if (NewEffect->Data.bUnique)
        for (const Ref<UIActivatedBoostIndication>& r : UIIndications)
            if (r && r->bActive && r->BoostUID() == NewEffect->Data.UID) return;
    for (const Ref<UIActivatedBoostIndication>& r : UIIndications)
        if (r && !r->bActive)
        {
            r->BeginPlay(NewEffect);
            return;
        }
}

void UIActivatedBoosts::DisableAll()
{
    for (const Ref<UIActivatedBoostIndication>& r : UIIndications)
        if (r) r->EndPlay();
}

} // namespace Tarsel
