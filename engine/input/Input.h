// Input state of the running frame: keyboard, mouse, touches and typed text.
//
// Everything arrives through one path: HandleSdlEvent (the loop forwards every SDL event) and the
// Inject* calls (tests, scripted input) both feed the same handlers, so game code, the UI event system
// and scripts cannot tell them apart.
//
// Per-frame edges ("went down this frame", typed text) are cleared by BeginFrame, which the loop calls
// once per frame before it pumps events. Held state survives until the matching release.
//
// Besides the polled state, every pointer action and every text edit is recorded in order with a
// serial number (PointerEvents, TextEdits). Consumers remember the last serial they handled, so an
// event is handled once even when a test steps several frames without calling BeginFrame, and a
// press and a release inside one frame (a quick tap) keep their order.
//
// Coordinates are render-target pixels, origin top-left, +Y down (the UI's screen space).
// Touches also drive the mouse state (the first finger down acts as the left button) so code that polls
// the mouse works on phones; the pointer event list keeps them apart (each finger has its own id).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "engine/math/Math.h"

union SDL_Event;

namespace Engine
{

/// Keys by their position on the keyboard (layout independent; W is always the key above S).
enum class Key : uint8_t
{
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    Space, Enter, Escape, Backspace, Tab, Delete, Home, End,
    Left, Right, Up, Down,
    LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count
};

enum class PointerPhase : uint8_t
{
    Down,
    Move,
    Up
};

/// One pointer action, in arrival order.
struct PointerEvent
{
    uint64_t Serial = 0;
    int PointerId = 0; ///< Input::MousePointerId for the mouse, 0.. for fingers
    PointerPhase Phase = PointerPhase::Move;
    Vec2 Position;     ///< pixels, Y down
};

/// One text edit: either typed text or an editing key press (auto-repeats included).
struct TextEditEvent
{
    uint64_t Serial = 0;
    Key Pressed = Key::None; ///< None for typed text
    bool bRepeat = false;
    uint32_t TextBegin = 0;  ///< typed text: bytes of Input::FrameText()
    uint32_t TextLength = 0;
};

enum class TouchPhase : uint8_t
{
    Began,
    Moved,
    Stationary,
    Ended
};

struct Touch
{
    int FingerId = 0;
    Vec2 Position;
    Vec2 Delta; ///< movement since the previous frame
    TouchPhase Phase = TouchPhase::Began;
};

namespace Input
{
/// Pointer id of the mouse in PointerEvent and the UI event system.
constexpr int MousePointerId = -1;
/// The most fingers tracked at once; further fingers are ignored.
constexpr int MaxTouches = 10;

/// Clears the per-frame edges, typed text and the frame's event lists. Call once per frame before
/// pumping SDL events.
void BeginFrame();
/// Translates one SDL event (keys, text, mouse, fingers, focus loss). Others are ignored.
void HandleSdlEvent(const SDL_Event& event);
/// Forgets everything: held keys, pointers, touches, the screen override. For tests and restarts.
/// Serial numbers keep counting up.
void Reset();

// ---- Keys ----------------------------------------------------------------------------------------
/// Held now.
bool GetKey(Key key);
/// Went down this frame (auto-repeats do not count).
bool GetKeyDown(Key key);
/// Went up this frame.
bool GetKeyUp(Key key);
/// The same by SDL scancode (0..511); out-of-range codes read as not pressed.
bool GetScancode(int scancode);
bool GetScancodeDown(int scancode);
bool GetScancodeUp(int scancode);
bool AnyKeyDown();
int ScancodeOf(Key key);
/// The Key at a scancode, or Key::None.
Key KeyOfScancode(int scancode);
/// Short name used by scripts ("A", "Space", "Left", "F12"); "None" for Key::None.
std::string_view KeyName(Key key);
/// Case-insensitive inverse of KeyName (also accepts "Return", "Esc", "Shift", "Ctrl", "Alt").
Key KeyFromName(std::string_view name);

// ---- Mouse (and the first finger) -----------------------------------------------------------------
Vec2 MousePosition();
/// True once the mouse (or a finger) has given a position.
bool HasPointerPosition();
/// Button 0 left, 1 right, 2 middle.
bool GetMouseButton(int button);
bool GetMouseButtonDown(int button);
bool GetMouseButtonUp(int button);
/// Wheel movement this frame; +Y scrolls up (away from the user).
Vec2 MouseWheel();
/// Serial of the latest wheel movement (0 before any), so a consumer handles each movement once.
uint64_t WheelSerial();
/// True while the real mouse's left button is held (fingers excluded).
bool IsMousePointerDown();

// ---- Touches ---------------------------------------------------------------------------------------
/// Fingers down now plus those lifted this frame.
int TouchCount();
/// Touch `index` (0..TouchCount()-1); a default touch for a bad index.
Touch GetTouch(int index);

// ---- Text --------------------------------------------------------------------------------------------
/// UTF-8 typed this frame.
std::string_view FrameText();
/// Pointer actions this frame, in order.
std::span<const PointerEvent> PointerEvents();
/// Typed text and editing key presses this frame, in order.
std::span<const TextEditEvent> TextEdits();
/// The typed text of an edit (empty for key presses).
std::string_view TextOf(const TextEditEvent& edit);
/// Serial of the newest event recorded so far (0 before any).
uint64_t LastSerial();
/// Asks the platform for text input (the on-screen keyboard on phones) while a text field is focused.
void SetTextInputActive(bool active);
bool IsTextInputActive();

// ---- Screen --------------------------------------------------------------------------------------------
/// Size of the screen in pixels, used for finger coordinates, script fractions and the UI layout:
/// the installed render server's screen, unless a test set an override.
Vec2 ScreenSize();
/// A fixed screen size (tests, tools); a zero size removes the override.
void SetScreenSizeOverride(Vec2 size);

// ---- Injection (tests and scripts; the same handlers as SDL events) ------------------------------
/// A pointer action at `position` (pixels). The mouse pointer acts as the left button; other ids are
/// fingers. A Down for a pointer already down, or a Move/Up for one that is up, is corrected: a Down
/// is preceded by an Up, an Up without a Down is dropped, a Move while up only moves the mouse.
void InjectPointer(PointerPhase phase, Vec2 position, int pointerId = MousePointerId);
void InjectKey(Key key, bool down, bool repeat = false);
void InjectScancode(int scancode, bool down, bool repeat = false);
void InjectText(std::string_view utf8);
void InjectWheel(Vec2 delta);
} // namespace Input

} // namespace Engine
