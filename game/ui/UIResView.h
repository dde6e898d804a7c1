// UIResView: a small view of an item amount (an icon and a number), used by price and reward views.
#pragma once

#include "engine/Engine.h"
#include "framework/items/Item.h"

namespace Engine
{
class Image;
class Text;
} // namespace Engine

namespace Tarsel
{

class UIResView : public Engine::ComponentT<UIResView>
{
public:
    UIResView() { bReceivesUpdate = false; }
    UIResView(const UIResView&) = default;

    Engine::Ref<Engine::Image> ResImage;
    Engine::Ref<Engine::Text> ResAmount;
    /// The item shown, set in the scene.
    Pelorin::Item Item;

    const Pelorin::Item& GetItem() const { return Item; }
    /// Writes the amount in decimal, prefixed by "x" when bUseX.
    void SetAmount(int Amount, bool bUseX);
    /// SetAmount(Item.Amount) for an item with a UID; nothing otherwise. Does not store the item.
    void SetBoth(const Pelorin::Item* ItemToShow, bool bUseX);
    /// Writes "Min - Max".
    void SetAmountRange(int Min, int Max);
    void SetTextColor(Engine::Color Color);
};

} // namespace Tarsel
