// The player's input devices as the player controller reads them: the match screen's on-screen
// joystick and the keyboard. PointerJoystick is the arena's own stand-in for a screen without a
// joystick: a floating stick anchored where the mouse button or a finger goes down, reporting the
// drag from there, each axis in -1..1.
#pragma once

#include "engine/Engine.h"

namespace Engine
{
class InputField;
class Joystick;
} // namespace Engine

namespace Tarsel
{

class PointerJoystick : public Engine::ComponentT<PointerJoystick>
{
public:
    /// Drag in pixels that gives a full deflection.
    float RadiusPixels = 90;
    /// Drag in pixels below which the stick reads zero.
    float DeadZonePixels = 6;

    /// The two axes (horizontal, vertical; +Y up), zero while untouched.
    Engine::Vec2 Axes() const { return Value; }
    bool IsHeld() const { return bHeld; }

    void OnUpdate() override;
    void OnDisable() override;

private:
    bool bHeld = false;
    int PointerId = 0;
    uint64_t LastSerial = 0;
    Engine::Vec2 Origin{};
    Engine::Vec2 LastPosition{};
    Engine::Vec2 Value{};
};

/// Escape on a desktop answers the match screen's open pop-up as its way back does: an advertisement
/// card is closed once its close button shows, the revive offer is declined, the game-over panel goes
/// back (to the lobby; an arena on its own plays again). It waits for a pop-up to finish opening, and
/// does nothing while nothing is open.
class EscapeKey : public Engine::ComponentT<EscapeKey>
{
public:
    EscapeKey() = default;
    EscapeKey(const EscapeKey&) = default;

    /// True when a press found a pop-up to answer.
    bool AnswerOpenPopup();
    void OnUpdate() override;
};

/// Escape on a desktop in the lobby presses the way back of the topmost open panel, as a tap on it
/// would: the advertisement card's close button (only while it shows; closing a rewarded ad early
/// earns nothing), the review prompt's "Later", else the close button of the newest open panel
/// (settings, statistics, wardrobe, shop, box pop-ups). A panel still opening, or whose button cannot
/// be tapped yet, takes the press and does nothing. While the name is edited Escape belongs to the
/// field (it restores the name). With nothing open it does nothing.
class LobbyEscapeKey : public Engine::ComponentT<LobbyEscapeKey>
{
public:
    LobbyEscapeKey() = default;
    LobbyEscapeKey(const LobbyEscapeKey&) = default;

    /// The lobby's name field (scene data; optional).
    Engine::Ref<Engine::InputField> NameField;

    /// True when a press found something open to answer.
    bool AnswerTopPanel();
    void OnUpdate() override;

private:
    bool bEditedLastFrame = false;
};

namespace PlayerInput
{
/// The match screen's joystick control, or the arena's pointer stick when the screen has none.
struct JoystickRef
{
    Engine::Ref<Engine::Joystick> Control;
    Engine::Ref<PointerJoystick> Pointer;
    explicit operator bool() const { return Control || Pointer; }
    /// The pointer stand-in when that is the stick in use, else null.
    PointerJoystick* Get() const { return Pointer.Get(); }
};

/// The joystick control of the loaded scene (inactive objects included), or none.
JoystickRef FindJoystick();
bool HasJoystick(const JoystickRef& Joystick);
/// The control's two axes as it reports them; zero untouched.
Engine::Vec2 JoystickAxes(const JoystickRef& Joystick);
/// True while the letter key (upper case 'A'..'Z') is held.
bool KeyHeld(char Key);
} // namespace PlayerInput

} // namespace Tarsel
