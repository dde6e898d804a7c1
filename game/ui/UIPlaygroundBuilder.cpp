// The match screen's tree, built in code (our scene data for it).
//
// Index:
//   1. palette and small makers
//   2. task box (top left) and running-boost indicators below it
//   3. ranking (top right)
//   4. thumb controls: joystick (anywhere; at rest bottom left), speed-up and boost buttons (bottom right)
//   5. revive and game-over pop-ups
//   6. loading overlay
//   7. UIPlayground::BuildInto
//
// Layout units are those of the 1080x1920 reference canvas. Everything the player touches sits inside
// the safe-area frame; the pop-ups' dimming and the loading overlay cover the whole screen.
#include <string>

#include "engine/assets/Assets.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"
#include "framework/locale/Locale.h"
#include "framework/ui/UILoaderBetween.h"
#include "framework/ui/UILocale.h"
#include "game/ui/RevivePanel.h"
#include "game/ui/UIActivatedBoostIndication.h"
#include "game/ui/UIActivatedBoosts.h"
#include "game/ui/UIBoostView.h"
#include "game/ui/UIGameOverPanel.h"
#include "game/ui/UIPlayground.h"
#include "game/ui/UIResView.h"
#include "game/ui/UIScoresPanel.h"
#include "game/ui/UIScreenFit.h"
#include "game/ui/UISpeedUpButton.h"
#include "game/ui/UITasks.h"
#include "game/ui/UIUserBoosts.h"
#include "game/ui/UIWormStat.h"

namespace Tarsel
{
using namespace Engine;

namespace
{
// ---- 1. palette and small makers ----------------------------------------------------------------

namespace Palette
{
// The colours that UIKit::Palette also has carry the same values there. They are separate
// constants, so a change here has to be made there too for the screens to stay alike.
const Color Ink = Color::Hex(0x2D2A4A);
const Color InkSoft = Color::Hex(0x5B5680);
const Color Cream = Color::Hex(0xFFF7E8);
const Color GoldDark = Color::Hex(0xB8700F);
const Color Green = Color::Hex(0x62D54B);
const Color Red = Color::Hex(0xFF5B5F);
const Color Orange = Color::Hex(0xFF9838);
const Color Yellow = Color::Hex(0xFFD33D);
const Color NightDark = Color::Hex(0x15132F);
const Color GreyDark = Color::Hex(0x7D8599);
const Color White = Color::White();
const Color Outline{0.09f, 0.07f, 0.2f, 0.85f};
} // namespace Palette

// The name is wrapped without a check, so "Coin" loads "UI[Coin]"; unlike UIKit::LoadUISprite, a
// full address cannot be passed. A failed load gives an empty sprite, and the picture is still
// made.
Sprite UISprite(std::string_view name)
{
    if (auto s = Assets::LoadSprite("UI[" + std::string(name) + "]")) return *s;
    return {};
}

Color WithAlpha(Color c, float a)
{
    c.A = a;
    return c;
}

// pos runs from the anchor point in the parent to the pivot of the new rect. With anchor and pivot
// both {1, 1} and pos {-24, -28}, the rect's top right corner lies 24 left of and 28 below the
// parent's.
RectTransform* MakeRect(std::string_view name, Transform& parent, Vec2 anchor, Vec2 pos, Vec2 size,
                        Vec2 pivot = {0.5f, 0.5f})
{
    RectTransform* rt = Ui::CreateRect(name, parent, size, pos, anchor);
    rt->SetPivot(pivot);
    // Set once more after the pivot, so that the final position holds for the new pivot whatever
    // the change of pivot did to it.
    rt->SetAnchoredPosition(pos);
    return rt;
}

Image* Picture(std::string_view name, Transform& parent, std::string_view sprite, Vec2 anchor, Vec2 pos,
               Vec2 size, Color tint = Color::White(), Vec2 pivot = {0.5f, 0.5f})
{
    RectTransform* rt = MakeRect(name, parent, anchor, pos, size, pivot);
    Image* img = rt->GetGameObject().AddComponent<Image>();
    img->Source = UISprite(sprite);
    // A sprite with borders is drawn sliced, so its corners keep their shape when the picture is
    // sized freely, as the popup card and the wide buttons are.
    img->Type = img->Source.HasBorder() ? UiImageMode::Sliced : UiImageMode::Simple;
    img->Tint = tint;
    // Off by default so that decorations do not catch presses meant for the control beneath them.
    // Makers of controls turn it on again.
    img->bRaycastTarget = false;
    return img;
}

Image* StretchedPicture(std::string_view name, Transform& parent, std::string_view sprite, Color tint,
                        float inset = 0)
{
    RectTransform* rt = Ui::CreateStretched(name, parent, inset, inset, inset, inset);
    Image* img = rt->GetGameObject().AddComponent<Image>();
    // An empty name leaves the image without a source; the boost indicator's icon is made this
    // way, to be given its sprite later.
    if (!sprite.empty())
    {
        img->Source = UISprite(sprite);
        img->Type = img->Source.HasBorder() ? UiImageMode::Sliced : UiImageMode::Simple;
    }
    img->Tint = tint;
    img->bRaycastTarget = false;
    return img;
}

struct TextStyle
{
    float Size = 36;
    Color Tint = Palette::White;
    bool bBold = true;
    TextAnchor Align = TextAnchor::MiddleCenter;
    float Outline = 0;
    float MinSize = 0; ///< above 0: best fit down to this size
};

Text* Label(std::string_view name, Transform& parent, std::string_view text, Vec2 anchor, Vec2 pos, Vec2 size,
            const TextStyle& style, Vec2 pivot = {0.5f, 0.5f})
{
    RectTransform* rt = MakeRect(name, parent, anchor, pos, size, pivot);
    Text* t = rt->GetGameObject().AddComponent<Text>();
    t->SetText(text);
    t->FontSize = style.Size;
    t->Tint = style.Tint;
    t->bBold = style.bBold;
    t->Alignment = style.Align;
    // Labels here stay on one line. A text that may grow, such as a translated one, needs MinSize
    // to fit its rect.
    t->bWrap = false;
    t->bRaycastTarget = false;
    if (style.Outline > 0)
    {
        t->OutlineWidth = style.Outline;
        t->OutlineColor = Palette::Outline;
    }
    if (style.MinSize > 0)
    {
        t->bBestFit = true;
        t->MinFontSize = style.MinSize;
        // The size range runs from MinSize up to Size, so a style of 34 with MinSize 22 draws
        // short texts at 34 and shrinks long ones to 22 at the least.
        t->MaxFontSize = style.Size;
    }
    return t;
}

/// A label showing the text of a SID (kept up to date on language changes).
Text* LocLabel(std::string_view name, Transform& parent, std::string_view sid, Vec2 anchor, Vec2 pos,
               Vec2 size, const TextStyle& style, Vec2 pivot = {0.5f, 0.5f})
{
    // Made empty because Bind ties the text to the SID; a literal given here would not follow the
    // language.
    Text* t = Label(name, parent, "", anchor, pos, size, style, pivot);
    Pelorin::UILocale::Bind(*t, sid);
    return t;
}

/// A sprite button; its image takes the pointer.
Button* SpriteButton(std::string_view name, Transform& parent, std::string_view sprite, Vec2 anchor, Vec2 pos,
                     Vec2 size, Vec2 pivot = {0.5f, 0.5f})
{
    Image* img = Picture(name, parent, sprite, anchor, pos, size, Palette::White, pivot);
    // Undoes Picture's default. The icon and label put on the button stay off, so a press on them
    // still reaches this image.
    img->bRaycastTarget = true;
    Button* b = img->GetGameObject().AddComponent<Button>();
    b->TargetGraphic = img;
    return b;
}

// ---- 2. task box and boost indicators -----------------------------------------------------------

constexpr Vec2 TopLeft{0, 1};
// Anchors are fractions of the parent with y pointing up. Offsets from a top or right edge are
// therefore negative to go inwards, those from the bottom or left positive.
constexpr Vec2 TopRight{1, 1};
constexpr Vec2 BottomLeft{0, 0};
constexpr Vec2 BottomRight{1, 0};
constexpr Vec2 Top{0.5f, 1};
constexpr Vec2 Center{0.5f, 0.5f};

UITasks* BuildTaskBox(Transform& frame)
{
    // The height enters the position too: with the pivot on the lower edge, y is -28 - 236 = -264,
    // which leaves the upper edge 28 below the frame's. A new height moves the lower edge, and the
    // indicators at -286 have to follow.
    constexpr Vec2 size{480, 236};
    // Pivot at the bottom: sliding the box to an anchored height of 191 takes it off the top edge.
    Image* box = Picture("TaskBox", frame, "TaskBox", TopLeft, {28, -28 - size.Y}, size,
                         WithAlpha(Palette::White, 0.94f), {0, 0});
    box->bRaycastTarget = false;
    Transform& t = box->GetTransform();
    auto* tasks = box->GetGameObject().AddComponent<UITasks>();
    tasks->BoxRect = box->GetRectTransform();

    tasks->Title = Label("Title", t, "", TopLeft, {24, -20}, {330, 56},
                         {.Size = 34, .Align = TextAnchor::MiddleLeft, .MinSize = 22}, {0, 1});
    // Lies on the same rect as the title and starts hidden. The two are meant to take turns, so
    // both should not be active at once.
    Text* result = Label("Result", t, "", TopLeft, {24, -20}, {330, 56},
                         {.Size = 42, .Align = TextAnchor::MiddleLeft, .Outline = 2, .MinSize = 24}, {0, 1});
    result->GetGameObject().SetActive(false);
    tasks->ResultText = result;
    // The two colours are told apart by position alone: red first, then green.
    tasks->Colors = {Palette::Red, Palette::Green};

    Picture("ClockIcon", t, "Icon_Clock", TopLeft, {24, -92}, {46, 46}, Palette::White, {0, 1});
    tasks->TimerText = Label("Timer", t, "", TopLeft, {80, -88}, {220, 54},
                             {.Size = 36, .Tint = Palette::Cream, .Align = TextAnchor::MiddleLeft}, {0, 1});

    // Starts as a coin; the chest picture is loaded below, so both looks are at hand without a
    // load during play. The amount label shares the x of -70 and so stays centred under the
    // picture.
    Image* reward = Picture("Reward", t, "Coin", TopRight, {-70, -92}, {96, 96});
    tasks->RewardImage = reward;
    tasks->CoinsTransform = reward->GetRectTransform();
    tasks->ChestSprite = UISprite("Chest_Common_Closed");
    tasks->RewardAmountText = Label("RewardAmount", t, "", TopRight, {-70, -160}, {130, 44},
                                    {.Size = 32, .Tint = Palette::Yellow, .Outline = 2});

    // Progress bar: a display-only slider.
    RectTransform* bar = MakeRect("Progress", t, BottomLeft, {24, 26}, {432, 38}, {0, 0});
    // Made before the fill area, because later siblings are drawn on top. The inset of 3 leaves
    // the fill 426 by 32 inside the bar of 432 by 38, so the back shows as a rim.
    StretchedPicture("Back", bar->GetTransform(), "Progress_Back", Palette::White);
    RectTransform* fillArea = Ui::CreateStretched("FillArea", bar->GetTransform(), 3, 3, 3, 3);
    Image* fill = StretchedPicture("Fill", fillArea->GetTransform(), "Progress_Fill", Palette::White);
    auto* slider = bar->GetGameObject().AddComponent<Slider>();
    // The slider sizes the fill within FillArea, its parent, which is why the inset sits on that
    // parent and not on the fill itself.
    slider->FillRect = fill->GetRectTransform();
    slider->bDraggable = false;
    // The bar only shows progress, so it gets no hover or press look either.
    slider->Transition = SelectionTransition::None;
    tasks->ProgressSlider = slider;
    return tasks;
}

UIActivatedBoosts* BuildBoostIndicators(Transform& frame)
{
    // Starts 22 below the task box, whose lower edge is at -264. Four slots of 120 with three gaps
    // of 14 need 522 of the 560 width; a fifth would need 656 and not fit.
    RectTransform* row = MakeRect("ActiveBoosts", frame, TopLeft, {28, -286}, {560, 124}, {0, 1});
    auto* layout = row->GetGameObject().AddComponent<HorizontalLayoutGroup>();
    layout->Spacing = 14;
    // Without these two the layout would share the spare width and height among the slots instead
    // of keeping them packed at the left.
    layout->bChildForceExpandWidth = false;
    layout->bChildForceExpandHeight = false;
    layout->ChildAlignment = TextAnchor::MiddleLeft;
    for (int i = 0; i < 4; ++i)
    {
        RectTransform* slot =
            MakeRect("Indicator_" + std::to_string(i), row->GetTransform(), Center, {}, {120, 120});
        Transform& st = slot->GetTransform();
        auto* ind = slot->GetGameObject().AddComponent<UIActivatedBoostIndication>();
        // The order of these three is the drawing order: disc, time ring, boost icon.
        StretchedPicture("Back", st, "Disc", WithAlpha(Palette::NightDark, 0.55f));
        Image* ring = StretchedPicture("Time", st, "Ring", Palette::Yellow);
        ring->Type = UiImageMode::Filled;
        ring->Fill = FillMethod::Radial360;
        ring->FillOrigin = 2;
        // The ring runs counter-clockwise from its origin, so as its fill amount drops the
        // clockwise end stays put and the other end draws back.
        ring->bFillClockwise = false;
        ind->LoaderImage = ring;
        // No sprite yet, as the boost is not known. The inset of 16 leaves 88 of the slot's 120,
        // which keeps the icon clear of the slot's rim.
        ind->BoostImage = StretchedPicture("Icon", st, "", Palette::White, 16);
        slot->GetGameObject().SetActive(false);
    }
    // Added after the four slots exist. They are not handed to it as Refs, so the slots have to
    // stay under this same row object.
    return row->GetGameObject().AddComponent<UIActivatedBoosts>();
}

// ---- 3. ranking ---------------------------------------------------------------------------------

UIScoresPanel* BuildRanking(Transform& frame)
{
    // rowH sets the panel's height as well: 60 for the header plus 6 * (58 + 6) gives 444. Six
    // rows with five gaps of 6 need 378 of the 384 kept for them. Showing more rows means changing
    // both places that use the 6.
    constexpr float width = 440, rowH = 58;
    RectTransform* panel =
        MakeRect("Ranking", frame, TopRight, {-24, -28}, {width, 60 + 6 * (rowH + 6)}, {1, 1});
    Transform& pt = panel->GetTransform();
    auto* scores = panel->GetGameObject().AddComponent<UIScoresPanel>();

    Picture("TrophyIcon", pt, "Icon_Trophy", TopLeft, {6, -4}, {48, 48}, Palette::White, {0, 1});
    scores->ScoresLabel = LocLabel("Header", pt, "SID_HUD_TOP", TopLeft, {62, -4}, {width - 70, 48},
                                   {.Size = 32, .Align = TextAnchor::MiddleLeft, .Outline = 3}, {0, 1});

    RectTransform* rows = MakeRect("Rows", pt, Top, {0, -60}, {width, 6 * (rowH + 6)}, {0.5f, 1});
    auto* layout = rows->GetGameObject().AddComponent<VerticalLayoutGroup>();
    layout->Spacing = 6;
    // The layout stretches rows to the full width but leaves their height alone, so a row keeps
    // the rowH it was made with.
    layout->bControlChildWidth = true;
    layout->bControlChildHeight = false;
    layout->bChildForceExpandWidth = true;
    layout->bChildForceExpandHeight = false;
    scores->Parent = rows;

    // The only row built here. It wears the player's look and also carries the sprite and colour
    // for the other worms, so one row object holds both looks.
    Image* rowImg = Picture("Row_Player", rows->GetTransform(), "RankRow_Player", TopLeft, {}, {width, rowH});
    Transform& rt = rowImg->GetTransform();
    auto* row = rowImg->GetGameObject().AddComponent<UIWormStat>();
    row->RowImage = rowImg;
    row->EnemyRowSprite = UISprite("RankRow");
    row->EnemyColor = Palette::White;
    const TextStyle rowText{.Size = 28, .Tint = Palette::Ink, .Align = TextAnchor::MiddleLeft};
    row->OrderText = Label("Order", rt, "1. ", {0, 0.5f}, {18, 0}, {60, rowH}, rowText, {0, 0.5f});
    // A copy, so that the order number keeps the shared style. Names vary in length, hence the
    // shrinking down to 18.
    TextStyle nameStyle = rowText;
    nameStyle.bBold = false;
    nameStyle.MinSize = 18;
    row->NameText = Label("Name", rt, "", {0, 0.5f}, {74, 0}, {236, rowH}, nameStyle, {0, 0.5f});
    TextStyle scoreStyle = rowText;
    scoreStyle.Align = TextAnchor::MiddleRight;
    row->ScoreText = Label("Score", rt, "0", {1, 0.5f}, {-18, 0}, {120, rowH}, scoreStyle, {1, 0.5f});
    Image* crown = Picture("Crown", rt, "Icon_Crown", {0, 0.5f}, {-10, 14}, {46, 46});
    // Tilted to sit on the row's left corner; its centre is 10 outside the left edge, so the panel
    // must not clip its rows.
    crown->GetTransform().SetLocalRotation(Quat::FromZ(24));
    crown->GetGameObject().SetActive(false);
    row->LeaderMark = &crown->GetGameObject();
    // Hands the finished row to the panel, so the row's labels, crown and sprites have to be wired
    // before this.
    scores->UIWormStat = row;
    return scores;
}

// ---- 4. thumb controls --------------------------------------------------------------------------

Joystick* BuildJoystick(Transform& frame)
{
    // The stick answers a press anywhere on the screen that no button takes (it is built first, so
    // every other control lies above it); at rest its ring waits bottom left.
    RectTransform* zone = Ui::CreateRect("JoystickZone", frame, {}, {}, {});
    // Anchors on opposite corners with zero offsets make the zone as large as the frame, whatever
    // size the safe area takes.
    zone->SetAnchors({0, 0}, {1, 1});
    zone->SetOffsetMin({});
    zone->SetOffsetMax({});
    // An invisible image that gives the pointer something to hit. Its raycast flag is left at the
    // default, unlike that of the pictures; without a graphic here the empty parts of the zone
    // would take no press.
    Image* hit = zone->GetGameObject().AddComponent<Image>();
    hit->Tint = Color::Clear();
    auto* stick = zone->GetGameObject().AddComponent<Joystick>();
    // The ring and the knob take no pointer, so a press on them goes to the zone. At rest the
    // ring's edges are 60 from the left and 100 from the bottom. The knob, 132 wide in a ring of
    // 300, can move 84 before it touches the rim.
    Image* base = Picture("Base", zone->GetTransform(), "Joystick_Base", BottomLeft, {210, 250}, {300, 300},
                          WithAlpha(Palette::White, 0.8f));
    Image* knob = Picture("Knob", base->GetTransform(), "Joystick_Knob", Center, {}, {132, 132});
    stick->Base = base->GetRectTransform();
    stick->Knob = knob->GetRectTransform();
    stick->Mode = Joystick::Placement::Dynamic;
    stick->DeadZone = 0.12f;
    return stick;
}

UISpeedUpButton* BuildSpeedButton(Transform& frame)
{
    // Centred at a height of 200 and 240 tall, it spans 80 to 320. The boost column starts at 340,
    // so a larger button needs the column moved up as well.
    Button* b =
        SpriteButton("SpeedUpButton", frame, "Button_Round_Green", BottomRight, {-170, 200}, {240, 240});
    Transform& t = b->GetTransform();
    Picture("Icon", t, "Icon_Bolt", Center, {0, 14}, {124, 124});
    LocLabel("Caption", t, "SID_HUD_SPEED", Center, {0, -72}, {220, 44},
             {.Size = 30, .Outline = 3, .MinSize = 18});
    return b->GetGameObject().AddComponent<UISpeedUpButton>();
}

UIUserBoosts* BuildBoostButtons(Transform& frame)
{
    // The pivot on the lower edge keeps the column's foot at 340, 20 above the speed-up button,
    // and x of -170 lines both up. Four buttons of 140 with gaps of 14 need 602 of the 640; a
    // fifth would run past the top.
    RectTransform* column = MakeRect("UserBoosts", frame, BottomRight, {-170, 340}, {160, 640}, {0.5f, 0});
    auto* layout = column->GetGameObject().AddComponent<VerticalLayoutGroup>();
    layout->Spacing = 14;
    layout->bChildForceExpandWidth = false;
    layout->bChildForceExpandHeight = false;
    // Buttons pile up from the bottom, so that a few of them stay near the thumb.
    layout->ChildAlignment = TextAnchor::LowerCenter;
    auto* boosts = column->GetGameObject().AddComponent<UIUserBoosts>();
    boosts->Parent = column;

    // The button template, kept inactive outside the column.
    Button* b = SpriteButton("BoostViewTemplate", frame, "Disc", BottomRight, {-170, -400}, {140, 140});
    Transform& t = b->GetTransform();
    auto* view = b->GetGameObject().AddComponent<UIBoostView>();
    view->MainImage = b->GetComponent<Image>();
    view->MainButton = b;
    // The centre is 14 inside the corner and the badge 58 wide, so it sticks out by 15 at the top
    // and at the right.
    Image* badge = Picture("Badge", t, "Badge", TopRight, {-14, -14}, {58, 58});
    view->AmountLabel =
        Label("Amount", badge->GetTransform(), "0", Center, {}, {58, 58}, {.Size = 30, .Outline = 2});
    // Switched off once its parts are wired. It has the frame as its parent, not the column, so
    // the layout leaves no gap for it.
    b->GetGameObject().SetActive(false);
    boosts->BoostView = view;
    return boosts;
}

// ---- 5. pop-ups ---------------------------------------------------------------------------------

/// The dimming background, the dialog card and its ribbon title; returns the dialog's rect.
RectTransform* PopupFrame(Pelorin::PopupPanel& panel, Vec2 size, std::string_view titleSid,
                          std::string_view ribbon)
{
    Transform& root = panel.GetTransform();
    // Made first so that the card is drawn over it. It is a sibling of the card, not its parent,
    // so scaling or fading the card leaves the dimming alone.
    Image* dim = StretchedPicture("Background", root, "White", Color::Black());
    dim->Type = UiImageMode::Simple;
    dim->bRaycastTarget = true; // nothing behind a pop-up takes the pointer
    panel.Background = dim;

    Image* card = Picture("Dialog", root, "Popup", Center, {0, -20}, size);
    // Without this a press on an empty part of the card would fall through to the dimming behind
    // it.
    card->bRaycastTarget = true;
    panel.ScalableRect = card->GetRectTransform();
    // The group sits on the card, so its alpha covers the ribbon and the dialog's contents but not
    // the background.
    panel.InnerCGroup = card->GetGameObject().AddComponent<CanvasGroup>();
    Transform& ct = card->GetTransform();
    // Ribbon and title follow the card's width: a card of 880 gets a ribbon of 860 and a title of
    // 620, which keeps the words off the ribbon's ends.
    Image* rib = Picture("Ribbon", ct, ribbon, Top, {0, 10}, {size.X - 20, 176});
    LocLabel("Title", rib->GetTransform(), titleSid, Center, {0, 12}, {size.X - 260, 110},
             {.Size = 66, .Outline = 4, .MinSize = 36});
    return card->GetRectTransform();
}

/// A wide coloured button with a label (and an optional icon left of it).
Button* WideButton(std::string_view name, Transform& parent, std::string_view sprite, float y, Vec2 size,
                   std::string_view sid, std::string_view icon = {})
{
    Button* b = SpriteButton(name, parent, sprite, Top, {0, y}, size);
    Transform& t = b->GetTransform();
    // Makes room for the icon, which spans 50 to 134 from the left edge. On a button 700 wide the
    // label is 700 - 80 - 100 = 520 and its centre moves to 400, so it starts at 140, just past
    // the icon. Without an icon it is centred and 620 wide.
    const float iconShift = icon.empty() ? 0.0f : 50.0f;
    if (!icon.empty()) Picture("Icon", t, icon, {0, 0.5f}, {92, 6}, {84, 84});
    LocLabel("Label", t, sid, Center, {iconShift, 6}, {size.X - 80 - 2 * iconShift, size.Y - 40},
             {.Size = 46, .Outline = 3, .MinSize = 26});
    return b;
}

RevivePanel* BuildRevivePanel(Transform& popups)
{
    RectTransform* root = Ui::CreateStretched("RevivePanel", popups);
    auto* panel = root->GetGameObject().AddComponent<RevivePanel>();
    // The card is 1190 tall and its parts are placed by their centres, measured down from its
    // upper edge. The lowest, the refusal button at -1060, ends at -1108 and leaves 82 free. A new
    // part means moving the ones below it or making the card taller.
    RectTransform* dialog = PopupFrame(*panel, {880, 1190}, "SID_REVIVE_TITLE", "Ribbon");
    Transform& d = dialog->GetTransform();

    LocLabel("Description", d, "SID_REVIVE_DESC", Top, {0, -170}, {760, 60},
             {.Size = 40, .Tint = Palette::InkSoft, .bBold = false, .MinSize = 26});
    Image* dial = Picture("TimerDial", d, "Button_Round", Top, {0, -360}, {270, 270});
    panel->TimerLabel = Label("TimerLabel", dial->GetTransform(), "8", Center, {0, 8}, {240, 200},
                              {.Size = 140, .Outline = 5});
    Image* barBack = Picture("TimerBar", d, "Countdown_Back", Top, {0, -552}, {720, 46});
    Image* barFill = StretchedPicture("Fill", barBack->GetTransform(), "White", Palette::Orange, 7);
    barFill->Type = UiImageMode::Filled;
    barFill->Fill = FillMethod::Horizontal;
    // The bar starts empty and is driven through FillAmount, which works only because the type was
    // set to Filled above.
    barFill->FillAmount = 0;
    panel->ReviveSliderImage = barFill;

    Button* pay = SpriteButton("PayButton", d, "Button_Green", Top, {0, -710}, {700, 156});
    Transform& pt = pay->GetTransform();
    LocLabel("Label", pt, "SID_REVIVE_PAY", Center, {-120, 6}, {330, 100},
             {.Size = 48, .Outline = 3, .MinSize = 28});
    RectTransform* price = MakeRect("Price", pt, Center, {160, 6}, {260, 100});
    auto* cost = price->GetGameObject().AddComponent<UIResView>();
    cost->ResImage = Picture("Coin", price->GetTransform(), "Coin", {0, 0.5f}, {40, 0}, {76, 76});
    // The coin spans 2 to 78 and the amount starts at 88, left-aligned, so a longer number grows
    // away from the coin. The "250" is typed by hand to match FirstRevivePrice and does not follow
    // a change of it.
    cost->ResAmount = Label("Amount", price->GetTransform(), "250", {0, 0.5f}, {88, 0}, {170, 90},
                            {.Size = 50, .Align = TextAnchor::MiddleLeft, .Outline = 3}, {0, 0.5f});
    cost->Item = Pelorin::Item("Resource", "SOFT", UIPlayground::FirstRevivePrice, 0);
    panel->PayHardButton = pay;
    panel->HardCostView = cost;

    panel->AdsButton =
        WideButton("AdButton", d, "Button_Blue", -890, {700, 156}, "SID_REVIVE_WATCH_AD", "Icon_Ad");

    // A text-only button: the clear image of 520 by 96 is what takes the press, as the label
    // itself ignores the pointer.
    Image* noHit = Picture("NoButton", d, "White", Top, {0, -1060}, {520, 96}, Color::Clear());
    noHit->Type = UiImageMode::Simple;
    noHit->bRaycastTarget = true;
    Button* no = noHit->GetGameObject().AddComponent<Button>();
    // The image is clear, so there is no visible graphic for a press look to act on.
    no->Transition = SelectionTransition::None;
    LocLabel("Label", noHit->GetTransform(), "SID_REVIVE_NO", Center, {}, {500, 80},
             {.Size = 40, .Tint = Palette::GreyDark, .MinSize = 26});
    panel->NoButton = no;

    // Made after the ribbon, which reaches almost to the card's right edge, so the cross is drawn
    // over it and gets the press where they overlap.
    panel->CloseControl = SpriteButton("CloseButton", d, "Button_Close", TopRight, {-34, -34}, {104, 104});
    // Hidden after everything is wired; the pop-up waits in the tree until ShowRevivePanel opens
    // it.
    root->GetGameObject().SetActive(false);
    return panel;
}

UIGameOverPanel* BuildGameOverPanel(Transform& popups)
{
    RectTransform* root = Ui::CreateStretched("GameOverPanel", popups);
    auto* panel = root->GetGameObject().AddComponent<UIGameOverPanel>();
    RectTransform* dialog = PopupFrame(*panel, {880, 1080}, "SID_GAMEOVER_TITLE", "Ribbon_Blue");
    Transform& d = dialog->GetTransform();

    // Shares its centre with the trophy and is made before it, so the rays turn behind the cup.
    Image* rays = Picture("Rays", d, "Rays", Top, {0, -300}, {520, 520}, WithAlpha(Palette::White, 0.9f));
    // One full turn ends where it began, so with linear easing the loop shows no jump or pause;
    // the speed is about 26 degrees a second.
    Tweens::RotateBy(rays->GetTransform(), -360, 14.0f).SetEase(Ease::Linear).SetLoops(-1).SetUpdate(true);
    Picture("Trophy", d, "Icon_Trophy", Top, {0, -300}, {220, 220});

    // Place and score use the same two styles, in columns centred at -200 and 200. Each is 340
    // wide, which leaves 60 between them.
    const TextStyle caption{.Size = 36, .Tint = Palette::InkSoft, .bBold = false, .MinSize = 22};
    const TextStyle value{.Size = 96, .Tint = Palette::GoldDark};
    LocLabel("PlaceCaption", d, "SID_GAMEOVER_PLACE", Top, {-200, -480}, {340, 50}, caption);
    panel->RankLabel = Label("RankLabel", d, "1", Top, {-200, -560}, {340, 110}, value);
    LocLabel("ScoreCaption", d, "SID_GAMEOVER_SCORE", Top, {200, -480}, {340, 50}, caption);
    panel->WeightLabel = Label("WeightLabel", d, "0", Top, {200, -560}, {340, 110}, value);

    panel->RestartButton = WideButton("RestartButton", d, "Button_Green", -760, {700, 156},
                                      "SID_GAMEOVER_PLAY_AGAIN", "Icon_Play");
    // Has no icon, so its label stays centred, unlike that of the button above it.
    panel->LobbyButton = WideButton("LobbyButton", d, "Button_Blue", -930, {700, 140}, "SID_GAMEOVER_LOBBY");
    root->GetGameObject().SetActive(false);
    return panel;
}

// ---- 6. loading overlay -------------------------------------------------------------------------

Pelorin::UILoaderBetween* BuildLoader(Transform& canvas)
{
    // Nothing here switches the overlay off, so it covers the arena from the first frame until
    // RevealWhenReady hides it. UIKit::LoaderOverlay builds the same tree with a choice about
    // that.
    RectTransform* root = Ui::CreateStretched("LoaderBetween", canvas);
    auto* loader = root->GetGameObject().AddComponent<Pelorin::UILoaderBetween>();
    Image* bg = StretchedPicture("Background", root->GetTransform(), "White", Palette::NightDark);
    // Undoes the choice of Sliced that StretchedPicture makes for a sprite with borders; the cover
    // is one flat colour.
    bg->Type = UiImageMode::Simple;
    bg->bRaycastTarget = true; // the covered screen takes no taps
    loader->LoaderBcgrImages.emplace_back(bg);
    loader->OverlayGroup = root->GetGameObject().AddComponent<CanvasGroup>();

    RectTransform* content = Ui::CreateStretched("Normal", root->GetTransform());
    Transform& c = content->GetTransform();
    Label("GameTitle", c, "TARSEL", Center, {0, 180}, {900, 200},
          {.Size = 150, .Tint = Palette::Yellow, .Outline = 6});
    Image* spinner = Picture("Spinner", c, "Ring", Center, {0, -40}, {120, 120}, Palette::Yellow);
    spinner->Type = UiImageMode::Filled;
    spinner->Fill = FillMethod::Radial360;
    // Draws 252 of the 360 degrees. A closed ring would look still while turning.
    spinner->FillAmount = 0.7f;
    Tweens::RotateBy(spinner->GetTransform(), -360, 1.1f).SetEase(Ease::Linear).SetLoops(-1).SetUpdate(true);
    LocLabel("LoadingText", c, "SID_LOADING", Center, {0, -170}, {700, 70},
             {.Size = 44, .Tint = Palette::Cream, .bBold = false});
    // Title, spinner and caption hang under this one object, so the loader can switch them
    // together, apart from the background.
    loader->NormalObject = &content->GetGameObject();
    return loader;
}

/// Starts the texts when nothing else has (an arena run on its own), and refreshes the screen's labels
/// once they are ready.
void EnsureTexts(GameObject& screen)
{
    // Done before the early return, so it also happens when a Locale is already running.
    Pelorin::UILocale::Install();
    if (Pelorin::Locale::I()) return;
    Pelorin::Locale* loc = FindObjectOfType<Pelorin::Locale>(true);
    if (!loc)
    {
        GameObject* go = GameObject::Create("Locale");
        // The texts serve later scenes too, so their object must not go away with this one.
        DontDestroyOnLoad(go);
        loc = go->AddComponent<Pelorin::Locale>();
        loc->Init();
    }
    // Refs, because the screen or the Locale may be destroyed before the texts arrive. The token
    // lets the handler remove itself after its first run, so the screen is refreshed once.
    Ref<GameObject> target(&screen);
    const EventToken token = EventToken::Make();
    loc->OnInitDone.Add(token,
                        [target, token, ref = Ref<Pelorin::Locale>(loc)](bool)
                        {
                            if (GameObject* go = target.Get()) Pelorin::UILocale::Refresh(*go);
                            if (Pelorin::Locale* l = ref.Get()) l->OnInitDone.Remove(token);
                        });
}

} // namespace

// ---- 7. UIPlayground::BuildInto -----------------------------------------------------------------

void UIPlayground::BuildInto(GameObject& root)
{
    // Set before anything is added, so that an OnCreate that runs during or after the build finds
    // the tree as built and does not make a second one.
    bBuilt = true;
    // Components are created once the whole tree is made and wired, as in a scene build.
    CreationScope scope;
    root.SetTag("MainCanvas");
    RectTransform::Of(root);
    Canvas* canvas = root.AddComponent<Canvas>();
    canvas->SortOrder = 10;
    root.AddComponent<UICanvasFit>();
    ScreenCanvas = canvas;
    // Comes before any label exists. That works because the handler keeps only the root and
    // refreshes what is under it when the texts are ready.
    EnsureTexts(root);
    Transform& ct = root.GetTransform();

    // Holds the controls only. The pop-ups and the overlay hang on the canvas itself, so they are
    // not cut to the safe area.
    RectTransform* frame = Ui::CreateStretched("SafeArea", ct);
    frame->GetGameObject().AddComponent<UISafeAreaFit>();
    Transform& f = frame->GetTransform();

    // Sibling order decides what lies on top and gets a press first. The joystick's zone fills the
    // whole frame, so moving it further down would take presses from the buttons made before it.
    JoystickControl = BuildJoystick(f);
    UITasks = BuildTaskBox(f);
    EffectsIndications = BuildBoostIndicators(f);
    ScoresPanel = BuildRanking(f);
    UserBoosts = BuildBoostButtons(f);
    SpeedUpButton = BuildSpeedButton(f);

    // Follows the safe-area frame, so an open pop-up lies over the controls and its dimming keeps
    // presses from them.
    RectTransform* popups = Ui::CreateStretched("Popups", ct);
    popups->GetGameObject().SetTag("PopupsContainer");
    RevivePanel = BuildRevivePanel(popups->GetTransform());
    UIGameOverPanel = BuildGameOverPanel(popups->GetTransform());

    // Last child of the canvas, so it also covers an open pop-up: the game-over panel may still be
    // closing while the overlay comes up.
    Loader = BuildLoader(ct);
}

} // namespace Tarsel
