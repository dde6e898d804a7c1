#include "game/services/review/TarselUtils.h"

#include <cctype>

#include "engine/app/Report.h"
#include "engine/core/DateTime.h"
#include "engine/core/Prefs.h"
#include "engine/device/Device.h"
#include "framework/core/FrameworkSettings.h"
#include "framework/persistence/Persistence.h"
#include "game/app/Constants.h"
#include "game/services/review/StandInReview.h"

namespace Tarsel
{
using namespace Engine;

TarselUtils::FFigures& TarselUtils::Figures()
{
    static FFigures f;
    return f;
}

void TarselUtils::UseService(Component& Owner, IReviewService& Service)
{
    // Service() hands out the raw pointer only while this reference still resolves, so Owner must
    // be the object whose lifetime covers Service.
    ServiceOwner = &Owner;
    ServicePtr = &Service;
}

void TarselUtils::Init(ReviewHost InHost)
{
    Host = std::move(InHost);
    // The provider captures nothing and reads the static counters, so it does not depend on this
    // component staying alive.
    Report::AddProvider("review",
                        [](Json& report)
                        {
                            const FFigures& f = Figures();
                            report["review"] = {{"asked", f.Asked},
                                                {"completed", f.Completed},
                                                {"request_errors", f.RequestErrors},
                                                {"launch_errors", f.LaunchErrors}};
                        });
    if (Service()) return;
    StandInReview* standIn = GetComponent<StandInReview>();
    if (!standIn) standIn = GetGameObject().AddComponent<StandInReview>();
    ServiceOwner = standIn;
    ServicePtr = standIn;
}

void TarselUtils::RateGame()
{
    if (!Host.RootExists || !Host.RootExists() || bRateUsShownThisSession ||
        !RateUsCanBeShownForThisVersion())
        return;
    // Set before the routine starts, so another call while the flow is still waiting returns
    // early.
    bRateUsShownThisSession = true;
    Log::Info("Rate Us called", GetGameObject().GetName());
    // Written when the flow starts, so a player who closes the game is not asked on every run.
    Pelorin::Persistence::SaveTimeToPersist(Constants::RateUs::LastRateUsShown, Clock::Now());
    StartRoutine(AskUserForReview());
}

bool TarselUtils::RateUsCanBeShownForThisVersion()
{
    using namespace Constants::RateUs;
    // The match ending now is not counted yet when the game-over panel asks.
    const int finished = (Host.GamesPlayed ? Host.GamesPlayed() : 0) + 1;
    // With 2 matches counted, finished is 3 and the check passes; without a GamesPlayed function
    // it is 1 and fails.
    if (finished < MinFinishedMatches) return false;
    const std::string rateType = Prefs::GetString(RateType, Unsure);
    if (rateType == Dislike)
    {
        // Lets later RateGame calls in this run stop at the flag, before the preferences are read
        // again.
        bRateUsShownThisSession = true;
        return false;
    }
    const DateTime last = Pelorin::Persistence::GetTimeFromPersistByKey(LastRateUsShown);
    // A clock set back makes the difference negative, which also counts as too early.
    if ((Clock::Now() - last).TotalHours() < HoursBetweenAsks) return false;
    // "LIKE" (the player went to the store) and anything unknown: not asked again.
    return rateType == Unsure;
}

void TarselUtils::InternalRateUs()
{
    // Touches neither the session flag nor the stored time, so RateGame may still ask afterwards.
    StartRoutine(AskUserForReview());
}

Routine TarselUtils::AskUserForReview()
{
    IReviewService* service = Service();
    if (!service)
    {
        Log::Error("[ERROR] No review service", GetGameObject().GetName());
        co_return;
    }
    ++Figures().Asked;
    std::shared_ptr<FReviewRequest> request = service->RequestReviewFlow();
    co_await request;
    // A request that reports success but carries no Info cannot be launched, so it counts as an
    // error too, logged with code 0.
    if (request->ErrorCode != 0 || !request->Info)
    {
        ++Figures().RequestErrors;
        Log::Error("[ERROR] The review request failed with error code " + std::to_string(request->ErrorCode),
                   GetGameObject().GetName());
        co_return;
    }
    // The owner may have been destroyed during the wait, so the pointer is fetched again. A flow
    // that stops here counts as asked but has no outcome.
    service = Service();
    if (!service) co_return;
    std::shared_ptr<FReviewOperation> launch = service->LaunchReviewFlow(*request->Info);
    co_await launch;
    if (launch->ErrorCode != 0)
    {
        ++Figures().LaunchErrors;
        Log::Error("[ERROR] The review flow failed with error code " + std::to_string(launch->ErrorCode),
                   GetGameObject().GetName());
        co_return;
    }
    ++Figures().Completed;
}

bool TarselUtils::IsSafePageUrl(std::string_view Url)
{
    if (!Url.starts_with("https://") || Url.size() <= 8) return false;
    // The unsigned type keeps bytes from 0x80 up from turning negative and being refused as
    // control characters.
    for (unsigned char c : Url)
        if (c <= 0x20 || c == 0x7F || c == '"' || c == '\'' || c == '\\' || c == '`') return false;
    return true;
}

std::string TarselUtils::StorePageUrl()
{
    const Pelorin::FrameworkSettings& s = Pelorin::FrameworkSettings::Get();
    if (s.StoreAppId.empty()) return {};
    // Letters, digits, dots and underscores cannot start a new path segment or query: "a.b_1"
    // passes, "a/b" gives an empty address.
    for (unsigned char c : s.StoreAppId)
        if (!std::isalnum(c) && c != '.' && c != '_') return {};
    std::string url = s.StorePageUrl + s.StoreAppId;
    return IsSafePageUrl(s.StorePageUrl) ? url : std::string{};
}

namespace
{
void OpenPage(const std::string& url, std::string_view what)
{
    if (!TarselUtils::IsSafePageUrl(url))
    {
        Log::Error("[ERROR] The " + std::string(what) + " address is missing or not an https page address",
                   "TarselUtils");
        return;
    }
    Device::OpenUrl(url);
}
} // namespace

void TarselUtils::OnTermsLinkClick()
{
    OpenPage(Pelorin::FrameworkSettings::Get().TermsOfServiceUrl, "terms of service");
}

void TarselUtils::OnPrivacyLinkClick()
{
    OpenPage(Pelorin::FrameworkSettings::Get().PrivacyPolicyUrl, "privacy policy");
}

} // namespace Tarsel
