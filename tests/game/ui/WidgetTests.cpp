// Widgets on controls, driven through the pointer as a player would: the press animation (and a
// release after the pointer left), double clicks, the drag-to-rotate tap, the frame-rate colours.
#include <gtest/gtest.h>

#include "engine/ui/Ui.h"
#include "game/ui/widgets/ButtonWidgets.h"
#include "game/ui/widgets/ScreenWidgets.h"
#include "tests/game/GameTestSupport.h"

using namespace Engine;
using namespace Tarsel;

namespace
{
// Sends pointer events to a real button and steps frames, so the press animation, double click and
// tap widgets receive their input through the normal event path. MakeButton places the target on
// the fixture's canvas and Centre gives the screen point to press. An injected event takes effect
// in a following Step, so the two always alternate. The frame-rate label needs no pointer and is
// fed frame times directly.
class Widgets : public TarselTest::GameTest
{
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        // A fixed size keeps the button's screen position the same on every machine; TearDown
        // removes the override, which is global.
        Input::SetScreenSizeOverride({1080, 1920});
        Canvas* canvas = Ui::CreateCanvas();
        Root = &canvas->GetTransform();
    }
    void TearDown() override
    {
        Input::SetScreenSizeOverride({});
        GameTest::TearDown();
    }
    /// A button in the middle of the screen.
    Button* MakeButton()
    {
        Button* b = Ui::CreateButton("Button", *Root, "", {300, 300});
        // Without this layout pass the rectangle that Centre reads would not yet hold its final
        // position.
        Ui::UpdateLayout();
        return b;
    }
    Vec2 Centre(const Component& c) { return c.GetComponent<RectTransform>()->ScreenRect().Center(); }
    Transform* Root = nullptr;
};
} // namespace

TEST_F(Widgets, PressAnimationAndAReleaseAfterLeaving)
{
    Button* b = MakeButton();
    auto* anim = b->GetGameObject().AddComponent<ButtonAnimation>();
    Transform& t = b->GetTransform();
    const Vec2 at = Centre(*b);

    Input::InjectPointer(PointerPhase::Down, at);
    Step();
    StepSeconds(0.25f);
    EXPECT_NEAR(t.LocalScale().X, 0.95f, 1e-3f) << "pressed in";
    Input::InjectPointer(PointerPhase::Up, at);
    Step();
    float peak = 0;
    // The scale is sampled once a frame, because the pulse has already settled back to 1 when the
    // loop ends.
    for (int i = 0; i < 30; ++i, Step())
        peak = std::max(peak, t.LocalScale().X);
    EXPECT_NEAR(peak, 1.03f, 0.01f) << "the release pulses past the rest size";
    EXPECT_NEAR(t.LocalScale().X, 1.0f, 1e-3f);

    Input::InjectPointer(PointerPhase::Down, at);
    Step();
    StepSeconds(0.25f);
    // A point near the corner, well outside the 300-unit button in the middle.
    Input::InjectPointer(PointerPhase::Move, {10, 10});
    Step();
    EXPECT_FALSE(anim->IsDown()) << "leaving the button lets it go";
    Input::InjectPointer(PointerPhase::Up, {10, 10});
    Step();
    peak = 0;
    for (int i = 0; i < 30; ++i, Step())
        peak = std::max(peak, t.LocalScale().X);
    // The scale may return from 0.95 to 1 but not beyond; a pulse would show up as about 1.03.
    EXPECT_LE(peak, 1.0f + 1e-4f) << "no release pulse after the pointer left";
    EXPECT_NEAR(t.LocalScale().X, 1.0f, 1e-3f);
}

TEST_F(Widgets, DoubleClickAndDragTap)
{
    Button* b = MakeButton();
    auto* dbl = b->GetGameObject().AddComponent<DoubleClickListener>();
    int doubles = 0;
    dbl->EventDoubleClick.Add(EventToken::Make(), [&] { ++doubles; });
    // Down and Up need a frame each, or the button could not see them as separate events.
    auto tap = [&]
    {
        Input::InjectPointer(PointerPhase::Down, Centre(*b));
        Step();
        Input::InjectPointer(PointerPhase::Up, Centre(*b));
        Step();
    };
    tap();
    StepSeconds(0.6f);
    tap();
    EXPECT_EQ(doubles, 0) << "two clicks 0.6 s apart";
    // The second tap came too late to pair with the first but starts a new pair, so this third one
    // completes it.
    tap();
    EXPECT_EQ(doubles, 1) << "the click count survives the pause: two quick clicks after it";

    auto* drag = b->GetGameObject().AddComponent<DragRotateTag>();
    int taps = 0;
    drag->OnPointerUpEvent = [&] { ++taps; };
    tap();
    EXPECT_EQ(taps, 1) << "a press that does not move is a tap";
}

TEST_F(Widgets, FrameRateColours)
{
    // The values sit on both sides of each limit: 14 and 15, then 24 and 25.
    const struct
    {
        int Fps;
        Color Want;
    } cases[] = {{14, Color::Hex(0xFF5B5F)},
                 {15, Color::Hex(0xFFD33D)},
                 {24, Color::Hex(0xFFD33D)},
                 {25, Color::Hex(0x62D54B)}};
    for (const auto& c : cases)
        EXPECT_EQ(FPSDisplay::ColorOf(c.Fps), c.Want) << c.Fps;

    Text* label = Ui::CreateText("FPS", *Root, "", 30);
    auto* fps = label->GetGameObject().AddComponent<FPSDisplay>();
    fps->TextLabel = label;
    // 15 frames of 1/30 second add up to half a second, enough for the label to be written.
    for (int i = 0; i < 15; ++i)
        fps->Count(1.0f / 30);
    EXPECT_EQ(label->GetText(), "30 FPS");
    EXPECT_EQ(label->Tint, Color::Hex(0x62D54B));
}
