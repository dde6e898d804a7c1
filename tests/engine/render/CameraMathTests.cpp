/*
 * Checks the orthographic mapping between world units and screen pixels against values worked out
 * by hand. One table of cameras feeds two tests: the first projects points whose pixels are known,
 * the second sends pixels to the world and back. An error that cancels out over the round trip is
 * left for the first test to catch. Separate cameras cover the ray's origin and a size of zero.
 */
#include "engine/render/CameraMath.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Engine;

namespace
{
// Ortho is half the visible height in world units. The first row sees 10 units over 960 pixels,
// which is 96 pixels per unit, and its half width is 5 * 540 / 960 = 2.8125 units.
struct CameraCase
{
    Vec3 CamPos;
    float Ortho;
    Vec2 Screen;
};
const CameraCase Cameras[] = {
    {{0, 0, -10}, 5, {540, 960}},
    {{12.5f, -3, -10}, 20, {540, 960}},
    {{-100, 40, -5}, 0.5f, {1920, 1080}},
    {{3, 3, -10}, 7.25f, {801, 599}},
};
} // namespace

TEST(CameraMath, KnownPointsLandOnScreenEdgesAndCentre)
{
    for (const CameraCase& c : Cameras)
    {
        CameraState cam{.Position = c.CamPos, .OrthographicSize = c.Ortho};
        const float aspect = c.Screen.X / c.Screen.Y;
        const float halfW = c.Ortho * aspect;
        struct
        {
            Vec3 World;
            Vec2 Screen;
        } points[] = {
            {{c.CamPos.X, c.CamPos.Y, 0}, {c.Screen.X / 2, c.Screen.Y / 2}},
            {{c.CamPos.X, c.CamPos.Y + c.Ortho, 0}, {c.Screen.X / 2, 0}},     // top edge
            {{c.CamPos.X - halfW, c.CamPos.Y - c.Ortho, 0}, {0, c.Screen.Y}}, // bottom-left
            {{c.CamPos.X + halfW, c.CamPos.Y + c.Ortho, 5}, {c.Screen.X, 0}}, // top-right, Z ignored
        };
        for (const auto& p : points)
        {
            Vec2 s = CameraMath::WorldToScreen(cam, c.Screen, p.World);
            // The tolerance is 1% of the expected coordinate but at least 0.01 pixel: 960 may be
            // off by 9.6, an edge at 0 hardly at all.
            EXPECT_NEAR(s.X, p.Screen.X, 1e-2f * std::max(1.0f, std::fabs(p.Screen.X)));
            EXPECT_NEAR(s.Y, p.Screen.Y, 1e-2f * std::max(1.0f, std::fabs(p.Screen.Y)));
        }
        Rect view = CameraMath::ViewRect(cam, c.Screen);
        EXPECT_NEAR(view.W / view.H, aspect, 1e-4f);
        EXPECT_NEAR(view.H, 2 * c.Ortho, 1e-4f);
        EXPECT_NEAR(view.Center().X, c.CamPos.X, 1e-3f);
    }
}

TEST(CameraMath, WorldScreenRoundTrip)
{
    for (const CameraCase& c : Cameras)
    {
        CameraState cam{.Position = c.CamPos, .OrthographicSize = c.Ortho};
        for (Vec2 s :
             {Vec2{0, 0}, Vec2{c.Screen.X, c.Screen.Y}, Vec2{17.25f, 300.5f}, Vec2{c.Screen.X * 0.9f, 1}})
        {
            Vec3 w = CameraMath::ScreenToWorld(cam, c.Screen, s);
            EXPECT_EQ(w.Z, 0.0f);
            Vec2 back = CameraMath::WorldToScreen(cam, c.Screen, w);
            EXPECT_NEAR(back.X, s.X, 1e-2f);
            EXPECT_NEAR(back.Y, s.Y, 1e-2f);
        }
        // Screen Y grows downwards while world Y grows upwards.
        Vec3 upper = CameraMath::ScreenToWorld(cam, c.Screen, {10, 10});
        Vec3 lower = CameraMath::ScreenToWorld(cam, c.Screen, {10, 20});
        EXPECT_GT(upper.Y, lower.Y);
    }
}

TEST(CameraMath, RayStartsOnNearPlaneAndLooksAlongZ)
{
    CameraState cam{.Position = {4, -2, -10}, .OrthographicSize = 5, .NearClip = 0.3f};
    // At 96 pixels per unit, 96 pixels right of the centre (270, 480) is one unit, so X = 4 + 1. Z
    // is the camera's -10 plus the near distance 0.3.
    Ray3 ray = CameraMath::ScreenPointToRay(cam, {540, 960}, {270 + 96, 480});
    EXPECT_NEAR(ray.Origin.X, 5.0f, 1e-4f);
    EXPECT_NEAR(ray.Origin.Y, -2.0f, 1e-4f);
    EXPECT_NEAR(ray.Origin.Z, -9.7f, 1e-4f);
    EXPECT_EQ(ray.Direction, Vec3(0, 0, 1));
}

TEST(CameraMath, DegenerateCameraGivesFiniteAnswers)
{
    // Size 0 makes the scale 0, which cannot be divided by, so each pixel has to map to the
    // camera's own X and Y at Z = 0.
    CameraState cam{.Position = {1, 2, -10}, .OrthographicSize = 0};
    EXPECT_EQ(CameraMath::PixelsPerUnit(cam, {540, 960}), 0.0f);
    Vec3 w = CameraMath::ScreenToWorld(cam, {540, 960}, {100, 100});
    EXPECT_EQ(w, Vec3(1, 2, 0));
    Vec2 s = CameraMath::WorldToScreen(cam, {0, 0}, {5, 5, 0});
    EXPECT_TRUE(std::isfinite(s.X) && std::isfinite(s.Y));
}
