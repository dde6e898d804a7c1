// TarselUtils: when to ask the player for a store review, the review flow itself, and the links to
// the terms-of-service and privacy-policy pages.
//
// RateGame is called when the game-over panel opens, before the match that just ended is counted in
// the statistics; that match counts here, so the first ask comes at the end of the third match. An
// ask needs: no ask yet in this run, no "DISLIKE", at least 24 hours since the last ask, and the
// answer "UNSURE" (the default). "LastRateUsShown" is written when the flow starts.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "game/services/review/ReviewService.h"

namespace Tarsel
{

/// What the review prompt needs of the rest of the game (the application root fills it in).
struct ReviewHost
{
    /// The application root exists.
    std::function<bool()> RootExists;
    /// The profile statistic "Games": matches counted so far.
    std::function<int()> GamesPlayed;
};

class TarselUtils : public Engine::ComponentT<TarselUtils>
{
public:
    /// Matches (the one ending now included) before the first ask.
    static constexpr int MinFinishedMatches = 3;
    static constexpr double HoursBetweenAsks = 24.0;

    TarselUtils() { bReceivesUpdate = false; }
    TarselUtils(const TarselUtils& o) : Engine::ComponentT<TarselUtils>(o) {}

    bool bRateUsShownThisSession = false;
    ReviewHost Host;

    /// Uses `Service` (owned by `Owner`) instead of the stand-in. Call before Init.
    void UseService(Engine::Component& Owner, IReviewService& Service);
    /// Stores the host; without a service given, adds our stand-in to the same object.
    void Init(ReviewHost InHost);
    /// Asks for a review when allowed (the match that is ending counts as finished).
    void RateGame();
    bool RateUsCanBeShownForThisVersion();
    /// Starts the review flow unconditionally.
    void InternalRateUs();
    Engine::Routine AskUserForReview();

    static void OnTermsLinkClick();
    static void OnPrivacyLinkClick();
    /// The store page of the game, from the settings; empty when they do not make a safe address.
    static std::string StorePageUrl();
    /// A page address from the settings is opened only when it is https and has no spaces or controls.
    static bool IsSafePageUrl(std::string_view Url);

    /// Review flows started and their outcomes (errors are logged), for the report.
    struct FFigures
    {
        int Asked = 0;
        int RequestErrors = 0;
        int LaunchErrors = 0;
        int Completed = 0;
    };
    static FFigures& Figures();

private:
    IReviewService* Service() const { return ServiceOwner.Get() ? ServicePtr : nullptr; }
    Engine::Ref<Engine::Component> ServiceOwner;
    IReviewService* ServicePtr = nullptr;
};

} // namespace Tarsel
