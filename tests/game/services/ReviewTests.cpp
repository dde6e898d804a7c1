// The review prompt: when it may ask (third match on, never after "DISLIKE", a day between asks, once
// a run), errors that are logged and not retried, the stand-in's modal and its answers, and the links.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Prefs.h"
#include "framework/core/FrameworkSettings.h"
#include "framework/persistence/Persistence.h"
#include "game/app/Constants.h"
#include "game/services/review/StandInReview.h"
#include "game/services/review/TarselUtils.h"
#include "tests/game/ui/HudTestSupport.h"

using namespace Engine;
using namespace Tarsel;
namespace RateUs = Tarsel::Constants::RateUs;

namespace
{
/// A review service whose steps finish at once with the given error codes.
class FakeReview : public ComponentT<FakeReview>, public IReviewService
{
public:
    // Both codes are read when a step is called, so a test may set them after Make() as long as it
    // does so before RateGame(). Zero means success.
    int RequestError = 0;
    int LaunchError = 0;
    // Each call counts, whether it succeeds or fails, so a retry would show up as a count of 2.
    int Requests = 0;
    int Launches = 0;
    std::shared_ptr<FReviewRequest> RequestReviewFlow() override
    {
        ++Requests;
        auto r = std::make_shared<FReviewRequest>();
        r->ErrorCode = RequestError;
        // A failed request carries no info, so there is nothing to hand to a launch.
        if (!RequestError) r->Info = FReviewInfo{"t"};
        r->bDone = true;
        return r;
    }
    std::shared_ptr<FReviewOperation> LaunchReviewFlow(const FReviewInfo&) override
    {
        ++Launches;
        auto op = std::make_shared<FReviewOperation>();
        op->ErrorCode = LaunchError;
        op->bDone = true;
        return op;
    }
};

// Prefs, the clock, the framework settings and the figures are shared by the whole process. SetUp
// puts them into a known state, and TearDown resets the clock and prefs and restores the settings
// for the tests that follow.
class Review : public TarselTest::HudTest
{
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        Prefs::ResetForTests();
        Clock::Reset();
        Clock::SetLocalOffset({});
        // A fixed time lets a stored ask time be compared for equality with Clock::Now() even
        // after frames have been stepped.
        Clock::SetFixedUtc(Now0);
        SavedFramework = Pelorin::FrameworkSettings::Get();
        TarselUtils::Figures() = {};
    }
    void TearDown() override
    {
        // The base goes first, so its teardown still runs with the fixed clock and the test's
        // settings.
        HudTest::TearDown();
        Clock::Reset();
        Prefs::ResetForTests();
        Pelorin::FrameworkSettings::Set(SavedFramework);
    }
    /// The prompt's component on a root object, with the fake service or the stand-in.
    TarselUtils& Make(bool bStandIn = false)
    {
        GameObject* go = GameObject::Create("Root");
        Utils = go->AddComponent<TarselUtils>();
        if (!bStandIn)
        {
            Fake = go->AddComponent<FakeReview>();
            // The fake fills both arguments and is put in place before Init. With bStandIn no
            // service is given, and the test then finds a StandInReview on the same object.
            Utils->UseService(*Fake, *Fake);
        }
        // Games is read each time the callback runs, so a test can change the count between two
        // RateGame() calls without building the component again.
        Utils->Init({.RootExists = [] { return true; }, .GamesPlayed = [this] { return Games; }});
        return *Utils;
    }
    // Finds the text anywhere inside a captured message. Messages stay captured until
    // Log::ClearCapture(), so a loop has to clear them between rows or a row would see the texts
    // of the one before.
    static bool Logged(const std::string& text)
    {
        for (const auto& e : Log::Captured())
            if (e.Message.find(text) != std::string::npos) return true;
        return false;
    }

    const DateTime Now0 = *DateTime::FromParts(2026, 5, 10, 12, 0, 0, 0, DateTimeKind::Utc);
    Pelorin::FrameworkSettings SavedFramework;
    TarselUtils* Utils = nullptr;
    FakeReview* Fake = nullptr;
    int Games = 0;
};
} // namespace

TEST_F(Review, AsksFromTheThirdMatchOnUnlessDislikedOrAskedWithinADay)
{
    struct Case
    {
        const char* Name;
        int GamesCounted; ///< when the game-over panel asks, the match ending now is not counted yet
        const char* RateType;
        // Empty means no ask time is stored at all, as on a first ask.
        std::optional<double> HoursSinceLastAsk;
        bool bAsks;
    };
    // Four rows refuse, each for a single cause: too few matches, the dislike, less than a day
    // since the last ask, or the earlier "LIKE". The last row is 48 hours old, so the day's wait
    // cannot be what stops it.
    const Case cases[] = {
        {"second match ends", 1, nullptr, std::nullopt, false},
        {"third match ends", 2, nullptr, std::nullopt, true},
        {"disliked", 7, "DISLIKE", std::nullopt, false},
        {"asked 23 hours ago", 7, "UNSURE", 23.0, false},
        {"asked 25 hours ago", 7, "UNSURE", 25.0, true},
        {"went to the store", 7, "LIKE", 48.0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        World::Reset();
        // The row that asks stores its time. Without this reset that time would stay for the rows
        // after it and hide the cause they test.
        Prefs::ResetForTests();
        if (c.RateType) Prefs::SetString(RateUs::RateType, c.RateType);
        // The clock stands at 12:00, so 23 hours ago is 13:00 the day before, still inside the
        // wait, and 25 hours ago is 11:00 the day before, just past it.
        if (c.HoursSinceLastAsk)
            Pelorin::Persistence::SaveTimeToPersist(RateUs::LastRateUsShown,
                                                    Clock::Now() - TimeSpan::FromHours(*c.HoursSinceLastAsk));
        Games = c.GamesCounted;
        Make().RateGame();
        Step(2);
        EXPECT_EQ(Fake->Launches, c.bAsks ? 1 : 0);
        EXPECT_EQ(Logged("Rate Us called"), c.bAsks);
        if (c.bAsks)
        {
            EXPECT_EQ(Pelorin::Persistence::GetTimeFromPersistByKey(RateUs::LastRateUsShown), Clock::Now())
                << "the ask is remembered across runs";
        }
        // Otherwise "Rate Us called" from a row that asks would fail the next row, which expects
        // no such message.
        Log::ClearCapture();
    }
}

// The three calls see 1, 2 and 3 counted matches. The first is refused, the second asks, and the
// third comes before any frame has run, so it must be turned away even while the ask may still be
// under way.
TEST_F(Review, AsksAtMostOnceARunAndAnEarlyGameOverDoesNotUseTheRunsAsk)
{
    Make();
    Games = 1;
    Utils->RateGame();
    EXPECT_FALSE(Utils->bRateUsShownThisSession) << "too early: a later game over of this run may ask";
    Games = 2;
    Utils->RateGame();
    Games = 3;
    Utils->RateGame();
    Step(2);
    EXPECT_EQ(Fake->Requests, 1);
}

TEST_F(Review, ServiceErrorsAreLoggedAndNotRetried)
{
    struct Case
    {
        int RequestError, LaunchError;
        const char* Message;
        int Launches;
    };
    // Code 3 ends the ask at the request, so nothing is launched. Code 5 lets the request through
    // and fails the launch, which still counts as one.
    for (const Case& c : {Case{3, 0, "[ERROR] The review request failed with error code 3", 0},
                          Case{0, 5, "[ERROR] The review flow failed with error code 5", 1}})
    {
        SCOPED_TRACE(c.Message);
        World::Reset();
        Prefs::ResetForTests();
        Log::ClearCapture();
        Games = 4;
        Make();
        // The codes go in after Make(), which creates the fake, and before RateGame(), which leads
        // to their being read.
        Fake->RequestError = c.RequestError;
        Fake->LaunchError = c.LaunchError;
        Utils->RateGame();
        Step(2);
        // By now the first ask has ended in its error. The request count must still be 1 after
        // this second call.
        Utils->RateGame();
        Step(2);
        EXPECT_TRUE(Logged(c.Message));
        EXPECT_EQ(Fake->Requests, 1);
        EXPECT_EQ(Fake->Launches, c.Launches);
    }
}

TEST_F(Review, StandInPromptKeepsTheAnswerAndRateOpensTheStorePage)
{
    struct Case
    {
        const char* Button;
        const char* RateType; ///< stored afterwards
        bool bOpensStore;
    };
    Pelorin::FrameworkSettings fs = SavedFramework;
    // The address expected in the log below is this base with the app id appended to it.
    fs.StorePageUrl = "https://store.tarsel.example/app/";
    fs.StoreAppId = "com.tarsel.game";
    Pelorin::FrameworkSettings::Set(fs);
    for (const Case& c : {Case{"RateButton", "LIKE", true}, Case{"LaterButton", "UNSURE", false},
                          Case{"DislikeButton", "DISLIKE", false}})
    {
        SCOPED_TRACE(c.Button);
        World::Reset();
        // An answer kept from the row before would matter here: a stored "LIKE" stops the next
        // ask, so the prompt would not open.
        Prefs::ResetForTests();
        Log::ClearCapture();
        // Cleared for each row, so Completed is 1 after each answer and not a running total.
        TarselUtils::Figures() = {};
        Games = 2;
        Make(true).RateGame();
        UIReviewPrompt* prompt = Utils->GetComponent<StandInReview>()->Prompt();
        ASSERT_TRUE(prompt);
        EXPECT_FALSE(prompt->IsOpen()) << "the request finishes on the next frame";
        Step(3);
        ASSERT_TRUE(prompt->IsOpen());
        // Each row builds a new prompt, so the table holds names that are turned into buttons
        // here. A name that is neither of the first two falls through to DislikeButton, so a new
        // button needs its own branch.
        Button* b = std::string(c.Button) == "RateButton"    ? prompt->RateButton.Get()
                    : std::string(c.Button) == "LaterButton" ? prompt->LaterButton.Get()
                                                             : prompt->DislikeButton.Get();
        b->Click();
        Step(2);
        EXPECT_FALSE(prompt->IsOpen());
        EXPECT_EQ(Prefs::GetString(RateUs::RateType, RateUs::Unsure), c.RateType);
        EXPECT_EQ(Logged("Open URL: https://store.tarsel.example/app/com.tarsel.game"), c.bOpensStore);
        EXPECT_EQ(TarselUtils::Figures().Completed, 1);
    }
}

TEST_F(Review, LinksOpenOnlyHttpsPagesFromTheSettings)
{
    Pelorin::FrameworkSettings fs = SavedFramework;
    fs.TermsOfServiceUrl = "https://tarsel.example/terms";
    // A well-formed address with another scheme: it must be logged as an error and not opened,
    // while the https terms page opens.
    fs.PrivacyPolicyUrl = "file:///etc/passwd";
    Pelorin::FrameworkSettings::Set(fs);
    TarselUtils::OnTermsLinkClick();
    TarselUtils::OnPrivacyLinkClick();
    EXPECT_TRUE(Logged("Open URL: https://tarsel.example/terms"));
    EXPECT_FALSE(Logged("Open URL: file:"));
    EXPECT_TRUE(Logged("[ERROR] The privacy policy address is missing or not an https page address"));

    // The id is not cut at the semicolon: StorePageUrl() gives back an empty string.
    fs.StoreAppId = "com.tarsel.game; rm -rf";
    Pelorin::FrameworkSettings::Set(fs);
    EXPECT_EQ(TarselUtils::StorePageUrl(), "");
}
