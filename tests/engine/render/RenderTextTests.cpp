// Text: glyphs from the bundled fonts, metrics that agree with what is drawn, wrapping and
// alignment, outline and shadow, world text under the camera.
#include "RenderTestUtil.h"

using namespace RenderTest;

namespace
{
// Everything but size and tint keeps the defaults of TextStyle, so a test that cares about
// alignment, outline or shadow sets those fields on the returned copy.
TextStyle Style(float size, Color tint = White)
{
    TextStyle s;
    s.Size = size;
    s.Tint = tint;
    return s;
}
} // namespace

class RenderText : public HeadlessRender
{
protected:
    // Gives the text a frame of its own and then measures what reached the pixels inside `scan`.
    // The scan area should be larger than the expected text, or overflowing ink would go
    // unnoticed. A width of 0 is how the tests recognise that nothing was drawn.
    Rect DrawUi(const UiTextDraw& d, const Rect& scan)
    {
        R.BeginFrame(Cam);
        R.DrawUiText(d);
        R.EndFrame();
        return InkBounds(scan);
    }
};

TEST_F(RenderText, CyrillicAndLatinTextDrawsInk)
{
    for (const char* text : {"Привет, мир! Ёжик", "Hello, world!", "Счёт: 1234"})
    {
        Rect ink = DrawUi({.Text = text, .Box = {20, 20, 500, 60}, .Style = Style(32)}, {0, 0, 540, 120});
        EXPECT_GT(ink.W, 120) << text;
        EXPECT_GT(ink.H, 18) << text;
        // One line at size 32 is about 1.16 * 32 = 37 px high, so 45 leaves room for one line but
        // not for two.
        EXPECT_LT(ink.H, 45) << text;
        // One fully tinted pixel is enough. Both loop conditions test the flag, so the search ends
        // at the first hit.
        bool white = false;
        for (int x = int(ink.X); x < int(ink.X + ink.W) && !white; ++x)
            for (int y = int(ink.Y); y < int(ink.Y + ink.H) && !white; ++y)
                white = Near(At(x, y), White, 0.05f);
        EXPECT_TRUE(white) << text << ": glyph cores should be fully tinted";
    }
}

TEST_F(RenderText, MeasuredSizeMatchesTheDrawnInk)
{
    struct Case
    {
        const char* Text;
        float Size;
        bool Bold;
    } cases[] = {{"Hello", 32, false}, {"Жёлтый шар", 24, false}, {"AVAVAV", 50, true}, {"Wq", 13, false}};
    for (const Case& c : cases)
    {
        TextStyle s = Style(c.Size);
        s.Bold = c.Bold;
        Vec2 m = R.MeasureText(c.Text, s);
        // The box has a position but no size. The text must still come out whole and on one line,
        // since the ink is compared with the unwrapped measurement.
        Rect ink = DrawUi({.Text = c.Text, .Box = {10, 100, 0, 0}, .Style = s}, {0, 50, 540, 200});
        // Stops the test here when nothing was drawn, because the bounds below mean nothing
        // without ink.
        ASSERT_GT(ink.W, 0) << c.Text;
        EXPECT_GE(ink.X, 10 - 2) << c.Text;
        EXPECT_LE(ink.X + ink.W, 10 + m.X + 2) << c.Text;
        // The measured width may include some empty space beside the glyphs, so the ink may fall
        // short by a fifth of the size: 6.4 px at size 32.
        EXPECT_GE(ink.W, m.X - 0.2f * c.Size) << c.Text;
        EXPECT_GE(ink.Y, 100 - 1) << c.Text;
        EXPECT_LE(ink.Y + ink.H, 100 + m.Y + 1) << c.Text;
        EXPECT_NEAR(m.Y, 1.16f * c.Size, 0.1f * c.Size) << c.Text; // one DejaVu line
    }
    // Kerning pulls pairs together.
    EXPECT_LT(R.MeasureText("AV", 64).X, R.MeasureText("A", 64).X + R.MeasureText("V", 64).X);
}

TEST_F(RenderText, WrapsAtTheBoxAndAlignsWithinIt)
{
    const char* text = "The quick brown fox jumps over the lazy dog. Съешь же ещё этих мягких булок.";
    const Vec2 one = R.MeasureText("Xg", 24);
    // The last argument is the wrap width. The same text and width are drawn below, where the box
    // is also 200 wide.
    const Vec2 wrapped = R.MeasureText(text, 24, false, 200);
    EXPECT_LE(wrapped.X, 200);
    EXPECT_GT(wrapped.Y, 3 * one.Y);
    EXPECT_GT(R.MeasureText(text, 24).X, 600); // unwrapped it is one long line

    // The box ends at x = 300 and y = 500. The scan of 540 by 700 reaches past it on every side,
    // so text that leaves the box shows up in the bounds.
    const Rect box{100, 100, 200, 400};
    struct Case
    {
        TextAlign Align;
        TextVAlign VAlign;
    } cases[] = {{TextAlign::Left, TextVAlign::Top},
                 {TextAlign::Right, TextVAlign::Top},
                 {TextAlign::Center, TextVAlign::Middle},
                 {TextAlign::Left, TextVAlign::Bottom}};
    for (const Case& c : cases)
    {
        TextStyle s = Style(24);
        s.Align = c.Align;
        s.VAlign = c.VAlign;
        Rect ink = DrawUi({.Text = text, .Box = box, .Style = s}, {0, 0, 540, 700});
        const std::string what =
            "align " + std::to_string(int(c.Align)) + "/" + std::to_string(int(c.VAlign));
        EXPECT_GE(ink.X, box.X - 2) << what;
        EXPECT_LE(ink.X + ink.W, box.X + box.W + 2) << what;
        if (c.Align == TextAlign::Left)
        {
            EXPECT_LE(ink.X, box.X + 4) << what;
        }
        if (c.Align == TextAlign::Right)
        {
            EXPECT_GE(ink.X + ink.W, box.X + box.W - 4) << what;
        }
        if (c.Align == TextAlign::Center)
        {
            EXPECT_NEAR(ink.Center().X, box.Center().X, 8) << what;
        }
        if (c.VAlign == TextVAlign::Top)
        {
            // Ink starts a little below the line's top, so the accepted range is 99 to 111 for a
            // box that starts at 100.
            EXPECT_NEAR(ink.Y, box.Y + 5, 6) << what;
        }
        if (c.VAlign == TextVAlign::Middle)
        {
            EXPECT_NEAR(ink.Center().Y, box.Center().Y, 10) << what;
        }
        if (c.VAlign == TextVAlign::Bottom)
        {
            // The bottom edge is 500, and the last line may keep some room under its letters, so
            // the ink must end between 489 and 505.
            EXPECT_NEAR(ink.Y + ink.H, box.Y + box.H - 3, 8) << what;
        }
    }

    // Explicit breaks make lines even without wrapping.
    EXPECT_NEAR(R.MeasureText("a\nb\nc", 24).Y, 3 * one.Y, 1);
    // Spacing stretches the distance between lines, not the last line itself. Two lines at spacing
    // 2 therefore measure 2 + 1 = 3 plain lines, not 4.
    TextStyle spaced = Style(24);
    spaced.LineSpacing = 2;
    EXPECT_NEAR(R.MeasureText("a\nb", spaced).Y, 3 * one.Y, 1);
}

TEST_F(RenderText, OutlineAndShadowGrowTheInkInTheirColours)
{
    const Rect scan{0, 0, 540, 300};
    const UiTextDraw plain{.Text = "Test", .Box = {100, 100, 0, 0}, .Style = Style(40)};
    const Rect base = DrawUi(plain, scan);

    UiTextDraw outlined = plain;
    outlined.Style.OutlineWidth = 3;
    outlined.Style.OutlineColor = Red;
    const Rect o = DrawUi(outlined, scan);
    // An outline of 3 px grows the ink on all four sides: the left and top edges move out by 3,
    // and width and height gain 6.
    EXPECT_NEAR(o.X, base.X - 3, 1.5f);
    EXPECT_NEAR(o.Y, base.Y - 3, 1.5f);
    EXPECT_NEAR(o.W, base.W + 6, 2.5f);
    EXPECT_NEAR(o.H, base.H + 6, 2.5f);
    // The outline rim is red and the glyph core still white.
    int red = 0, white = 0;
    for (int y = int(o.Y); y < int(o.Y + o.H); ++y)
        for (int x = int(o.X); x < int(o.X + o.W); ++x)
        {
            red += Near(At(x, y), Red, 0.1f);
            white += Near(At(x, y), White, 0.1f);
        }
    EXPECT_GT(red, 100);
    EXPECT_GT(white, 50);

    UiTextDraw shadowed = plain;
    shadowed.Style.ShadowColor = Green;
    shadowed.Style.ShadowOffset = {6, 6};
    const Rect sh = DrawUi(shadowed, scan);
    // The shadow goes right and down by 6 px, so the left edge stays where the glyphs put it and
    // only the far edges move.
    EXPECT_NEAR(sh.X, base.X, 1);
    EXPECT_NEAR(sh.W, base.W + 6, 1.5f);
    EXPECT_NEAR(sh.H, base.H + 6, 1.5f);
    int green = 0;
    for (int y = int(sh.Y); y < int(sh.Y + sh.H); ++y)
        for (int x = int(sh.X); x < int(sh.X + sh.W); ++x)
            green += Near(At(x, y), Green, 0.1f);
    EXPECT_GT(green, 100);

    // Fading the text fades outline and shadow with it.
    outlined.Style.Tint.A = 0;
    EXPECT_EQ(DrawUi(outlined, scan).W, 0);
}

TEST_F(RenderText, WorldTextFollowsTheCameraAndSortsWithSprites)
{
    TextStyle s = Style(1); // one world unit
    s.Align = TextAlign::Center;
    s.VAlign = TextVAlign::Middle;
    // Works on a copy of the camera, so the zoom of one call does not leak into the next or into
    // the sorting check below.
    auto inkAt = [&](float ortho)
    {
        CameraState cam = Cam;
        cam.OrthographicSize = ortho;
        R.BeginFrame(cam);
        R.DrawWorldText({.Text = "ЖH", .Position = {1, 1, 0}, .Style = s});
        R.EndFrame();
        return InkBounds({0, 0, 540, 960});
    };
    const Rect near = inkAt(5);
    const Rect far = inkAt(10);
    EXPECT_NEAR(near.H, 0.73f * Ppu, 0.12f * Ppu); // cap height of DejaVu Sans
    // Doubling the orthographic size shows twice as much world in the same pixels, so the text is
    // half as high.
    EXPECT_NEAR(far.H / near.H, 0.5f, 0.08f);
    // Centred on its anchor: world (1, 1) is pixel (366, 384) at the default camera.
    EXPECT_NEAR(near.Center().X, 366, 6);
    EXPECT_NEAR(near.Center().Y, 384, 0.2f * Ppu);

    // Sorted like any world draw: an opaque sprite above it hides it, one below does not.
    TextureId white = Solid(Blue);
    for (int order : {-1, 1})
    {
        // The text is submitted before the sprite in both passes. With order -1 it must still end
        // up on top, which shows that SortingOrder decides and not the order of the calls.
        R.BeginFrame(Cam);
        R.DrawWorldText({.Text = "ЖЖЖ", .Position = {0, 0, 0}, .Style = s, .SortingOrder = 0});
        R.DrawSprite({.Image = Unit(white, 4), .SortingOrder = order});
        R.EndFrame();
        // Blue counts as the background here, so the ink is whatever part of the text shows over
        // the sprite. The scan must stay inside the square, or the normal background would count
        // as ink.
        const Rect ink = InkBounds({100, 300, 340, 360}, Blue); // inside the 384 px square
        if (order > 0)
            EXPECT_EQ(ink.W, 0);
        else
            EXPECT_GT(ink.W, 100);
    }
}

TEST_F(RenderText, NothingToMeasureGivesZero)
{
    EXPECT_EQ(R.MeasureText("", 32), Vec2());
    EXPECT_EQ(R.MeasureText("abc", 0), Vec2());
    // Init is not called on this server, so measuring has to cope without it.
    RenderServer idle;
    EXPECT_EQ(idle.MeasureText("abc", 32), Vec2());
    // Characters the font lacks still take room (drawn as '?').
    EXPECT_GT(R.MeasureText("\xE4\xB8\xAD", 32).X, 5);
}
