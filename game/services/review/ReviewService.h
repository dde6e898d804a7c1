// What the game needs of the store's in-app review service: request a review flow, then launch it
// with the information the request returned. Both complete later; an error code other than 0 means
// the step failed. Whether the player left a review is never reported.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace Tarsel
{

/// One asynchronous step of the review service; a routine can wait for it (`co_await op`).
struct FReviewOperation
{
    bool bDone = false;
    /// 0 on success.
    int ErrorCode = 0;
    bool Done() const { return bDone; }
};

/// What a successful request hands to the launch.
struct FReviewInfo
{
    std::string Token;
};

struct FReviewRequest : FReviewOperation
{
    std::optional<FReviewInfo> Info;
};

class IReviewService
{
public:
    virtual ~IReviewService() = default;
    virtual std::shared_ptr<FReviewRequest> RequestReviewFlow() = 0;
    virtual std::shared_ptr<FReviewOperation> LaunchReviewFlow(const FReviewInfo& Info) = 0;
};

} // namespace Tarsel
