// Advertisements: the interstitial rules, the rewarded protocol's outcomes over the stand-in service
// (one outcome per request in every mode), refused double requests, the reachability check, and the
// card above every screen and its Escape key, through the real input path.
#include <string>
#include <vector>

#include "engine/ui/Ui.h"
#include "framework/ui/UILoaderBetween.h"
#include "game/control/PlayerInput.h"
#include "game/services/review/UIReviewPrompt.h"
#include "tests/game/services/AdsTestSupport.h"

using namespace Engine;
using namespace Tarsel;
using TarselTest::AdsTest;

namespace
{
// Adds nothing to its base; it only gives these tests a suite name. Ads, Settings, Games,
// bAdsfree, Reports and the two callers User and Other come from AdsTest.
class AdsFlow : public AdsTest
{
};
using Strings = std::vector<std::string>;
} // namespace

// Each row sets the match count, the ads-free flag and the last show time itself, so the rules
// carry nothing over from the row before. The loaded ad does carry over, and a show uses it up.
TEST_F(AdsFlow, InterstitialNeedsFourMatchesNoAdsFreeItemAndAnExpiredCooldown)
{
    struct Case
    {
        const char* Name;
        int Games;
        bool bAdsfree;
        double SecondsSinceCooldown; ///< negative: the cooldown as Init left it
        bool bAllowed;
    };
    const Case cases[] = {
        {"third match, fresh start", 3, false, -1, false},
        {"fourth match, within the first minute of the run", 4, false, -1, true},
        {"cooldown at exactly 60 s still blocks", 10, false, 60, false},
        {"cooldown just past 60 s", 10, false, 60 + Dt, true},
        {"ads-free item", 10, true, -1, false},
    };
    StartAds();
    ASSERT_TRUE(Ads->AdMediation->IsReady(false));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        Games = c.Games;
        bAdsfree = c.bAdsfree;
        // A negative value selects the start value, minus the cooldown: with a 60 s cooldown, 5 s
        // into the run already count as 65 s since the last show. Otherwise the last show is
        // placed that many seconds before now. No frame runs before the checks, so the third row
        // is still at its 60 s limit when they ask.
        Ads->LastInterShown = c.SecondsSinceCooldown < 0 ? -Ads->CooldownBetweenInterstitials
                                                         : Time::TimeSinceStart() - c.SecondsSinceCooldown;
        EXPECT_EQ(Ads->InterAllowedToShow(), c.bAllowed);
        EXPECT_EQ(Ads->HasLoadedAd(false), c.bAllowed);
        EXPECT_TRUE(Ads->HasLoadedAd(true)) << "rewarded ads have no rules of their own";
        // A refusal is told by the return value alone; the else branch checks that no callback
        // follows.
        const bool bShown = Ads->TryShowAd(&User, AdsManager::PlacementInter, false);
        EXPECT_EQ(bShown, c.bAllowed);
        if (bShown)
        {
            Frames(Settings.InterstitialSeconds + 0.1f);
            CloseCard();
            EXPECT_EQ(User.Calls, Strings{"dismissed"});
            EXPECT_FALSE(Ads->InterAllowedToShow()) << "a closed interstitial restarts the cooldown";
            // Gives the service time to load a replacement. Without it the fourth row, which
            // expects a show, could be refused for lack of an ad although the rules allow it.
            Frames(Settings.LoadDelaySeconds + 0.1f);
        }
        else
            EXPECT_TRUE(User.Calls.empty());
        User.Calls.clear();
    }
    EXPECT_EQ(Reports, (Strings{"IT_finish", "IT_finish"}));
}

TEST_F(AdsFlow, EveryRewardedRequestEndsInExactlyOneOutcome)
{
    struct Case
    {
        const char* Name;
        EAdStandInMode Mode;
        /// What the player does once the card is up: watch to the end (then close) or close at once.
        bool bWatchToEnd;
        bool bAccepted;
        // Expected callbacks in order: "finish:true" pays the reward, "finish:false" does not, and
        // a refused request leaves the list empty.
        Strings Calls;
    };
    const Case cases[] = {
        {"watched to the end, then closed", EAdStandInMode::Fill, true, true, {"finish:true"}},
        {"closed before the reward", EAdStandInMode::Fill, false, true, {"finish:false"}},
        // The ad that failed is the one that was loaded: its failure still pays.
        {"display failure of the loaded ad", EAdStandInMode::DisplayFailure, true, true, {"finish:true"}},
        {"no fill: nothing ready", EAdStandInMode::NoFill, true, false, {}},
        {"load never finishes: nothing ready", EAdStandInMode::NeverLoads, true, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        World::Reset();
        Reports.clear();
        AdsManager::Figures().clear();
        User.Calls.clear();
        StartAds(c.Mode);
        // Ten matches meet the match-count rule, so a false from InterAllowedToShow() further down
        // points to the cooldown and not to too few matches.
        Games = 10;
        EXPECT_EQ(Ads->HasLoadedAd(true), c.bAccepted);
        ASSERT_EQ(Ads->TryShowAd(&User, "revive", true), c.bAccepted);
        if (c.bAccepted)
        {
            // AnalyticsInfo exists while a request runs. A filled ad ends this wait by opening its
            // card, a display failure by ending the request without one.
            ASSERT_TRUE(FramesUntil([&] { return !Ads->AnalyticsInfo || CardOpen(); }));
            if (c.Mode == EAdStandInMode::Fill)
            {
                ASSERT_TRUE(CardOpen());
                if (c.bWatchToEnd) Frames(Settings.RewardedSeconds + 0.1f);
                // The reward comes when the countdown ends, not at the close, so a player who
                // watched may already have been paid here. One about to close early must have
                // heard nothing yet.
                EXPECT_TRUE(User.Calls.empty() || c.bWatchToEnd) << "nothing is paid while the ad runs";
                CloseCard();
            }
            Frames(0.2f);
            EXPECT_EQ(Reports, Strings{"RV_finish:revive"}) << "reported whatever the outcome";
            EXPECT_FALSE(Ads->InterAllowedToShow()) << "a finished rewarded request restarts the cooldown";
        }
        else
            EXPECT_TRUE(Reports.empty());
        Frames(3.5f); // late notifications, reloads and retries reach nobody
        EXPECT_EQ(User.Calls, c.Calls);
        EXPECT_FALSE(Ads->IsBusy());
        EXPECT_FALSE(Ads->AdMediation->onFinishAdsEvent.HasListeners() &&
                     Ads->AdMediation->onFinishAdsEvent.ListenerCount() > 1)
            << "the caller left no subscription behind";
    }
}

TEST_F(AdsFlow, SecondRequestWhileOneRunsIsRefusedSoOneAdPaysOnce)
{
    StartAds();
    ASSERT_TRUE(Ads->TryShowAd(&User, "revive", true));
    // No frame has run since the first request, so its card is not up yet, but the manager must
    // already count as busy.
    EXPECT_FALSE(Ads->TryShowAd(&Other, "revive", true)) << "a double tap during the reachability check";
    ASSERT_TRUE(WaitForCard());
    EXPECT_FALSE(Ads->TryShowAd(&Other, "length", true)) << "another request while the card is up";
    EXPECT_FALSE(Ads->TryShowAd(&Other, AdsManager::PlacementInter, false));
    Frames(Settings.RewardedSeconds + 0.1f);
    EXPECT_FALSE(Ads->TryShowAd(&Other, "length", true)) << "paid, but the card is still up";
    CloseCard();
    Frames(0.1f);
    EXPECT_EQ(User.Calls, Strings{"finish:true"});
    EXPECT_TRUE(Other.Calls.empty());

    // "revive" was asked for twice: User's request was shown, Other's refused. "length" was
    // refused twice, once during the countdown and once after the reward. The refused interstitial
    // changes neither entry.
    const auto& f = AdsManager::Figures();
    EXPECT_EQ(f.at("revive").Requests, 2);
    EXPECT_EQ(f.at("revive").Refused, 1);
    EXPECT_EQ(f.at("revive").Shows(), 1);
    EXPECT_EQ(f.at("revive").Rewards, 1);
    EXPECT_EQ(f.at("revive").Closes, 1);
    EXPECT_EQ(f.at("length").Refused, 2);
}

TEST_F(AdsFlow, ReachabilityAnswerIsRecordedAndNeverBlocksTheShow)
{
    // "/silent" takes the request and never replies; other targets get an empty 200, which counts
    // as online.
    TestNet::HttpServer server{[](const TestNet::Request& r)
                               {
                                   if (r.Target == "/silent") return TestNet::Reply::NeverAnswer();
                                   return TestNet::Reply(200, "");
                               }};
    StartAds();
    struct Case
    {
        const char* Name;
        std::string Url;
        bool bOnline;
    };
    // The first row copies the configured address while the table is built, before the loop starts
    // to overwrite that setting.
    const Case cases[] = {
        {"refused", Pelorin::FrameworkSettings::Get().PingUrl, false},
        {"answers", server.Url("/"), true},
        // A check that never answers counts as offline once its time is up, in game time: the frames
        // of a headless run never wait for the network.
        {"never answers", server.Url("/silent"), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        Pelorin::FrameworkSettings fs = Pelorin::FrameworkSettings::Get();
        fs.PingUrl = c.Url;
        Pelorin::FrameworkSettings::Set(fs);
        User.Calls.clear();
        // Unscaled time, to compare with MaxPingSeconds: even the silent server may hold the card
        // back no longer than that, with 0.1 s allowed on top.
        const double asked = Time::UnscaledTimeSinceStart();
        ASSERT_TRUE(Ads->TryShowAd(&User, "revive", true));
        EXPECT_FALSE(Ads->AnalyticsInfo->HasInternet) << "unknown until the check answers";
        ASSERT_TRUE(WaitForCard());
        EXPECT_LE(Time::UnscaledTimeSinceStart() - asked, AdsManager::MaxPingSeconds + 0.1);
        ASSERT_TRUE(Ads->AnalyticsInfo);
        EXPECT_EQ(Ads->AnalyticsInfo->HasInternet, c.bOnline);
        CloseCard();
        // The card is closed at once in all three rows, so the outcome is the same whatever the
        // check found.
        EXPECT_EQ(User.Calls, Strings{"finish:false"});
        // A request is refused while no ad is loaded, so the next row has to wait for the reload.
        Frames(Settings.LoadDelaySeconds + 0.1f);
    }
}

// Covers two ways an accepted interstitial can fail to appear: the service reports a display
// failure, or the ad is no longer ready when it is to be shown. The caller was told yes both
// times, so it must still get its dismissal; a match that waits for it would not go on otherwise.
TEST_F(AdsFlow, InterstitialThatCannotBeShownStillEndsWithItsDismissal)
{
    Games = 10;
    StartAds(EAdStandInMode::DisplayFailure);
    ASSERT_TRUE(Ads->TryShowAd(&User, AdsManager::PlacementInter, false));
    Frames(0.1f);
    EXPECT_EQ(User.Calls, Strings{"dismissed"}) << "a display failure dismisses";
    EXPECT_FALSE(Ads->IsBusy());

    // A service whose interstitial stops being ready between the readiness check and the show.
    World::Reset();
    // User and Games outlive the reset: the old calls must be cleared, while Games is still 10, as
    // the second interstitial needs.
    User.Calls.clear();
    StartAds();
    StandInAdService* svc = Ads->AdMediation->GetComponent<StandInAdService>();
    ASSERT_TRUE(Ads->HasLoadedAd(false));
    int checks = 0;
    Ads->AdMediation->onAdLoadedEvent.Add(EventToken::Make(), [](bool) {});
    // Says ready just once. IsAdReady is const, so the count is kept through a pointer to the
    // test's own variable: the first call makes it 1 and answers yes, the second makes it 2 and
    // answers no. A further readiness question between UseService and TryShowAd would use up the
    // yes and turn the request into a refusal.
    struct Flaky : IAdMediationService
    {
        StandInAdService* Real = nullptr;
        int* Checks = nullptr;
        void Initialize(std::string_view) override {}
        bool IsInitialized() const override { return true; }
        void SetHasUserConsent(bool) override {}
        void SetVerboseLogging(bool) override {}
        void LoadAd(EAdFormat, std::string_view) override {}
        bool IsAdReady(EAdFormat, std::string_view) const override { return ++*Checks == 1; }
        void ShowAd(EAdFormat f, std::string_view u) override { Real->ShowAd(f, u); }
        void ShowBanner(std::string_view, bool) override {}
    } flaky;
    flaky.Real = svc;
    flaky.Checks = &checks;
    Ads->AdMediation->UseService(*svc, flaky);
    ASSERT_TRUE(Ads->TryShowAd(&User, AdsManager::PlacementInter, false));
    EXPECT_TRUE(User.Calls.empty()) << "the dismissal comes after the caller has its answer";
    Frames(0.1f);
    EXPECT_EQ(User.Calls, Strings{"dismissed"});
    EXPECT_FALSE(Ads->IsBusy());
    EXPECT_FALSE(CardOpen());
}

// Asking moves the count on, and the fours are counted from the first call, not from the last yes:
// calls 1, 4 and 8 answer yes, so the first gap is three calls and the next is four.
TEST_F(AdsFlow, AdsFreeAfterInterAnswersOnTheFirstAndEveryFourthCall)
{
    StartAds();
    std::vector<bool> answers;
    for (int i = 0; i < 8; ++i)
        answers.push_back(Ads->CanShowAdsFreeAfterInter());
    EXPECT_EQ(answers, (std::vector<bool>{true, false, false, true, false, false, false, true}));
}

TEST_F(AdsFlow, CardCoversEveryScreenSurvivesSceneChangesAndClosesThroughATap)
{
    StartAds();
    // The match screen with its loading overlay fully covering it, as when a match is left.
    UIPlayground* screen = UIPlayground::Build();
    Frame();
    Pelorin::UILoaderBetween* loader = screen->Loader.Get();
    ASSERT_TRUE(loader);
    loader->Show(nullptr, false);
    Frames(loader->Duration() + 0.1f);
    ASSERT_TRUE(loader->IsCovering());

    ASSERT_TRUE(Ads->TryShowAd(&User, "revive", true));
    ASSERT_TRUE(WaitForCard());
    EXPECT_NE(Card()->CountdownLabel->GetText().find(std::to_string(Card()->SecondsLeft())),
              std::string::npos)
        << Card()->CountdownLabel->GetText();

    // The game's time stands still and the scene changes; the card counts on in real time.
    Time::SetTimeScale(0);
    Scenes::Register("AdsTestEmpty", [] {});
    Scenes::Load("AdsTestEmpty");
    Frame();
    ASSERT_TRUE(CardOpen()) << "the card survives the scene change";
    // The time scale is 0 here, so a drop by one after 1 s of frames has to come from real time.
    const int before = Card()->SecondsLeft();
    Frames(1.0f);
    EXPECT_EQ(Card()->SecondsLeft(), before - 1);
    // One second has already gone, so a full RewardedSeconds more takes the countdown past its
    // end. The reward is paid then, before the card is closed.
    Frames(static_cast<float>(Settings.RewardedSeconds));
    EXPECT_EQ(User.Calls, Strings{"finish:true"});

    // A pointer tap on the close button through the input system.
    const Vec2 at = Card()->CloseButton->GetComponent<RectTransform>()->ScreenRect().Center();
    // Press and release go in separate frames at the same point, so the input system sees the
    // button go down before it comes up.
    for (PointerPhase phase : {PointerPhase::Down, PointerPhase::Up})
    {
        Input::InjectPointer(phase, at, Input::MousePointerId);
        Frame();
    }
    EXPECT_FALSE(CardOpen());
    EXPECT_FALSE(Card()->Content->ActiveSelf());
    EXPECT_EQ(User.Calls, Strings{"finish:true"}) << "the close after the reward pays nothing more";
    EXPECT_EQ(AdsManager::Figures().at("revive").Closes, 1);
}

// Escape on a desktop is the card's close button, only while that button shows: it cannot skip an
// interstitial's countdown, and closing a rewarded ad early pays nothing. The card answers before the
// review prompt under it; the prompt's Escape is "Later".
TEST_F(AdsFlow, EscapeClosesTheCardOnlyWhileItsCloseButtonShows)
{
    StartAds();
    Games = 10;
    Ads->LastInterShown = -Ads->CooldownBetweenInterstitials;
    LobbyEscapeKey* escape = GameObject::Create("Keys")->AddComponent<LobbyEscapeKey>();
    // The release matters as much as the press: without it the key would stay down and the next
    // call would be no new press.
    auto pressEscape = []
    {
        for (bool down : {true, false})
        {
            Input::InjectKey(Key::Escape, down);
            Frame();
        }
    };
    std::vector<UIReviewPrompt::EAnswer> answers;
    UIReviewPrompt* prompt = UIReviewPrompt::Build();
    // Opened before the ads and left open through both, so a press that got past the card would
    // show up in answers.
    prompt->Open([&](UIReviewPrompt::EAnswer a) { answers.push_back(a); });

    ASSERT_TRUE(Ads->TryShowAd(&User, AdsManager::PlacementInter, false));
    ASSERT_TRUE(WaitForCard());
    // No close button is up yet. The card still keeps the press to itself: it does not close, and
    // the prompt below must not take the key either.
    pressEscape();
    EXPECT_TRUE(CardOpen()) << "the countdown runs on";
    Frames(Settings.InterstitialSeconds + 0.1f);
    pressEscape();
    EXPECT_FALSE(CardOpen());
    EXPECT_EQ(User.Calls, Strings{"dismissed"});
    EXPECT_TRUE(prompt->IsOpen()) << "one press answers the card only";

    User.Calls.clear();
    Frames(Settings.LoadDelaySeconds + 0.2f);
    ASSERT_TRUE(Ads->TryShowAd(&User, "revive", true));
    ASSERT_TRUE(WaitForCard());
    pressEscape();
    EXPECT_FALSE(CardOpen());
    // Runs past the point where the countdown would have ended, so a reward paid late would be
    // seen.
    Frames(Settings.RewardedSeconds + 0.5f);
    EXPECT_EQ(User.Calls, Strings{"finish:false"}) << "closed early: no reward";

    EXPECT_TRUE(answers.empty());
    pressEscape();
    EXPECT_FALSE(prompt->IsOpen());
    EXPECT_EQ(answers, std::vector<UIReviewPrompt::EAnswer>{UIReviewPrompt::EAnswer::Later});
    // The return value tells whether a panel was there to answer; with card and prompt both closed
    // there is none.
    EXPECT_FALSE(escape->AnswerTopPanel()) << "nothing is left open";
}
