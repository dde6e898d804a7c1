// Small makers for screens built in code (the lobby and its pop-ups, the loading scene): rects,
// pictures from the UI atlas, labels, text-bound labels and sprite buttons, with the game's palette.
// Units are those of the 1080x1920 reference canvas.
#pragma once

#include <string>
#include <string_view>

#include "engine/Engine.h"
#include "engine/ui/Ui.h"

namespace Tarsel::UIKit
{

namespace Palette
{
inline const Engine::Color Ink = Engine::Color::Hex(0x2D2A4A);
inline const Engine::Color InkSoft = Engine::Color::Hex(0x5B5680);
inline const Engine::Color Cream = Engine::Color::Hex(0xFFF7E8);
inline const Engine::Color Gold = Engine::Color::Hex(0xF5A623);
inline const Engine::Color GoldDark = Engine::Color::Hex(0xB8700F);
inline const Engine::Color Yellow = Engine::Color::Hex(0xFFD33D);
inline const Engine::Color Green = Engine::Color::Hex(0x62D54B);
inline const Engine::Color Night = Engine::Color::Hex(0x23214A);
inline const Engine::Color NightDark = Engine::Color::Hex(0x15132F);
inline const Engine::Color GreyDark = Engine::Color::Hex(0x7D8599);
inline const Engine::Color Outline{0.09f, 0.07f, 0.2f, 0.85f};
} // namespace Palette

inline constexpr Engine::Vec2 TopLeft{0, 1};
inline constexpr Engine::Vec2 TopRight{1, 1};
inline constexpr Engine::Vec2 Top{0.5f, 1};
inline constexpr Engine::Vec2 Bottom{0.5f, 0};
inline constexpr Engine::Vec2 Center{0.5f, 0.5f};
inline constexpr Engine::Vec2 Left{0, 0.5f};
inline constexpr Engine::Vec2 Right{1, 0.5f};

struct TextStyle
{
    float Size = 36;
    Engine::Color Tint = Engine::Color::White();
    bool bBold = true;
    Engine::TextAnchor Align = Engine::TextAnchor::MiddleCenter;
    float Outline = 0;
    float MinSize = 0; ///< above 0: best fit down to this size
    /// Long texts break into lines instead of shrinking (with MinSize: the size is picked for the lines).
    bool bWrap = false;
};

/// "UI[name]" from the UI atlas, or any sprite address given with a folder or brackets.
Engine::Sprite LoadUISprite(std::string_view name);
Engine::Color WithAlpha(Engine::Color c, float a);

Engine::RectTransform* Rect(std::string_view name, Engine::Transform& parent, Engine::Vec2 anchor,
                            Engine::Vec2 pos, Engine::Vec2 size, Engine::Vec2 pivot = {0.5f, 0.5f});
/// A picture that takes no pointer (sliced when its sprite has borders).
Engine::Image* Picture(std::string_view name, Engine::Transform& parent, std::string_view sprite,
                       Engine::Vec2 anchor, Engine::Vec2 pos, Engine::Vec2 size,
                       Engine::Color tint = Engine::Color::White(), Engine::Vec2 pivot = {0.5f, 0.5f});
Engine::Image* Stretched(std::string_view name, Engine::Transform& parent, std::string_view sprite,
                         Engine::Color tint, float inset = 0);
Engine::Text* Label(std::string_view name, Engine::Transform& parent, std::string_view text,
                    Engine::Vec2 anchor, Engine::Vec2 pos, Engine::Vec2 size, const TextStyle& style,
                    Engine::Vec2 pivot = {0.5f, 0.5f});
/// A label showing the text of a SID, kept up to date on language changes.
Engine::Text* LocLabel(std::string_view name, Engine::Transform& parent, std::string_view sid,
                       Engine::Vec2 anchor, Engine::Vec2 pos, Engine::Vec2 size, const TextStyle& style,
                       Engine::Vec2 pivot = {0.5f, 0.5f});
/// A sprite button; its image takes the pointer.
Engine::Button* SpriteButton(std::string_view name, Engine::Transform& parent, std::string_view sprite,
                             Engine::Vec2 anchor, Engine::Vec2 pos, Engine::Vec2 size);

} // namespace Tarsel::UIKit

namespace Pelorin
{
class UILoaderBetween;
}

namespace Tarsel::UIKit
{
/// A screen canvas (tagged "MainCanvas", fitted to the window) on a new root object, with the texts
/// started when nothing else has started them.
Engine::Canvas* ScreenCanvas(std::string_view name, int sortOrder);
/// The full-screen loading overlay (title, spinner, "Loading..."), stretched over `canvas`. It starts
/// covering the screen when `bCovering`, else hidden (it fades in when shown).
Pelorin::UILoaderBetween* LoaderOverlay(Engine::Transform& canvas, bool bCovering);
} // namespace Tarsel::UIKit
