// Shared helpers for the render server tests: a headless server per test, solid and patterned
// textures, pixel comparisons and ink scanning.
#pragma once

#include "engine/core/Log.h"
#include "engine/render/RenderServer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace RenderTest
{
using namespace Engine;

inline bool Near(Color a, Color b, float tol = 3.0f / 255.0f)
{
    return std::fabs(a.R - b.R) <= tol && std::fabs(a.G - b.G) <= tol && std::fabs(a.B - b.B) <= tol;
}

inline std::string Describe(Color c)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%d, %d, %d)", int(c.R * 255 + 0.5f), int(c.G * 255 + 0.5f),
                  int(c.B * 255 + 0.5f));
    return buf;
}

/// RGBA bytes for a w x h image whose pixel (x, y from the top) is f(x, y).
template <typename F> std::vector<uint8_t> Pixels(int w, int h, F f)
{
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            Color c = f(x, y);
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = uint8_t(c.R * 255 + 0.5f);
            p[1] = uint8_t(c.G * 255 + 0.5f);
            p[2] = uint8_t(c.B * 255 + 0.5f);
            p[3] = uint8_t(c.A * 255 + 0.5f);
        }
    return px;
}

constexpr Color Red{1, 0, 0, 1}, Green{0, 1, 0, 1}, Blue{0, 0, 1, 1}, White{1, 1, 1, 1};
constexpr Color Bg{0.125f, 0.25f, 0.375f, 1};

/// A headless 540 x 960 server; the default camera sits at the origin with orthographic size 5,
/// so one world unit is 96 pixels and world (0, 0) is pixel (270, 480).
class HeadlessRender : public ::testing::Test
{
protected:
    static constexpr float Ppu = 96.0f;
    RenderServer R;
    CameraState Cam;

    void SetUp() override
    {
        Log::SetConsoleEnabled(false);
        Log::ClearCapture();
        ASSERT_TRUE(R.Init({.Headless = true, .Width = 540, .Height = 960}));
        Cam.Background = Bg;
    }
    void TearDown() override
    {
        R.Shutdown();
        Log::SetConsoleEnabled(true);
    }

    TextureId Solid(Color c, int w = 4, int h = 4)
    {
        return R.MakeTexture(w, h, Pixels(w, h, [c](int, int) { return c; }));
    }
    /// A sprite of `tex` that is exactly `units` world units wide (square textures).
    Sprite Unit(TextureId tex, float units = 1.0f)
    {
        Vec2 size = R.TextureSize(tex);
        return R.WholeSprite(tex, size.X / units);
    }
    Color At(int x, int y) { return R.ReadPixel(x, y); }
    /// Screen pixel of a world point under the default camera.
    static Vec2 Px(float wx, float wy) { return {270 + wx * Ppu, 480 - wy * Ppu}; }

    /// Bounding box of pixels in `area` that differ from `bg`; W = 0 when there are none.
    Rect InkBounds(const Rect& area, Color bg = Bg)
    {
        int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
        for (int y = int(area.Y); y < int(area.Y + area.H); ++y)
            for (int x = int(area.X); x < int(area.X + area.W); ++x)
                if (!Near(At(x, y), bg, 24.0f / 255.0f))
                {
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                }
        if (x1 < 0) return {};
        return {float(x0), float(y0), float(x1 - x0 + 1), float(y1 - y0 + 1)};
    }
};

/// A fresh folder under the system temp directory, removed with the object.
struct TempDir
{
    std::filesystem::path Path;
    TempDir()
    {
        Path = std::filesystem::temp_directory_path() /
               ("tarsel-render-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(Path);
        std::filesystem::create_directories(Path);
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(Path, ec);
    }
    std::string File(const std::string& name) const { return (Path / name).string(); }
};

} // namespace RenderTest
