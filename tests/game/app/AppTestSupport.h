// Shared set-up of the application tests: the game's test world with an empty in-memory preferences
// store (the "data folder"), a fixed clock, a 1080x1920 screen and no hooks left over from other tests.
// Restart() ends the run the way quitting does and keeps the stored data, like starting the executable
// again with the same data folder.
#pragma once

#include <string>

#include "engine/core/DateTime.h"
#include "engine/core/Prefs.h"
#include "engine/render/RenderServer.h"
#include "engine/ui/Ui.h"
#include "framework/items/Inventory.h"
#include "framework/persistence/Persistence.h"
#include "game/app/TarselGame.h"
#include "game/app/User.h"
#include "game/services/analytics/AnalyticsServices.h"
#include "game/ui/UIServices.h"
#include "tests/game/GameTestSupport.h"

namespace TarselTest
{

class AppTest : public GameTest
{
protected:
    void SetUp() override
    {
        Engine::Prefs::ResetForTests();
        Engine::Clock::SetFixedUtc(
            *Engine::DateTime::FromParts(2026, 12, 24, 18, 30, 0, 0, Engine::DateTimeKind::Utc));
        GameTest::SetUp();
        Tarsel::UIServices::Hooks() = {};
        Pelorin::Inventory::Hooks = {};
        Tarsel::TarselGame::StartUpObserver = nullptr;
        Tarsel::AnalyticsServices::ResetCounts();
        // The screen is the render target's size: the lobby's safe-area frame follows the render target,
        // so any other size would lay the lobby out in a corner of the screen.
        const Engine::Vec2 target = Engine::Render::Server().ScreenSize();
        Engine::Input::SetScreenSizeOverride(target.X > 0 && target.Y > 0 ? target
                                                                          : Engine::Vec2{1080, 1920});
    }
    void TearDown() override
    {
        GameTest::TearDown();
        Tarsel::TarselGame::StartUpObserver = nullptr;
        Engine::Input::SetScreenSizeOverride({});
        Engine::Clock::Reset();
        Engine::Prefs::ResetForTests();
    }

    /// A root made on demand and started (no loading scene).
    static Tarsel::TarselGame& StartRoot()
    {
        Tarsel::TarselGame& g = Tarsel::TarselGame::I();
        g.StartUp();
        return g;
    }
    static Tarsel::User& RootUser() { return *Tarsel::TarselGame::I().User; }
    /// Everything ends as at quit; the stored data stays.
    void Restart()
    {
        Engine::World::Reset();
        Tarsel::RegisterGame();
    }
    /// The deciphered JSON text stored under `key` + "_cr".
    static std::string StoredRecord(const std::string& key);

    /// The object at a slash-separated path of child names below `root`, or null.
    static Engine::GameObject* Find(Engine::GameObject& root, std::string_view path)
    {
        Engine::Transform* t = &root.GetTransform();
        while (!path.empty() && t)
        {
            const auto slash = path.find('/');
            const std::string_view name = path.substr(0, slash);
            Engine::Transform* next = nullptr;
            for (Engine::Transform* c : t->GetChildren())
                if (c->GetGameObject().GetName() == name) next = c;
            t = next;
            path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        }
        return t ? &t->GetGameObject() : nullptr;
    }
    static std::string TextAt(Engine::GameObject& root, std::string_view path)
    {
        Engine::GameObject* go = Find(root, path);
        const Engine::Text* t = go ? go->GetComponent<Engine::Text>() : nullptr;
        return t ? t->GetText() : std::string("<no text at ") + std::string(path) + ">";
    }
    /// A finger tap on the middle of the object's rect, through the input path the player uses.
    void Tap(Engine::GameObject& target)
    {
        Engine::Ui::UpdateLayout();
        const Engine::Vec2 at = target.GetComponent<Engine::RectTransform>()->ScreenRect().Center();
        Engine::Input::InjectPointer(Engine::PointerPhase::Down, at);
        Step();
        Engine::Input::InjectPointer(Engine::PointerPhase::Up, at);
        Step();
    }
    /// Steps until the scene `name` is loaded (or `maxFrames` pass); true when it is.
    bool StepUntilScene(std::string_view name, int maxFrames = 900)
    {
        for (int i = 0; i < maxFrames && Engine::Scenes::ActiveName() != name; ++i)
            Step();
        return Engine::Scenes::ActiveName() == name;
    }
};

} // namespace TarselTest
