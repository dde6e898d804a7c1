// AnalyticsInfo: the advertisement request in progress; carries its placement to the analytics report.
#pragma once

#include <string>
#include <utility>

namespace Tarsel
{

struct AnalyticsInfo
{
    /// The placement name the caller gave ("revive", "inter", ...).
    std::string Placement;
    bool bIsRewarded = false;
    /// The answer of the reachability check; false until it is known.
    bool HasInternet = false;

    AnalyticsInfo() = default;
    AnalyticsInfo(std::string InPlacement, bool bInIsRewarded, bool bInHasInternet)
        : Placement(std::move(InPlacement)), bIsRewarded(bInIsRewarded), HasInternet(bInHasInternet)
    {
    }
};

} // namespace Tarsel
