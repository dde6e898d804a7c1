// Pointer routing and the controls that react to it: hit-testing, buttons, text fields, the joystick,
// sliders and scroll views. Screen 1080x1920 at canvas scale 1; the canvas centre is (540, 960).
#include <gtest/gtest.h>

#include <algorithm>

#include "UiTest.h"

using namespace Engine;
using EngineTest::EventLog;

namespace
{
// Pointer positions are screen pixels with Y down, while anchored positions have Y up. A widget at
// anchored {0, 400} is therefore touched at y = 960 - 400 = 560.
constexpr Vec2 Center{540, 960};
} // namespace

class UiHitTest : public EngineTest::UiTest
{
protected:
    // Pairs a button with its click count, so a test can tell which of two overlapping buttons
    // took a tap.
    struct Counted
    {
        Button* B = nullptr;
        int N = 0;
    };
    // The handler keeps a reference to the counter, so the Counted must stay in place and outlive
    // the taps. The tests keep it as a local and don't copy it after this call.
    void Count(Counted& c) { c.B->EventOnClick.Add(EventToken::Make(), [&c] { ++c.N; }); }
};

TEST_F(UiHitTest, TopmostTargetWinsAndSiblingOrderDecides)
{
    // Both buttons are centred: this one covers x 340..740 and the next one x 440..640. The centre
    // is shared, and a ring around the smaller button belongs to this one alone.
    Counted under{Ui::CreateButton("Under", Top(), "", {400, 400})};
    Counted over{Ui::CreateButton("Over", Top(), "", {200, 200})};
    Count(under);
    Count(over);

    Tap(Center);
    EXPECT_EQ(over.N, 1);
    EXPECT_EQ(under.N, 0);

    // x = 690 is past the smaller button's right edge at 640 but inside the larger one's at 740.
    Tap({Center.X + 150, Center.Y}); // only the larger button reaches here
    EXPECT_EQ(under.N, 1);

    // Only the order changes, not the size or place, so a different winner can come from nothing
    // but the sibling order.
    over.B->GetTransform().SetAsFirstSibling();
    Tap(Center);
    EXPECT_EQ(under.N, 2) << "the later sibling is drawn on top and takes the tap";
    EXPECT_EQ(over.N, 1);

    // The smaller button goes back on top first. Otherwise the tap would reach the larger one
    // through sibling order and say nothing about the raycast flag.
    over.B->GetTransform().SetAsLastSibling();
    over.B->GetComponent<Image>()->bRaycastTarget = false;
    Tap(Center);
    EXPECT_EQ(under.N, 3) << "a graphic that is not a raycast target lets the pointer through";
}

TEST_F(UiHitTest, PressOnAChildGraphicReachesTheButton)
{
    Counted b{Ui::CreateButton("Play", Top(), "", {400, 200})};
    Count(b);
    // The icon covers the tap point and is drawn over the button's own graphic, so the click
    // counts only if a hit on a child is passed up to the button that owns it.
    Ui::CreateImage("Icon", b.B->GetTransform(), Color::Black(), {80, 80});
    Tap(Center);
    EXPECT_EQ(b.N, 1);
}

TEST_F(UiHitTest, CanvasGroupsAndNonInteractableButtonsBlockOrPass)
{
    Counted under{Ui::CreateButton("Under", Top(), "", {400, 400})};
    Counted over{Ui::CreateButton("Over", Top(), "", {200, 200})};
    Count(under);
    Count(over);
    // The group sits on the button's own object, so the steps below can switch the group's flags
    // and the button's flag independently.
    auto* group = over.B->GetGameObject().AddComponent<CanvasGroup>();

    // Not blocking differs from not interactable: here the hit test skips the button and the tap
    // lands on the one beneath, while the disabled cases below lose the tap altogether.
    group->bBlocksRaycasts = false;
    Tap(Center);
    EXPECT_EQ(under.N, 1) << "a group that does not block raycasts is transparent to the pointer";
    EXPECT_EQ(over.N, 0);

    group->bBlocksRaycasts = true;
    over.B->bInteractable = false;
    Tap(Center);
    EXPECT_EQ(over.N, 0) << "a disabled button does not act";
    EXPECT_EQ(under.N, 1) << "but it still swallows the tap";

    // The button's own flag is on again, so the refusal that follows comes from the group alone.
    // Both have to allow interaction.
    over.B->bInteractable = true;
    group->bInteractable = false;
    EXPECT_FALSE(over.B->IsInteractable());
    Tap(Center);
    EXPECT_EQ(over.N, 0);
    EXPECT_EQ(under.N, 1);

    // Shows that the earlier refusals left no lasting state: with each flag back on, the same tap
    // clicks once.
    group->bInteractable = true;
    Tap(Center);
    EXPECT_EQ(over.N, 1);

    RectTransform* panel = Ui::CreateRect("Panel", Top(), {300, 300});
    auto* panelGroup = panel->GetGameObject().AddComponent<CanvasGroup>();
    panelGroup->bInteractable = false;
    // No frame runs between the hierarchy changes below and the checks, so IsInteractable must
    // answer for the current parents and groups, not for what the last frame saw. The button's own
    // group still allows input; the panel's group is what forbids it.
    over.B->GetTransform().SetParent(&panel->GetTransform());
    EXPECT_FALSE(over.B->IsInteractable()) << "moved under a group that forbids it";
    // Immediate destruction matters here because the next line asks again within the same frame.
    DestroyImmediate(panelGroup);
    EXPECT_TRUE(over.B->IsInteractable()) << "that group is gone";
    panel->GetGameObject().AddComponent<CanvasGroup>()->bInteractable = false;
    EXPECT_FALSE(over.B->IsInteractable()) << "a new group on a parent counts at once";
}

TEST_F(UiHitTest, PointerOverUiOnlyAboveRaycastTargets)
{
    Ui::CreateButton("B", Top(), "", {200, 200});
    // Anchored 400 above the centre, so it covers screen y 520..600 and the second MoveTo below
    // lands on its middle.
    Ui::CreateText("Label", Top(), "not a target", 40, {300, 80}, {0, 400});
    MoveTo(Center);
    EXPECT_TRUE(EventSystem::IsPointerOverUi());
    MoveTo({Center.X, Center.Y - 400});
    EXPECT_FALSE(EventSystem::IsPointerOverUi()) << "texts made by the builder take no input";
    // An empty corner. Naming the mouse explicitly must give the same kind of answer as the calls
    // without an argument, since MoveTo without a finger id moves the mouse.
    MoveTo({50, 50});
    EXPECT_FALSE(EventSystem::IsPointerOverUi(Mouse));

    // A finger still counts in the frame it lifts, so a tap on a button is not also a world tap.
    Input::InjectPointer(PointerPhase::Down, Center, 0);
    // Press and release are both injected before a single Step, so the finger is already up when
    // the query runs. The Tap helper is not used because the query must come right after that one
    // step.
    Input::InjectPointer(PointerPhase::Up, Center, 0);
    Step();
    EXPECT_TRUE(EventSystem::IsPointerOverUi(0));
}

class UiButton : public EngineTest::UiTest
{
};

TEST_F(UiButton, MousePressReleaseAndExitEvents)
{
    Button* b = Ui::CreateButton("B", Top(), "", {200, 200});
    EventLog log;
    log.Watch(*b);

    // The mouse hovers before it presses, so enter comes from this move and exit from the later
    // move away. The release itself causes no exit.
    MoveTo(Center);
    Down(Center);
    Up(Center);
    MoveTo({10, 10});
    EXPECT_EQ(log.Joined(), "enter down up click exit");

    log.Lines.clear();
    MoveTo(Center);
    Down(Center);
    // Leaving while held raises exit at once, but the button that got the down still owns the
    // press and receives the up from outside its rect.
    MoveTo({10, 10});
    Up({10, 10});
    EXPECT_EQ(log.Joined(), "enter down exit up") << "released elsewhere: up without a click";
}

TEST_F(UiButton, TouchEntersOnPressAndLeavesOnRelease)
{
    // Anchored x of -300 and 300 puts the centres at screen (240, 960) and (840, 960), the points
    // used below.
    Button* a = Ui::CreateButton("A", Top(), "", {200, 200}, {-300, 0});
    Button* b = Ui::CreateButton("B", Top(), "", {200, 200}, {300, 0});
    EventLog log;
    log.Watch(*a, "a.");
    log.Watch(*b, "b.");

    // A finger has no hover, so the press has to bring its own enter and the release its own exit,
    // unlike the mouse sequence in the test above.
    Tap({240, 960}, 0);
    EXPECT_EQ(log.Joined(), "a.enter a.down a.up a.click a.exit");

    log.Lines.clear();
    Down({240, 960}, 0);
    // The two roles split here: the hover moves to b, while the press stays with a. On release a
    // gets the up it is owed and b gets the exit, because the finger is over b.
    MoveTo({840, 960}, 0);
    Up({840, 960}, 0);
    EXPECT_EQ(log.Joined(), "a.enter a.down a.exit b.enter a.up b.exit")
        << "a press carried to another button clicks neither";
}

TEST_F(UiButton, DisabledButtonRaisesNoPressButPressedOneAlwaysGetsItsUp)
{
    Button* b = Ui::CreateButton("B", Top(), "", {200, 200});
    EventLog log;
    log.Watch(*b);
    // Disabling removes down, up and click, but enter and exit are still raised.
    b->bInteractable = false;
    Tap(Center, 0);
    EXPECT_EQ(log.Joined(), "enter exit");

    log.Lines.clear();
    b->bInteractable = true;
    Down(Center, 0);
    // Code that starts something on down relies on an up to stop it, so the up is delivered even
    // though the button can no longer be clicked. Only the click is withheld.
    b->bInteractable = false; // e.g. the count ran out while held
    Up(Center, 0);
    EXPECT_EQ(log.Joined(), "enter down up exit");
}

TEST_F(UiButton, TintFollowsStateAndFades)
{
    Button* b = Ui::CreateButton("B", Top(), "", {200, 200});
    Graphic* g = b->TargetGraphic.Get();
    // One frame lets the button apply its starting tint before it is compared.
    Frame();
    EXPECT_EQ(g->TransitionTint, b->Colors.Normal);
    Down(Center, 0);
    // The exact comparison holds only if the default fade ends within 0.2 s. A longer default
    // would need a longer step here.
    StepSeconds(0.2f);
    EXPECT_EQ(g->TransitionTint, b->Colors.Pressed);
    // The finger is still down, so this also shows that the disabled colour takes precedence over
    // the pressed one.
    b->bInteractable = false;
    Frame();
    EXPECT_NE(g->TransitionTint, b->Colors.Disabled) << "blends over FadeDuration";
    StepSeconds(0.2f);
    EXPECT_EQ(g->TransitionTint, b->Colors.Disabled);
}

class UiInputField : public EngineTest::UiTest
{
protected:
    // The field goes on the background image, a 600x100 graphic around the centre that gives taps
    // something to hit. The typed text and the hint are separate children, so the hint can be
    // switched off without touching the text.
    void SetUp() override
    {
        UiTest::SetUp();
        Image* bg = Ui::CreateImage("Name", Top(), Color::White(), {600, 100});
        Field = bg->GetGameObject().AddComponent<InputField>();
        Field->TextComponent = Ui::CreateText("Text", bg->GetTransform(), "", 40, {580, 90});
        Field->Placeholder = Ui::CreateText("Hint", bg->GetTransform(), "Your name", 40, {580, 90});
        Field->EventOnEndEdit.Add(EventToken::Make(), [this](const std::string& s) { Ended.push_back(s); });
    }
    // Runs a frame after the injection so the field has consumed the text before the caller checks
    // it.
    void Type(std::string_view s)
    {
        Input::InjectText(s);
        Frame();
    }
    // Down and up fall in the same frame, so the field must react to the key going down and not to
    // it being held over several frames.
    void Press(Key k)
    {
        Input::InjectKey(k, true);
        Input::InjectKey(k, false);
        Frame();
    }
    InputField* Field = nullptr;
    // Collects the text passed with each end of an edit, in order, so both the number of ends and
    // their values can be checked.
    std::vector<std::string> Ended;
};

TEST_F(UiInputField, CyrillicTypingAndBackspaceByCodePoint)
{
    // The empty text checked after the tap shows that input typed without focus is dropped, not
    // kept until the field gains focus.
    Type("ignored"); // typed before the field has focus
    Tap(Center);
    ASSERT_TRUE(Field->IsFocused());
    EXPECT_EQ(EventSystem::CurrentSelected(), &Field->GetGameObject());
    EXPECT_EQ(Field->GetText(), "");

    // Six letters take twelve bytes in UTF-8. A caret of 6 therefore means that positions count
    // code points, not bytes.
    Type("Привет");
    EXPECT_EQ(Field->GetText(), "Привет");
    EXPECT_EQ(Field->CaretPosition(), 6);
    EXPECT_FALSE(Field->Placeholder->Enabled());
    EXPECT_EQ(Field->TextComponent->Value, "Привет");

    Press(Key::Backspace);
    Press(Key::Backspace);
    EXPECT_EQ(Field->GetText(), "Прив");
    // The text is now "Привёж" with the caret at 6. Two steps left put it at 4, between "в" and
    // "ё", so Backspace takes "в" and leaves the caret at 3.
    Type("ёж");
    Press(Key::Left);
    Press(Key::Left);
    Press(Key::Backspace); // removes the letter before the caret, one code point of two bytes
    EXPECT_EQ(Field->GetText(), "Приёж");
    EXPECT_EQ(Field->CaretPosition(), 3);
    // Delete takes the letter after the caret, here "ё", and leaves "ж".
    Press(Key::Delete);
    EXPECT_EQ(Field->GetText(), "Приж");

    // Enter has three effects that belong together: focus is lost, the event system's selection is
    // cleared, and the end event is raised once with the final text.
    Press(Key::Enter);
    EXPECT_FALSE(Field->IsFocused());
    EXPECT_EQ(EventSystem::CurrentSelected(), nullptr);
    ASSERT_EQ(Ended.size(), 1u);
    EXPECT_EQ(Ended[0], "Приж");
    Type("x");
    EXPECT_EQ(Field->GetText(), "Приж") << "no typing after the edit ended";
}

TEST_F(UiInputField, CharacterLimitCountsCodePoints)
{
    Field->CharacterLimit = 5;
    Tap(Center);
    // Input that is too long is cut to what fits, not refused as a whole. A byte count would have
    // stopped after two letters.
    Type("Жукова"); // six letters, twelve bytes
    EXPECT_EQ(Field->GetText(), "Жуков");
    Type("ь");
    EXPECT_EQ(Field->GetText(), "Жуков");
    // Text set by code goes through the same limit as typed text.
    Field->SetText("abcdefg");
    EXPECT_EQ(Field->GetText(), "abcde");
}

TEST_F(UiInputField, PressElsewhereEndsTheEditAndEscapeRestores)
{
    Field->SetText("Ann");
    // The typed letter lands after "Ann", so focusing by this tap leaves the caret at the end.
    Tap(Center);
    Type("a");
    // The point is well outside the field. Losing focus this way keeps the typed text, unlike
    // Escape below.
    Tap({50, 50});
    EXPECT_FALSE(Field->IsFocused());
    ASSERT_EQ(Ended.size(), 1u);
    EXPECT_EQ(Ended[0], "Anna");

    // Focusing again makes "Anna" the text to return to. Typing gives "Annabel", and Escape drops
    // only what this edit added, not the earlier one.
    Tap(Center);
    Type("bel");
    Press(Key::Escape);
    EXPECT_EQ(Field->GetText(), "Anna");
    // A cancelled edit still raises the end event, with the restored text, so a listener hears
    // about each edit that ends.
    ASSERT_EQ(Ended.size(), 2u);
    EXPECT_EQ(Ended[1], "Anna");
}

class UiJoystick : public EngineTest::UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        CreationScope scope; // as a scene builder does: hooks run once the fields are set
        RectTransform* zone = Ui::CreateStretched("Zone", Top());
        // The zone needs a graphic to be hit by the pointer. The clear tint makes it invisible
        // without taking it out of the hit test.
        zone->GetGameObject().AddComponent<Image>()->Tint = Color::Clear();
        Stick = zone->GetGameObject().AddComponent<Joystick>();
        // The 200-unit base gives a radius of 100, so at canvas scale 1 an offset of 100 pixels is
        // full deflection.
        Base = Ui::CreateRect("Base", zone->GetTransform(), {200, 200}, {0, -600});
        Knob = Ui::CreateRect("Knob", Base->GetTransform(), {80, 80});
        Stick->Base = Base;
        Stick->Knob = Knob;
        // A fraction of the radius: 0.1 of 100 means offsets under 10 pixels read as zero.
        Stick->DeadZone = 0.1f;
    }
    Joystick* Stick = nullptr;
    RectTransform* Base = nullptr;
    RectTransform* Knob = nullptr;
};

TEST_F(UiJoystick, ZeroUntouchedThenFollowsTheThumbClampedToOne)
{
    EXPECT_EQ(Stick->Direction(), Vec2{});
    EXPECT_FALSE(Base->GetGameObject().ActiveSelf()) << "a floating stick hides until touched";

    // Away from the base's resting place at (540, 1560), so the checks below show that the base
    // moves to the finger.
    const Vec2 at{300, 1500};
    Down(at, 0);
    EXPECT_TRUE(Base->GetGameObject().ActiveSelf());
    Rect r = Base->ScreenRect();
    EXPECT_NEAR(r.Center().X, at.X, 1e-3f);
    EXPECT_NEAR(r.Center().Y, at.Y, 1e-3f);
    // The base is centred under the finger, so the touch itself has no offset and gives no
    // direction.
    EXPECT_EQ(Stick->Direction(), Vec2{});

    struct Case
    {
        Vec2 Offset; // screen pixels from the base centre (Y down)
        Vec2 Expected;
    };
    // The value is offset / 100 with Y flipped: {50, 0} gives 0.5 and {0, 40} gives -0.4. It isn't
    // rescaled past the dead zone. {5, 0} is 0.05, below the 0.1 limit, so zero. {-300, 300} is
    // longer than the radius and shrinks to unit length, -0.7071 on each axis.
    const Case cases[] = {
        {{50, 0}, {0.5f, 0}},       {{0, -100}, {0, 1}},        {{0, 40}, {0, -0.4f}},
        {{5, 0}, {0, 0}},           {{1000, 0}, {1, 0}},        {{-300, 300}, {-0.70710678f, -0.70710678f}},
    };
    for (const Case& c : cases)
    {
        // One press runs through all cases, and each offset is taken from the first touch. The
        // base must stay put even after the 1000-pixel move, or the diagonal case that follows
        // would come out at another angle.
        MoveTo(at + c.Offset, 0);
        EXPECT_NEAR(Stick->Horizontal(), c.Expected.X, 1e-4f) << c.Offset.X << "," << c.Offset.Y;
        EXPECT_NEAR(Stick->Vertical(), c.Expected.Y, 1e-4f) << c.Offset.X << "," << c.Offset.Y;
        EXPECT_LE(Stick->Direction().Length(), 1.0f + 1e-5f);
        // The knob is placed by the resulting value, not by the finger, so it stops at 100 units
        // from the centre and rests at 0 inside the dead zone.
        EXPECT_NEAR(Knob->AnchoredPosition().X, c.Expected.X * 100, 1e-2f) << "the knob shows the value";
    }

    Up(at, 0);
    EXPECT_EQ(Stick->Direction(), Vec2{});
    EXPECT_FALSE(Base->GetGameObject().ActiveSelf());
}

TEST_F(UiJoystick, SnappingPicksEightDirections)
{
    // With both axes snapped, each component becomes -1, 0 or 1. A diagonal is {1, 1}, longer than
    // 1, so the unit-length rule of the unsnapped stick does not hold here.
    Stick->bSnapX = Stick->bSnapY = true;
    const Vec2 at{540, 1500};
    struct Case
    {
        Vec2 Offset;
        Vec2 Expected;
    };
    // Direction decides, not distance: {0, 60} still gives a full -1. In {90, -20} the vertical
    // part is too small beside the horizontal one to make a diagonal.
    const Case cases[] = {
        {{70, -70}, {1, 1}},  {{90, -20}, {1, 0}},   {{20, -90}, {0, 1}},
        {{-50, 50}, {-1, -1}}, {{-90, 10}, {-1, 0}}, {{0, 60}, {0, -1}},
    };
    for (const Case& c : cases)
    {
        // Each case starts a fresh press at the same point, so no result depends on the previous
        // one.
        Down(at, 0);
        MoveTo(at + c.Offset, 0);
        EXPECT_EQ(Stick->Direction(), c.Expected) << c.Offset.X << "," << c.Offset.Y;
        Up(at + c.Offset, 0);
    }
}

TEST_F(UiJoystick, WorksWithTheMouseAndBesideAButtonOnAnotherFinger)
{
    // The stick's zone covers the whole screen. The button is created after it, so it is the later
    // sibling and wins at its own spot, (840, 960).
    Button* boost = Ui::CreateButton("Boost", Top(), "", {200, 200}, {300, 0});
    int clicks = 0;
    boost->EventOnClick.Add(EventToken::Make(), [&] { ++clicks; });

    // No finger id means the mouse. The press is released before the touch part starts, so the
    // stick is free to be taken by finger 0.
    Down({300, 1500});
    MoveTo({400, 1500});
    EXPECT_NEAR(Stick->Horizontal(), 1.0f, 1e-4f);
    Up({400, 1500});

    Down({300, 1500}, 0);
    MoveTo({300, 1400}, 0);
    // Finger 1 presses and lifts while finger 0 is still down. The stick must answer only to the
    // pointer that took it, or this release would reset it.
    Tap({840, 960}, 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_NEAR(Stick->Vertical(), 1.0f, 1e-4f) << "the steering finger is not disturbed";
}

// Needs no fixture: the joystick is made without a game object, base or knob, and its queries must
// still answer with the resting state.
TEST(UiJoystickAlone, ZeroWithoutAnyTouch)
{
    Joystick j;
    EXPECT_EQ(j.Direction(), Vec2{});
    EXPECT_FALSE(j.IsHeld());
}

class UiSlider : public EngineTest::UiTest
{
};

TEST_F(UiSlider, FillFollowsValueAndDragging)
{
    // The bar is 400 wide around x = 540, so it runs from 340 to 740 and a pointer at x means (x -
    // 340) / 400.
    Image* bg = Ui::CreateImage("Bar", Top(), Color::Black(), {400, 40});
    Slider* s = bg->GetGameObject().AddComponent<Slider>();
    RectTransform* fill = Ui::CreateStretched("Fill", bg->GetTransform());
    fill->GetGameObject().AddComponent<Image>();
    s->FillRect = fill;
    std::vector<float> seen;
    s->EventOnValueChanged.Add(EventToken::Make(), [&](float v) { seen.push_back(v); });

    s->SetValue(0.25f);
    // The fill is driven through its right anchor, so it changes as soon as the value does. The
    // width in pixels is read after a layout: 0.25 * 400 = 100.
    EXPECT_FLOAT_EQ(fill->AnchorMax().X, 0.25f);
    Ui::UpdateLayout();
    EXPECT_NEAR(fill->ScreenRect().W, 100.0f, 1e-3f);

    // (440 - 340) / 400 = 0.25, the value already set. Pressing there changes nothing and so
    // raises no event, which the count of three below depends on.
    Down({440, 960});
    EXPECT_NEAR(s->Value(), 0.25f, 1e-4f);
    MoveTo({640, 960});
    EXPECT_NEAR(s->Value(), 0.75f, 1e-4f);
    // Far past the right end the value stops at 1, and the drag goes on although the pointer has
    // left the bar.
    MoveTo({2000, 960});
    EXPECT_FLOAT_EQ(s->Value(), 1.0f);
    Up({2000, 960});
    ASSERT_EQ(seen.size(), 3u) << "0.25 set by code, then 0.75 and 1 by the pointer";

    // x = 440 would mean 0.25, so a value still at 1 shows that the press was ignored.
    s->bDraggable = false;
    Tap({440, 960});
    EXPECT_FLOAT_EQ(s->Value(), 1.0f);
}

class UiScroll : public EngineTest::UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The viewport covers x 340..740 and y 760..1160 on screen.
        Image* view = Ui::CreateImage("View", Top(), Color::White(), {400, 400});
        Scroll = view->GetGameObject().AddComponent<ScrollRect>();
        Content = Ui::CreateRect("Content", view->GetTransform());
        // The content hangs from the viewport's top edge, as wide as the viewport and 1000 high.
        // Its anchored Y is then the distance scrolled: 0 at the top and 1000 - 400 = 600 at the
        // bottom.
        Content->SetAnchors({0, 1}, {1, 1});
        Content->SetPivot({0.5f, 1});
        Content->SetSizeDelta({0, 1000});
        Content->SetAnchoredPosition({});
        Scroll->Content = Content;
        Scroll->bInertia = false; // positions below are exact; coasting is left out
        // Both buttons are anchored to the content's top edge, with centres 100 and 500 below it,
        // at screen y 860 and 1260 before scrolling.
        Item = Ui::CreateButton("Item", Content->GetTransform(), "", {300, 100}, {0, -100}, {0.5f, 1});
        Below = Ui::CreateButton("Below", Content->GetTransform(), "", {300, 100}, {0, -500}, {0.5f, 1});
        Item->EventOnClick.Add(EventToken::Make(), [this] { ++ItemClicks; });
        Below->EventOnClick.Add(EventToken::Make(), [this] { ++BelowClicks; });
        // Lets the hierarchy be laid out once before a test sends the first pointer event.
        Frame();
    }
    ScrollRect* Scroll = nullptr;
    RectTransform* Content = nullptr;
    Button* Item = nullptr;
    Button* Below = nullptr;
    int ItemClicks = 0, BelowClicks = 0;
};

TEST_F(UiScroll, DragTakesOverAPressedButtonAndMovesTheContent)
{
    // The item's centre: 100 below the viewport's top edge (760 on screen).
    EventLog log;
    log.Watch(*Item);
    Down({540, 860}, 0);
    // The finger goes up by 100 and then by another 100, enough to turn the press on the button
    // into a drag of the content.
    MoveTo({540, 760}, 0);
    MoveTo({540, 660}, 0);
    Up({540, 660}, 0);
    EXPECT_EQ(ItemClicks, 0);
    // Guards the index on the next line. The down is second because a touch enters before it
    // presses.
    ASSERT_GE(log.Lines.size(), 2u);
    EXPECT_EQ(log.Lines[1], "down");
    // The up comes from the drag taking over, and the real release must not add a second one.
    EXPECT_EQ(std::count(log.Lines.begin(), log.Lines.end(), "up"), 1) << "the drag cancels the press";
    // The whole 200 pixels count from the press point; nothing is lost to the distance needed to
    // recognise the drag.
    EXPECT_NEAR(Content->AnchoredPosition().Y, 200.0f, 1e-3f);
}

TEST_F(UiScroll, ViewportClipsHitsAndElasticEdgeSpringsBack)
{
    // "Below" is drawn at 1260 on screen, outside the 760..1160 viewport: clipped, so not hit.
    Tap({540, 1260}, 0);
    EXPECT_EQ(BelowClicks, 0);
    EXPECT_FALSE(EventSystem::RaycastTop({540, 1260}));

    // Scroll it into view and it can be tapped where it now shows.
    Down({540, 1100}, 0);
    // A 300-pixel drag upwards moves "Below" from 1260 to 960, inside the viewport. An offset of
    // 300 lies within 0..600, so the edge does not pull it back.
    MoveTo({540, 800}, 0);
    Up({540, 800}, 0);
    StepSeconds(1.0f);
    Tap({540, 960}, 0);
    EXPECT_EQ(BelowClicks, 1);

    // Pulled past the top it gives less than the finger and springs back once released.
    Scroll->SetVerticalNormalizedPosition(1);
    // Normalized position 1 is the top, where the anchored offset is 0.
    EXPECT_NEAR(Content->AnchoredPosition().Y, 0.0f, 1e-3f);
    Down({540, 800}, 0);
    MoveTo({540, 1000}, 0);
    // Pulling down at the top drives the offset negative, so the sign is flipped to compare it
    // with the finger's 200 pixels.
    const float pulled = -Content->AnchoredPosition().Y;
    EXPECT_GT(pulled, 0.0f);
    EXPECT_LT(pulled, 200.0f);
    Up({540, 1000}, 0);
    // The spring works with inertia off. The wider tolerance allows for a return that approaches
    // the edge gradually.
    StepSeconds(1.0f);
    EXPECT_NEAR(Content->AnchoredPosition().Y, 0.0f, 0.5f);
}
