// Layout of the lobby's boxes and offers and of the two box pop-ups.
//
// Index: 1. small makers  2. box tiles and the two cards  3. pop-up templates
#include "game/ui/lobby/boxes/LobbyBoxesBuilder.h"

#include "engine/assets/Assets.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiBuild.h"
#include "framework/ui/UILocale.h"
#include "game/ui/UIKit.h"
#include "game/ui/lobby/boxes/BoxPanels.h"
#include "game/ui/lobby/boxes/LobbyBoxes.h"

namespace Tarsel
{
using namespace Engine;

namespace
{
// ---- 1. small makers ----------------------------------------------------------------------------

namespace Palette = UIKit::Palette;
using UIKit::Bottom;
using UIKit::Center;
using UIKit::Label;
using UIKit::LocLabel;
using UIKit::SpriteButton;
using UIKit::TextStyle;
using UIKit::Top;
using UIKit::TopRight;

/// A picture that takes no pointer; a picture without borders keeps its aspect.
Image* Picture(std::string_view name, Transform& parent, std::string_view sprite, Vec2 anchor, Vec2 pos,
               Vec2 size, Color tint = Color::White())
{
    Image* img = UIKit::Picture(name, parent, sprite, anchor, pos, size, tint);
    // A sprite with borders is stretched to the rectangle it is given, one without is fitted
    // inside it. Callers that need the exact rectangle filled, such as frames, plates and hit
    // areas, set bPreserveAspect to false afterwards, so that later assignment must stay after
    // this call.
    img->bPreserveAspect = !img->Source.HasBorder();
    return img;
}

// ---- 2. box tiles and the two cards ------------------------------------------------------------

/// A slot tile: frame, glow, box picture, countdown; the view is the tile's box layer.
UIBoxView* BoxTile(std::string_view name, Transform& parent, Vec2 pos, bool bEmptyLabel)
{
    // The tile, its frame and its hit area share this size. At 214 wide and a step of 248 between
    // tiles in the daily gifts row, a gap of 34 stays between neighbours.
    constexpr Vec2 size{214, 250};
    RectTransform* tile = UIKit::Rect(name, parent, Center, pos, size);
    Image* frame = Picture("Frame", tile->GetTransform(), "Panel", Center, {}, size, Color{1, 1, 1, 0.35f});
    frame->bPreserveAspect = false;
    // The tap area is a fully transparent picture over the whole tile. It carries both the Button
    // and the UIBoxView, and the glow, box picture and time plate are its children. Hiding this
    // object would therefore hide those too, while the frame, a sibling, would stay.
    Image* hit = Picture("Box", tile->GetTransform(), "White", Center, {}, size, Color::Clear());
    hit->bPreserveAspect = false;
    hit->bRaycastTarget = true;
    auto* button = hit->GetGameObject().AddComponent<Button>();
    button->Transition = SelectionTransition::None;
    auto* view = hit->GetGameObject().AddComponent<UIBoxView>();
    view->MainButton = button;
    // Without the label EmptyMark stays unset, as it does for the supply tile, so code that uses
    // the mark has to allow for a null reference.
    if (bEmptyLabel)
    {
        Text* empty = LocLabel("Empty", hit->GetTransform(), "SID_BOX_SLOT_EMPTY", Center, {0, 0}, {190, 60},
                               {.Size = 30, .Tint = Palette::InkSoft, .MinSize = 18});
        view->EmptyMark = &empty->GetGameObject();
    }
    // The glow is made before the box picture because later siblings are drawn over earlier ones;
    // swapping the two would put the rays in front of the box.
    Image* rays =
        Picture("Ready", hit->GetTransform(), "Rays", Center, {0, 30}, {250, 250}, Color{1, 0.78f, 0.25f, 1});
    view->ReadyAnimation = &rays->GetGameObject();
    // Starts hidden, so a fresh tile does not look ready to open before the view has been given a
    // box.
    rays->GetGameObject().SetActive(false);
    view->BoxImage =
        Picture("Picture", hit->GetTransform(), "Chest_Common_Closed", Center, {0, 30}, {190, 172});
    Image* plate =
        Picture("TimePlate", hit->GetTransform(), "Badge", Bottom, {0, 34}, {200, 58}, Palette::Night);
    plate->bPreserveAspect = false;
    view->StateText = Label("State", plate->GetTransform(), "", Center, {0, 0}, {190, 50},
                            {.Size = 32, .Tint = Palette::Cream, .Outline = 2, .MinSize = 18});
    return view;
}

// Lays out four tiles in one row, the supply tile first and then the ordinary slots, and hands
// their views to the UIDailyGifts on the panel. LengthButton is still unset on return;
// BuildHotDeals fills it in.
UIDailyGifts* BuildDailyGifts(Transform& slots)
{
    Image* back = Picture("DailyGifts", slots, "Panel", Center, {}, {1000, 260}, Color{1, 1, 1, 0.55f});
    back->bPreserveAspect = false;
    Transform& c = back->GetTransform();
    auto* gifts = back->GetGameObject().AddComponent<UIDailyGifts>();
    UIBoxView* supply = BoxTile("DailyGift", c, {-372, -5}, false);
    // An empty supply tile hides its view, whereas the ordinary slots below keep theirs shown with
    // the empty label.
    supply->bKeepShownWhenEmpty = false;
    gifts->SupplyBoxView = supply;
    // Tall enough for a caption on two lines ("Ежедневный подарок") at a readable size.
    Image* ribbon = Picture("Caption", c, "Ribbon_Blue", Top, {-372, 14}, {232, 78});
    ribbon->bPreserveAspect = false;
    LocLabel("Label", ribbon->GetTransform(), "SID_SUPPLY_1", Center, {0, 4}, {212, 66},
             {.Size = 24, .Outline = 2, .MinSize = 16, .bWrap = true});
    // Positions continue the row begun by the supply tile at -372: i = 0, 1, 2 gives x = -124,
    // 124, 372, an even step of 248. Object names count from 1 while RewardBoxViews counts from 0,
    // so "Slot1" is element 0. The order of insertion is the slot order and must be kept.
    for (int i = 0; i < 3; ++i)
    {
        UIBoxView* v = BoxTile("Slot" + std::to_string(i + 1), c, {-124.0f + 248.0f * float(i), -5}, true);
        v->bKeepShownWhenEmpty = true;
        gifts->RewardBoxViews.emplace_back(v);
    }
    return gifts;
}

// Builds the offers card and fills the references of its UIHotDeals. It also needs the daily
// gifts, because the worm-length button is placed in this card but belongs to them, so
// BuildDailyGifts has to run first.
UIHotDeals* BuildHotDeals(Transform& offers, UIDailyGifts& gifts)
{
    Image* back = Picture("HotDeals", offers, "Panel", Center, {0, -45}, {260, 600}, Color{1, 1, 1, 0.55f});
    back->bPreserveAspect = false;
    Transform& c = back->GetTransform();
    auto* deals = back->GetGameObject().AddComponent<UIHotDeals>();
    // Tall enough for a title on two lines ("Горячие предложения") at a readable size.
    Image* rib = Picture("Ribbon", c, "Ribbon_Blue", Top, {0, 6}, {284, 100});
    rib->bPreserveAspect = false;
    LocLabel("Title", rib->GetTransform(), "SID_HOT_DEALS", Center, {0, 5}, {250, 84},
             {.Size = 34, .Outline = 3, .MinSize = 26, .bWrap = true});

    // The supply crate: a countdown while it refills, a watch-ad badge once it is ready.
    Image* crateHit = Picture("SupplyCrate", c, "White", Top, {0, -148}, {240, 190}, Color::Clear());
    crateHit->bPreserveAspect = false;
    crateHit->bRaycastTarget = true;
    auto* crateButton = crateHit->GetGameObject().AddComponent<Button>();
    crateButton->Transition = SelectionTransition::None;
    deals->BoxButton = crateButton;
    Picture("Picture", crateHit->GetTransform(), "Crate_Supply_Closed", Center, {0, 18}, {160, 145});
    Image* timer =
        Picture("Timer", crateHit->GetTransform(), "Badge", Bottom, {0, 12}, {200, 50}, Palette::Night);
    timer->bPreserveAspect = false;
    deals->BoxStateText = Label("Time", timer->GetTransform(), "", Center, {}, {196, 48},
                                {.Size = 30, .Tint = Palette::Cream, .Outline = 2, .MinSize = 18});
    deals->TimerGO = &timer->GetGameObject();
    Image* watch = Picture("WatchAd", crateHit->GetTransform(), "Button_Blue", Bottom, {0, 10}, {200, 60});
    watch->bPreserveAspect = false;
    Picture("Icon", watch->GetTransform(), "Icon_Ad", {0, 0.5f}, {36, 4}, {46, 46});
    LocLabel("Label", watch->GetTransform(), "SID_OPEN", Center, {22, 4}, {140, 48},
             {.Size = 30, .Outline = 2, .MinSize = 18});
    deals->CanWatchAdsGO = &watch->GetGameObject();
    // The countdown and the advertisement badge take nearly the same place at the bottom of the
    // crate. Both start hidden, so they do not overlap before UIHotDeals has chosen which one to
    // show.
    timer->GetGameObject().SetActive(false);
    watch->GetGameObject().SetActive(false);

    // The power-up offer.
    RectTransform* offer = UIKit::Rect("PowerupOffer", c, Top, {0, -340}, {250, 200});
    Transform& o = offer->GetTransform();
    Image* disc = Picture("Disc", o, "Disc", Top, {0, -50}, {100, 100}, Color{1, 1, 1, 0.9f});
    // The bolt is just the picture the layout starts with, and the name and price start as empty
    // text; the references kept here let UIHotDeals put in the drawn offer.
    deals->PowerupImage = Picture("Powerup", disc->GetTransform(), "Icon_Bolt", Center, {}, {80, 80});
    deals->PowerupNameText =
        Label("Name", o, "", Top, {0, -118}, {240, 36}, {.Size = 28, .Tint = Palette::Ink, .MinSize = 16});
    Button* buy = SpriteButton("BuyButton", o, "Button_Green", Top, {0, -168}, {210, 70});
    Picture("Coin", buy->GetTransform(), "Coin", {0, 0.5f}, {42, 4}, {46, 46});
    deals->PowerupPriceText = Label("Price", buy->GetTransform(), "", Center, {24, 4}, {130, 58},
                                    {.Size = 38, .Outline = 3, .MinSize = 22});
    deals->BuyButton = buy;

    // The worm-length offer (owned by the daily gifts, shown while a rewarded advertisement is ready).
    Button* length = SpriteButton("LengthButton", c, "Button_Yellow", Top, {0, -518}, {230, 108});
    Transform& l = length->GetTransform();
    Picture("Icon", l, "Icon_Ad", Top, {0, -32}, {50, 50});
    LocLabel("Label", l, "SID_LENGTH_OFFER", Center, {0, -20}, {210, 44},
             {.Size = 30, .Outline = 3, .MinSize = 18});
    // The click goes to the UIDailyGifts and not to the UIHotDeals whose card holds the button. It
    // is the one click wired in this builder; the other buttons are handed to their owners through
    // references.
    length->EventOnClick.Add(&gifts, &UIDailyGifts::OnGetLengthClick);
    gifts.LengthButton = &length->GetGameObject();
    length->GetGameObject().SetActive(false);
    return deals;
}

// ---- 3. pop-up templates -----------------------------------------------------------------------

RectTransform* PopupFrame(Pelorin::PopupPanel& panel, Vec2 size, std::string_view titleSid)
{
    // Builds what both pop-ups share: a dark backdrop, the dialog card and its title ribbon. The
    // backdrop comes first so that it lies behind the card. Content belongs under the returned
    // card, where scaling ScalableRect or fading InnerCGroup carries it along and leaves the
    // backdrop alone.
    Transform& root = panel.GetTransform();
    Image* dim = Ui::CreateStretched("Background", root)->GetGameObject().AddComponent<Image>();
    dim->Source = UIKit::LoadUISprite("White");
    dim->Tint = Color::Black();
    dim->bRaycastTarget = true; // nothing behind a pop-up takes the pointer
    panel.Background = dim;
    Image* card = Picture("Dialog", root, "Popup", Center, {0, -20}, size);
    card->bPreserveAspect = false;
    // The card takes the pointer as well, so a tap on an empty part of the dialog stops here and
    // does not reach the backdrop behind it.
    card->bRaycastTarget = true;
    panel.ScalableRect = card->GetRectTransform();
    panel.InnerCGroup = card->GetGameObject().AddComponent<CanvasGroup>();
    // Ribbon and title follow the dialog's width: at 880 the ribbon is 860 wide and the title 620,
    // at 900 they are 880 and 640.
    Image* rib = Picture("Ribbon", card->GetTransform(), "Ribbon", Top, {0, 10}, {size.X - 20, 176});
    rib->bPreserveAspect = false;
    LocLabel("Title", rib->GetTransform(), titleSid, Center, {0, 12}, {size.X - 260, 110},
             {.Size = 66, .Outline = 4, .MinSize = 36});
    return card->GetRectTransform();
}

// Template builder for the open-now offer: it makes the layout and fills the panel's references,
// while the slot and the remaining time arrive later through Init. The root is stretched over its
// parent so that the backdrop covers it completely.
void BuildOpenNowPanel(GameObject& root)
{
    RectTransform::Of(root)->SetStretch(0, 0, 0, 0);
    auto* panel = root.AddComponent<UIOpenBoxNowPanel>();
    RectTransform* dialog = PopupFrame(*panel, {880, 980}, "SID_OPEN_BOX_NOW_TITLE");
    Transform& d = dialog->GetTransform();
    Picture("Rays", d, "Rays", Top, {0, -330}, {420, 420});
    panel->BoxImage = Picture("Box", d, "Chest_Common_Closed", Top, {0, -330}, {300, 272});
    Text* desc = Label("Description", d, "", Top, {0, -580}, {760, 150},
                       {.Size = 40, .Tint = Palette::InkSoft, .bBold = false, .MinSize = 24});
    desc->bWrap = true;
    panel->Description = desc;
    Button* watch = SpriteButton("WatchButton", d, "Button_Blue", Top, {0, -790}, {700, 156});
    Picture("Icon", watch->GetTransform(), "Icon_Ad", {0, 0.5f}, {92, 6}, {84, 84});
    LocLabel("Label", watch->GetTransform(), "SID_WATCH_AD", Center, {50, 6}, {520, 116},
             {.Size = 46, .Outline = 3, .MinSize = 26});
    panel->WatchButton = watch;
    panel->CloseButton = SpriteButton("CloseButton", d, "Button_Close", TopRight, {-34, -34}, {104, 104});
}

void BuildOpenedBoxPanel(GameObject& root)
{
    RectTransform::Of(root)->SetStretch(0, 0, 0, 0);
    auto* panel = root.AddComponent<OpenedBoxPanel>();
    // This group sits on the root and so takes in the backdrop too, unlike InnerCGroup from
    // PopupFrame, which covers the dialog alone.
    panel->WholeGroup = root.AddComponent<CanvasGroup>();
    RectTransform* dialog = PopupFrame(*panel, {900, 900}, "SID_BOX_OPENED_TITLE");
    Transform& d = dialog->GetTransform();
    Picture("Rays", d, "Rays", Top, {0, -400}, {700, 700}, Color{1, 1, 1, 0.8f});
    constexpr int Shown = 4;
    for (int i = 0; i < Shown; ++i)
    {
        // Centres the row on the dialog: for four places the offsets are -300, -100, 100 and 300,
        // leaving 10 between items 190 wide. The divisor must stay a float; with integer division
        // 3 / 2 would give 1 and push the row 100 to the right.
        const float x = (float(i) - (Shown - 1) / 2.0f) * 200.0f;
        RectTransform* slot = UIKit::Rect("Reward" + std::to_string(i), d, Top, {x, -400}, {190, 300});
        auto* item = slot->GetGameObject().AddComponent<UIRewardItem>();
        Image* disc =
            Picture("Disc", slot->GetTransform(), "Disc", Top, {0, -80}, {170, 170}, Color{1, 1, 1, 0.9f});
        item->MainImage = Picture("Image", disc->GetTransform(), "Coin", Center, {}, {130, 130});
        item->AmountText = Label("Amount", slot->GetTransform(), "", Top, {0, -200}, {190, 60},
                                 {.Size = 48, .Tint = Palette::Ink, .MinSize = 24});
        item->Description = Label("Name", slot->GetTransform(), "", Top, {0, -256}, {190, 50},
                                  {.Size = 28, .Tint = Palette::InkSoft, .MinSize = 16});
        panel->RewardItems.emplace_back(item);
    }
    Button* ok = SpriteButton("OkButton", d, "Button_Green", Top, {0, -760}, {560, 150});
    LocLabel("Label", ok->GetTransform(), "SID_CLAIM", Center, {0, 6}, {480, 110},
             {.Size = 52, .Outline = 3, .MinSize = 28});
    // The claim button doubles as the panel's CloseButton, since this pop-up has no cross.
    // AutoplayStep taps the same reference to dismiss the panel.
    panel->CloseButton = ok;
}
} // namespace

LobbyBoxesViews BuildLobbyBoxes(Transform& slots, Transform& offers)
{
    LobbyBoxes::RegisterTemplates();
    LobbyBoxesViews v;
    v.DailyGifts = BuildDailyGifts(slots);
    // The daily gifts are dereferenced here, so they have to be built before this call.
    v.HotDeals = BuildHotDeals(offers, *v.DailyGifts);
    return v;
}

namespace LobbyBoxes
{
// May be called repeatedly: an address that already exists is skipped. The two Show functions call
// it as well, so a pop-up can be opened even if BuildLobbyBoxes has not run.
void RegisterTemplates()
{
    if (!Templates::Exists(UIOpenBoxNowPanel::Address))
        Templates::Register(UIOpenBoxNowPanel::Address, &BuildOpenNowPanel);
    if (!Templates::Exists(OpenedBoxPanel::Address))
        Templates::Register(OpenedBoxPanel::Address, &BuildOpenedBoxPanel);
}

UIOpenBoxNowPanel* ShowOpenNowBoxPanel(Transform& popups, int SlotIdx, const std::string& TimeString)
{
    RegisterTemplates();
    GameObject* g = Templates::Instantiate(UIOpenBoxNowPanel::Address, &popups);
    UIOpenBoxNowPanel* p = g ? g->GetComponent<UIOpenBoxNowPanel>() : nullptr;
    // Init comes after Instantiate because the builder must have filled the panel's references
    // first. If no object or no panel component results, Init is skipped and the caller gets null.
    if (p) p->Init(SlotIdx, TimeString);
    return p;
}

OpenedBoxPanel* ShowOpenedBoxReward(Transform& popups, const std::vector<Pelorin::Item>& Rewards)
{
    RegisterTemplates();
    GameObject* g = Templates::Instantiate(OpenedBoxPanel::Address, &popups);
    OpenedBoxPanel* p = g ? g->GetComponent<OpenedBoxPanel>() : nullptr;
    // The rewards are passed on only once the panel exists with its four reward items; as above,
    // the result is null when it could not be made.
    if (p) p->Init(Rewards);
    return p;
}
} // namespace LobbyBoxes

} // namespace Tarsel
