// UIBoostView: one boost button of the match screen: the boost's icon and how many the player holds.
// A tap spends one from the inventory and gives the player's worm that boost.
#pragma once

#include <string>

#include "engine/Engine.h"
#include "framework/items/Item.h"

namespace Engine
{
class Button;
class Image;
class Text;
} // namespace Engine

namespace Tarsel
{

class UIBoostView : public Engine::ComponentT<UIBoostView>
{
public:
    static constexpr const char* IconFolder = "Assets/Tarsel/Art/Playground/Boosts/T_";

    UIBoostView() { bReceivesUpdate = false; }
    UIBoostView(const UIBoostView&) = default;

    Engine::Ref<Engine::Image> MainImage;
    Engine::Ref<Engine::Text> AmountLabel;
    /// The inventory item shown.
    Pelorin::Item Boost;
    /// The button on this object (found when created when left empty).
    Engine::Ref<Engine::Button> MainButton;

    const std::string& UID() const { return Boost.UID; }

    /// Keeps the item, loads its icon, shows its count. In the lobby the button is not clickable.
    void Init(const Pelorin::Item& Item);
    /// Shows the count; at 0 the button is not clickable.
    void CheckAmount();
    /// Spends one and applies the boost to the player's worm (ignored at 0, without the application
    /// root, or while the player's worm is not alive).
    void OnBoostClick();
    void UpdateItem(const Pelorin::Item& NewItem);

    void OnCreate() override;
    void OnDestroy() override;
};

} // namespace Tarsel
