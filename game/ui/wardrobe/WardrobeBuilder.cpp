// Layout in units of the 1080x1920 reference canvas: a top band with the title, the close button and
// the four rarity tabs over a tinted line; the middle left open for the preview worm (drawn in the
// world behind the canvas); a bottom band with the arrows and the buy / wear button.
#include "game/ui/wardrobe/WardrobeBuilder.h"

#include <array>

#include "engine/assets/Assets.h"
#include "engine/components/Rendering.h"
#include "engine/ui/Ui.h"
#include "game/scenes/GameScenes.h"
#include "game/ui/UIKit.h"
#include "game/ui/UIResView.h"
#include "game/ui/wardrobe/UIBuySkinButton.h"
#include "game/ui/wardrobe/UITabs.h"
#include "game/ui/wardrobe/WardrobePanel.h"
#include "game/worm/LobbyWorm.h"
#include "game/worm/PawnBody.h"

namespace Tarsel::WardrobeBuilder
{
using namespace Engine;
using namespace UIKit;

namespace
{
// Indexed by the rarity value, like RarityColors and UITabs::Tabs, so the order here must follow
// ShopItemData::RARITY.
constexpr std::array<const char*, UITabs::TabCount> RaritySids = {"SID_RARITY_BASIC", "SID_RARITY_RARE",
                                                                  "SID_RARITY_EPIC", "SID_RARITY_VIP"};
const std::array<Color, UITabs::TabCount> RarityColors = {Color::Hex(0x8FD46B), Color::Hex(0x3FAAF5),
                                                          Color::Hex(0xB061E8), Color::Hex(0xF5B823)};

// Builds one button per rarity and attaches a UITab to each. Click handlers are not added here,
// because they need the panel; Build adds them afterwards.
UITabs* BuildTabs(Transform& band)
{
    RectTransform* row = Rect("Tabs", band, Top, {0, -250}, {1000, 120});
    auto* tabs = row->GetGameObject().AddComponent<UITabs>();
    tabs->Colors = RarityColors;
    for (int i = 0; i < UITabs::TabCount; ++i)
    {
        // The centres fall at -375, -125, 125 and 375. With tabs 236 wide that leaves gaps of 14,
        // and the outer edges at -493 and 493 stay inside the 1000 wide row.
        const float x = -375.0f + 250.0f * float(i);
        Button* b = SpriteButton(std::string("Tab_") + RaritySids[std::size_t(i)], row->GetTransform(),
                                 "Tab_Off", Center, {x, 0}, {236, 110});
        Transform& t = b->GetTransform();
        auto* tab = b->GetGameObject().AddComponent<UITab>();
        tab->Rarity = static_cast<ShopItemData::RARITY>(i);
        Image* outline = Stretched("Outline", t, "Tab_On", Color::White(), -6);
        // Starts hidden because opening the first tab calls SetSelected on that tab only; the
        // other three get no call that would switch their outlines off.
        outline->GetGameObject().SetActive(false);
        tab->SelectedOutline = &outline->GetGameObject();
        // The dot and the label sit in a rect of their own, so the selection tween scales them
        // together while the button and its outline keep their size.
        RectTransform* inner = Rect("Inner", t, Center, {}, {220, 90});
        Picture("Rarity", inner->GetTransform(), "Icon_Dot", Center, {-92, 0}, {24, 24},
                RarityColors[std::size_t(i)]);
        LocLabel("Label", inner->GetTransform(), RaritySids[std::size_t(i)], Center, {12, 0}, {188, 70},
                 {.Size = 36, .Outline = 2, .MinSize = 24});
        tab->InnerImage = &inner->GetGameObject();
        // The slot must equal the tab's rarity: UITabs::Init uses an offer's rarity value directly
        // as the index into this array.
        tabs->Tabs[std::size_t(i)] = tab;
    }
    tabs->SelectedColoredLine = Picture("ColoredLine", band, "White", Top, {0, -330}, {1000, 12});
    return tabs;
}

// The price view and the label are centred on the same spot of one button, so just one of them
// should be visible at a time. The label starts hidden and without text until UIBuySkinButton is
// given an offer.
UIBuySkinButton* BuildBuyButton(Transform& band)
{
    Button* b = SpriteButton("BuySkinButton", band, "Button_Green", Bottom, {0, 230}, {460, 170});
    Transform& t = b->GetTransform();
    auto* buy = b->GetGameObject().AddComponent<UIBuySkinButton>();
    // The panel's click handler and the autopilot both reach the button through this reference.
    buy->MainButton = b;
    RectTransform* priceRect = Rect("Price", t, Center, {0, 8}, {400, 120});
    auto* price = priceRect->GetGameObject().AddComponent<UIResView>();
    price->ResImage = Picture("Coin", priceRect->GetTransform(), "Coin", Center, {-110, 0}, {96, 96});
    price->ResAmount = Label("Amount", priceRect->GetTransform(), "", Center, {40, 0}, {220, 100},
                             {.Size = 64, .Align = TextAnchor::MiddleLeft, .Outline = 4, .MinSize = 36});
    buy->PriceView = price;
    buy->SelectLabel =
        Label("SelectLabel", t, "", Center, {0, 8}, {420, 120}, {.Size = 58, .Outline = 4, .MinSize = 30});
    buy->SelectLabel->GetGameObject().SetActive(false);
    return buy;
}

/// The preview worm: a head and the first segment under a root in the world; the panel copies the
/// segment on its first opening. It lies along +x from the head, the head looking left.
GameObject* BuildPreview(WardrobePanel& panel)
{
    // The root has no parent, so hiding the panel does not hide the worm; the panel has to switch
    // this root itself when it opens and closes.
    GameObject* root = GameObject::Create("WardrobePreview");
    root->GetTransform().SetPosition({-3.3f, 0.6f, 0});
    root->GetTransform().SetLocalScale({1.5f, 1.5f, 1});
    GameObject* head = GameObject::Create("Head", &root->GetTransform());
    head->GetTransform().SetLocalRotation(Quat::FromZ(90.0f));
    head->GetTransform().SetLocalScale({1.1f, 1.1f, 1});
    auto* headSprite = head->AddComponent<SpriteRenderer>();
    headSprite->Size = {1, 1};
    headSprite->SortingLayer = SortingLayers::Popups;
    // The head's order of 100 keeps it above the whole body. Segments count down from 50, so the
    // last of 15 gets 36 and each one is overlapped by the one before it.
    headSprite->SortingOrder = 100;
    GameObject* seg = GameObject::Create("BodyPart", &root->GetTransform());
    auto* r = seg->AddComponent<SpriteRenderer>();
    r->Size = {1, 1};
    r->SortingLayer = SortingLayers::Popups;
    r->SortingOrder = 50;
    auto* body = seg->AddComponent<PawnBody>();
    body->SRenderer = r;
    // Starts the follow chain at the head. WardrobePanel::SetWorm clones this segment and points
    // each clone at the segment before it.
    body->Parent = head;
    // The same 0.3 as the XOffSet given to the panel in Build, which spaces the cloned segments.
    body->ParentOffset = 0.3f;
    panel.Head = headSprite;
    panel.BodyPart = body;
    panel.Parent = root;
    root->SetActive(false);
    return root;
}
} // namespace

// Assembles the panel and connects its controls, but makes no body segments beyond the first and
// fills no tabs; both wait for the first WardrobePanel::Init. The returned panel is inactive.
WardrobePanel* Build(Transform& popups, LobbyWorm* lobbyWorm, GameObject* lobbyControls)
{
    RectTransform* root = Ui::CreateStretched("WardrobePanel", popups);
    GameObject& go = root->GetGameObject();
    auto* panel = go.AddComponent<WardrobePanel>();
    panel->Group = go.AddComponent<CanvasGroup>();
    panel->LobbyWorm = lobbyWorm;
    if (lobbyControls) panel->HiddenWhileOpen.emplace_back(lobbyControls);
    // Replaces the default spacing of 0.9. Fifteen segments then end at local x 15 * 0.3 = 4.5,
    // which the root's scale of 1.5 and position of -3.3 turn into world x 3.45.
    panel->XOffSet = 0.3f;
    panel->Speed = 6;
    panel->Coeff = 0.8f;
    panel->HeadSwing = 0.35f;
    Transform& t = root->GetTransform();
    // Clear, but it takes the pointer: nothing of the lobby under the open middle can be tapped.
    Stretched("InputBlocker", t, "White", Color::Clear())->bRaycastTarget = true;

    // The pivot at the top edge makes the band hang down from the top of the canvas. With 400
    // units here and 420 below, 1100 of the 1920 reference height stay open for the worm.
    Image* top = Picture("TopBand", t, "Panel", Top, {0, 0}, {1080, 400},
                         WithAlpha(Palette::NightDark, 0.88f), {0.5f, 1});
    Transform& tb = top->GetTransform();
    LocLabel("Title", tb, "SID_WARDROBE_TITLE", Top, {0, -110}, {700, 120},
             {.Size = 80, .Tint = Palette::Cream, .Outline = 5, .MinSize = 40});
    Button* close = SpriteButton("CloseButton", tb, "Button_Close", TopRight, {-90, -110}, {120, 120});
    close->EventOnClick.Add(panel, &WardrobePanel::OnCloseClick);
    panel->CloseButton = close;
    panel->UITabs = BuildTabs(tb);
    // The index is captured by value because the handler runs long after the loop variable is
    // gone. The raw panel pointer relies on these buttons being built under the panel itself.
    for (int i = 0; i < UITabs::TabCount; ++i)
        if (Button* b = panel->UITabs->Tabs[std::size_t(i)]->GetComponent<Button>())
            b->EventOnClick.Add(EventToken::Make(), [panel, i] { panel->OnTabClick(i); });

    Image* bottom = Picture("BottomBand", t, "Panel", Bottom, {0, 0}, {1080, 420},
                            WithAlpha(Palette::NightDark, 0.88f), {0.5f, 0});
    Transform& bb = bottom->GetTransform();
    // Arrows 170 wide at -380 and 380 end 295 from the middle, leaving 65 units beside the 460
    // wide buy button.
    Button* left = SpriteButton("LeftArrow", bb, "Button_Round", Bottom, {-380, 230}, {170, 170});
    Picture("Icon", left->GetTransform(), "Icon_ArrowLeft", Center, {0, 8}, {96, 96});
    left->EventOnClick.Add(EventToken::Make(), [panel] { panel->OnLeftRightClick(false); });
    Button* right = SpriteButton("RightArrow", bb, "Button_Round", Bottom, {380, 230}, {170, 170});
    Picture("Icon", right->GetTransform(), "Icon_ArrowRight", Center, {0, 8}, {96, 96});
    right->EventOnClick.Add(EventToken::Make(), [panel] { panel->OnLeftRightClick(true); });
    panel->BuySkinButton = BuildBuyButton(bb);
    // The click goes to the panel and not straight to UIBuySkinButton, because the panel holds the
    // browsed offer that OnButtonClick needs.
    panel->BuySkinButton->MainButton->EventOnClick.Add(panel, &WardrobePanel::OnBuySkinButtonClick);

    BuildPreview(*panel);
    go.SetActive(false);
    return panel;
}

} // namespace Tarsel::WardrobeBuilder
