// Shared set-up of the advertisement tests: the game's test world with a 1080x1920 screen, short
// stand-in timings, a reachability address on this machine, and an advertisement manager over the
// stand-in service with a host the tests steer (matches played, the ads-free item) and that records
// what reaches analytics.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/Http.h"
#include "framework/core/FrameworkSettings.h"
#include "game/services/ads/AdMediationComp.h"
#include "game/services/ads/AdsManager.h"
#include "game/services/ads/AdsSettings.h"
#include "game/services/ads/StandInAdService.h"
#include "game/services/ads/UIAdCard.h"
#include "tests/engine/net/TestHttpServer.h"
#include "tests/game/ui/HudTestSupport.h"

namespace TarselTest
{

/// A screen element that records the advertisement callbacks it receives and follows the protocol.
struct AdUser : Tarsel::IAdUsing
{
    Tarsel::AdsManager* Ads = nullptr;
    std::vector<std::string> Calls;
    void OnFinishAds(bool bSuccess) override
    {
        Ads->Subscribe(this, false);
        Calls.push_back(bSuccess ? "finish:true" : "finish:false");
    }
    void OnAdDismissed() override
    {
        Ads->Subscribe(this, false);
        Calls.push_back("dismissed");
    }
};

class AdsTest : public HudTest
{
protected:
    /// Frames of exactly 1/64 s keep the game clock exact, so cooldown boundaries can be tested.
    static constexpr float Dt = 1.0f / 64.0f;

    void SetUp() override
    {
        HudTest::SetUp();
        SavedFramework = Pelorin::FrameworkSettings::Get();
        Pelorin::FrameworkSettings fs = SavedFramework;
        fs.PingUrl = "http://127.0.0.1:" + std::to_string(TestNet::UnusedPort()) + "/";
        Pelorin::FrameworkSettings::Set(fs);
        Settings.LoadDelaySeconds = 0.5f;
        Settings.SlowLoadDelaySeconds = 4.0f;
        Settings.RewardedSeconds = 3;
        Settings.InterstitialSeconds = 2;
        Tarsel::AdsManager::Figures().clear();
    }
    void TearDown() override
    {
        Engine::Http::AbortAll();
        HudTest::TearDown();
        Pelorin::FrameworkSettings::Set(SavedFramework);
        Tarsel::AdsSettings::Set(Tarsel::AdsSettings{});
    }

    /// The manager over the stand-in in `mode`, started, with its first ads loaded when they load.
    Tarsel::AdsManager& StartAds(Tarsel::EAdStandInMode mode = Tarsel::EAdStandInMode::Fill)
    {
        Settings.Mode = mode;
        Tarsel::AdsSettings::Set(Settings);
        Engine::GameObject* go = Engine::GameObject::Create("Services");
        Engine::DontDestroyOnLoad(go);
        Ads = go->AddComponent<Tarsel::AdsManager>();
        Tarsel::AdsHost host;
        host.HasAdsfree = [this] { return bAdsfree; };
        host.GamesPlayed = [this] { return Games; };
        host.VideoAdWatched = [this](bool rewarded, const std::string& placement)
        { Reports.push_back(rewarded ? "RV_finish:" + placement : "IT_finish"); };
        host.InterstitialFinished = [this] { Reports.push_back("IT_finish"); };
        Ads->Init(host);
        User.Ads = Ads;
        Other.Ads = Ads;
        Frames(Settings.LoadDelaySeconds + 0.2f);
        return *Ads;
    }

    /// One frame: network answers, the world steps, input edges clear.
    static void Frame()
    {
        Engine::Http::Poll();
        Engine::World::Get().Step(Dt);
        Engine::Input::BeginFrame();
    }
    /// Frames covering `seconds` of real time.
    static void Frames(float seconds)
    {
        const int n = static_cast<int>(seconds / Dt + 0.5f);
        for (int i = 0; i < n; ++i)
            Frame();
    }
    /// Steps until `done` holds (at most 10 s of wall time: the reachability check uses the network).
    static bool FramesUntil(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < end)
        {
            Frame();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return done();
    }

    Tarsel::UIAdCard* Card() const
    {
        return Ads->AdMediation->GetComponent<Tarsel::StandInAdService>()->Card();
    }
    bool CardOpen() const { return Card() && Card()->IsOpen(); }
    /// Waits for the card to open (after the reachability check).
    bool WaitForCard()
    {
        return FramesUntil([this] { return CardOpen(); });
    }
    void CloseCard() { Card()->CloseButton->Click(); }

    Tarsel::AdsSettings Settings;
    Pelorin::FrameworkSettings SavedFramework;
    Tarsel::AdsManager* Ads = nullptr;
    AdUser User;
    AdUser Other;
    int Games = 0;
    bool bAdsfree = false;
    std::vector<std::string> Reports;
};

} // namespace TarselTest
