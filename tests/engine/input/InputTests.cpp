/*
 * Feeds key, pointer and text input to the engine in three ways (direct injection, SDL events and
 * timed scripts) and checks the state that game code would read. All three end in one shared input
 * state, where presses and releases are edges that the next BeginFrame clears, while held keys
 * stay until released. Script tests either parse text and inspect the resulting events, or load a
 * file and replay it against the engine clock. Because that state is global, the fixture resets it
 * around each of its tests.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL_events.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "../scene/TestWorld.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"

using namespace Engine;

// Gives each test an empty input state on a fixed 1080 x 1920 screen, so normalised coordinates
// turn into known pixels. TearDown undoes things in reverse: the script is dropped first, then the
// input state, and the world goes last.
class InputTest : public EngineTest::WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        Input::Reset();
        Input::SetScreenSizeOverride({1080, 1920});
    }
    void TearDown() override
    {
        InputScript::Unload();
        Input::Reset();
        WorldTest::TearDown();
    }
};

TEST_F(InputTest, KeyEdgesLastOneFrameAndHeldLastsToRelease)
{
    Input::InjectKey(Key::A, true);
    EXPECT_TRUE(Input::GetKeyDown(Key::A));
    EXPECT_TRUE(Input::GetKey(Key::A));
    EXPECT_TRUE(Input::GetScancodeDown(Input::ScancodeOf(Key::A)));
    // A new frame drops the press edge but keeps the key held.
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetKeyDown(Key::A));
    EXPECT_TRUE(Input::GetKey(Key::A));
    Input::InjectKey(Key::A, true, true); // auto-repeat
    EXPECT_FALSE(Input::GetKeyDown(Key::A)) << "repeats are not presses";
    Input::InjectKey(Key::A, false);
    EXPECT_TRUE(Input::GetKeyUp(Key::A));
    EXPECT_FALSE(Input::GetKey(Key::A));
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetKeyUp(Key::A));
    EXPECT_FALSE(Input::AnyKeyDown());
}

TEST(InputKeys, NamesRoundTripAndAliases)
{
    struct Case
    {
        const char* Name;
        Key Expected;
    };
    // Lookup ignores case and accepts aliases such as "Return" for Enter. Unknown and empty names
    // both give Key::None.
    const Case cases[] = {
        {"a", Key::A},        {"W", Key::W},       {"space", Key::Space}, {"Return", Key::Enter},
        {"esc", Key::Escape}, {"F12", Key::F12},   {"Left", Key::Left},   {"Backspace", Key::Backspace},
        {"7", Key::Num7},     {"nope", Key::None}, {"", Key::None}};
    for (const Case& c : cases)
        EXPECT_EQ(Input::KeyFromName(c.Name), c.Expected) << c.Name;
    // Each value from 1 up to Key::Count needs a name and a scancode that lead back to that same
    // key, so two keys cannot share either one.
    for (int k = 1; k < static_cast<int>(Key::Count); ++k)
    {
        Key key = static_cast<Key>(k);
        EXPECT_EQ(Input::KeyFromName(Input::KeyName(key)), key);
        EXPECT_EQ(Input::KeyOfScancode(Input::ScancodeOf(key)), key);
    }
}

TEST_F(InputTest, SdlEventsArriveThroughTheSamePath)
{
    // SDL_Event is a union, so it is zeroed before each reuse; otherwise bytes of the previous
    // event would show up as fields of the next.
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_D;
    Input::HandleSdlEvent(e);
    EXPECT_TRUE(Input::GetKeyDown(Key::D));

    e = {};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof(e.text.text), "%s", "ё");
    Input::HandleSdlEvent(e);
    EXPECT_EQ(Input::FrameText(), "ё");

    e = {};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 777;
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.25f;
    Input::HandleSdlEvent(e);
    ASSERT_EQ(Input::TouchCount(), 1);
    // 0.5 * 1080 = 540 and 0.25 * 1920 = 480.
    EXPECT_EQ(Input::GetTouch(0).Position, (Vec2{540, 480})) << "fingers come normalised to the screen";
    EXPECT_EQ(Input::GetTouch(0).FingerId, 0) << "fingers get small ids";
    EXPECT_TRUE(Input::GetMouseButton(0)) << "the first finger drives the mouse state";

    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    // SDL marks mouse events it makes up from touches with this id. Taking them as well would
    // report one press twice.
    e.button.which = SDL_TOUCH_MOUSEID;
    e.button.button = SDL_BUTTON_LEFT;
    Input::HandleSdlEvent(e);
    EXPECT_FALSE(Input::IsMousePointerDown()) << "SDL's mouse copy of a finger is ignored";
    // No BeginFrame has run since the finger went down, so its event is still listed and must be
    // the only one.
    ASSERT_EQ(Input::PointerEvents().size(), 1u);
    EXPECT_EQ(Input::PointerEvents()[0].PointerId, 0);

    e = {};
    e.type = SDL_FINGERUP;
    e.tfinger.fingerId = 777;
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.25f;
    Input::HandleSdlEvent(e);
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));

    e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Input::HandleSdlEvent(e);
    // D went down in the first event and no key-up was ever sent, so the release comes from the
    // focus loss alone.
    EXPECT_FALSE(Input::GetKey(Key::D)) << "keys held when focus goes are released";
    EXPECT_TRUE(Input::GetKeyUp(Key::D));
}

TEST_F(InputTest, ScriptParsesEveryCommand)
{
    InputScript s;
    // Nine command lines give 11 events, because tap and hold each make a press and a release. The
    // comment line and the blank line give none.
    const int n = s.Parse("# warm-up\n"
                          "0.5 tap 0.5f 0.8f\n"
                          "1 down 100 200\n"
                          "+0.25 move 150.5 200\n"
                          "1.5 up 150 200 finger 2\n"
                          "\n"
                          "2 key Space down\n"
                          "2.5 key space up\n"
                          "3 hold W 1.5\n"
                          "3.2 text Привет мир\n"
                          "4 wheel -1\n",
                          "good.txt");
    ASSERT_EQ(n, 11);
    EXPECT_EQ(Log::Captured().size(), 0u);
    const auto& ev = s.GetEvents();
    EXPECT_EQ(ev[0].Phase, PointerPhase::Down);
    // The "f" suffix marks a fraction of the screen: 0.5 * 1080 = 540 and 0.8 * 1920 = 1536.
    EXPECT_EQ(ev[0].Resolve({1080, 1920}), (Vec2{540, 1536}));
    EXPECT_EQ(ev[1].Phase, PointerPhase::Up);
    EXPECT_NEAR(ev[1].Time, 0.55, 1e-9) << "a tap lifts 0.05 s later";
    EXPECT_NEAR(ev[3].Time, 1.25, 1e-9) << "'+' counts from the previous line";
    // Resolving against a 1 x 1 screen shows that the screen size plays no part here.
    EXPECT_EQ(ev[3].Resolve({1, 1}), (Vec2{150.5f, 200})) << "plain numbers are pixels";
    EXPECT_EQ(ev[4].PointerId, 2);
    EXPECT_EQ(ev[5].KeyCode, Key::Space);
    EXPECT_TRUE(ev[5].bDown);
    EXPECT_EQ(ev[7].KeyCode, Key::W);
    EXPECT_EQ(ev[8].Text, "Привет мир");
    EXPECT_EQ(ev[9].What, ScriptEvent::Kind::Wheel);
    EXPECT_EQ(ev[10].KeyCode, Key::W);
    EXPECT_FALSE(ev[10].bDown);
    // Pressed at 3 s and held for 1.5 s. The release sorts after the text at 3.2 s and the wheel
    // at 4 s, so it is the last event and not next to its press.
    EXPECT_NEAR(ev[10].Time, 4.5, 1e-9) << "the hold's release is placed in time order";
}

TEST_F(InputTest, ScriptSkipsBadLinesNamingThem)
{
    struct Case
    {
        const char* Line;
        const char* Says;
    };
    // Each line breaks one rule, and the text beside it must appear in the log after the file name
    // and line number. The later entries are well-formed numbers that fall outside the accepted
    // range.
    const Case cases[] = {
        {"abc tap 1 2", "bad time 'abc'"},
        {"-1 tap 1 2", "bad time '-1'"},
        {"1 jump 1 2", "unknown command 'jump'"},
        {"1 tap 5", "tap needs X Y"},
        {"1 down 1 2 finger 99", "finger needs a number"},
        {"1 tap 1 2 extra", "unexpected 'extra'"},
        {"1 key Q1 down", "unknown key 'Q1'"},
        {"1 key A sideways", "key needs 'down' or 'up'"},
        {"1 hold A", "hold needs a key and a number of seconds"},
        {"1 text", "text needs something to type"},
        {"1 wheel up", "wheel needs one number"},
        {"2", "missing command"},
        {"2000000 tap 1 2", "time 2e+06 is beyond 1000000 seconds"},
        {"1 hold A 1e9", "hold needs a key and a number of seconds in 0..3600"},
        {"1 tap 1e30 2", "tap needs X Y"},
        {"1 tap 0.5f 20f", "tap needs X Y"},
        {"1 wheel 1e9", "wheel needs one number in -100..100"},
    };
    std::string text = "0.1 tap 10 10\n";
    for (const Case& c : cases)
        text += std::string(c.Line) + "\n";
    text += "9 key A down\n";
    InputScript s;
    // Two events from the tap on the first line and one from the key on the last.
    EXPECT_EQ(s.Parse(text, "bad.txt"), 3) << "the good lines around the bad ones still play";
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const std::string where = "bad.txt:" + std::to_string(i + 2) + ": " + cases[i].Says;
        EXPECT_EQ(Log::CountContaining(where), 1u) << where;
    }
}

TEST_F(InputTest, ScriptOfGarbageLogsAFewLinesAndACount)
{
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "nonsense\n";
    text += "1 key A down\n";
    InputScript s;
    EXPECT_EQ(s.Parse(text, "junk.txt"), 1);
    // One message for each reported line plus the closing count. With 5000 bad lines and 4980 left
    // over, 20 are reported one by one.
    EXPECT_EQ(Log::CountContaining("junk.txt:"), size_t(InputScript::MaxReportedBadLines) + 1);
    EXPECT_EQ(Log::CountContaining("junk.txt: 4980 more lines could not be read"), 1u);
}

TEST_F(InputTest, ScriptReplaysOnTimeThroughTheInputState)
{
    const std::string path = ::testing::TempDir() + "tarsel_script_test.txt";
    {
        // The inner block closes the stream, so the text is on disk before Load reads it.
        std::ofstream f(path);
        f << "0.1 down 0.5f 0.5f\n0.2 up 0.5f 0.5f\n0.3 hold A 0.2\n";
    }
    ASSERT_TRUE(InputScript::Load(path));
    int downFrame = -1, upFrame = -1, heldFrames = 0;
    for (int frame = 0; frame < 60; ++frame)
    {
        // The order matters: BeginFrame clears the old edges, Update adds the events now due, the
        // checks read them, and Step then moves the clock on. Calling BeginFrame after Update
        // would wipe the edges before they are seen.
        Input::BeginFrame();
        InputScript::Update(Time::UnscaledTimeSinceStart()); // as the loop does before stepping
        if (Input::GetMouseButtonDown(0)) downFrame = frame;
        if (Input::GetMouseButtonUp(0)) upFrame = frame;
        heldFrames += Input::GetKey(Key::A);
        Step();
    }
    EXPECT_EQ(downFrame, 6) << "the first frame that starts at or after 0.1 s";
    EXPECT_EQ(upFrame, 12);
    // The figures fit frames of 1/60 s: 0.1 s is frame 6, 0.2 s is frame 12, and A is down from
    // frame 18 to frame 29, which makes 12 frames.
    EXPECT_EQ(heldFrames, 12) << "held from 0.3 s to 0.5 s";
    // The position stays where the pointer was last, even after it lifts.
    EXPECT_EQ(Input::MousePosition(), (Vec2{540, 960}));
    EXPECT_TRUE(InputScript::Active()->Finished());

    EXPECT_FALSE(InputScript::Load(path + ".missing"));
    EXPECT_EQ(Log::CountContaining("Cannot read the input script"), 1u);
    std::remove(path.c_str());
}
