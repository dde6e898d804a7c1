/*
 * Keeps one process-wide State and answers both polled queries and ordered event lists from it.
 * SDL events are converted to pixels, scancodes and small finger ids, then join the Inject calls
 * in shared handlers, which update held state, set edge bits and append events numbered from one
 * serial counter. One primary finger also steers the mouse position and button 0, alongside the
 * real mouse. BeginFrame has to run before a frame's events are handled, because it empties the
 * edges, lists and text while leaving held state alone. Nothing here locks, so calls have to come
 * from one thread at a time.
 */
#include "engine/input/Input.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cctype>
#include <string>
#include <vector>

#include "engine/components/Rendering.h"

namespace Engine::Input
{
namespace
{
// Matches SDL2's SDL_NUM_SCANCODES. It sizes the key bitsets and KeyAt, so the range checks below
// guard those arrays.
constexpr int ScancodeCount = 512;

struct KeyInfo
{
    Key K;
    int Scancode;
    // KeyFromName matches this without regard to case and KeyName returns it as is, so renaming a
    // key changes what scripts have to write.
    const char* Name;
};

// Table order follows the Key enum, so KeyTable[int(key)] describes `key`.
constexpr KeyInfo KeyTable[] = {
    {Key::None, 0, "None"},
    {Key::A, SDL_SCANCODE_A, "A"}, {Key::B, SDL_SCANCODE_B, "B"}, {Key::C, SDL_SCANCODE_C, "C"},
    {Key::D, SDL_SCANCODE_D, "D"}, {Key::E, SDL_SCANCODE_E, "E"}, {Key::F, SDL_SCANCODE_F, "F"},
    {Key::G, SDL_SCANCODE_G, "G"}, {Key::H, SDL_SCANCODE_H, "H"}, {Key::I, SDL_SCANCODE_I, "I"},
    {Key::J, SDL_SCANCODE_J, "J"}, {Key::K, SDL_SCANCODE_K, "K"}, {Key::L, SDL_SCANCODE_L, "L"},
    {Key::M, SDL_SCANCODE_M, "M"}, {Key::N, SDL_SCANCODE_N, "N"}, {Key::O, SDL_SCANCODE_O, "O"},
    {Key::P, SDL_SCANCODE_P, "P"}, {Key::Q, SDL_SCANCODE_Q, "Q"}, {Key::R, SDL_SCANCODE_R, "R"},
    {Key::S, SDL_SCANCODE_S, "S"}, {Key::T, SDL_SCANCODE_T, "T"}, {Key::U, SDL_SCANCODE_U, "U"},
    {Key::V, SDL_SCANCODE_V, "V"}, {Key::W, SDL_SCANCODE_W, "W"}, {Key::X, SDL_SCANCODE_X, "X"},
    {Key::Y, SDL_SCANCODE_Y, "Y"}, {Key::Z, SDL_SCANCODE_Z, "Z"},
    {Key::Num0, SDL_SCANCODE_0, "0"}, {Key::Num1, SDL_SCANCODE_1, "1"}, {Key::Num2, SDL_SCANCODE_2, "2"},
    {Key::Num3, SDL_SCANCODE_3, "3"}, {Key::Num4, SDL_SCANCODE_4, "4"}, {Key::Num5, SDL_SCANCODE_5, "5"},
    {Key::Num6, SDL_SCANCODE_6, "6"}, {Key::Num7, SDL_SCANCODE_7, "7"}, {Key::Num8, SDL_SCANCODE_8, "8"},
    {Key::Num9, SDL_SCANCODE_9, "9"},
    {Key::Space, SDL_SCANCODE_SPACE, "Space"}, {Key::Enter, SDL_SCANCODE_RETURN, "Enter"},
    {Key::Escape, SDL_SCANCODE_ESCAPE, "Escape"}, {Key::Backspace, SDL_SCANCODE_BACKSPACE, "Backspace"},
    {Key::Tab, SDL_SCANCODE_TAB, "Tab"}, {Key::Delete, SDL_SCANCODE_DELETE, "Delete"},
    {Key::Home, SDL_SCANCODE_HOME, "Home"}, {Key::End, SDL_SCANCODE_END, "End"},
    {Key::Left, SDL_SCANCODE_LEFT, "Left"}, {Key::Right, SDL_SCANCODE_RIGHT, "Right"},
    {Key::Up, SDL_SCANCODE_UP, "Up"}, {Key::Down, SDL_SCANCODE_DOWN, "Down"},
    {Key::LeftShift, SDL_SCANCODE_LSHIFT, "LeftShift"}, {Key::RightShift, SDL_SCANCODE_RSHIFT, "RightShift"},
    {Key::LeftCtrl, SDL_SCANCODE_LCTRL, "LeftCtrl"}, {Key::RightCtrl, SDL_SCANCODE_RCTRL, "RightCtrl"},
    {Key::LeftAlt, SDL_SCANCODE_LALT, "LeftAlt"}, {Key::RightAlt, SDL_SCANCODE_RALT, "RightAlt"},
    {Key::F1, SDL_SCANCODE_F1, "F1"}, {Key::F2, SDL_SCANCODE_F2, "F2"}, {Key::F3, SDL_SCANCODE_F3, "F3"},
    {Key::F4, SDL_SCANCODE_F4, "F4"}, {Key::F5, SDL_SCANCODE_F5, "F5"}, {Key::F6, SDL_SCANCODE_F6, "F6"},
    {Key::F7, SDL_SCANCODE_F7, "F7"}, {Key::F8, SDL_SCANCODE_F8, "F8"}, {Key::F9, SDL_SCANCODE_F9, "F9"},
    {Key::F10, SDL_SCANCODE_F10, "F10"}, {Key::F11, SDL_SCANCODE_F11, "F11"},
    {Key::F12, SDL_SCANCODE_F12, "F12"},
};
// Compares only the number of rows. Two swapped rows would still compile, and ScancodeOf and
// KeyName, which index by enum value, would then answer for the wrong key.
static_assert(std::size(KeyTable) == static_cast<size_t>(Key::Count), "KeyTable must list every Key");

// A slot in the fixed touch array. A lifted finger keeps its slot with phase Ended until the next
// BeginFrame, so polling code gets to see the end of the touch.
struct Finger
{
    bool bUsed = false;
    // SDL's own id for the finger, used to map later motion and up events back to T.FingerId.
    int64_t SdlId = 0;
    Touch T;
    Vec2 FramePos; ///< position at the start of the frame, for Delta
};

struct State
{
    // Indexed by scancode rather than Key, so keys without a Key value can be polled too. Down and
    // Up can both be set for a key tapped within one frame.
    std::bitset<ScancodeCount> Held, Down, Up;
    // The reverse of KeyTable. Key::None is the zero value, so scancodes without a row read as
    // None.
    std::array<Key, ScancodeCount> KeyAt{};
    Vec2 MousePos;
    bool bHasPos = false;
    // One bit per button, 0 to 7. Bit 0 merges the mouse's left button with the primary finger.
    uint8_t MouseHeld = 0, MouseDown = 0, MouseUp = 0;
    // The mouse's left button without the fingers. Keeping it apart from bit 0 of MouseHeld lets
    // one source release while the other still holds the button.
    bool bRealMouseDown = false;
    Vec2 Wheel;
    std::array<Finger, MaxTouches> Fingers{};
    // A finger id, not a slot index; -1 when there is none. When this finger lifts, fingers
    // already down do not take over; the next Down does.
    int PrimaryFinger = -1; ///< the finger that drives the mouse state
    std::vector<PointerEvent> Events;
    std::vector<TextEditEvent> Edits;
    std::string Text;
    // Shared by pointer events, edits and wheel movements, so numbers can be compared across all
    // three, and a single list may show gaps.
    uint64_t Serial = 0;
    uint64_t WheelSerial = 0;
    Vec2 ScreenOverride;
    bool bTextInput = false;

    State()
    {
        for (const KeyInfo& k : KeyTable)
            if (k.K != Key::None) KeyAt[static_cast<size_t>(k.Scancode)] = k.K;
        // Clearing keeps the capacity in practice, so frames within these sizes append without
        // allocating.
        Events.reserve(64);
        Edits.reserve(32);
        Text.reserve(256);
    }
};

// The state is built on the first call, so it does not depend on the order in which source files
// initialise their statics.
State& S()
{
    static State s;
    return s;
}

// Keys whose presses are recorded in Edits as well as in the bitsets. Letters and digits are left
// out because their characters arrive through OnText.
bool IsEditingKey(Key k)
{
    switch (k)
    {
    case Key::Backspace:
    case Key::Delete:
    case Key::Enter:
    case Key::Escape:
    case Key::Left:
    case Key::Right:
    case Key::Home:
    case Key::End:
    case Key::Tab: return true;
    default: return false;
    }
}

// The counter is raised before use, so the first event gets serial 1 and 0 can mean that nothing
// was recorded.
void PushPointer(int id, PointerPhase phase, Vec2 pos)
{
    State& s = S();
    s.Events.push_back({++s.Serial, id, phase, pos});
}

// Sets an edge only when the held bit changes, so a repeated press or a stray release leaves none.
// Button 2 uses bit 1 << 2 = 4; pressed and released within one frame, it ends up not held but
// with both its MouseDown and MouseUp bits set.
void MouseButton(int button, bool down)
{
    State& s = S();
    // The masks are 8 bits wide, and shifting by a negative count would be undefined.
    if (button < 0 || button > 7) return;
    const uint8_t bit = static_cast<uint8_t>(1u << button);
    if (down)
    {
        if (!(s.MouseHeld & bit)) s.MouseDown |= bit;
        s.MouseHeld |= bit;
    }
    else
    {
        if (s.MouseHeld & bit) s.MouseUp |= bit;
        s.MouseHeld &= static_cast<uint8_t>(~bit);
    }
}

void OnMouseMove(Vec2 pos)
{
    State& s = S();
    s.MousePos = pos;
    s.bHasPos = true;
    PushPointer(MousePointerId, PointerPhase::Move, pos);
}

// Only button 0 produces pointer events; the other buttons change just the masks and the position.
void OnMouseButton(int button, bool down, Vec2 pos)
{
    State& s = S();
    s.MousePos = pos;
    s.bHasPos = true;
    if (button == 0)
    {
        if (down == s.bRealMouseDown)
        {
            // A press without its release (or the reverse): close the open one first, drop a stray release.
            if (!down) return;
            // The event list gets Up and then Down, but MouseHeld keeps its bit throughout, so the
            // polled MouseDown edge is not set again.
            PushPointer(MousePointerId, PointerPhase::Up, pos);
        }
        s.bRealMouseDown = down;
        PushPointer(MousePointerId, down ? PointerPhase::Down : PointerPhase::Up, pos);
    }
    if (button == 0 && !down && s.PrimaryFinger >= 0) return; // a finger still holds the simulated button
    MouseButton(button, down);
}

// Returns the slot of the live touch with this id, or -1. Ended slots are skipped, so an id can be
// reused in the frame its last touch lifted, with both touches in the array.
int FindFinger(int id)
{
    State& s = S();
    for (int i = 0; i < MaxTouches; ++i)
        if (s.Fingers[i].bUsed && s.Fingers[i].T.FingerId == id && s.Fingers[i].T.Phase != TouchPhase::Ended)
            return i;
    return -1;
}

void OnFinger(int id, PointerPhase phase, Vec2 pos)
{
    State& s = S();
    int slot = FindFinger(id);
    if (phase == PointerPhase::Down)
    {
        // The old touch ends but keeps its slot until BeginFrame, so the new one has to take
        // another slot.
        if (slot >= 0) OnFinger(id, PointerPhase::Up, s.Fingers[slot].T.Position);
        slot = -1;
        for (int i = 0; i < MaxTouches && slot < 0; ++i)
            if (!s.Fingers[i].bUsed) slot = i;
        // Touches that ended this frame still occupy slots. With all of them taken the press is
        // dropped, and its moves and release then find no slot either.
        if (slot < 0) return;
        Finger& f = s.Fingers[slot];
        f.bUsed = true;
        f.T = {id, pos, {}, TouchPhase::Began};
        f.FramePos = pos;
        PushPointer(id, PointerPhase::Down, pos);
        if (s.PrimaryFinger < 0)
        {
            s.PrimaryFinger = id;
            s.MousePos = pos;
            s.bHasPos = true;
            MouseButton(0, true);
        }
        return;
    }
    if (slot < 0) return;
    Finger& f = s.Fingers[slot];
    f.T.Position = pos;
    // Measured from the start of the frame, not from the last event. Starting at x = 100, moves to
    // 110 and then 125 give a Delta of 10 and then 25.
    f.T.Delta = pos - f.FramePos;
    if (phase == PointerPhase::Move)
    {
        // Began is kept for the whole first frame even if the finger moves, so polling code does
        // not miss the start.
        if (f.T.Phase != TouchPhase::Began) f.T.Phase = TouchPhase::Moved;
    }
    else
        f.T.Phase = TouchPhase::Ended;
    PushPointer(id, phase, pos);
    if (s.PrimaryFinger == id)
    {
        s.MousePos = pos;
        if (phase == PointerPhase::Up)
        {
            s.PrimaryFinger = -1;
            // If the mouse holds its left button too, button 0 stays down until OnMouseButton
            // releases it.
            if (!s.bRealMouseDown) MouseButton(0, false);
        }
    }
}

void OnScancode(int sc, bool down, bool repeat)
{
    State& s = S();
    // Scancode 0 is what ScancodeOf returns for Key::None, so injecting that key is ignored here.
    if (sc <= 0 || sc >= ScancodeCount) return;
    const size_t i = static_cast<size_t>(sc);
    Key k = s.KeyAt[i];
    if (down)
    {
        // An auto-repeat is a press while already held: it sets no new Down edge but still adds an
        // edit below, so holding Backspace yields a run of edits.
        if (!s.Held[i]) s.Down[i] = true;
        s.Held[i] = true;
        if (IsEditingKey(k)) s.Edits.push_back({++s.Serial, k, repeat, 0, 0});
    }
    else
    {
        if (s.Held[i]) s.Up[i] = true;
        s.Held[i] = false;
    }
}

void OnText(std::string_view utf8)
{
    State& s = S();
    if (utf8.empty()) return;
    TextEditEvent e;
    e.Serial = ++s.Serial;
    // Byte offsets are stored instead of views because appending may move the buffer. With "ab"
    // already typed, a two-byte character gets TextBegin 2 and TextLength 2.
    e.TextBegin = static_cast<uint32_t>(s.Text.size());
    e.TextLength = static_cast<uint32_t>(utf8.size());
    s.Text.append(utf8);
    s.Edits.push_back(e);
}

// Goes through the normal handlers, so each release leaves its Up edge and, for pointers, its Up
// event.
void ReleaseEverything()
{
    State& s = S();
    for (int sc = 0; sc < ScancodeCount; ++sc)
        if (s.Held[static_cast<size_t>(sc)]) OnScancode(sc, false, false);
    // If a finger also holds button 0, this clears only bRealMouseDown; the finger's Up below then
    // releases the button.
    if (s.bRealMouseDown) OnMouseButton(0, false, s.MousePos);
    for (int b = 1; b < 8; ++b) MouseButton(b, false);
    for (int i = 0; i < MaxTouches; ++i)
        if (s.Fingers[i].bUsed && s.Fingers[i].T.Phase != TouchPhase::Ended)
            OnFinger(s.Fingers[i].T.FingerId, PointerPhase::Up, s.Fingers[i].T.Position);
}

// Maps SDL's ids to 0..MaxTouches-1, and a live finger keeps its number. With 0 and 2 down, a new
// finger gets 1. A move or up from an unknown finger also gets a free id, which OnFinger ignores
// because no live slot has it.
int SmallFingerId(int64_t sdlId)
{
    State& s = S();
    for (const Finger& f : s.Fingers)
        if (f.bUsed && f.SdlId == sdlId && f.T.Phase != TouchPhase::Ended) return f.T.FingerId;
    // A new finger takes the lowest id not in use, as phones number touches.
    for (int id = 0; id < MaxTouches; ++id)
        if (FindFinger(id) < 0) return id;
    return -1;
}

// Has to follow OnFinger's Down, which creates the slot. If that press was dropped, there is
// nothing to tag.
void TagFinger(int id, int64_t sdlId)
{
    int slot = FindFinger(id);
    if (slot >= 0) S().Fingers[slot].SdlId = sdlId;
}

// Scales SDL mouse coordinates to pixels: at a ratio of 2, x = 100 becomes 200.
float PixelRatio() { return Render::HasServer() ? Render::Server().PixelRatio() : 1.0f; }
} // namespace

void BeginFrame()
{
    State& s = S();
    s.Down.reset();
    s.Up.reset();
    s.MouseDown = s.MouseUp = 0;
    s.Wheel = {};
    s.Events.clear();
    s.Edits.clear();
    s.Text.clear();
    for (Finger& f : s.Fingers)
    {
        if (!f.bUsed) continue;
        if (f.T.Phase == TouchPhase::Ended)
        {
            f = Finger{};
            continue;
        }
        // A finger that stays down counts as still until a move arrives in the new frame.
        f.T.Phase = TouchPhase::Stationary;
        f.T.Delta = {};
        f.FramePos = f.T.Position;
    }
}

void HandleSdlEvent(const SDL_Event& e)
{
    switch (e.type)
    {
    case SDL_KEYDOWN:
    case SDL_KEYUP: OnScancode(e.key.keysym.scancode, e.type == SDL_KEYDOWN, e.key.repeat != 0); break;
    case SDL_TEXTINPUT: OnText(e.text.text); break;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break; // fingers arrive as finger events
        OnMouseMove(Vec2{static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)} * PixelRatio());
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    {
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        // SDL numbers left 1, middle 2 and right 3, so right and middle trade places here. Further
        // buttons just shift down by one: SDL's 4 becomes 3.
        int b = e.button.button == SDL_BUTTON_LEFT    ? 0
                : e.button.button == SDL_BUTTON_RIGHT ? 1
                : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                        : e.button.button - 1;
        OnMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN,
                      Vec2{static_cast<float>(e.button.x), static_cast<float>(e.button.y)} * PixelRatio());
        break;
    }
    case SDL_MOUSEWHEEL:
    {
        if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
        // A flipped device reports its movement with the opposite sign, so negating it gives every
        // device the same direction.
        float sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        InjectWheel(Vec2{static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)} * sign);
        break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
    {
        Vec2 screen = ScreenSize();
        // SDL reports finger positions as fractions of the window: 0.5 on a screen 1920 wide is
        // 960. ScreenSize is already in pixels, so PixelRatio is not applied.
        Vec2 pos{e.tfinger.x * screen.X, e.tfinger.y * screen.Y};
        int id = SmallFingerId(static_cast<int64_t>(e.tfinger.fingerId));
        if (id < 0) break;
        PointerPhase phase = e.type == SDL_FINGERDOWN     ? PointerPhase::Down
                             : e.type == SDL_FINGERMOTION ? PointerPhase::Move
                                                          : PointerPhase::Up;
        OnFinger(id, phase, pos);
        if (phase == PointerPhase::Down) TagFinger(id, static_cast<int64_t>(e.tfinger.fingerId));
        break;
    }
    case SDL_WINDOWEVENT:
        // Releases that happen while another window has focus never reach us.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseEverything();
        break;
    default: break;
    }
}

void Reset()
{
    State& s = S();
    const bool textWasOn = s.bTextInput;
    // Serials keep counting, so consumers that remember the last serial they handled stay correct.
    const uint64_t serial = s.Serial;
    s = State{};
    s.Serial = serial;
    // The new State has the flag off already; this call is what turns SDL's text input off.
    if (textWasOn) SetTextInputActive(false);
}

// Key::None maps to scancode 0, which the scancode queries reject, so it never reads as pressed.
bool GetKey(Key key) { return GetScancode(ScancodeOf(key)); }
bool GetKeyDown(Key key) { return GetScancodeDown(ScancodeOf(key)); }
bool GetKeyUp(Key key) { return GetScancodeUp(ScancodeOf(key)); }
bool GetScancode(int sc) { return sc > 0 && sc < ScancodeCount && S().Held[static_cast<size_t>(sc)]; }
bool GetScancodeDown(int sc) { return sc > 0 && sc < ScancodeCount && S().Down[static_cast<size_t>(sc)]; }
bool GetScancodeUp(int sc) { return sc > 0 && sc < ScancodeCount && S().Up[static_cast<size_t>(sc)]; }
bool AnyKeyDown() { return S().Down.any(); }

// Values outside the table, such as Key::Count, give 0, the same as Key::None.
int ScancodeOf(Key key)
{
    size_t i = static_cast<size_t>(key);
    return i < std::size(KeyTable) ? KeyTable[i].Scancode : 0;
}
Key KeyOfScancode(int sc) { return sc >= 0 && sc < ScancodeCount ? S().KeyAt[static_cast<size_t>(sc)] : Key::None; }

std::string_view KeyName(Key key)
{
    size_t i = static_cast<size_t>(key);
    return i < std::size(KeyTable) ? KeyTable[i].Name : "None";
}

Key KeyFromName(std::string_view name)
{
    auto equal = [](std::string_view a, std::string_view b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   // tolower is undefined for negative values, which a plain char can hold for
                   // non-ASCII bytes, hence the casts.
                   return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
               });
    };
    for (const KeyInfo& k : KeyTable)
        if (k.K != Key::None && equal(name, k.Name)) return k.K;
    struct Alias
    {
        const char* Name;
        Key K;
    };
    // Tried only after the table. Names without a side stand for the left key.
    static constexpr Alias Aliases[] = {{"Return", Key::Enter}, {"Esc", Key::Escape}, {"Shift", Key::LeftShift},
                                        {"Ctrl", Key::LeftCtrl},  {"Alt", Key::LeftAlt},  {"Del", Key::Delete}};
    for (const Alias& a : Aliases)
        if (equal(name, a.Name)) return a.K;
    return Key::None;
}

Vec2 MousePosition() { return S().MousePos; }
bool HasPointerPosition() { return S().bHasPos; }
// The range check comes first because shifting by a negative or too large count is undefined.
bool GetMouseButton(int b) { return b >= 0 && b < 8 && (S().MouseHeld >> b) & 1; }
bool GetMouseButtonDown(int b) { return b >= 0 && b < 8 && (S().MouseDown >> b) & 1; }
bool GetMouseButtonUp(int b) { return b >= 0 && b < 8 && (S().MouseUp >> b) & 1; }
Vec2 MouseWheel() { return S().Wheel; }
bool IsMousePointerDown() { return S().bRealMouseDown; }

int TouchCount()
{
    int n = 0;
    for (const Finger& f : S().Fingers) n += f.bUsed;
    return n;
}

// Counts used slots, so the index is neither a slot number nor a finger id: with slots 0 and 2 in
// use, index 1 is slot 2. An index can name another touch once BeginFrame frees a slot.
Touch GetTouch(int index)
{
    for (const Finger& f : S().Fingers)
        if (f.bUsed && index-- == 0) return f.T;
    return {};
}

// This view and the two spans below point into State, so read them before the next event or
// BeginFrame changes the containers.
std::string_view FrameText() { return S().Text; }
std::span<const PointerEvent> PointerEvents() { return S().Events; }
std::span<const TextEditEvent> TextEdits() { return S().Edits; }
std::string_view TextOf(const TextEditEvent& e)
{
    const std::string& t = S().Text;
    // The offsets refer to the current frame's text, so an edit has to be resolved before
    // BeginFrame clears it.
    if (e.Pressed != Key::None || e.TextBegin + e.TextLength > t.size()) return {};
    return std::string_view(t).substr(e.TextBegin, e.TextLength);
}
uint64_t LastSerial() { return S().Serial; }

void SetTextInputActive(bool active)
{
    State& s = S();
    // Set before the video check, so IsTextInputActive reports the request even when SDL is not
    // involved.
    s.bTextInput = active;
    // Without a video subsystem (tests, headless tools) there is no keyboard to show.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    if (active) SDL_StartTextInput();
    else SDL_StopTextInput();
}
bool IsTextInputActive() { return S().bTextInput; }

Vec2 ScreenSize()
{
    const State& s = S();
    // Both sides have to be positive for the override to count.
    if (s.ScreenOverride.X > 0 && s.ScreenOverride.Y > 0) return s.ScreenOverride;
    return Render::Server().ScreenSize();
}
void SetScreenSizeOverride(Vec2 size) { S().ScreenOverride = size; }

void InjectPointer(PointerPhase phase, Vec2 position, int pointerId)
{
    if (pointerId == MousePointerId)
    {
        if (phase == PointerPhase::Move) OnMouseMove(position);
        else OnMouseButton(0, phase == PointerPhase::Down, position);
        return;
    }
    // Ids are checked here because OnFinger accepts whatever number it is given.
    if (pointerId < 0 || pointerId >= MaxTouches) return;
    OnFinger(pointerId, phase, position);
}
void InjectKey(Key key, bool down, bool repeat) { OnScancode(ScancodeOf(key), down, repeat); }
void InjectScancode(int scancode, bool down, bool repeat) { OnScancode(scancode, down, repeat); }
void InjectText(std::string_view utf8) { OnText(utf8); }
void InjectWheel(Vec2 delta)
{
    State& s = S();
    s.Wheel += delta;
    // Wheel movements get a serial but no entry in the event lists; several in one frame add up in
    // Wheel, and only the latest serial is kept.
    s.WheelSerial = ++s.Serial;
}
uint64_t WheelSerial() { return S().WheelSerial; }

} // namespace Engine::Input
