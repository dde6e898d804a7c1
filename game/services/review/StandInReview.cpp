/*
 * Plays the review service with an in-game prompt that is built in OnCreate and needed by each
 * launch. Both steps return a shared operation at once and mark it done later: the request from a
 * routine, the launch from the prompt's answer callback. Callers wait on bDone and then read the
 * error code.
 */
#include "game/services/review/StandInReview.h"

#include <charconv>

#include "engine/core/Prefs.h"
#include "engine/device/Device.h"
#include "game/app/Constants.h"
#include "game/services/review/TarselUtils.h"

namespace Tarsel
{
using namespace Engine;

void StandInReview::OnCreate()
{
    PromptRef = UIReviewPrompt::Build();
}

void StandInReview::OnDestroy()
{
    // The prompt sits on its own object, which outlives scene loads, so it has to be destroyed
    // explicitly.
    if (UIReviewPrompt* p = PromptRef.Get()) Destroy(&p->GetGameObject());
}

// Gives each part two decimal digits. Missing parts count as 0 ("1.2" gives 10200) and parts after
// the third are ignored.
int StandInReview::VersionNumber(std::string_view Version)
{
    int parts[3] = {0, 0, 0};
    for (int i = 0; i < 3 && !Version.empty(); ++i)
    {
        const auto dot = Version.find('.');
        const std::string_view piece = Version.substr(0, dot);
        int v = 0;
        auto [p, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), v);
        // A part above 99 would spill into its neighbour's digits, so it makes the whole result 0,
        // as does a part that does not start with a number.
        if (ec != std::errc() || v < 0 || v > 99) return 0;
        parts[i] = v;
        Version = dot == std::string_view::npos ? std::string_view{} : Version.substr(dot + 1);
    }
    return parts[0] * 10000 + parts[1] * 100 + parts[2];
}

std::shared_ptr<FReviewRequest> StandInReview::RequestReviewFlow()
{
    auto request = std::make_shared<FReviewRequest>();
    StartRoutine(FinishNextFrame(request));
    return request;
}

Routine StandInReview::FinishNextFrame(std::shared_ptr<FReviewRequest> Request)
{
    co_await Wait::NextFrame();
    // Info is filled before bDone is set, so whoever sees the request done also finds the token.
    Request->Info = FReviewInfo{"review-" + std::to_string(++Requests)};
    Request->bDone = true;
}

std::shared_ptr<FReviewOperation> StandInReview::LaunchReviewFlow(const FReviewInfo&)
{
    auto launch = std::make_shared<FReviewOperation>();
    UIReviewPrompt* prompt = PromptRef.Get();
    if (!prompt || prompt->IsOpen())
    {
        launch->ErrorCode = prompt ? 2 : 1; // 1: no prompt to show, 2: one is already open
        launch->bDone = true;
        return launch;
    }
    // The callback holds its own reference to the operation, which keeps it alive until the player
    // answers.
    prompt->Open([this, launch](UIReviewPrompt::EAnswer a) { OnAnswer(a, launch); });
    return launch;
}

void StandInReview::OnAnswer(UIReviewPrompt::EAnswer Answer, const std::shared_ptr<FReviewOperation>& Launch)
{
    using namespace Constants::RateUs;
    switch (Answer)
    {
    case UIReviewPrompt::EAnswer::Rate:
        // Stored before the address is looked up, so the answer counts even when no store page can
        // be opened.
        Prefs::SetString(RateType, Like);
        Prefs::SetInt(LastRatedVersion, VersionNumber(Device::AppVersion()));
        if (const std::string url = TarselUtils::StorePageUrl(); !url.empty())
            Device::OpenUrl(url);
        else
            Log::Error("[ERROR] The store page address is not configured", "Review");
        break;
    case UIReviewPrompt::EAnswer::Dislike:
        Prefs::SetString(RateType, Dislike);
        break;
    case UIReviewPrompt::EAnswer::Later:
        break;
    }
    // Each answer, a refusal included, ends the launch with error code 0.
    Launch->bDone = true;
}

} // namespace Tarsel
