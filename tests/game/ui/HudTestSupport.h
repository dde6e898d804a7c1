// Shared set-up of the match-screen tests: the game's test world with a 1080x1920 screen, a stand-in
// application root (an inventory the screens may read and spend), and look-ups into the UI tree.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/components/Rendering.h"
#include "engine/render/RenderServer.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"
#include "framework/items/Inventory.h"
#include "game/match/PlaygroundState.h"
#include "game/pickups/Effects.h"
#include "game/ui/UIPlayground.h"
#include "game/ui/UIServices.h"
#include "tests/game/GameTestSupport.h"

namespace TarselTest
{

/// A stand-in for the application root and its advertisement service.
struct FakeRoot
{
    Pelorin::Inventory Inv{Pelorin::ItemStore{}};
    bool bHasLootbox = false;
    bool bAdLoaded = true;
    /// What TryShowAd answers (true: an advertisement is now on screen).
    bool bAdShows = true;
    Tarsel::IAdUsing* AdUser = nullptr;
    int AdRequests = 0;
    int Subscriptions = 0;
    int RateRequests = 0;

    void Install()
    {
        auto& h = Tarsel::UIServices::Hooks();
        h.RootExists = [] { return true; };
        h.UserInventory = [this] { return &Inv; };
        h.PlayerName = [] { return std::string("Wormy"); };
        h.HasLootbox = [this] { return bHasLootbox; };
        h.RateGame = [this] { ++RateRequests; };
        h.HasLoadedAd = [this](bool) { return bAdLoaded; };
        h.TryShowAd = [this](Tarsel::IAdUsing* user, std::string_view, bool)
        {
            ++AdRequests;
            if (!bAdLoaded || !bAdShows) return false;
            AdUser = user;
            ++Subscriptions;
            return true;
        };
        h.SubscribeAds = [this](Tarsel::IAdUsing* user, bool on)
        {
            if (!on && user == AdUser) --Subscriptions;
        };
    }
    int Soft() const
    {
        const Pelorin::Item* i = Inv.AllItems->Get("Resource", "SOFT");
        return i ? i->Amount : 0;
    }
};

class HudTest : public GameTest
{
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        Tarsel::UIServices::Hooks() = {};
        Engine::Input::SetScreenSizeOverride({1080, 1920});
    }
    void TearDown() override
    {
        Tarsel::UIServices::Hooks() = {};
        Engine::Time::SetTimeScale(1);
        Engine::Input::SetScreenSizeOverride({});
        GameTest::TearDown();
    }

    /// The configuration of these tests: the given tasks and the effects the screen shows.
    Tarsel::Configs* MakeHudConfigs(std::vector<Tarsel::Task> tasks = {})
    {
        return MakeConfigs(
            [tasks](Tarsel::Configs& c)
            {
                c.GeneralConfig.AllTasks = tasks;
                c.AllEffects.Data = {
                    {.UID = "Invulnerability", .ImplUID = "INVULNERABILITY", .Duration = 3, .bUnique = true},
                    {.UID = "SpeedUp",
                     .ImplUID = "SPEED_MF",
                     .Duration = 6,
                     .bUnique = true,
                     .FVals = {1.5f}},
                    {.UID = "SpeedUpButton",
                     .ImplUID = "SPEED_MF",
                     .Duration = 0.25f,
                     .bUnique = true,
                     .FVals = {1.8f}},
                    {.UID = "CameraFOVInc", .ImplUID = "CAM_FOV_MF", .Duration = 10, .FVals = {1.5f}},
                    {.UID = "PickupRadiusInc", .ImplUID = "PICKUP_RADIUS_MF", .Duration = 10, .FVals = {2}}};
                c.AllEffects.OnLoaded();
                // The arena draws its worms with the shop's skins.
                for (const char* uid : {"1", "12"})
                {
                    Tarsel::ShopItemData skin;
                    skin.UID = uid;
                    skin.ItemWithPrice = Pelorin::ItemWithPrice("Skin", uid, 1);
                    c.ShopSettings.ShopItems.push_back(skin);
                }
            });
    }

    /// Steps until `seconds` of real time have passed (the game clock may stand still).
    static void StepUnscaled(float seconds)
    {
        const double end = Engine::Time::UnscaledTimeSinceStart() + seconds - 1e-6;
        while (Engine::Time::UnscaledTimeSinceStart() < end)
            Engine::World::Get().Step(1.0f / 60.0f);
    }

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
                if (c->GetGameObject().GetName() == name)
                {
                    next = c;
                    break;
                }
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
    /// Shown: the object and all its parents are active.
    static bool Shown(Engine::GameObject& root, std::string_view path)
    {
        Engine::GameObject* go = Find(root, path);
        return go && go->ActiveInHierarchy();
    }
};

/// Draws one frame as the main loop does (world, then the canvases) and saves it as a PNG at `Path`;
/// false when the file could not be written.
inline bool DrawAndSave(Engine::RenderServer& Server, const std::string& Path)
{
    Engine::Camera* cam = Engine::Camera::Main();
    Server.BeginFrame(cam ? cam->State() : Engine::CameraState{});
    Engine::Render::SubmitWorld(Server);
    Engine::Ui::Submit(Server);
    Server.EndFrame();
    return Server.SaveScreenshot(Path);
}

} // namespace TarselTest
