// StandInReview: our own review service where the store's is not available. The request finishes on
// the next frame; the launch shows UIReviewPrompt and finishes when the player answers. The answer
// is kept as the rating dialog's preferences: "Rate" stores "LIKE" and the rated version and opens the
// store page; "No, thanks" stores "DISLIKE" (never asked again); "Later" leaves "UNSURE".
#pragma once

#include <memory>

#include "engine/Engine.h"
#include "game/services/review/ReviewService.h"
#include "game/services/review/UIReviewPrompt.h"

namespace Tarsel
{

class StandInReview : public Engine::ComponentT<StandInReview>, public IReviewService
{
public:
    StandInReview() { bReceivesUpdate = false; }
    StandInReview(const StandInReview& o) : Engine::ComponentT<StandInReview>(o) {}

    std::shared_ptr<FReviewRequest> RequestReviewFlow() override;
    std::shared_ptr<FReviewOperation> LaunchReviewFlow(const FReviewInfo& Info) override;

    UIReviewPrompt* Prompt() const { return PromptRef.Get(); }
    /// The version as the integer kept under "LastRatedVersion" ("1.2.3" -> 10203).
    static int VersionNumber(std::string_view Version);

    void OnCreate() override;
    void OnDestroy() override;

private:
    Engine::Routine FinishNextFrame(std::shared_ptr<FReviewRequest> Request);
    void OnAnswer(UIReviewPrompt::EAnswer Answer, const std::shared_ptr<FReviewOperation>& Launch);
    Engine::Ref<UIReviewPrompt> PromptRef;
    int Requests = 0;
};

} // namespace Tarsel
