// UIResources: the lobby's soft-currency counter; ResVFX: the coin icons that fly into it.
//
// The counter shows the inventory's "SOFT" amount. Spending, and gains marked instant (a box reward),
// show at once; other gains are counted up by the flying icons: each landing adds its share and the
// last one sets the counter to the inventory's true amount (which also adds the division remainder).
#pragma once

#include "engine/Engine.h"
#include "framework/items/Item.h"

namespace Engine
{
class Image;
class Text;
class RectTransform;
} // namespace Engine

namespace Tarsel
{

class UIResources : public Engine::ComponentT<UIResources>
{
public:
    UIResources() { bReceivesUpdate = false; }
    UIResources(const UIResources& o)
        : Engine::ComponentT<UIResources>(o), SoftAmountLabel(o.SoftAmountLabel), SoftImage(o.SoftImage),
          Soft(o.Soft)
    {
    }

    Engine::Ref<Engine::Text> SoftAmountLabel;
    /// The counter's icon: where the flying icons land.
    Engine::Ref<Engine::Image> SoftImage;
    /// The amount displayed (may lag behind the inventory while icons fly).
    int Soft = 0;

    /// Displays `Amount` (the label and Soft).
    void Display(int Amount);

    void OnStart() override;
    void OnDestroy() override;

private:
    void Inv_EventOnResChange(const Pelorin::Item& Current, int Delta, bool bInstant);
    bool bSubscribed = false;
};

class ResVFX : public Engine::ComponentT<ResVFX>
{
public:
    /// Icons at most per effect.
    static constexpr int MaxIcons = 12;
    static constexpr float IconInterval = 0.08f;
    static constexpr float BurstSeconds = 0.35f;
    static constexpr float FlySeconds = 0.4f;

    ResVFX() { bReceivesUpdate = false; }
    ResVFX(const ResVFX& o)
        : Engine::ComponentT<ResVFX>(o), Destination(o.Destination), DestText(o.DestText),
          UIResources(o.UIResources), Item(o.Item), Delta(o.Delta), VFXAmount(o.VFXAmount),
          bDoPunchScale(o.bDoPunchScale)
    {
    }

    /// The object the icons fly to (the counter's icon).
    Engine::Ref<Engine::GameObject> Destination;
    Engine::Ref<Engine::Text> DestText;
    Engine::Ref<Tarsel::UIResources> UIResources;
    Pelorin::Item Item;
    /// The amount each icon adds.
    int Delta = 0;
    /// Number of icons.
    int VFXAmount = 0;
    /// Whether each landing punches the counter's icon.
    bool bDoPunchScale = true;

    /// Flies min(amount, 12) icons from here into the counter. An amount of 0 or less flies nothing
    /// and removes this effect object (a negative one also logs "Not correct").
    void Init(const Pelorin::Item& ItemToFly, Tarsel::UIResources* Counter);
    /// Icons that have landed so far.
    int Landed() const { return LandedCount; }

private:
    void Launch(Engine::GameObject& Icon, int Index);
    void Land(Engine::GameObject& Icon, int Index);
    int LandedCount = 0;
};

} // namespace Tarsel
