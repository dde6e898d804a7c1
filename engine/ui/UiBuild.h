// Helpers that make common UI objects in code (scene builders, templates, tests). Each returns the new
// object's main component; the object is a child of `parent` (the canvas's or any UI object's
// Transform). Sizes and positions are canvas units; `anchor` is a point anchor (0..1 of the parent).
#pragma once

#include <string_view>

#include "engine/math/Math.h"

namespace Engine
{

class Transform;
class Canvas;
class RectTransform;
class Image;
class Text;
class Button;

namespace Ui
{
/// A root object with a Canvas scaled from the 1080x1920 reference.
Canvas* CreateCanvas(std::string_view name = "Canvas", int sortOrder = 0);
/// An empty rect.
RectTransform* CreateRect(std::string_view name, Transform& parent, Vec2 size = {100, 100}, Vec2 position = {},
                          Vec2 anchor = {0.5f, 0.5f});
/// An empty rect stretched over the parent with the given insets.
RectTransform* CreateStretched(std::string_view name, Transform& parent, float left = 0, float bottom = 0,
                               float right = 0, float top = 0);
/// A plain colour rectangle (give it a sprite through Image::Source).
Image* CreateImage(std::string_view name, Transform& parent, Color color, Vec2 size = {100, 100},
                   Vec2 position = {}, Vec2 anchor = {0.5f, 0.5f});
/// A text filling a rect of `size`, centred in it; it takes no pointer input.
Text* CreateText(std::string_view name, Transform& parent, std::string_view text, float fontSize,
                 Vec2 size = {400, 80}, Vec2 position = {}, Vec2 anchor = {0.5f, 0.5f});
/// An image with a Button and, when `label` is not empty, a centred child Text named "Label".
Button* CreateButton(std::string_view name, Transform& parent, std::string_view label, Vec2 size = {300, 120},
                     Vec2 position = {}, Vec2 anchor = {0.5f, 0.5f}, Color color = Color::White());
} // namespace Ui

} // namespace Engine
