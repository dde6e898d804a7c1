// The revive offer's advertisement button over the real advertisement manager and stand-in card: the
// card shows, counts down, pays with a revive; cut short, it ends the match; either way the offer
// answers once and the button is gone for the rest of the match.
#include <vector>

#include "game/services/ServicesHooks.h"
#include "game/ui/RevivePanel.h"
#include "tests/game/services/AdsTestSupport.h"

using namespace Engine;
using namespace Tarsel;

namespace
{
class ReviveByAd : public TarselTest::AdsTest
{
protected:
    void SetUp() override
    {
        AdsTest::SetUp();
        MakeHudConfigs();
        StartAds();
        UIServices::Hooks().RootExists = [] { return true; };
        InstallAdsHooks(*Ads);
        Screen = UIPlayground::Build();
        Frame();
    }
    RevivePanel& P() { return *Screen->RevivePanel; }
    void Open()
    {
        Screen->ShowRevivePanel([this](bool r) { Results.push_back(r); });
        Frames(0.6f);
    }
    UIPlayground* Screen = nullptr;
    std::vector<bool> Results;
};
} // namespace

TEST_F(ReviveByAd, WatchedAdRevivesOnceAndTheOfferWaitsWhileItRuns)
{
    for (bool bWatch : {true, false})
    {
        SCOPED_TRACE(bWatch ? "watched to the end" : "closed early");
        Destroy(&Screen->GetGameObject());
        Screen = UIPlayground::Build();
        Frames(Settings.LoadDelaySeconds + 0.2f);
        Results.clear();
        Open();
        ASSERT_TRUE(P().AdsButton->GetGameObject().ActiveInHierarchy())
            << "an ad is loaded, so it is offered";
        const int secondsLeft = P().ReviveSecondsLeft;
        P().AdsButton->Click();
        P().AdsButton->Click(); // a double tap changes nothing
        ASSERT_TRUE(WaitForCard());
        // Longer than the offer's own eight seconds: the offer stands still behind the ad.
        if (bWatch) Frames(static_cast<float>(Settings.RewardedSeconds) + 0.1f);
        EXPECT_TRUE(Results.empty() || bWatch);
        EXPECT_EQ(P().ReviveSecondsLeft, secondsLeft);
        CloseCard();
        Frames(1.0f);
        EXPECT_EQ(Results, std::vector<bool>{bWatch});
        EXPECT_FALSE(P().GetGameObject().ActiveSelf()) << "the offer closed";
        Frames(10.0f);
        EXPECT_EQ(Results, std::vector<bool>{bWatch}) << "no late second answer";
        EXPECT_EQ(Ads->AdMediation->onFinishAdsEvent.ListenerCount(), 1)
            << "only the manager stays subscribed";

        Open();
        EXPECT_FALSE(P().AdsButton->GetGameObject().ActiveInHierarchy()) << "once per match";
        P().NoButton->Click();
        Frames(1.0f);
    }
    EXPECT_EQ(AdsManager::Figures().at("revive").Rewards, 1);
    EXPECT_EQ(AdsManager::Figures().at("revive").NoRewards, 1);
}
