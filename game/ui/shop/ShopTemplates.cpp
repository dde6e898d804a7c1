#include "game/ui/shop/ShopTemplates.h"

#include "engine/assets/Assets.h"
#include "engine/ui/Ui.h"
#include "framework/ui/UILocale.h"
#include "game/ui/UIKit.h"
#include "game/ui/UIResView.h"
#include "game/ui/shop/UIShopItem.h"

namespace Tarsel::ShopTemplates
{
using namespace Engine;
using namespace UIKit;

namespace
{
/// 300 x 400: the card, the picture, the amount under it and the badge at the bottom.
void BuildShopItem(GameObject& root)
{
    RectTransform* rt = root.AddComponent<RectTransform>();
    rt->SetSizeDelta({300, 400});
    Image* card = root.AddComponent<Image>();
    if (auto s = Assets::LoadSprite("UI[Card]")) card->Source = *s;
    card->Type = card->Source.HasBorder() ? UiImageMode::Sliced : UiImageMode::Simple;
    Button* button = root.AddComponent<Button>();
    button->TargetGraphic = card;
    Transform& t = root.GetTransform();

    auto* item = root.AddComponent<UIShopItem>();
    item->MainButton = button;
    // No picture yet: the tile loads its own when first shown.
    Image* picture = Ui::CreateImage("Picture", t, Color::White(), {230, 230}, {0, 62});
    picture->bRaycastTarget = false;
    item->MainImage = picture;
    item->AmountText = Label("AmountText", t, "", Center, {0, -80}, {240, 64},
                             {.Size = 50, .Tint = Palette::Ink, .MinSize = 30});

    // The advertisement badge: a green bar with the advertisement icon and "for an ad".
    Image* ad = Picture("AdView", t, "Button_Green", Center, {0, -150}, {264, 80});
    Picture("AdIcon", ad->GetTransform(), "Icon_Ad", Center, {-96, 4}, {54, 54});
    LocLabel("AdLabel", ad->GetTransform(), "SID_SHOP_FOR_AD", Center, {26, 4}, {176, 60},
             {.Size = 32, .Outline = 2, .MinSize = 18});
    item->AdView = &ad->GetGameObject();

    // The price badge: a coin and the price.
    Image* pay = Picture("PayView", t, "Button_Yellow", Center, {0, -150}, {264, 80});
    auto* price = pay->GetGameObject().AddComponent<UIResView>();
    price->ResImage = Picture("Coin", pay->GetTransform(), "Coin", Center, {-86, 4}, {54, 54});
    price->ResAmount = Label("Price", pay->GetTransform(), "", Center, {24, 4}, {150, 60},
                             {.Size = 36, .Tint = Palette::Ink, .MinSize = 20});
    item->HardPriceView = price;
    item->PayView = &pay->GetGameObject();
    item->PriceText = price->ResAmount;
}
} // namespace

void Register()
{
    Templates::Register("BP_ShopItem", BuildShopItem);
}

} // namespace Tarsel::ShopTemplates
