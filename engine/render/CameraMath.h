// Orthographic camera math shared by the render server and anyone who needs it without one
// (input, tests). Screen coordinates are pixels, origin top-left, +Y down; the aspect is
// width / height of the screen.
#pragma once

#include "engine/math/Math.h"
#include "engine/render/RenderTypes.h"

namespace Engine::CameraMath
{
/// Screen pixels per world unit. A non-positive OrthographicSize or screen height gives 0.
float PixelsPerUnit(const CameraState& camera, Vec2 screenSize);
/// The world rectangle the camera sees (minimum corner bottom-left).
Rect ViewRect(const CameraState& camera, Vec2 screenSize);
/// World point to screen pixels; Z is ignored (orthographic).
Vec2 WorldToScreen(const CameraState& camera, Vec2 screenSize, Vec3 world);
/// Screen pixels to the world point on the plane z = 0. Returns the camera's XY for a degenerate camera.
Vec3 ScreenToWorld(const CameraState& camera, Vec2 screenSize, Vec2 screen);
/// The ray through a screen point: it starts on the near plane and points along +Z.
Ray3 ScreenPointToRay(const CameraState& camera, Vec2 screenSize, Vec2 screen);
} // namespace Engine::CameraMath
