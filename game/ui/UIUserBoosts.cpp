/*
 * Builds the boost buttons and keeps them current. Populate copies the template once per inventory
 * entry and stores the copies in Views, where OnPowerUpChanged later looks one up by item UID.
 */
#include "game/ui/UIUserBoosts.h"

#include "engine/ui/RectTransform.h"
#include "framework/items/Inventory.h"
#include "game/app/Constants.h"
#include "game/ui/UIBoostView.h"
#include "game/ui/UIServices.h"

namespace Tarsel
{
using namespace Engine;

void UIUserBoosts::OnStart()
{
    Populate();
}

void UIUserBoosts::Populate()
{
    Pelorin::Inventory* inv = UIServices::UserInventory();
    const UIBoostView* templ = BoostView.Get();
    if (!inv || !templ) return;
    const Pelorin::ItemStore::TypeTable* boosts = inv->GetByType(Constants::Inv::Powerup);
    if (!boosts) return;
    // Without a container the buttons go under this component's own transform.
    Transform* parent = Parent.Get() ? &Parent->GetTransform() : &GetTransform();
    for (const auto& entry : *boosts)
    {
        UIBoostView* view = Instantiate(*templ, parent);
        if (!view) continue;
        view->GetGameObject().SetName("Boost_" + entry.second.UID);
        view->GetGameObject().SetActive(true);
        view->Init(entry.second);
        Views.emplace_back(view);
    }
}

// Updates existing buttons only: a UID that has no button in Views changes nothing.
void UIUserBoosts::OnPowerUpChanged(const Pelorin::Item& Current, int, bool)
{
    for (const Ref<UIBoostView>& v : Views)
        if (v && v->UID() == Current.UID)
        {
            v->UpdateItem(Current);
            return;
        }
}

} // namespace Tarsel
