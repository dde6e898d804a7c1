// Layout in units of the 1080x1920 reference canvas: a dimmed screen, a card with the title and the
// close button, the advertisement tiles in rows of three, and the row of the player's power-ups.
#include "game/ui/shop/ShopBuilder.h"

#include "engine/ui/Layout.h"
#include "engine/ui/Ui.h"
#include "game/ui/UIBoostView.h"
#include "game/ui/UIKit.h"
#include "game/ui/UIUserBoosts.h"
#include "game/ui/shop/ShopReport.h"
#include "game/ui/shop/ShopTemplates.h"
#include "game/ui/shop/UIShop.h"

namespace Tarsel::ShopBuilder
{
using namespace Engine;
using namespace UIKit;

namespace
{
// Makes the counters' row and the single view that UIUserBoosts holds as its BoostView. Both hang
// from the card's bottom edge, so they keep their distance to that edge when UIShop shortens the
// card because there are no tiles.
UIUserBoosts* BuildBoostsRow(Transform& card)
{
    LocLabel("PowerupsHeader", card, "SID_SHOP_POWERUPS", Bottom, {0, 330}, {800, 80},
             {.Size = 52, .Tint = Palette::Ink, .MinSize = 30});
    RectTransform* row = Rect("UserBoosts", card, Bottom, {0, 170}, {860, 170});
    auto* layout = row->GetGameObject().AddComponent<HorizontalLayoutGroup>();
    layout->Spacing = 40;
    // With forced expansion off, the counters keep their own size and stand as a group in the
    // middle, 40 units apart, instead of being spread over the 860 units of the row.
    layout->bChildForceExpandWidth = false;
    layout->bChildForceExpandHeight = false;
    layout->ChildAlignment = TextAnchor::MiddleCenter;
    auto* boosts = row->GetGameObject().AddComponent<UIUserBoosts>();
    boosts->Parent = row;

    // The counter template, kept inactive outside the row.
    Button* b = SpriteButton("BoostViewTemplate", card, "Disc", Bottom, {0, -400}, {150, 150});
    auto* view = b->GetGameObject().AddComponent<UIBoostView>();
    view->MainImage = b->GetComponent<Image>();
    view->MainButton = b;
    Image* badge = Picture("Badge", b->GetTransform(), "Badge", TopRight, {-14, -14}, {60, 60});
    view->AmountLabel =
        Label("Amount", badge->GetTransform(), "0", Center, {}, {60, 60}, {.Size = 30, .Outline = 2});
    // Hidden only after its image, button and label are wired, so what BoostView points at is
    // complete though inactive.
    b->GetGameObject().SetActive(false);
    boosts->BoostView = view;
    return boosts;
}
} // namespace

// Assembles the panel from the back to the front and hands UIShop the objects it later changes:
// the card, the caption, the tile parent and the counters. It makes no tile itself.
UIShop* Build(Transform& popups)
{
    // Registered before the panel exists, because UIShop::Preload instantiates its tiles by the
    // template address "BP_ShopItem".
    ShopTemplates::Register();
    ShopReport::Install();
    RectTransform* root = Ui::CreateStretched("UIShop", popups);
    GameObject& go = root->GetGameObject();
    auto* shop = go.AddComponent<UIShop>();
    shop->BackgroundCGroup = go.AddComponent<CanvasGroup>();
    Image* dim = Stretched("Dim", root->GetTransform(), "White", WithAlpha(Palette::NightDark, 0.7f));
    // The dimmed layer takes the pointer, so a tap beside the card does not reach the lobby
    // underneath.
    dim->bRaycastTarget = true;

    Image* card = Picture("Card", root->GetTransform(), "Popup", Center, {0, 0}, {1000, 1560});
    shop->InnerCGroup = card->GetGameObject().AddComponent<CanvasGroup>();
    shop->Card = card->GetRectTransform();
    Transform& ct = card->GetTransform();
    Image* ribbon = Picture("Ribbon", ct, "Ribbon", Top, {0, 40}, {760, 170});
    LocLabel("Title", ribbon->GetTransform(), "SID_SHOP_TITLE", Center, {0, 16}, {560, 110},
             {.Size = 72, .Outline = 5, .MinSize = 40});
    Button* close = SpriteButton("CloseButton", ct, "Button_Close", TopRight, {-40, -40}, {120, 120});
    close->EventOnClick.Add(static_cast<BigPanel*>(shop), &BigPanel::Close);
    shop->CloseButton = close;

    shop->OffersHeader = &LocLabel("OffersHeader", ct, "SID_SHOP_FOR_AD", Top, {0, -190}, {800, 80},
                                   {.Size = 52, .Tint = Palette::Ink, .MinSize = 30})
                              ->GetGameObject();
    // The pivot on the top edge makes the area span 250 to 1110 units below the card's top. Tiles
    // 400 high at a row step of 420 need 820 units for two rows, which fits in the 860; a third
    // row would run over the counters.
    shop->Softs = &Rect("Softs", ct, Top, {0, -250}, {960, 860}, {0.5f, 1})->GetGameObject();
    shop->UserBoosts = BuildBoostsRow(ct);
    go.SetActive(false);
    return shop;
}

} // namespace Tarsel::ShopBuilder
