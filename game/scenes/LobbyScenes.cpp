// The loading scene ("Loading", the executable's first scene) and the lobby ("Lobby"), with the lobby's
// settings pop-up template ("SettingsPanel").
//
// Index:
//   1. the application root's object (made by the loading scene)
//   2. loading scene
//   3. lobby world: camera, background, decorative worm
//   4. lobby screen: top bar, play button, bottom bar, places for later screens
//   5. statistics pop-up
//   6. settings pop-up template
//   7. registration
#include "engine/app/App.h"
#include "engine/assets/Assets.h"
#include "engine/components/Rendering.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"
#include "framework/audio/Audio.h"
#include "framework/locale/Locale.h"
#include "framework/ui/UILoaderBetween.h"
#include "framework/ui/UILocale.h"
#include "game/app/Constants.h"
#include "game/app/LoadingGameMode.h"
#include "game/app/LobbyGameMode.h"
#include "game/app/TarselGame.h"
#include "game/app/User.h"
#include "game/control/Autopilot.h"
#include "game/control/PlayerInput.h"
#include "game/scenes/GameScenes.h"
#include "game/services/analytics/Analytics.h"
#include "game/ui/UIKit.h"
#include "game/ui/UIScreenFit.h"
#include "game/ui/lobby/SettingsPanel.h"
#include "game/ui/lobby/UILobby.h"
#include "game/ui/lobby/UIResources.h"
#include "game/ui/lobby/UIUserStatsPanel.h"
#include "game/ui/lobby/boxes/BoxPanels.h"
#include "game/ui/lobby/boxes/LobbyBoxesBuilder.h"
#include "game/ui/shop/ShopBuilder.h"
#include "game/ui/shop/UIShop.h"
#include "game/ui/wardrobe/WardrobeBuilder.h"
#include "game/ui/wardrobe/WardrobePanel.h"
#include "game/ui/widgets/ButtonWidgets.h"
#include "game/worm/LobbyWorm.h"
#include "game/worm/PawnBody.h"

namespace Tarsel
{
using namespace Engine;
using namespace UIKit;

namespace
{
constexpr const char* LobbyBackground = "Assets/Tarsel/Art/Lobby/T_LobbyBG.jpg";
constexpr const char* LobbyMusic = "M_Lobby";

// ---- 1. the application root's object ----------------------------------------------------------

void MakeRootObject()
{
    // One application root serves all scenes, so a second run of the loading scene adds nothing.
    // TarselGame is added last, when the components before it are already on the object.
    if (TarselGame::Exist()) return;
    GameObject* go = GameObject::Create("TarselGame");
    go->AddComponent<User>();
    go->AddComponent<AttributionComp>();
    go->AddComponent<EventAnalyticsComp>();
    go->AddComponent<Analytics>();
    go->AddComponent<Pelorin::Locale>();
    go->AddComponent<TarselGame>();
}

/// The music of a scene; the sound manager lives on the root once there is one.
void AddSceneMusic(GameObject& Go, const char* Music)
{
    CreationScope scope;
    // A sound manager is set up only when none is available yet. It goes on the application root
    // if there is one, otherwise on the scene's own object, as when the lobby is opened without
    // the loading scene. An Audio component already on the host is reused rather than doubled.
    if (!Pelorin::Audio::I())
    {
        GameObject* host = TarselGame::Exist() ? &TarselGame::I().GetGameObject() : &Go;
        Pelorin::Audio* a = host->GetComponent<Pelorin::Audio>();
        if (!a) a = host->AddComponent<Pelorin::Audio>();
        a->Init();
    }
    auto* scene = Go.AddComponent<Pelorin::SceneAudio>();
    // The interface sounds go into the scene's clip list; the music has a field of its own and is
    // not part of that list.
    for (const char* clip : {"S_Click", "S_Coin", "S_Popup"})
        scene->AllClips.push_back(Pelorin::SoundClip::Load(clip));
    scene->BGMusic = Pelorin::SoundClip::Load(Music);
}

// The orthographic size is half the visible height, so 10 shows 20 units. The camera stands at z =
// -10 and looks at a world laid out around z = 0.
Camera* MakeCamera(Color background)
{
    GameObject* camGo = GameObject::Create("Main Camera");
    camGo->SetTag("MainCamera");
    camGo->GetTransform().SetPosition({0, 0, -10});
    auto* cam = camGo->AddComponent<Camera>();
    cam->OrthographicSize = 10;
    cam->Background = background;
    return cam;
}

// ---- 2. loading scene ---------------------------------------------------------------------------

void BuildLoading()
{
    MakeCamera(Palette::NightDark);
    // Comes before the interface, so the Locale component exists by the time the first localised
    // label is made.
    MakeRootObject();

    Canvas* canvas = ScreenCanvas("UILoading", 10);
    Transform& ct = canvas->GetTransform();
    Image* bg = Stretched("Background", ct, "White", Palette::Night);
    bg->Type = UiImageMode::Simple;
    Label("GameTitle", ct, "TARSEL", Center, {0, 260}, {900, 220},
          {.Size = 170, .Tint = Palette::Yellow, .Outline = 7});
    Picture("Worm", ct, "TarselSkins[T_Head_1]", Center, {0, -10}, {220, 220});
    RectTransform* bar = Rect("Progress", ct, Center, {0, -250}, {600, 40});
    Stretched("Back", bar->GetTransform(), "Progress_Back", Color::White());
    Image* fill = Stretched("Fill", bar->GetTransform(), "Progress_Fill", Color::White(), 3);
    fill->Type = UiImageMode::Filled;
    fill->Fill = FillMethod::Horizontal;
    fill->FillAmount = 0;
    // The bar follows time alone: it runs from 0 to 1 over the mode's waiting time and does not
    // measure any loading work. A change of WaitSeconds therefore changes the bar with it.
    Tweens::FillAmount(*fill, 1.0f, LoadingGameMode::WaitSeconds).SetEase(Ease::InOutSine);
    LocLabel("LoadingText", ct, "SID_LOADING", Center, {0, -330}, {700, 70},
             {.Size = 44, .Tint = Palette::Cream, .bBold = false});

    GameObject* modeGo = GameObject::Create("LoadingGameMode");
    auto* mode = modeGo->AddComponent<LoadingGameMode>();
    // The overlay is made after the title and the bar, as a later child of the same canvas, and
    // the mode only receives a pointer to it.
    mode->Loader = LoaderOverlay(ct, false);
}

// ---- 3. lobby world -----------------------------------------------------------------------------

/// Steers the decorative worm's head around a slow figure of eight; the segments follow it.
class LobbyWormPath : public ComponentT<LobbyWormPath>
{
public:
    // Looked up again every frame; once the head is gone the path stands still and Phase no longer
    // advances.
    Ref<GameObject> Head;
    // The open meadow between the logo, the offers on the left and the box slots below.
    Vec2 Centre{1.4f, 2.6f};
    // With the centre above, x runs from -1.2 to 4.0 and y from 1.3 to 3.9.
    Vec2 Radius{2.6f, 1.3f};
    // Radians of phase per second: one full figure takes 2π / 0.55, about 11.4 seconds.
    float Speed = 0.55f;

    void OnUpdate() override
    {
        GameObject* h = Head.Get();
        if (!h) return;
        Phase += Time::DeltaTime() * Speed;
        // While x goes through one sine wave y goes through two, which makes the path cross itself
        // at the centre. At phase 0 the head is at (1.4, 2.6); at π/2 it reaches the right end,
        // (4.0, 2.6).
        const Vec2 p{Centre.X + Radius.X * std::sin(Phase), Centre.Y + Radius.Y * std::sin(2 * Phase)};
        // The derivative of the position by phase gives the direction of travel. Speed is left out
        // because only the direction is used. At phase 0 it is (2.6, 2.6), up and to the right; at
        // π/2 it is (0, -2.6), straight down. A change to the formula for p has to be repeated
        // here, or the head no longer faces the way it moves.
        const Vec2 v{Radius.X * std::cos(Phase), 2 * Radius.Y * std::cos(2 * Phase)};
        Transform& t = h->GetTransform();
        t.SetPosition({p.X, p.Y, 0});
        // A zero vector has no direction to look in. With the radii above the two parts never
        // vanish together, but they can when one radius is set to zero.
        if (!v.IsZero()) t.SetRotation(Quat::LookUp(v));
    }

private:
    float Phase = 0;
};

// The worm is a chain: every segment names the object made just before it as its Parent, starting
// with the head. LobbyWormPath moves the head alone, while LobbyWorm receives the head's renderer
// and the list of segments in order from neck to tail.
LobbyWorm* BuildLobbyWorm()
{
    GameObject* root = GameObject::Create("LobbyWorm");
    auto* worm = root->AddComponent<LobbyWorm>();
    worm->BodyFollowSpeed = 9;
    worm->LerpRate = 1;

    GameObject* head = GameObject::Create("Head", &root->GetTransform());
    head->GetTransform().SetLocalScale({1.1f, 1.1f, 1});
    auto* headSprite = head->AddComponent<SpriteRenderer>();
    headSprite->Size = {1.0f, 1.0f};
    headSprite->SortingLayer = SortingLayers::Worms;
    headSprite->SortingOrder = 100;
    if (auto s = Assets::LoadSprite("TarselSkins[T_Head_1]")) headSprite->Image = *s;
    worm->Head = headSprite;

    constexpr int Segments = 14;
    GameObject* leader = head;
    // The end is inclusive: indices 0 to 13 make body parts and index 14 the tail, 15 segments in
    // all.
    for (int i = 0; i <= Segments; ++i)
    {
        const bool bTail = i == Segments;
        GameObject* seg = GameObject::Create(bTail ? "Tail" : "BodyPart", &root->GetTransform());
        seg->GetTransform().SetLocalScale({1.0f, 1.0f, 1});
        // The chain starts stretched out straight down, from y = -0.3 for the first segment to
        // -4.5 for the tail, so no two segments begin on the same spot.
        seg->GetTransform().SetPosition({0, -0.3f * static_cast<float>(i + 1), 0});
        auto* r = seg->AddComponent<SpriteRenderer>();
        r->Size = {1.0f, 1.0f};
        r->SortingLayer = SortingLayers::Worms;
        // The order falls from 50 at the neck to 36 at the tail, so a segment is drawn over the
        // ones behind it, and the head's 100 stays above them all.
        r->SortingOrder = 50 - i;
        if (auto s = Assets::LoadSprite(bTail ? "TarselSkins[T_Tail_1]" : "TarselSkins[T_Body_1]"))
            r->Image = *s;
        // The tail is held through a PawnBody pointer as well, so it gets the same wiring as the
        // body parts and takes the last place in Body.
        PawnBody* part = bTail ? seg->AddComponent<PawnTail>() : seg->AddComponent<PawnBody>();
        part->SRenderer = r;
        part->Parent = leader;
        part->ParentOffset = 0.32f;
        worm->Body.emplace_back(part);
        // Has to follow the use of leader as Parent; moved above it, the segment would be told to
        // follow itself.
        leader = seg;
    }
    auto* path = root->AddComponent<LobbyWormPath>();
    path->Head = head;
    return worm;
}

void BuildLobbyWorld()
{
    Camera* cam = MakeCamera(Color::Hex(0x2E4A3A));
    // As a child of the camera the background stays in view wherever the camera goes. The local z
    // of 10 cancels the camera's -10 and puts it at z = 0.
    GameObject* bgGo = GameObject::Create("LobbyBackground", &cam->GetTransform());
    bgGo->GetTransform().SetLocalPosition({0, 0, 10});
    auto* bg = bgGo->AddComponent<SpriteRenderer>();
    bg->SortingLayer = SortingLayers::Background;
    bg->SortingOrder = -100;
    // Tall enough for any window shape: the camera shows 20 units of height.
    bg->Size = {24, 24};
    // If the picture cannot be loaded, a green tint stands in for the meadow and the lobby is
    // still built.
    if (auto s = Assets::LoadSprite(LobbyBackground))
        bg->Image = *s;
    else
        bg->Tint = Color::Hex(0x3C6E4F);
}

// ---- 4. lobby screen ----------------------------------------------------------------------------

/// A sprite button with the press animation.
Button* PressButton(std::string_view name, Transform& parent, std::string_view sprite, Vec2 anchor, Vec2 pos,
                    Vec2 size)
{
    Button* b = SpriteButton(name, parent, sprite, anchor, pos, size);
    // The play button's NeedClickButton later fetches this component from the button, so that
    // button has to be made through this function.
    b->GetGameObject().AddComponent<ButtonAnimation>();
    return b;
}

// The position stays zero because the layout group of the bottom bar places these buttons; the
// size is what the row works with.
Button* RoundButton(std::string_view name, Transform& parent, std::string_view icon, std::string_view sid)
{
    Button* b = PressButton(name, parent, "Button_Round", Center, {}, {190, 190});
    Transform& t = b->GetTransform();
    Picture("Icon", t, icon, Center, {0, 16}, {110, 110});
    LocLabel("Caption", t, sid, Bottom, {0, -6}, {230, 50}, {.Size = 30, .Outline = 3, .MinSize = 18});
    return b;
}

/// A hidden container for the controls of a later screen.
GameObject* Place(std::string_view name, Transform& parent, Vec2 anchor, Vec2 pos, Vec2 size)
{
    // Returned hidden, so the caller can fill it first and show it when its contents are complete.
    RectTransform* r = Rect(name, parent, anchor, pos, size);
    r->GetGameObject().SetActive(false);
    return &r->GetGameObject();
}

// The offsets inside the 330-wide plate count from its left edge, as the pivots are at x = 0: the
// coin covers 10 to 114 and the amount 124 to 314, which leaves 16 on the right.
UIResources* BuildCounter(Transform& frame)
{
    Image* pill = Picture("SoftCounter", frame, "Panel", TopRight, {-30, -36}, {330, 110},
                          WithAlpha(Palette::NightDark, 0.75f), {1, 1});
    Transform& t = pill->GetTransform();
    auto* res = pill->GetGameObject().AddComponent<UIResources>();
    res->SoftImage = Picture("Coin", t, "Coin", Left, {10, 0}, {104, 104}, Color::White(), {0, 0.5f});
    res->SoftAmountLabel = Label(
        "Amount", t, "0", Left, {124, 0}, {190, 90},
        {.Size = 56, .Tint = Palette::Yellow, .Align = TextAnchor::MiddleLeft, .Outline = 3, .MinSize = 30},
        {0, 0.5f});
    return res;
}

InputField* BuildNameField(Transform& frame)
{
    Image* pill = Picture("NameField", frame, "Panel", TopLeft, {30, -36}, {560, 110},
                          WithAlpha(Palette::NightDark, 0.75f), {0, 1});
    // The plate itself takes the taps, so the field reacts over its whole area and not just on the
    // letters.
    pill->bRaycastTarget = true;
    Transform& t = pill->GetTransform();
    Picture("Avatar", t, "TarselSkins[T_Head_1]", Left, {14, 0}, {86, 86}, Color::White(), {0, 0.5f});
    Text* text = Label("Text", t, "", Left, {114, 0}, {370, 90},
                       {.Size = 46, .Align = TextAnchor::MiddleLeft, .Outline = 2, .MinSize = 26}, {0, 0.5f});
    // Shares the rectangle of the text above, since the hint stands in the place where the name
    // will appear. A change of position or size has to be made to both.
    Text* hint = LocLabel("Placeholder", t, "SID_LOBBY_NAME_HINT", Left, {114, 0}, {370, 90},
                          {.Size = 40,
                           .Tint = WithAlpha(Palette::Cream, 0.6f),
                           .bBold = false,
                           .Align = TextAnchor::MiddleLeft,
                           .MinSize = 24},
                          {0, 0.5f});
    Picture("Pencil", t, "Assets/Tarsel/Art/Lobby/Icon_Pencil.png", Right, {-16, 0}, {70, 70}, Color::White(),
            {1, 0.5f});
    auto* field = pill->GetGameObject().AddComponent<InputField>();
    field->TextComponent = text;
    field->Placeholder = hint;
    field->CharacterLimit = 15;
    field->CaretColor = Color::White();
    field->Transition = SelectionTransition::None;
    // The default name is put in without raising the change event, so listeners do not take it for
    // something the player typed.
    field->SetTextWithoutNotify(User::DefaultName);
    return field;
}

/// The flying coin: an inactive icon copied for every effect.
GameObject* BuildResVFXTemplate(Transform& screen)
{
    Image* coin = Picture("ResVFX", screen, "Coin", Center, {}, {90, 90});
    auto* fx = coin->GetGameObject().AddComponent<ResVFX>();
    // Set on the template before any copy is made, so the copies carry it too.
    fx->bDoPunchScale = true;
    coin->GetGameObject().SetActive(false);
    return &coin->GetGameObject();
}

// ---- 5. statistics pop-up -----------------------------------------------------------------------

UIUserStatsPanel* BuildStatsPanel(Transform& popups)
{
    RectTransform* root = Ui::CreateStretched("UIUserStatsPanel", popups);
    auto* panel = root->GetGameObject().AddComponent<UIUserStatsPanel>();
    // The panel is built once with the lobby, which keeps a pointer to it, so closing must leave
    // the object in place for the next opening.
    panel->DeleteOnClose = false;
    // The dark backdrop stretches over the whole parent and takes taps, which keeps them from
    // reaching the lobby controls underneath.
    Image* dim = Stretched("Background", root->GetTransform(), "White", Color::Black());
    dim->Type = UiImageMode::Simple;
    dim->bRaycastTarget = true;
    panel->Background = dim;

    constexpr Vec2 size{900, 1180};
    Image* card = Picture("Dialog", root->GetTransform(), "Popup", Center, {0, -10}, size);
    card->bRaycastTarget = true;
    // The card is handed over separately from the backdrop, so the dialog can be scaled while the
    // backdrop keeps covering the screen.
    panel->ScalableRect = card->GetRectTransform();
    panel->InnerCGroup = card->GetGameObject().AddComponent<CanvasGroup>();
    Transform& d = card->GetTransform();
    Image* rib = Picture("Ribbon", d, "Ribbon_Blue", Top, {0, 10}, {size.X - 20, 176});
    LocLabel("Title", rib->GetTransform(), "SID_STATS_TITLE", Center, {0, 12}, {size.X - 260, 110},
             {.Size = 66, .Outline = 4, .MinSize = 36});
    panel->Username = Label("Username", d, "", Top, {0, -200}, {760, 80},
                            {.Size = 56, .Tint = Palette::Ink, .MinSize = 30});

    struct Row
    {
        // Names three things: for "BestScore" the row object is "Row_BestScore", the caption key
        // "SID_STAT_BestScore" and the value object "BestScore". Renaming one here therefore also
        // calls for a new text key.
        const char* UID;
        const char* Icon;
        bool bTime;
    };
    const Row rows[] = {{"BestScore", "Icon_Trophy", false},
                        {"BestTime", "Icon_Clock", true},
                        {"Kills", "Icon_Star", false},
                        {"Games", "Icon_Play", false},
                        {"TotalPlayTime", "Icon_Clock", true}};
    // Rows are 120 high and 140 apart, which leaves gaps of 20: the five stand at -300, -440,
    // -580, -720 and -860. A sixth would go to -1000 on a card 1180 high.
    float y = -300;
    for (const Row& r : rows)
    {
        Image* line = Picture(std::string("Row_") + r.UID, d, "Card", Top, {0, y}, {780, 120});
        Transform& lt = line->GetTransform();
        Picture("Icon", lt, r.Icon, Left, {20, 0}, {80, 80}, Color::White(), {0, 0.5f});
        LocLabel("Caption", lt, std::string("SID_STAT_") + r.UID, Left, {116, 0}, {350, 90},
                 {.Size = 38,
                  .Tint = Palette::Ink,
                  .bBold = false,
                  .Align = TextAnchor::MiddleLeft,
                  .MinSize = 20},
                 {0, 0.5f});
        RectTransform* valueRect = Rect(r.UID, lt, Right, {-24, 0}, {270, 90}, {1, 0.5f});
        auto* el = valueRect->GetGameObject().AddComponent<UIStatElement>();
        el->bUseAsDate = r.bTime;
        el->ScoreText =
            Label("Value", valueRect->GetTransform(), "0", Center, {}, {270, 90},
                  {.Size = 44, .Tint = Palette::GoldDark, .Align = TextAnchor::MiddleRight, .MinSize = 22});
        // Runs after the format flag and the label are set, so the element has both when it takes
        // its first value.
        el->Init(0);
        panel->UIStatElements.emplace_back(el);
        y -= 140;
    }
    Button* back = SpriteButton("BackButton", d, "Button_Close", TopRight, {-34, -34}, {104, 104});
    panel->CloseButton = back;
    panel->BackButton = &back->GetGameObject();
    // Hidden only after everything is wired; the lobby opens it later through the returned
    // pointer.
    root->GetGameObject().SetActive(false);
    return panel;
}

// ---- 6. settings pop-up template ----------------------------------------------------------------

/// A row with an icon, a caption and an on/off switch; returns the switch button.
Button* SwitchRow(Transform& d, std::string_view name, float y, std::string_view icon, std::string_view sid,
                  Ref<GameObject>& On, Ref<GameObject>& Off)
{
    Image* line = Picture(name, d, "Card", Top, {0, y}, {780, 130});
    Transform& lt = line->GetTransform();
    Picture("Icon", lt, icon, Left, {22, 0}, {86, 86}, Color::White(), {0, 0.5f});
    LocLabel(
        "Caption", lt, sid, Left, {124, 0}, {400, 90},
        {.Size = 40, .Tint = Palette::Ink, .bBold = false, .Align = TextAnchor::MiddleLeft, .MinSize = 22},
        {0, 0.5f});
    Button* sw = SpriteButton("Switch", lt, "Toggle_Off", Right, {-30, 0}, {220, 96});
    RectTransform* swr = sw->GetComponent<RectTransform>();
    // The button is created without a pivot argument, so the pivot is moved to the right edge
    // afterwards. The position is then written again, to make the -30 count from that edge.
    swr->SetPivot({1, 0.5f});
    swr->SetAnchoredPosition({-30, 0});
    Transform& st = sw->GetTransform();
    // The two states fill the same rectangle, each with its own picture and caption, so switching
    // means showing one and hiding the other.
    Image* on = Stretched("On", st, "Toggle_On", Color::White());
    LocLabel("Label", on->GetTransform(), "SID_SETTINGS_ON", Center, {-26, 0}, {110, 70},
             {.Size = 30, .Outline = 2});
    Image* off = Stretched("Off", st, "Toggle_Off", Color::White());
    LocLabel("Label", off->GetTransform(), "SID_SETTINGS_OFF", Center, {26, 0}, {110, 70},
             {.Size = 30, .Outline = 2});
    // The callers pass the panel's own fields, so this is what connects the row to SettingsPanel.
    // Both states are still active at this point; showing just one of them is left to the panel.
    On = &on->GetGameObject();
    Off = &off->GetGameObject();
    return sw;
}

// Fills a root supplied by the template system, where the statistics panel creates its own. The
// rows sit at fixed offsets from the top of the card, so inserting one means moving everything
// below it by hand.
void BuildSettingsTemplate(GameObject& root)
{
    RectTransform* rt = RectTransform::Of(root);
    rt->SetStretch();
    auto* panel = root.AddComponent<SettingsPanel>();
    Image* dim = Stretched("Background", root.GetTransform(), "White", Color::Black());
    dim->Type = UiImageMode::Simple;
    dim->bRaycastTarget = true;
    panel->Background = dim;

    constexpr Vec2 size{900, 1380};
    Image* card = Picture("Dialog", root.GetTransform(), "Popup", Center, {0, -10}, size);
    card->bRaycastTarget = true;
    panel->ScalableRect = card->GetRectTransform();
    panel->InnerCGroup = card->GetGameObject().AddComponent<CanvasGroup>();
    Transform& d = card->GetTransform();
    Image* rib = Picture("Ribbon", d, "Ribbon", Top, {0, 10}, {size.X - 20, 176});
    LocLabel("Title", rib->GetTransform(), "SID_SETTINGS_TITLE", Center, {0, 12}, {size.X - 260, 110},
             {.Size = 66, .Outline = 4, .MinSize = 36});

    // The click handlers hold this reference instead of the raw pointer and ask for the panel at
    // each click; a click that arrives after the panel is gone does nothing.
    Ref<SettingsPanel> self(panel);
    // The three switch rows are 150 apart and 130 high, at -230, -380 and -530, so 20 remain
    // between them.
    Button* vib = SwitchRow(d, "Vibration", -230, "Icon_Haptics", "SID_SETTINGS_VIBRATION", panel->VibroOn,
                            panel->VibroOff);
    vib->EventOnClick.Add(EventToken::Make(),
                          [self]
                          {
                              if (SettingsPanel* p = self.Get()) p->OnVibroClick();
                          });
    Button* snd =
        SwitchRow(d, "Sound", -380, "Icon_SoundOn", "SID_SETTINGS_SOUND", panel->SoundOn, panel->SoundOff);
    snd->EventOnClick.Add(EventToken::Make(),
                          [self]
                          {
                              if (SettingsPanel* p = self.Get()) p->OnSoundClick();
                          });
    Button* mus =
        SwitchRow(d, "Music", -530, "Icon_MusicOn", "SID_SETTINGS_MUSIC", panel->MusicOn, panel->MusicOff);
    mus->EventOnClick.Add(EventToken::Make(),
                          [self]
                          {
                              if (SettingsPanel* p = self.Get()) p->OnMusicClick();
                          });

    LocLabel("LanguageCaption", d, "SID_SETTINGS_LANGUAGE", Top, {0, -660}, {760, 60},
             {.Size = 38, .Tint = Palette::InkSoft, .bBold = false, .MinSize = 22});
    struct LangButton
    {
        const char* Name;
        const char* Sid;
        float X;
        Pelorin::Constants::Lang Lang;
        // Points at the field of the panel that receives this button's mark, so the loop below can
        // fill either field with the same code.
        Ref<GameObject>* Mark;
    };
    const LangButton langs[] = {
        {"LangEn", "SID_LANG_EN", -200, Pelorin::Constants::Lang::en, &panel->LangEnMark},
        {"LangRu", "SID_LANG_RU", 200, Pelorin::Constants::Lang::ru, &panel->LangRuMark}};
    for (const LangButton& l : langs)
    {
        // The centres lie at -200 and 200 and the width is 360, which leaves 40 between the two
        // buttons.
        Button* b = PressButton(l.Name, d, "Button_Grey", Top, {l.X, -760}, {360, 120});
        Image* mark = Stretched("Chosen", b->GetTransform(), "Button_Green", Color::White());
        Picture("Check", mark->GetTransform(), "Icon_Check", Left, {18, 4}, {64, 64}, Color::White(),
                {0, 0.5f});
        *l.Mark = &mark->GetGameObject();
        // Made after the green plate, so the caption follows it among the button's children
        // instead of lying beneath it.
        Text* label = LocLabel("Label", b->GetTransform(), l.Sid, Center, {26, 4}, {260, 90},
                               {.Size = 40, .Outline = 3, .MinSize = 24});
        label->GetTransform().SetParent(&b->GetTransform(), false);
        // The handler needs a copy of the language: the table is a local array and no longer
        // exists when the button is clicked.
        const Pelorin::Constants::Lang lang = l.Lang;
        b->EventOnClick.Add(EventToken::Make(),
                            [self, lang]
                            {
                                if (SettingsPanel* p = self.Get()) p->OnLanguageClick(lang);
                            });
    }

    Button* privacy = PressButton("PrivacyButton", d, "Button_Blue", Top, {0, -930}, {660, 130});
    LocLabel("Label", privacy->GetTransform(), "SID_SETTINGS_PRIVACY", Center, {0, 6}, {600, 90},
             {.Size = 40, .Outline = 3, .MinSize = 24});
    privacy->EventOnClick.Add(EventToken::Make(),
                              [self]
                              {
                                  if (SettingsPanel* p = self.Get()) p->OnPrivacyClick();
                              });
    Button* terms = PressButton("TermsButton", d, "Button_Blue", Top, {0, -1080}, {660, 130});
    LocLabel("Label", terms->GetTransform(), "SID_SETTINGS_TERMS", Center, {0, 6}, {600, 90},
             {.Size = 40, .Outline = 3, .MinSize = 24});
    terms->EventOnClick.Add(EventToken::Make(),
                            [self]
                            {
                                if (SettingsPanel* p = self.Get()) p->OnTermsClick();
                            });

    Button* close = SpriteButton("CloseButton", d, "Button_Close", TopRight, {-34, -34}, {104, 104});
    // Only the button is handed over; unlike the other buttons of this panel it gets no click
    // handler here.
    panel->CloseButton = close;
    // Comes last, so that all localised labels are already under the root when their texts are
    // refreshed.
    Pelorin::UILocale::Refresh(root);
}

// ---- lobby, all together ------------------------------------------------------------------------

void BuildLobby()
{
    // The world and the worm come before the interface because the wardrobe and the game mode take
    // the worm as an argument or a field.
    BuildLobbyWorld();
    LobbyWorm* worm = BuildLobbyWorm();

    Canvas* canvas = ScreenCanvas("UILobby", 10);
    GameObject& screen = canvas->GetGameObject();
    Transform& ct = screen.GetTransform();
    auto* lobby = screen.AddComponent<UILobby>();

    // The controls go into this fitted frame, while the flying coin and the pop-ups hang directly
    // on the canvas, so a pop-up's backdrop is not confined to the frame.
    RectTransform* frame = Ui::CreateStretched("SafeArea", ct);
    frame->GetGameObject().AddComponent<UISafeAreaFit>();
    Transform& f = frame->GetTransform();

    lobby->NameField = BuildNameField(f);
    // Shares the field made just before, so the two lines cannot be swapped.
    screen.AddComponent<LobbyEscapeKey>()->NameField = lobby->NameField;
    lobby->UIResources = BuildCounter(f);
    Label("Logo", f, "TARSEL", Top, {0, -250}, {900, 200},
          {.Size = 150, .Tint = Palette::Yellow, .Outline = 7});

    // The offers column fits between the logo and the box slots' caption ribbon.
    lobby->OffersArea = Place("Offers", f, Left, {150, 290}, {260, 700});
    lobby->BoxSlotsArea = Place("BoxSlots", f, Bottom, {0, 700}, {1000, 260});
    // Both areas are filled while still hidden and shown afterwards, when their contents are
    // complete.
    BuildLobbyBoxes(lobby->BoxSlotsArea->GetTransform(), lobby->OffersArea->GetTransform());
    lobby->BoxSlotsArea->SetActive(true);
    lobby->OffersArea->SetActive(true);
    // These two pop-ups are given as addresses, so no object for them is created with the lobby.
    lobby->OpenedBoxPanelRef = OpenedBoxPanel::Address;
    lobby->OpenNowBoxPanel = UIOpenBoxNowPanel::Address;

    Button* play = PressButton("PlayButton", f, "Button_Green", Bottom, {0, 420}, {720, 220});
    Picture("Icon", play->GetTransform(), "Icon_Play", Left, {70, 8}, {120, 120}, Color::White(), {0, 0.5f});
    LocLabel("Label", play->GetTransform(), "SID_LOBBY_PLAY", Center, {50, 8}, {440, 150},
             {.Size = 90, .Outline = 5, .MinSize = 40});
    // The play button pulses for attention; a press pauses the pulse for the press animation.
    auto* pulse = play->GetGameObject().AddComponent<UIPulse>();
    auto* need = play->GetGameObject().AddComponent<NeedClickButton>();
    // The pulse and the press animation both belong to this button; NeedClickButton gets both so
    // that it can hold one back while the other plays.
    need->ButtonAnimator = pulse;
    need->ButtonAnimation = play->GetGameObject().GetComponent<ButtonAnimation>();
    lobby->PlayButton = play;

    RectTransform* bar = Rect("BottomBar", f, Bottom, {0, 160}, {1000, 230});
    // Spreading is switched off, so the buttons keep their size and stand together in the middle.
    // With all four shown the row takes 4 × 190 + 3 × 60 = 940 of the 1000 available; a fifth
    // would not fit.
    auto* row = bar->GetGameObject().AddComponent<HorizontalLayoutGroup>();
    row->Spacing = 60;
    row->bChildForceExpandWidth = false;
    row->bChildForceExpandHeight = false;
    row->ChildAlignment = TextAnchor::MiddleCenter;
    Transform& bt = bar->GetTransform();
    lobby->SettingsButton = RoundButton("SettingsButton", bt, "Icon_Gear", "SID_LOBBY_SETTINGS");
    lobby->StatsButton = RoundButton("StatsButton", bt, "Icon_Stats", "SID_LOBBY_STATS");
    Button* wardrobe = RoundButton("WardrobeButton", bt, "Icon_Wardrobe", "SID_LOBBY_WARDROBE");
    // The wardrobe and shop buttons start hidden. The lobby gets them as plain objects, which is
    // enough to show them, where settings and statistics are passed as buttons.
    wardrobe->GetGameObject().SetActive(false);
    lobby->WardrobeButton = &wardrobe->GetGameObject();
    Button* shop = RoundButton("ShopButton", bt, "Icon_Shop", "SID_LOBBY_SHOP");
    shop->GetGameObject().SetActive(false);
    lobby->ShopButton = &shop->GetGameObject();

    lobby->ResVFXTemplate = BuildResVFXTemplate(ct);
    RectTransform* popups = Ui::CreateStretched("Popups", ct);
    // The tag lets other code find the container without holding a reference, so renaming it
    // breaks such lookups.
    popups->GetGameObject().SetTag("PopupsContainer");
    lobby->UIPanels = &popups->GetGameObject();
    lobby->UIUserStatsPanel = BuildStatsPanel(popups->GetTransform());
    // The wardrobe also receives the worm and the frame with the lobby controls, so both have to
    // exist by now.
    lobby->WardrobePanel = WardrobeBuilder::Build(popups->GetTransform(), worm, &frame->GetGameObject());
    lobby->UIShop = ShopBuilder::Build(popups->GetTransform());

    // The mode comes after the interface because it takes the finished lobby and the worm. Its
    // loader overlay is made here too, after the pop-up container on the same canvas.
    GameObject* modeGo = GameObject::Create("LobbyGameMode");
    auto* mode = modeGo->AddComponent<LobbyGameMode>();
    mode->UILobby = lobby;
    mode->LobbyWorm = worm;
    mode->UILoaderBetween = LoaderOverlay(ct, true);
    AddSceneMusic(*modeGo, LobbyMusic);
    // The autopilot is installed only when the application was started with the autoplay option;
    // otherwise the lobby waits for the player.
    if (Engine::App::Options().bAutoplay) Autopilot::Install();
}
} // namespace

// ---- 7. registration ----------------------------------------------------------------------------

void RegisterLobbyScenes()
{
    // Only the builder functions are handed over here; the objects are created when a scene is
    // loaded or a template is requested. The loading scene's name is the constant that the header
    // offers as the first scene.
    Scenes::Register(LoadingSceneName, BuildLoading);
    Scenes::Register(Constants::Scenes::LOBBY, BuildLobby);
    Templates::Register("SettingsPanel", BuildSettingsTemplate);
    LobbyBoxes::RegisterTemplates();
}

} // namespace Tarsel
