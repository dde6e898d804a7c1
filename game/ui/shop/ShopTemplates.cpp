#include "game/ui/shop/ShopTemplates.h"

#include "engine/assets/Assets.h"
#include "engine/ui/Ui.h"
#include "framework/ui/UILocale.h"
#include "game/ui/UIResView.h"
#include "game/ui/shop/UIShopItem.h"

namespace Tarsel::ShopTemplates
{
using namespace Engine;

namespace
{
const Color Ink = Color::Hex(0x2D2A4A);
const Color Outline{0.09f, 0.07f, 0.2f, 0.85f};

Sprite UISprite(std::string_view name)
{
    if (auto s = Assets::LoadSprite("UI[" + std::string(name) + "]")) return *s;
    return {};
}

Image* Picture(std::string_view name, Transform& parent, std::string_view sprite, Vec2 pos, Vec2 size)
{
    RectTransform* rt = Ui::CreateRect(name, parent, size, pos, {0.5f, 0.5f});
    Image* img = rt->GetGameObject().AddComponent<Image>();
    if (!sprite.empty()) img->Source = UISprite(sprite);
    img->Type = img->Source.HasBorder() ? UiImageMode::Sliced : UiImageMode::Simple;
    img->bRaycastTarget = false;
    return img;
}

Text* Label(std::string_view name, Transform& parent, Vec2 pos, Vec2 size, float fontSize, Color tint)
{
    Text* t = Ui::CreateText(name, parent, "", fontSize, size, pos);
    t->Tint = tint;
    t->bBold = true;
    t->bWrap = false;
    t->bBestFit = true;
    t->MinFontSize = fontSize * 0.6f;
    t->MaxFontSize = fontSize;
    t->OutlineWidth = 2;
    t->OutlineColor = Outline;
    t->bRaycastTarget = false;
    return t;
}

/// 300 x 400: the card, the picture, the amount under it and the badge at the bottom.
void BuildShopItem(GameObject& root)
{
    RectTransform* rt = root.AddComponent<RectTransform>();
    rt->SetSizeDelta({300, 400});
    Image* card = root.AddComponent<Image>();
    card->Source = UISprite("Card");
    card->Type = card->Source.HasBorder() ? UiImageMode::Sliced : UiImageMode::Simple;
    Button* button = root.AddComponent<Button>();
    button->TargetGraphic = card;
    Transform& t = root.GetTransform();

    auto* item = root.AddComponent<UIShopItem>();
    item->MainButton = button;
    item->MainImage = Picture("Picture", t, "", {0, 60}, {230, 230});

    item->AmountText = Label("AmountText", t, {0, -84}, {240, 64}, 48, Color::White());

    // The advertisement badge: a green bar with the play icon and "for an ad".
    Image* ad = Picture("AdView", t, "Button_Green", {0, -154}, {260, 76});
    Picture("AdIcon", ad->GetTransform(), "Icon_Ad", {-92, 2}, {54, 54});
    Text* forAd = Label("AdLabel", ad->GetTransform(), {24, 2}, {170, 60}, 32, Color::White());
    Pelorin::UILocale::Bind(*forAd, "SID_SHOP_FOR_AD");
    item->AdView = &ad->GetGameObject();

    // The price badge: a coin and the price.
    Image* pay = Picture("PayView", t, "Button_Yellow", {0, -154}, {260, 76});
    auto* price = pay->GetGameObject().AddComponent<UIResView>();
    price->ResImage = Picture("Coin", pay->GetTransform(), "Coin", {-80, 2}, {54, 54});
    price->ResAmount = Label("Price", pay->GetTransform(), {24, 2}, {150, 60}, 36, Ink);
    price->ResAmount->OutlineWidth = 0;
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
