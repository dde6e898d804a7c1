// A framework world with a 1080x1920 screen and one canvas, pop-ups made as the game makes them, and
// steps on unscaled time and pointer taps the way the main loop delivers them.
#pragma once

#include "engine/input/Input.h"
#include "engine/ui/Ui.h"
#include "framework/ui/PopupPanel.h"
#include "tests/framework/FrameworkTestSupport.h"

namespace PelorinTest
{

class UiPanelTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        Engine::Input::Reset();
        Engine::Input::SetScreenSizeOverride({1080, 1920});
        Root = Engine::Ui::CreateCanvas("Canvas");
    }
    void TearDown() override
    {
        Engine::Time::SetTimeScale(1);
        WorldTest::TearDown();
        Engine::Input::Reset();
    }

    /// A pop-up with a dimming background, a dialog holding its content and a close button.
    Pelorin::PopupPanel* MakePopup(bool bBackground = true, bool bScalable = true)
    {
        using namespace Engine;
        RectTransform* root = Ui::CreateStretched("Popup", Root->GetTransform());
        auto* p = root->GetGameObject().AddComponent<Pelorin::PopupPanel>();
        if (bBackground)
            p->Background = Ui::CreateImage("Background", root->GetTransform(), Color::Black(), {1080, 1920});
        Image* dialog = Ui::CreateImage("Dialog", root->GetTransform(), Color::White(), {800, 600});
        if (bScalable) p->ScalableRect = dialog->GetRectTransform();
        p->InnerCGroup = dialog->GetGameObject().AddComponent<CanvasGroup>();
        p->CloseButton = Ui::CreateButton("Close", dialog->GetTransform(), "X", {120, 120}, {300, 200});
        return p;
    }

    /// Steps until `seconds` of real time have passed (the game clock may stand still).
    static void StepUnscaled(float seconds)
    {
        const double end = Engine::Time::UnscaledTimeSinceStart() + seconds - 1e-6;
        while (Engine::Time::UnscaledTimeSinceStart() < end)
        {
            Engine::World::Get().Step(1.0f / 60.0f);
            Engine::Input::BeginFrame();
        }
    }

    /// A pointer tap at the centre of `rect`.
    static void Tap(Engine::RectTransform& rect)
    {
        using namespace Engine;
        const Vec2 p = rect.ScreenRect().Center();
        for (PointerPhase phase : {PointerPhase::Down, PointerPhase::Up})
        {
            Input::InjectPointer(phase, p, Input::MousePointerId);
            World::Get().Step(1.0f / 60.0f);
            Input::BeginFrame();
        }
    }

    Engine::Canvas* Root = nullptr;
};

} // namespace PelorinTest
