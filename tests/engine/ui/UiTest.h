// A world with a 1080x1920 screen (canvas scale 1: canvas units are pixels), one canvas, and pointer
// helpers that inject input and step one frame the way the main loop does.
#pragma once

#include <string>
#include <vector>

#include "../scene/TestWorld.h"
#include "engine/input/Input.h"
#include "engine/ui/Ui.h"

namespace EngineTest
{
class UiTest : public WorldTest
{
protected:
    static constexpr int Mouse = Engine::Input::MousePointerId;

    void SetUp() override
    {
        WorldTest::SetUp();
        Engine::Input::Reset();
        Engine::Input::SetScreenSizeOverride({1080, 1920});
        Root = Engine::Ui::CreateCanvas("Canvas");
    }
    void TearDown() override
    {
        WorldTest::TearDown();
        Engine::Input::Reset();
    }

    Engine::Transform& Top() { return Root->GetTransform(); }

    /// One frame: the step sees the injected events, then the frame's edges are cleared.
    void Frame()
    {
        Step();
        Engine::Input::BeginFrame();
    }
    void Down(Engine::Vec2 p, int id = Mouse)
    {
        Engine::Input::InjectPointer(Engine::PointerPhase::Down, p, id);
        Frame();
    }
    void MoveTo(Engine::Vec2 p, int id = Mouse)
    {
        Engine::Input::InjectPointer(Engine::PointerPhase::Move, p, id);
        Frame();
    }
    void Up(Engine::Vec2 p, int id = Mouse)
    {
        Engine::Input::InjectPointer(Engine::PointerPhase::Up, p, id);
        Frame();
    }
    void Tap(Engine::Vec2 p, int id = Mouse)
    {
        Down(p, id);
        Up(p, id);
    }

    Engine::Canvas* Root = nullptr;
};

/// Records a control's pointer events as short words ("down", "up", "enter", "exit", "click").
struct EventLog
{
    std::vector<std::string> Lines;
    Engine::EventToken Token = Engine::EventToken::Make();

    void Watch(Engine::Selectable& s, const std::string& who = "")
    {
        s.EventOnPointerDown.Add(Token, [this, who](const Engine::PointerEventData&) { Lines.push_back(who + "down"); });
        s.EventOnPointerUp.Add(Token, [this, who](const Engine::PointerEventData&) { Lines.push_back(who + "up"); });
        s.EventOnPointerEnter.Add(Token, [this, who](const Engine::PointerEventData&) { Lines.push_back(who + "enter"); });
        s.EventOnPointerExit.Add(Token, [this, who](const Engine::PointerEventData&) { Lines.push_back(who + "exit"); });
    }
    void Watch(Engine::Button& b, const std::string& who = "")
    {
        Watch(static_cast<Engine::Selectable&>(b), who);
        b.EventOnClick.Add(Token, [this, who] { Lines.push_back(who + "click"); });
    }
    std::string Joined() const
    {
        std::string s;
        for (const auto& l : Lines) s += (s.empty() ? "" : " ") + l;
        return s;
    }
};
} // namespace EngineTest
