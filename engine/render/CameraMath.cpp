/*
 * Converts between world units and screen pixels for an orthographic camera; PixelsPerUnit sets
 * the scale for both point conversions, and the picking ray starts from the result of the
 * screen-to-world one.
 */
#include "engine/render/CameraMath.h"

namespace Engine::CameraMath
{

float PixelsPerUnit(const CameraState& camera, Vec2 screenSize)
{
    if (camera.OrthographicSize <= 0 || screenSize.Y <= 0) return 0.0f;
    // OrthographicSize is half the visible height, so size 5 on a screen 1080 pixels high gives
    // 1080 / 10 = 108 pixels per unit.
    return screenSize.Y / (2.0f * camera.OrthographicSize);
}

Rect ViewRect(const CameraState& camera, Vec2 screenSize)
{
    float halfH = camera.OrthographicSize > 0 ? camera.OrthographicSize : 0.0f;
    float aspect = screenSize.Y > 0 ? screenSize.X / screenSize.Y : 1.0f;
    float halfW = halfH * aspect;
    return {camera.Position.X - halfW, camera.Position.Y - halfH, 2 * halfW, 2 * halfH};
}

Vec2 WorldToScreen(const CameraState& camera, Vec2 screenSize, Vec3 world)
{
    float k = PixelsPerUnit(camera, screenSize);
    // World Y grows upward and screen Y downward, which is why the Y term is subtracted from the
    // screen centre.
    return {(world.X - camera.Position.X) * k + screenSize.X * 0.5f,
            screenSize.Y * 0.5f - (world.Y - camera.Position.Y) * k};
}

Vec3 ScreenToWorld(const CameraState& camera, Vec2 screenSize, Vec2 screen)
{
    float k = PixelsPerUnit(camera, screenSize);
    // A zero scale would divide by zero below.
    if (k <= 0) return {camera.Position.X, camera.Position.Y, 0};
    return {camera.Position.X + (screen.X - screenSize.X * 0.5f) / k,
            camera.Position.Y + (screenSize.Y * 0.5f - screen.Y) / k, 0};
}

Ray3 ScreenPointToRay(const CameraState& camera, Vec2 screenSize, Vec2 screen)
{
    Vec3 p = ScreenToWorld(camera, screenSize, screen);
    return {{p.X, p.Y, camera.Position.Z + camera.NearClip}, Vec3::Forward()};
}

} // namespace Engine::CameraMath
