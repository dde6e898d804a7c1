// The windowed path, run on SDL's dummy video driver so it needs no display: it must draw the
// same frames as the headless path.
#include "RenderTestUtil.h"

#include <cstdlib>

using namespace RenderTest;

namespace
{
/// Sets an environment variable for the lifetime of the object, then restores it.
struct ScopedEnv
{
    std::string Name, Old;
    // Tells a variable that was unset from one that was set to an empty string, so the destructor
    // can restore either state.
    bool bHad;
    ScopedEnv(const char* name, const char* value) : Name(name)
    {
        const char* old = std::getenv(name);
        bHad = old != nullptr;
        // The value is copied before setenv runs, since that call may invalidate the pointer from
        // getenv.
        if (bHad) Old = old;
        setenv(name, value, 1);
    }
    ~ScopedEnv()
    {
        if (bHad)
            setenv(Name.c_str(), Old.c_str(), 1);
        else
            unsetenv(Name.c_str());
    }
};

void DrawScene(RenderServer& r)
{
    // Four different colours make a wrong flip or rotation visible in the pixel comparison.
    TextureId quad = r.MakeTexture(
        2, 2,
        Pixels(2, 2, [](int x, int y) { return y == 0 ? (x == 0 ? Red : Green) : (x == 0 ? Blue : White); }));
    CameraState cam;
    cam.Background = Bg;
    TextStyle s;
    s.Size = 24;
    s.OutlineWidth = 2;
    for (int frame = 0; frame < 2; ++frame)
    {
        r.BeginFrame(cam);
        r.DrawSprite({.Image = r.WholeSprite(quad, 1), .Position = {-1, 0, 0}, .AngleDegrees = 30});
        r.DrawSprite({.Image = r.WholeSprite(quad, 1), .Position = {1.5f, 1, 0}, .FlipX = true});
        r.DrawUiRect({10, 150, 100, 30}, {1, 1, 0, 0.5f});
        r.DrawUiText({.Text = "Окно 42", .Box = {150, 150, 140, 40}, .Style = s});
        r.EndFrame();
        r.Present();
    }
}
} // namespace

TEST(RenderWindow, WindowedFramesMatchHeadlessOnes)
{
    Log::SetConsoleEnabled(false);
    // Has to be set before Init brings up SDL video. Being declared before the servers, it is also
    // destroyed after them.
    ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
    RenderServer win, off;
    ASSERT_TRUE(win.Init({.Headless = false, .Width = 300, .Height = 200, .Title = "Tarsel test"}));
    ASSERT_TRUE(off.Init({.Headless = true, .Width = 300, .Height = 200}));
    // Init may succeed and still report headless. The window checks are then skipped, but the
    // frames are compared all the same.
    if (!win.IsHeadless())
    {
        EXPECT_NE(win.SdlWindow(), nullptr);
        EXPECT_GT(win.PixelRatio(), 0.0f);
    }
    EXPECT_EQ(win.ScreenSize(), off.ScreenSize());
    DrawScene(win);
    DrawScene(off);
    int differing = 0, inked = 0;
    // Every third pixel in both directions gives 100 * 67 = 6700 samples.
    for (int y = 0; y < 200; y += 3)
        for (int x = 0; x < 300; x += 3)
        {
            Color a = win.ReadPixel(x, y), b = off.ReadPixel(x, y);
            differing += !Near(a, b, 2.0f / 255.0f);
            inked += !Near(b, Bg);
        }
    // Without this, two blank frames would match and the test would pass.
    EXPECT_GT(inked, 300);
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(win.LastFrameStats().DrawCalls, off.LastFrameStats().DrawCalls);
    win.SetVSync(false);
    win.SetTitle("Tarsel");
    win.Shutdown();
    EXPECT_EQ(win.SdlWindow(), nullptr);
    Log::SetConsoleEnabled(true);
}
