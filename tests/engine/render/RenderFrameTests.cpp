// Frames drawn by the headless render server, checked pixel by pixel: camera mapping, sorting,
// orientation, draw modes, UI fills and clips, blending, batching and the screen itself.
#include "RenderTestUtil.h"

#include <climits>

using namespace RenderTest;

TEST_F(HeadlessRender, KnownSceneHasExpectedPixels)
{
    TextureId white = Solid(White);
    R.BeginFrame(Cam);
    // One unit square tinted red at world (1, 2): screen centre (366, 288), 96 px across.
    R.DrawSprite({.Image = Unit(white), .Position = {1, 2, 0}, .Tint = Red});
    // Pivot at the bottom-left: the square spans world (0..1, -1..0) from its position (0, -1).
    Sprite cornered = Unit(white);
    cornered.Pivot = {0, 0};
    R.DrawSprite({.Image = cornered, .Position = {0, -1, 0}, .Tint = Green});
    R.EndFrame();
    R.Present();

    struct
    {
        int X, Y;
        Color Expected;
    } probes[] = {
        {0, 0, Bg},
        {539, 959, Bg},
        {366, 288, Red},
        {366 - 46, 288 - 46, Red},
        {366 + 46, 288 + 46, Red},
        {366 + 50, 288, Bg},
        {366, 288 - 50, Bg},
        {275, 570, Green},
        {360, 490, Green},
        {265, 530, Bg},
        {300, 475, Bg},
    };
    for (const auto& p : probes)
        EXPECT_TRUE(Near(At(p.X, p.Y), p.Expected))
            << "pixel " << p.X << "," << p.Y << " is " << Describe(At(p.X, p.Y)) << ", want "
            << Describe(p.Expected);
    EXPECT_EQ(R.ReadPixel(-1, 5), Color::Clear());
    EXPECT_EQ(R.ReadPixel(540, 5), Color::Clear());
}

TEST_F(HeadlessRender, ScreenshotWritesTheFrameAsPng)
{
    TempDir dir;
    R.BeginFrame(Cam);
    R.DrawSprite({.Image = Unit(Solid(White), 2), .Position = {0, 0, 0}, .Tint = Blue});
    R.EndFrame();
    R.Present();
    const std::string shot = dir.File("frame.png");
    ASSERT_TRUE(R.SaveScreenshot(shot));
    ASSERT_TRUE(std::filesystem::file_size(shot) > 0);

    // Reading the PNG back as a texture and showing it full screen reproduces the frame.
    TextureId back = R.LoadTexture(shot);
    ASSERT_TRUE(R.IsValid(back));
    EXPECT_EQ(R.TextureSize(back), Vec2(540, 960));
    CameraState black = Cam;
    black.Background = Color::Black();
    R.BeginFrame(black);
    R.DrawUiSprite({.Image = R.WholeSprite(back), .ScreenRect = {0, 0, 540, 960}});
    R.EndFrame();
    EXPECT_TRUE(Near(At(270, 480), Blue));
    EXPECT_TRUE(Near(At(10, 10), Bg));
    EXPECT_TRUE(Near(At(270 + 100, 480), Bg));

    EXPECT_FALSE(R.SaveScreenshot(dir.File("missing-folder/x.png")));
    EXPECT_GE(Log::CountContaining("SaveScreenshot"), 1u);
}

TEST_F(HeadlessRender, SortingDecidesWhichSpriteIsOnTop)
{
    // A (red) is submitted before B (green); both cover the centre.
    struct Case
    {
        int LayerA, OrderA, LayerB, OrderB;
        Color Top;
    } cases[] = {
        {0, 0, 0, 0, Green},    // equal keys: the later submission is on top
        {0, 1, 0, 0, Red},      // higher order on top
        {0, -5, 0, -6, Red},    // negative orders
        {1, -100, 0, 100, Red}, // the layer outranks the order
        {-1, 100, 0, -100, Green}, {0, INT_MAX, 0, INT_MIN, Red}, // extremes keep their sign
        {0, 256, 0, 255, Red},                                    // orders differing above the lowest byte
        {0, 65536, 0, 65535, Red}, {-32768, 0, 32767, 0, Green},
    };
    TextureId white = Solid(White);
    for (const Case& c : cases)
    {
        R.BeginFrame(Cam);
        R.DrawSprite({.Image = Unit(white), .Tint = Red, .SortingLayer = c.LayerA, .SortingOrder = c.OrderA});
        R.DrawSprite(
            {.Image = Unit(white), .Tint = Green, .SortingLayer = c.LayerB, .SortingOrder = c.OrderB});
        R.EndFrame();
        EXPECT_TRUE(Near(At(270, 480), c.Top)) << "A " << c.LayerA << "/" << c.OrderA << " vs B " << c.LayerB
                                               << "/" << c.OrderB << " shows " << Describe(At(270, 480));
    }
}

TEST_F(HeadlessRender, OrderHoldsAcrossTexturesThatCannotShareABatch)
{
    // Images above the atlas limit have textures of their own: interleaved orders must still draw
    // in order even though every draw then needs its own batch.
    auto big = [&](Color c) { return Solid(c, 600, 600); };
    TextureId red = big(Red), blue = big(Blue), green = Solid(Green, 8, 8);
    R.BeginFrame(Cam);
    R.DrawSprite({.Image = Unit(blue, 1), .SortingOrder = 2});
    R.DrawSprite({.Image = Unit(green, 2), .SortingOrder = 1});
    R.DrawSprite({.Image = Unit(red, 3), .SortingOrder = 0});
    R.EndFrame();
    EXPECT_TRUE(Near(At(270, 480), Blue));
    EXPECT_TRUE(Near(At(270 + 72, 480), Green)); // 0.75 units out
    EXPECT_TRUE(Near(At(270 + 120, 480), Red));  // 1.25 units out
    EXPECT_EQ(R.LastFrameStats().DrawCalls, 3);
}

TEST_F(HeadlessRender, FlipsAndRotationsMoveTheTextureCorners)
{
    // 2x2 texture: top-left red, top-right green, bottom-left blue, bottom-right white.
    TextureId quad = R.MakeTexture(
        2, 2,
        Pixels(2, 2, [](int x, int y) { return y == 0 ? (x == 0 ? Red : Green) : (x == 0 ? Blue : White); }));
    struct Case
    {
        bool FlipX, FlipY;
        float Angle;
        Color TL, TR, BL, BR; // screen quadrants
    } cases[] = {
        {false, false, 0, Red, Green, Blue, White},
        {true, false, 0, Green, Red, White, Blue},
        {false, true, 0, Blue, White, Red, Green},
        {false, false, 90, Green, White, Red, Blue}, // counter-clockwise on screen
        {false, false, -90, Blue, Red, White, Green},
        {true, true, 180, Red, Green, Blue, White},
    };
    for (const Case& c : cases)
    {
        R.BeginFrame(Cam);
        R.DrawSprite({.Image = Unit(quad, 2), .AngleDegrees = c.Angle, .FlipX = c.FlipX, .FlipY = c.FlipY});
        R.EndFrame();
        const int d = 48;
        EXPECT_TRUE(Near(At(270 - d, 480 - d), c.TL))
            << "flip " << c.FlipX << c.FlipY << " angle " << c.Angle;
        EXPECT_TRUE(Near(At(270 + d, 480 - d), c.TR))
            << "flip " << c.FlipX << c.FlipY << " angle " << c.Angle;
        EXPECT_TRUE(Near(At(270 - d, 480 + d), c.BL))
            << "flip " << c.FlipX << c.FlipY << " angle " << c.Angle;
        EXPECT_TRUE(Near(At(270 + d, 480 + d), c.BR))
            << "flip " << c.FlipX << c.FlipY << " angle " << c.Angle;
    }

    // UI rects are Y down but show the image upright, and rotate counter-clockwise too.
    for (float angle : {0.0f, 90.0f})
    {
        R.BeginFrame(Cam);
        R.DrawUiSprite(
            {.Image = R.WholeSprite(quad), .ScreenRect = {100, 100, 200, 200}, .AngleDegrees = angle});
        R.EndFrame();
        EXPECT_TRUE(Near(At(150, 150), angle == 0 ? Red : Green)) << angle;
        EXPECT_TRUE(Near(At(250, 250), angle == 0 ? White : Blue)) << angle;
    }
}

TEST_F(HeadlessRender, SlicedKeepsBordersWhileSimpleStretchesThem)
{
    // 8x8 image: a 2-pixel red frame around green.
    TextureId framed = R.MakeTexture(
        8, 8, Pixels(8, 8, [](int x, int y) { return (x < 2 || y < 2 || x >= 6 || y >= 6) ? Red : Green; }));
    Sprite s = R.WholeSprite(framed, 8); // one unit
    s.Border[0] = s.Border[1] = s.Border[2] = s.Border[3] = 2;
    // Drawn 4 x 2 units: a sliced border stays 0.25 units (24 px); a stretched one becomes 96 px wide.
    for (DrawMode mode : {DrawMode::Sliced, DrawMode::Simple})
    {
        R.BeginFrame(Cam);
        R.DrawSprite({.Image = s, .Size = {4, 2}, .Mode = mode});
        R.EndFrame();
        const int left = 270 - 192;
        EXPECT_TRUE(Near(At(left + 10, 480), Red));
        EXPECT_TRUE(Near(At(left + 40, 480), mode == DrawMode::Sliced ? Green : Red)) << int(mode);
        EXPECT_TRUE(Near(At(270, 480 - 96 + 10), Red));
        EXPECT_TRUE(Near(At(270, 480 - 96 + 40), mode == DrawMode::Sliced ? Green : Red)) << int(mode);
    }
    EXPECT_EQ(R.LastFrameStats().Quads, 1);

    // UI: borders scale with BorderScale, in pixels.
    R.BeginFrame(Cam);
    R.DrawUiSprite(
        {.Image = s, .ScreenRect = {100, 100, 300, 100}, .Mode = UiImageMode::Sliced, .BorderScale = 5});
    R.EndFrame();
    EXPECT_TRUE(Near(At(105, 150), Red));
    EXPECT_TRUE(Near(At(115, 150), Green));
    EXPECT_TRUE(Near(At(250, 195), Red));
    EXPECT_EQ(R.LastFrameStats().Quads, 9);
}

TEST_F(HeadlessRender, TiledRepeatsTheSpriteAndOnlyEmitsVisibleTiles)
{
    // 2x1 image, left red, right blue; one unit per tile.
    TextureId halves = R.MakeTexture(2, 1, Pixels(2, 1, [](int x, int) { return x == 0 ? Red : Blue; }));
    Sprite s = R.WholeSprite(halves, 2, {0, 0});
    struct Probe
    {
        float WorldX;
        Color Tiled, Simple;
    } probes[] = {{0.25f, Red, Red}, {0.75f, Blue, Red}, {2.25f, Red, Blue}, {2.4f, Red, Blue}};
    for (DrawMode mode : {DrawMode::Tiled, DrawMode::Simple})
    {
        R.BeginFrame(Cam);
        R.DrawSprite({.Image = s, .Position = {0, 0, 0}, .Size = {2.5f, 1}, .Mode = mode});
        R.EndFrame();
        for (const Probe& p : probes)
        {
            Vec2 px = Px(p.WorldX, 0.25f);
            EXPECT_TRUE(Near(At(int(px.X), int(px.Y)), mode == DrawMode::Tiled ? p.Tiled : p.Simple))
                << "x " << p.WorldX << " mode " << int(mode);
        }
        // The cut last tile ends at 2.5 units.
        Vec2 past = Px(2.55f, 0.25f);
        EXPECT_TRUE(Near(At(int(past.X), int(past.Y)), Bg));
    }

    // A huge arena background costs only the tiles in view: 5.6 x 10 units of 2 x 1 unit tiles.
    R.BeginFrame(Cam);
    R.DrawSprite({.Image = R.WholeSprite(halves, 1, {0, 0}),
                  .Position = {-500, -500, 0},
                  .Size = {1000, 1000},
                  .Mode = DrawMode::Tiled});
    R.EndFrame();
    EXPECT_LE(R.LastFrameStats().Quads, 4 * 12);
    EXPECT_GE(R.LastFrameStats().Quads, 3 * 10);
    EXPECT_FALSE(Near(At(0, 0), Bg));
    EXPECT_FALSE(Near(At(539, 959), Bg));

    // Tiles a fractional number of pixels wide still meet without hairline gaps.
    CameraState odd = Cam;
    odd.OrthographicSize = 7; // 68.57 px per unit
    R.BeginFrame(odd);
    R.DrawSprite({.Image = R.WholeSprite(Solid(White), 4, {0, 0}),
                  .Position = {-10, -10, 0},
                  .Size = {20, 20},
                  .Tint = Red,
                  .Mode = DrawMode::Tiled});
    R.EndFrame();
    int gaps = 0;
    for (int x = 0; x < 540; ++x)
        gaps += !Near(At(x, 300), Red);
    for (int y = 0; y < 960; ++y)
        gaps += !Near(At(200, y), Red);
    EXPECT_EQ(gaps, 0);
}

TEST_F(HeadlessRender, TintedFloorLooksLikeItsTintedTiles)
{
    // An opaque patterned tile, one unit a side, tinted: the tiled fill (drawn from a copy with the
    // tint multiplied in) matches the same tiles drawn one by one with the tint.
    TextureId tile = R.MakeTexture(8, 8,
                                   Pixels(8, 8,
                                          [](int x, int y) {
                                              return Color{x / 7.0f, y / 7.0f, ((x + y) % 3) / 2.0f, 1};
                                          }));
    const Sprite s = R.WholeSprite(tile, 8, {0, 0});
    for (Color tint : {Color{0.18f, 0.29f, 0.23f, 1}, Color{1, 0.5f, 0.75f, 1}})
    {
        std::vector<Color> tiled, single;
        for (bool fill : {true, false})
        {
            R.BeginFrame(Cam);
            if (fill)
                R.DrawSprite({.Image = s,
                              .Position = {-3, -5, 0},
                              .Size = {6, 10},
                              .Tint = tint,
                              .Mode = DrawMode::Tiled});
            else
                for (int j = 0; j < 10; ++j)
                    for (int i = 0; i < 6; ++i)
                        R.DrawSprite({.Image = s, .Position = {-3.0f + i, -5.0f + j, 0}, .Tint = tint});
            R.EndFrame();
            std::vector<Color>& px = fill ? tiled : single;
            for (int y = 0; y < 960; y += 7)
                for (int x = 0; x < 540; x += 5)
                    px.push_back(At(x, y));
        }
        EXPECT_EQ(tiled, single) << Describe(tint);
        EXPECT_FALSE(Near(tiled[tiled.size() / 2], Bg));
    }
}

TEST_F(HeadlessRender, UiFillModesShowTheFilledPart)
{
    TextureId white = Solid(White);
    // The image covers (100..200, 100..200); probes sit in its four quadrants.
    struct Case
    {
        FillMethod Method;
        float Amount;
        int Origin;
        bool Clockwise;
        bool TL, TR, BL, BR;
    } cases[] = {
        {FillMethod::Horizontal, 0.5f, 0, true, true, false, true, false},
        {FillMethod::Horizontal, 0.5f, 1, true, false, true, false, true},
        {FillMethod::Vertical, 0.5f, 0, true, false, false, true, true},
        {FillMethod::Vertical, 0.5f, 1, true, true, true, false, false},
        {FillMethod::Radial360, 0.25f, 2, true, false, true, false, false},  // from the top, clockwise
        {FillMethod::Radial360, 0.25f, 2, false, true, false, false, false}, // counter-clockwise
        {FillMethod::Radial360, 0.75f, 0, true, true, true, true, false},    // bottom, left, top
        {FillMethod::Radial360, 0.5f, 1, true, false, false, true, true},    // from the right, clockwise
        {FillMethod::Radial360, 1.0f, 3, true, true, true, true, true},
        {FillMethod::Radial360, 0.0f, 3, true, false, false, false, false},
    };
    for (const Case& c : cases)
    {
        R.BeginFrame(Cam);
        R.DrawUiSprite({.Image = R.WholeSprite(white),
                        .ScreenRect = {100, 100, 100, 100},
                        .Tint = Red,
                        .Mode = UiImageMode::Filled,
                        .Fill = c.Method,
                        .FillAmount = c.Amount,
                        .FillOrigin = c.Origin,
                        .FillClockwise = c.Clockwise});
        R.EndFrame();
        auto filled = [&](int x, int y) { return Near(At(x, y), Red); };
        const std::string what = "method " + std::to_string(int(c.Method)) + " amount " +
                                 std::to_string(c.Amount) + " origin " + std::to_string(c.Origin) +
                                 (c.Clockwise ? " cw" : " ccw");
        EXPECT_EQ(filled(130, 120), c.TL) << what;
        EXPECT_EQ(filled(170, 120), c.TR) << what;
        EXPECT_EQ(filled(130, 180), c.BL) << what;
        EXPECT_EQ(filled(170, 180), c.BR) << what;
    }

    // The same on an image with a texture of its own, whose coordinates reach the texture's edge.
    R.BeginFrame(Cam);
    R.DrawUiSprite({.Image = R.WholeSprite(Solid(White, 600, 600)),
                    .ScreenRect = {100, 100, 100, 100},
                    .Tint = Red,
                    .Mode = UiImageMode::Filled,
                    .Fill = FillMethod::Radial360,
                    .FillAmount = 0.75f});
    R.EndFrame();
    EXPECT_TRUE(Near(At(130, 120), Red));
    EXPECT_TRUE(Near(At(170, 180), Bg));
    EXPECT_EQ(Log::CountContaining("Drawing geometry failed"), 0u);
}

TEST_F(HeadlessRender, PreserveAspectFitsTheImageInsideItsRect)
{
    TextureId wide = Solid(Green, 8, 4);
    R.BeginFrame(Cam);
    R.DrawUiSprite(
        {.Image = R.WholeSprite(wide), .ScreenRect = {100, 100, 200, 200}, .PreserveAspect = true});
    R.EndFrame();
    // 2:1 in a square: 200 x 100, centred vertically at 150..250.
    EXPECT_TRUE(Near(At(110, 200), Green));
    EXPECT_TRUE(Near(At(110, 140), Bg));
    EXPECT_TRUE(Near(At(110, 260), Bg));
}

TEST_F(HeadlessRender, ClipsRestrictUiDrawsAndNest)
{
    R.BeginFrame(Cam);
    R.PushClip({0, 0, 270, 960});
    R.DrawUiRect({0, 0, 540, 100}, Red);
    R.PushClip({100, 0, 400, 960}); // intersected with the outer clip: 100..270
    R.DrawUiRect({0, 100, 540, 100}, Green);
    R.PopClip();
    R.DrawUiRect({0, 200, 540, 100}, Blue);
    R.PopClip();
    R.DrawUiRect({0, 300, 540, 100}, White);
    R.EndFrame();
    EXPECT_TRUE(Near(At(10, 50), Red));
    EXPECT_TRUE(Near(At(300, 50), Bg));
    EXPECT_TRUE(Near(At(50, 150), Bg));
    EXPECT_TRUE(Near(At(200, 150), Green));
    EXPECT_TRUE(Near(At(300, 150), Bg));
    EXPECT_TRUE(Near(At(10, 250), Blue));
    EXPECT_TRUE(Near(At(300, 250), Bg));
    EXPECT_TRUE(Near(At(530, 350), White));

    // World draws ignore clips and UI draws always come after the world.
    R.BeginFrame(Cam);
    R.DrawUiRect({0, 0, 540, 960}, Red);
    R.DrawSprite({.Image = Unit(Solid(White)), .Tint = Green, .SortingOrder = 1000});
    R.EndFrame();
    EXPECT_TRUE(Near(At(270, 480), Red));
}

TEST_F(HeadlessRender, BlendModesMixWithTheBackground)
{
    TextureId white = Solid(White);
    struct Case
    {
        BlendMode Blend;
        Color Tint, Background, Expected;
    } cases[] = {
        {BlendMode::Alpha, {0, 1, 0, 0.5f}, {1, 0, 0, 1}, {0.5f, 0.5f, 0, 1}},
        {BlendMode::Alpha, {0, 0, 1, 0}, {1, 0, 0, 1}, {1, 0, 0, 1}},
        {BlendMode::Additive, {0, 0.5f, 0, 1}, {0.5f, 0, 0, 1}, {0.5f, 0.5f, 0, 1}},
        {BlendMode::Additive, {0, 1, 0, 0.5f}, {0.5f, 0, 0, 1}, {0.5f, 0.5f, 0, 1}},
    };
    for (const Case& c : cases)
    {
        CameraState cam = Cam;
        cam.Background = c.Background;
        R.BeginFrame(cam);
        R.DrawSprite({.Image = Unit(white), .Tint = c.Tint, .Blend = c.Blend});
        R.EndFrame();
        EXPECT_TRUE(Near(At(270, 480), c.Expected, 4.0f / 255)) << Describe(At(270, 480));
    }
}

TEST_F(HeadlessRender, MeshesDrawVertexColoursAndSortWithSprites)
{
    // A gradient plane over the whole view, red at the top, blue at the bottom.
    const MeshVertex verts[] = {{{-3, 5, 1}, Red, {0, 1}},
                                {{3, 5, 1}, Red, {1, 1}},
                                {{-3, -5, 1}, Blue, {0, 0}},
                                {{3, -5, 1}, Blue, {1, 0}}};
    const uint32_t tris[] = {0, 1, 2, 1, 3, 2};
    R.BeginFrame(Cam);
    R.DrawSprite({.Image = Unit(Solid(White)), .Tint = Green, .SortingOrder = 0});
    R.DrawMesh({.Vertices = verts, .Indices = tris, .SortingOrder = -10});
    R.EndFrame();
    Color top = At(270, 5), bottom = At(270, 955), mid = At(270, 700);
    EXPECT_GT(top.R, 0.95f);
    EXPECT_GT(bottom.B, 0.95f);
    EXPECT_GT(mid.B, mid.R); // below the middle: more blue than red
    EXPECT_TRUE(Near(At(270, 480), Green));
    EXPECT_EQ(R.LastFrameStats().Triangles, 4);

    const uint32_t bad[] = {0, 1, 9};
    R.BeginFrame(Cam);
    R.DrawMesh({.Vertices = verts, .Indices = bad});
    R.EndFrame();
    EXPECT_EQ(R.LastFrameStats().Triangles, 0);
    EXPECT_EQ(Log::CountContaining("past the last vertex"), 1u);
}

TEST_F(HeadlessRender, SpritesOutsideTheViewAreCulled)
{
    TextureId white = Solid(White);
    R.BeginFrame(Cam);
    R.DrawSprite({.Image = Unit(white), .Position = {100, 0, 0}});
    R.DrawSprite({.Image = Unit(white), .Position = {0, -5.6f, 0}}); // just below the bottom edge
    R.DrawSprite({.Image = Unit(white), .Position = {0, -5.4f, 0}, .AngleDegrees = 45}); // a corner pokes in
    R.EndFrame();
    const FrameStats& st = R.LastFrameStats();
    EXPECT_EQ(st.Quads, 1);
    EXPECT_EQ(st.Culled, 2);
    EXPECT_EQ(st.WorldDraws, 1);
    EXPECT_EQ(st.DrawCalls, 1);
}

TEST_F(HeadlessRender, ThousandsOfSpritesOfOneTextureCostAFewDrawCalls)
{
    TextureId seg = Solid(White, 32, 32);
    R.BeginFrame(Cam);
    for (int i = 0; i < 5000; ++i)
        R.DrawSprite({.Image = Unit(seg, 0.2f),
                      .Position = {-2.5f + (i % 50) * 0.1f, -4.5f + (i / 50) * 0.09f, 0},
                      .AngleDegrees = float(i % 360),
                      .SortingOrder = -(i % 100)});
    R.EndFrame();
    const FrameStats& st = R.LastFrameStats();
    EXPECT_EQ(st.Quads, 5000);
    EXPECT_LE(st.DrawCalls, 3);
}

TEST_F(HeadlessRender, InterleavedWormsOfDifferentSkinsShareABatch)
{
    // Four skins; the segments of every worm have descending orders, so after sorting the skins
    // alternate draw by draw. Small images share an atlas page and still batch together.
    TextureId skins[4] = {Solid(Red, 64, 64), Solid(Green, 64, 64), Solid(Blue, 48, 48),
                          Solid(White, 100, 60)};
    TextureId pickup = Solid(White, 16, 16);
    R.BeginFrame(Cam);
    for (int w = 0; w < 4; ++w)
        for (int s = 0; s < 400; ++s)
            R.DrawSprite({.Image = Unit(skins[w], 0.3f),
                          .Position = {-2.0f + w, 4.0f - s * 0.02f, 0},
                          .SortingOrder = 1 - s});
    for (int i = 0; i < 100; ++i)
        R.DrawSprite(
            {.Image = Unit(pickup, 0.1f), .Position = {-2.5f + i * 0.05f, -3, 0}, .SortingOrder = -5});
    TextStyle hud;
    hud.Size = 24;
    R.DrawUiText({.Text = "Счёт 1250 · Score", .Box = {10, 10, 300, 40}, .Style = hud});
    R.DrawUiRect({10, 60, 200, 10}, Green);
    R.EndFrame();
    const FrameStats& st = R.LastFrameStats();
    EXPECT_EQ(st.WorldDraws, 1700);
    EXPECT_LE(st.DrawCalls, 3);
}

TEST_F(HeadlessRender, ResizingChangesTheScreenAndTheCameraAspect)
{
    R.OnWindowResized(960, 540);
    EXPECT_EQ(R.ScreenSize(), Vec2(960, 540));
    EXPECT_EQ(R.SafeArea(), (Rect{0, 0, 960, 540}));
    R.BeginFrame(Cam);
    EXPECT_EQ(R.WorldToScreen({0, 0, 0}), Vec2(480, 270));
    EXPECT_NEAR(R.WorldViewRect().W, 10 * 960.0f / 540.0f, 1e-3f);
    R.DrawSprite(
        {.Image = Unit(Solid(White)), .Position = {8, 0, 0}, .Tint = Red}); // 8 units right: 54 px/unit
    R.EndFrame();
    EXPECT_TRUE(Near(At(480 + 8 * 54, 270), Red));
    EXPECT_TRUE(Near(At(950, 530), Bg));

    // A resize during a frame waits for the next one.
    R.BeginFrame(Cam);
    R.OnWindowResized(300, 200);
    EXPECT_EQ(R.ScreenSize(), Vec2(960, 540));
    R.EndFrame();
    R.BeginFrame(Cam);
    R.EndFrame();
    EXPECT_EQ(R.ScreenSize(), Vec2(300, 200));
}

TEST_F(HeadlessRender, SafeAreaFollowsInsets)
{
    EXPECT_EQ(R.SafeArea(), (Rect{0, 0, 540, 960}));
    R.SetSafeAreaInsets(0, 80, 0, 34);
    EXPECT_EQ(R.SafeArea(), (Rect{0, 80, 540, 846}));
    R.SetSafeAreaInsets(0, 0, 0, 0);
    EXPECT_EQ(R.SafeArea(), (Rect{0, 0, 540, 960}));
    EXPECT_EQ(R.SdlWindow(), nullptr);
    EXPECT_TRUE(R.IsHeadless());
    EXPECT_EQ(R.PixelRatio(), 1.0f);
}

TEST_F(HeadlessRender, MisuseIsIgnoredWithOneWarning)
{
    TextureId white = Solid(White);
    for (int i = 0; i < 3; ++i)
        R.DrawSprite({.Image = Unit(white)});
    EXPECT_EQ(Log::CountContaining("DrawSprite was called outside BeginFrame"), 1u);

    R.BeginFrame(Cam);
    R.PopClip();
    R.PushClip({0, 0, 10, 10});
    R.EndFrame(); // unbalanced: dropped with a warning
    EXPECT_EQ(Log::CountContaining("PopClip without a matching PushClip"), 1u);
    EXPECT_EQ(Log::CountContaining("no matching PopClip"), 1u);

    CameraState flat = Cam;
    flat.OrthographicSize = 0;
    R.BeginFrame(flat);
    R.DrawSprite({.Image = Unit(white), .Tint = Red});
    R.EndFrame();
    EXPECT_TRUE(Near(At(270, 480), Red)); // fell back to a usable size
    EXPECT_EQ(Log::CountContaining("orthographic size must be above 0"), 1u);
}

TEST_F(HeadlessRender, FramesWithoutPixelsStillCountEverything)
{
    R.Shutdown();
    ASSERT_TRUE(R.Init({.Headless = true, .Width = 540, .Height = 960, .DrawPixels = false}));
    TextureId white = Solid(White);
    R.BeginFrame(Cam);
    for (int i = 0; i < 10; ++i)
        R.DrawSprite({.Image = Unit(white), .Position = {0, i * 0.1f, 0}, .Tint = Red});
    R.EndFrame();
    EXPECT_EQ(R.LastFrameStats().Quads, 10);
    EXPECT_EQ(R.LastFrameStats().DrawCalls, 1);
    EXPECT_EQ(At(270, 480), Color::Clear()); // no frame was drawn
    EXPECT_FALSE(R.SaveScreenshot(TempDir().File("none.png")));
}

TEST_F(HeadlessRender, OpaqueFloorOverTheWholeScreenHidesWhatIsBelowIt)
{
    // A plane below a tiled, opaque floor: where the floor covers the screen the plane is not drawn
    // at all; where it leaves screen uncovered, or lets the plane show through, the plane is drawn.
    struct Case
    {
        const char* Name;
        Vec2 Corner, Size;
        float Alpha;
        bool bPlaneHidden;
    } cases[] = {
        {"covers the screen", {-3, -6}, {6, 12}, 1.0f, true},
        {"leaves a margin", {-2, -4}, {4, 8}, 1.0f, false},
        {"translucent tint", {-3, -6}, {6, 12}, 0.5f, false},
    };
    TextureId floor = Solid(Green, 8, 8);
    TextureId plane = Solid(Red, 8, 8);
    std::vector<int> culled;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        R.BeginFrame(Cam);
        R.DrawSprite({.Image = Unit(plane, 20), .Position = {0, 0, 0}, .SortingLayer = -2});
        R.DrawSprite({.Image = R.WholeSprite(floor, 8, {0, 0}),
                      .Position = {c.Corner, 0},
                      .Size = c.Size,
                      .Tint = {1, 1, 1, c.Alpha},
                      .SortingLayer = -1,
                      .Mode = DrawMode::Tiled});
        R.EndFrame();
        culled.push_back(R.LastFrameStats().Culled);
        if (c.Alpha == 1.0f)
        {
            EXPECT_TRUE(Near(At(270, 480), Green));
        }
        EXPECT_TRUE(Near(At(2, 2), c.bPlaneHidden ? Green : (c.Alpha == 1.0f ? Red : Color{0.5f, 0.5f, 0, 1}),
                         0.03f));
    }
    // The same tiles are culled with or without the tint; the hidden plane's draw comes on top.
    EXPECT_EQ(culled[0], culled[2] + 1);
}

TEST_F(HeadlessRender, UiDrawsSideBySideShareBatchesAndOverlapsKeepTheirOrder)
{
    // Two images with textures of their own (too large for the shared page), drawn alternately.
    TextureId a = Solid(Red, 600, 8), b = Solid(Blue, 600, 8);
    R.BeginFrame(Cam);
    for (int row = 0; row < 5; ++row)
    {
        const float y = 10 + 40.0f * row;
        R.DrawUiSprite({.Image = R.WholeSprite(a), .ScreenRect = {10, y, 100, 30}});
        R.DrawUiSprite({.Image = R.WholeSprite(b), .ScreenRect = {200, y, 100, 30}});
    }
    // Red, then blue over it (both join their rows), then red over both: it needs a third batch.
    R.DrawUiSprite({.Image = R.WholeSprite(a), .ScreenRect = {10, 400, 100, 100}});
    R.DrawUiSprite({.Image = R.WholeSprite(b), .ScreenRect = {50, 400, 100, 100}});
    R.DrawUiSprite({.Image = R.WholeSprite(a), .ScreenRect = {90, 400, 100, 100}});
    R.EndFrame();
    EXPECT_EQ(R.LastFrameStats().DrawCalls, 3);
    EXPECT_TRUE(Near(At(50, 175), Red));
    EXPECT_TRUE(Near(At(250, 175), Blue));
    EXPECT_TRUE(Near(At(30, 450), Red));
    EXPECT_TRUE(Near(At(70, 450), Blue));
    EXPECT_TRUE(Near(At(120, 450), Red));
    EXPECT_TRUE(Near(At(170, 450), Red));
}
