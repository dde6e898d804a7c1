// Textures, sprite and atlas sidecars, and the lifetime of texture ids.
#include "RenderTestUtil.h"

#include "engine/core/Background.h"

#include <fstream>
#include <iterator>

using namespace RenderTest;

namespace
{
/// Writes a w x h PNG whose pixel (x, y from the top) is f(x, y), through a second headless server.
template <typename F> void WritePng(const std::string& path, int w, int h, F f)
{
    // The server is local, so writing a file leaves the fixture's own server, its textures and its
    // last frame untouched.
    RenderServer r;
    // A failed ASSERT returns from this helper only. The calling test runs on and then fails where
    // it loads the file.
    ASSERT_TRUE(r.Init({.Headless = true, .Width = w, .Height = h}));
    TextureId t = r.MakeTexture(w, h, Pixels(w, h, f));
    r.BeginFrame({});
    // Screen and target rect both have the image's size, so each texel lands on exactly one pixel
    // and the screenshot equals the pattern.
    r.DrawUiSprite({.Image = r.WholeSprite(t), .ScreenRect = {0, 0, float(w), float(h)}});
    r.EndFrame();
    ASSERT_TRUE(r.SaveScreenshot(path));
}

void WriteText(const std::string& path, const std::string& text)
{
    // Binary mode keeps every byte as given, which the tests that write edited PNG data through
    // this helper depend on. The temporary stream closes at the end of the statement, so the file
    // is complete when the function returns.
    std::ofstream(path, std::ios::binary) << text;
}
} // namespace

// Fixture for tests that load or create images. Shown() draws a frame of its own, so it must not
// be called between BeginFrame and EndFrame, and it replaces the pixels of the frame before.
class RenderAssets : public HeadlessRender
{
protected:
    /// Shows `s` over the whole screen and returns the colour at the centre.
    Color Shown(const Sprite& s)
    {
        R.BeginFrame(Cam);
        R.DrawUiSprite({.Image = s, .ScreenRect = {0, 0, 540, 960}});
        R.EndFrame();
        // Only the centre of the stretched image is sampled, so the answer is clear for sprites of
        // a single colour. An image split in halves would be read right at its seam.
        return At(270, 480);
    }
};

TEST_F(RenderAssets, AtlasSidecarGivesNamedSprites)
{
    TempDir dir;
    // 16 x 8 sheet: the left square is red above green, the right square blue.
    const std::string png = dir.File("sheet.png");
    WritePng(png, 16, 8, [](int x, int y) { return x >= 8 ? Blue : (y < 4 ? Red : Green); });
    // Each entry tests one rule. "Top" overrides the sheet's ppu, "Right" takes the defaults, and
    // the other four are faulty: a missing size or a rect wholly outside drops the sprite, while
    // an overhang or a bad pivot is repaired and the sprite kept.
    WriteText(dir.File("sheet.atlas.json"), R"({
      "ppu": 32,
      "sprites": {
        "Top":      {"x": 0, "y": 0, "w": 8, "h": 4, "pivot": [0.5, 0.25], "border": [1, 2, 3, 4], "ppu": 16},
        "Right":    {"x": 8, "y": 0, "w": 8, "h": 8},
        "NoSize":   {"x": 0, "y": 0},
        "Wide":     {"x": 12, "y": 0, "w": 8, "h": 8},
        "Outside":  {"x": 40, "y": 0, "w": 4, "h": 4},
        "BadPivot": {"x": 0, "y": 4, "w": 2, "h": 2, "pivot": "centre"}
      }})");
    SpriteAtlas atlas = R.LoadAtlas(png);
    ASSERT_TRUE(R.IsValid(atlas.Texture));
    // Top, Right, Wide and BadPivot remain of the six entries.
    EXPECT_EQ(atlas.Sprites.size(), 4u);

    std::optional<Sprite> top = atlas.Find("Top");
    ASSERT_TRUE(top);
    EXPECT_EQ(top->PixelRect, (Rect{0, 0, 8, 4}));
    EXPECT_EQ(top->Pivot, Vec2(0.5f, 0.25f));
    EXPECT_EQ(top->PixelsPerUnit, 16.0f);
    EXPECT_EQ((std::vector<float>(top->Border, top->Border + 4)), (std::vector<float>{1, 2, 3, 4}));
    // Size in world units is pixels over pixels per unit: 8 / 16 = 0.5 and 4 / 16 = 0.25, using
    // the sprite's own ppu of 16 and not the sheet's 32.
    EXPECT_EQ(SpriteSize(*top), Vec2(0.5f, 0.25f));
    EXPECT_EQ(atlas.Find("Right")->PixelsPerUnit, 32.0f);
    EXPECT_EQ(atlas.Find("Right")->Pivot, Vec2(0.5f, 0.5f));
    // The rect asks for columns 12 to 20 of an image 16 wide, so its width is cut from 8 to 4.
    EXPECT_EQ(atlas.Find("Wide")->PixelRect, (Rect{12, 0, 4, 8}));
    EXPECT_EQ(atlas.Find("BadPivot")->Pivot, Vec2(0.5f, 0.5f));
    EXPECT_FALSE(atlas.Find("NoSize"));
    EXPECT_FALSE(atlas.Find("Outside"));
    EXPECT_EQ(Log::CountContaining("'NoSize' needs numbers"), 1u);
    EXPECT_EQ(Log::CountContaining("'Wide' reaches past the image"), 1u);
    EXPECT_EQ(Log::CountContaining("'Outside' lies outside"), 1u);
    EXPECT_EQ(Log::CountContaining("'BadPivot' has malformed"), 1u);

    // Rects count from the top of the image.
    EXPECT_TRUE(Near(Shown(*top), Red));
    // This rect starts at y = 4, the first green row from the top. Counted from the bottom, the
    // same rect would fall on red rows.
    EXPECT_TRUE(Near(Shown(*atlas.Find("BadPivot")), Green));
    EXPECT_TRUE(Near(Shown(*atlas.Find("Right")), Blue));

    // Loaded once: the second call neither reparses nor warns again.
    SpriteAtlas again = R.LoadAtlas(png);
    EXPECT_EQ(again.Texture, atlas.Texture);
    EXPECT_EQ(again.Sprites.size(), 4u);
    EXPECT_EQ(Log::CountContaining("'NoSize' needs numbers"), 1u);
}

TEST_F(RenderAssets, BrokenOrMissingAtlasSidecarsGiveEmptyAtlases)
{
    TempDir dir;
    struct Case
    {
        const char* Name;
        const char* Json; ///< null: no sidecar
        const char* Message;
    } cases[] = {
        {"none", nullptr, "is missing"},
        {"broken", "{\"sprites\": {", "not a json object"},
        {"nosprites", "{\"ppu\": 10}", "not a json object with a \"sprites\" object"},
        {"array", "[1, 2]", "not a json object"},
    };
    for (const Case& c : cases)
    {
        // The expected messages share the text "not a json object". Without clearing, the last
        // case would also count the warnings of the two cases before it and find 3 instead of 1.
        Log::ClearCapture();
        const std::string png = dir.File(std::string(c.Name) + ".png");
        WritePng(png, 4, 4, [](int, int) { return White; });
        if (c.Json) WriteText(dir.File(std::string(c.Name) + ".atlas.json"), c.Json);
        SpriteAtlas atlas = R.LoadAtlas(png);
        // A faulty sidecar costs only the sprites. The image itself still loads and can be drawn.
        EXPECT_TRUE(R.IsValid(atlas.Texture)) << c.Name;
        EXPECT_TRUE(atlas.Sprites.empty()) << c.Name;
        EXPECT_EQ(Log::CountContaining(c.Message), 1u) << c.Name;
    }
}

TEST_F(RenderAssets, SpriteSidecarSetsPpuPivotAndBorder)
{
    TempDir dir;
    WritePng(dir.File("hero.png"), 8, 4, [](int, int) { return Red; });
    // The sidecar's name is the image's name with .png replaced. Pivot (0, 1) is the top-left
    // corner, since pivots count from the bottom-left.
    WriteText(dir.File("hero.sprite.json"), R"({"ppu": 50, "pivot": [0, 1], "border": [1, 0, 2, 0]})");
    Sprite hero = R.LoadSprite(dir.File("hero.png"));
    EXPECT_EQ(hero.PixelRect, (Rect{0, 0, 8, 4}));
    EXPECT_EQ(hero.PixelsPerUnit, 50.0f);
    EXPECT_EQ(hero.Pivot, Vec2(0, 1));
    EXPECT_EQ(hero.Border[0], 1.0f);
    EXPECT_EQ(hero.Border[2], 2.0f);

    // The full file name with .sprite.json appended works too; no sidecar means defaults.
    WritePng(dir.File("gem.png"), 4, 4, [](int, int) { return Blue; });
    WriteText(dir.File("gem.png.sprite.json"), R"({"ppu": 4})");
    EXPECT_EQ(R.LoadSprite(dir.File("gem.png")).PixelsPerUnit, 4.0f);
    WritePng(dir.File("plain.png"), 4, 4, [](int, int) { return Blue; });
    Sprite plain = R.LoadSprite(dir.File("plain.png"));
    EXPECT_EQ(plain.PixelsPerUnit, 100.0f);
    EXPECT_EQ(plain.Pivot, Vec2(0.5f, 0.5f));
    EXPECT_FALSE(plain.HasBorder());
}

TEST_F(RenderAssets, LoadTextureCachesByPathAndFailsOnce)
{
    TempDir dir;
    const std::string png = dir.File("a.png");
    // Unequal sides make a swap of width and height show up in TextureSize.
    WritePng(png, 3, 5, [](int, int) { return Green; });
    TextureId a = R.LoadTexture(png);
    ASSERT_TRUE(R.IsValid(a));
    EXPECT_EQ(R.LoadTexture(png), a);
    EXPECT_EQ(R.TextureSize(a), Vec2(3, 5));

    const std::string missing = dir.File("missing.png");
    EXPECT_FALSE(R.LoadTexture(missing));
    // The failure is remembered by path as well: the second call fails again but adds no second
    // message.
    EXPECT_FALSE(R.LoadTexture(missing));
    EXPECT_EQ(Log::CountContaining("Cannot load texture '" + missing + "'"), 1u);

    WriteText(dir.File("junk.png"), "not an image");
    EXPECT_FALSE(R.LoadTexture(dir.File("junk.png")));
}

TEST_F(RenderAssets, OversizedPngHeadersAreRefusedBeforeDecoding)
{
    TempDir dir;
    // A real small PNG whose header is then edited to claim another size.
    const std::string png = dir.File("small.png");
    WritePng(png, 2, 2, [](int, int) { return Green; });
    std::string bytes;
    {
        std::ifstream in(png, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Writes a copy of the PNG with another width and height. They are big-endian 32-bit values at
    // bytes 16 and 20 of the file, so 8193 (0x2001) becomes 00 00 20 01. The size is also the file
    // name, which gives each case its own path and keeps a remembered failure from answering for
    // another.
    auto claiming = [&](uint32_t w, uint32_t h)
    {
        std::string b = bytes;
        for (int i = 0; i < 4; ++i)
        {
            b[16 + i] = static_cast<char>(w >> (24 - 8 * i));
            b[20 + i] = static_cast<char>(h >> (24 - 8 * i));
        }
        const std::string path = dir.File(std::to_string(w) + "x" + std::to_string(h) + ".png");
        WriteText(path, b);
        return path;
    };
    // The first size would need 60000 * 60000 * 4 bytes, over 14 GB, once decoded. The next two
    // show that one long side is enough to be refused, the third with a height that would turn
    // into -1 as a signed int. A zero side is refused too.
    for (auto [w, h] : {std::pair<uint32_t, uint32_t>{60000, 60000}, {8193, 1}, {1, 0xFFFFFFFFu}, {0, 4}})
    {
        const std::string path = claiming(w, h);
        Log::ClearCapture();
        EXPECT_FALSE(R.LoadTexture(path)) << path;
        EXPECT_EQ(Log::CountContaining("its header claims " + std::to_string(w) + " x " + std::to_string(h)),
                  1u)
            << path;
    }
    EXPECT_TRUE(R.IsValid(R.LoadTexture(png)));
}

TEST_F(RenderAssets, PreloadedImagesLoadAsTheyDoWithoutIt)
{
    TempDir dir;
    const std::string png = dir.File("halves.png");
    WritePng(png, 8, 4, [](int x, int) { return x < 4 ? Red : Blue; });
    const std::string junk = dir.File("junk.png");
    WriteText(junk, "not an image");
    std::string header;
    {
        std::ifstream in(png, std::ios::binary);
        header.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Width 8 is stored as 00 00 00 08 and becomes 7F 7F 00 08, about 2.1 billion, which is still
    // positive as a signed int.
    header[16] = header[17] = '\x7f'; // claims a width far beyond the limit
    const std::string huge = dir.File("huge.png");
    WriteText(huge, header);

    // Preloading is static and needs no server. Its result waits in Background under "image:" plus
    // the path until LoadTexture takes it, so the path must be spelled the same in both calls.
    for (const std::string& path : {png, junk, huge})
        RenderServer::PreloadImage(path);
    TextureId t = R.LoadTexture(png);
    ASSERT_TRUE(R.IsValid(t));
    EXPECT_FALSE(Background::Has("image:" + png)); // taken, not kept twice
    EXPECT_EQ(R.TextureSize(t), Vec2(8, 4));
    R.BeginFrame(Cam);
    R.DrawUiSprite({.Image = R.WholeSprite(t), .ScreenRect = {0, 0, 540, 960}});
    R.EndFrame();
    EXPECT_TRUE(Near(At(100, 480), Red));
    EXPECT_TRUE(Near(At(440, 480), Blue));

    // Files that fail in the background fail in LoadTexture with the usual message, once.
    EXPECT_FALSE(R.LoadTexture(junk));
    EXPECT_FALSE(R.LoadTexture(huge));
    EXPECT_FALSE(R.LoadTexture(huge));
    EXPECT_EQ(Log::CountContaining("Cannot load texture '" + junk + "'"), 1u);
    EXPECT_EQ(Log::CountContaining("Cannot load texture '" + huge + "': its header claims"), 1u);
    // Background is not part of the fixture's server, so its entries are cleared here to keep them
    // from reaching a later test.
    Background::Clear();
}

TEST_F(RenderAssets, MakeTextureRejectsDataOfTheWrongSize)
{
    // One byte short of 4 x 4 pixels at 4 bytes each: 63 instead of 64.
    std::vector<uint8_t> bytes(4 * 4 * 4 - 1);
    EXPECT_FALSE(R.MakeTexture(4, 4, bytes));
    // Empty data does match 0 * 4 * 4 bytes, so the zero side itself has to be rejected.
    EXPECT_FALSE(R.MakeTexture(0, 4, {}));
    EXPECT_EQ(Log::CountContaining("needs 64 bytes of RGBA, got 63"), 1u);
}

TEST_F(RenderAssets, IdsFromAnEarlierSessionAreInvalid)
{
    TextureId old = Solid(Red);
    ASSERT_TRUE(R.IsValid(old));
    R.Shutdown();
    EXPECT_FALSE(R.IsValid(old));
    ASSERT_TRUE(R.Init({.Headless = true}));
    // Made first in the new session, just as the old one was in its own. If an id were only a slot
    // number, the two could be equal and the old id would pass as valid.
    TextureId fresh = Solid(Green);
    EXPECT_FALSE(R.IsValid(old));
    EXPECT_EQ(R.TextureSize(old), Vec2());
    EXPECT_TRUE(R.IsValid(fresh));

    R.BeginFrame(Cam);
    R.DrawSprite({.Image = R.WholeSprite(old, 4)});
    R.DrawUiSprite({.Image = R.WholeSprite(old), .ScreenRect = {0, 0, 100, 100}});
    R.EndFrame();
    EXPECT_TRUE(Near(At(270, 480), Bg));
    EXPECT_TRUE(Near(At(50, 50), Bg));
    // The world draw and the UI draw both used the old id, yet one warning covers them.
    EXPECT_EQ(Log::CountContaining("not valid in this session"), 1u);
}

TEST_F(RenderAssets, EmptyTextureDrawsPlainWhite)
{
    Sprite blank;
    blank.PixelRect = {0, 0, 100, 100}; // 1 x 1 unit at the default 100 pixels per unit
    R.BeginFrame(Cam);
    R.DrawSprite({.Image = blank, .Tint = Green});
    // Sprite{} has no pixel rect either. A UI image takes its size from ScreenRect, so it still
    // fills the 50 x 50 square with its tint.
    R.DrawUiSprite({.Image = Sprite{}, .ScreenRect = {0, 0, 50, 50}, .Tint = Red});
    R.EndFrame();
    // One unit is 96 pixels here, so the square reaches 48 pixels from the centre: 40 lies inside,
    // 55 outside.
    EXPECT_TRUE(Near(At(270 + 40, 480), Green));
    EXPECT_TRUE(Near(At(270 + 55, 480), Bg));
    EXPECT_TRUE(Near(At(25, 25), Red));
}

TEST_F(RenderAssets, SheetMarkedForGlyphsDrawsWithTextsInOneCall)
{
    TempDir dir;
    // Too large to share a page: the sheet gets a page of its own, the glyphs its spare room.
    const std::string png = dir.File("ui.png");
    WritePng(png, 600, 300, [](int x, int y) { return x < 300 ? Red : (y < 150 ? Blue : Green); });
    WriteText(dir.File("ui.atlas.json"), R"({"glyphs": true, "sprites": {
        "Left": {"x": 0, "y": 0, "w": 300, "h": 300}, "Corner": {"x": 300, "y": 150, "w": 300, "h": 150}}})");
    TextStyle style;
    style.Size = 28;
    style.OutlineWidth = 2;
    const UiTextDraw label{.Text = "Счёт: 1234 Score", .Box = {20, 400, 500, 60}, .Style = style};
    // Draws the label alone and returns every pixel of its 500 x 60 box. The results are compared
    // for exact equality, so even a slight shift or a change in filtering after the glyphs move
    // would fail.
    auto drawLabel = [&]
    {
        R.BeginFrame(Cam);
        R.DrawUiText(label);
        R.EndFrame();
        std::vector<Color> px;
        for (int y = 400; y < 460; ++y)
            for (int x = 20; x < 520; ++x)
                px.push_back(At(x, y));
        return px;
    };
    // Drawn before the sheet loads, the glyphs live elsewhere; afterwards they move to the sheet's
    // page and look the same.
    const std::vector<Color> before = drawLabel();
    SpriteAtlas atlas = R.LoadAtlas(png);
    ASSERT_EQ(atlas.Sprites.size(), 2u);
    EXPECT_EQ(drawLabel(), before);

    // Images of the sheet, texts over them, rects and a separate small image (an icon, placed on
    // the page where it is first drawn) between them: one call, drawn in submission order.
    const TextureId icon = Solid(Blue, 24, 24);
    R.BeginFrame(Cam);
    R.DrawUiSprite({.Image = *atlas.Find("Left"), .ScreenRect = {0, 0, 200, 200}});
    R.DrawUiText({.Text = "Привет", .Box = {10, 10, 180, 40}, .Style = style});
    // Covers (150..250, 100..200) and so overlaps both sheet images. The probes below tell the
    // order: the icon is above this rect, the rect above "Left", and "Corner" above the rect.
    R.DrawUiRect({150, 100, 100, 100}, {1, 1, 1, 1});
    R.DrawUiSprite({.Image = R.WholeSprite(icon), .ScreenRect = {160, 110, 30, 30}});
    R.DrawUiSprite({.Image = *atlas.Find("Corner"), .ScreenRect = {200, 150, 200, 100}});
    R.DrawUiText(label);
    R.EndFrame();
    // The sheet, the glyphs, the plain rect and the icon must all come from one page. A second
    // texture anywhere in this sequence would split the batch.
    EXPECT_EQ(R.LastFrameStats().DrawCalls, 1);
    EXPECT_TRUE(Near(At(175, 125), Blue));
    EXPECT_TRUE(Near(At(20, 150), Red));
    EXPECT_TRUE(Near(At(175, 150), White));
    EXPECT_TRUE(Near(At(300, 170), Green));
    EXPECT_TRUE(Near(At(300, 245), Green)); // the sheet's bottom edge
    EXPECT_TRUE(Near(At(395, 160), Green)); // and its right edge
    // InkBounds measures what differs from the red image behind the text, so a width above 80
    // pixels means that the glyphs were not hidden by it.
    EXPECT_GT(InkBounds({0, 0, 200, 60}, Red).W, 80) << "the text is drawn over the image";

    // A sheet wider than a page keeps a texture of its own, and says so.
    const std::string wide = dir.File("wide.png");
    WritePng(wide, 2100, 8, [](int, int) { return Blue; });
    WriteText(dir.File("wide.atlas.json"),
              R"({"glyphs": true, "sprites": {"All": {"x": 0, "y": 0, "w": 2100, "h": 8}}})");
    SpriteAtlas alone = R.LoadAtlas(wide);
    EXPECT_EQ(Log::CountContaining("fits no atlas page"), 1u);
    EXPECT_TRUE(Near(Shown(*alone.Find("All")), Blue));
    // The failed placement of the wide sheet must not disturb the glyphs that already live on the
    // first sheet's page.
    EXPECT_EQ(drawLabel(), before);
}
