// UIUserBoosts: the row of boost buttons, one per boost kind the player holds, made when the screen
// starts. Without an inventory (no application root) the row stays empty.
#pragma once

#include <vector>

#include "engine/Engine.h"
#include "framework/items/Item.h"

namespace Engine
{
class RectTransform;
}

namespace Tarsel
{

class UIBoostView;

class UIUserBoosts : public Engine::ComponentT<UIUserBoosts>
{
public:
    UIUserBoosts() { bReceivesUpdate = false; }
    UIUserBoosts(const UIUserBoosts& o)
        : ComponentT<UIUserBoosts>(o), BoostView(o.BoostView), Parent(o.Parent)
    {
    }

    /// The button template (kept inactive).
    Engine::Ref<UIBoostView> BoostView;
    /// Container of the buttons.
    Engine::Ref<Engine::RectTransform> Parent;
    /// The buttons made, in inventory order.
    std::vector<Engine::Ref<UIBoostView>> Views;

    /// One button per "Powerup" item of the player's inventory, in the inventory's order.
    void Populate();
    /// Handler of the inventory's boost changes: the first button of that boost takes the new item.
    void OnPowerUpChanged(const Pelorin::Item& Current, int Delta, bool bInstant);

    void OnStart() override;
};

} // namespace Tarsel
