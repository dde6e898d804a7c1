// Settings of the advertisement services: the mediation service's key and unit identifiers (build
// settings, never shown to the player) and the stand-in service's behaviour.
//
// Read from "Config/ads.json" in the content folder. The stand-in's mode may be overridden by the
// TARSEL_ADS_MODE environment variable and, above that, by the `--ads MODE` command-line option.
// A value outside its range, or of the wrong form, is reported as an error and replaced by its default.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Tarsel
{

/// How the stand-in service behaves.
enum class EAdStandInMode
{
    Fill,           ///< "fill": loads after LoadDelaySeconds, shows normally
    NoFill,         ///< "nofill": every load fails after LoadDelaySeconds ("no fill")
    SlowLoad,       ///< "slow": loads after SlowLoadDelaySeconds
    DisplayFailure, ///< "failshow": loads normally, every show fails to display
    NeverLoads      ///< "hang": a load never finishes
};

std::string_view ToString(EAdStandInMode Mode);
std::optional<EAdStandInMode> ParseAdStandInMode(std::string_view Text);

struct AdsSettings
{
    /// 86 letters, digits and underscores.
    std::string ServiceKey;
    /// 16 lowercase hexadecimal digits each.
    std::string InterstitialUnitId;
    std::string RewardedUnitId;
    /// A 3-character placeholder: no banner unit is set up.
    std::string BannerUnitId;

    EAdStandInMode Mode = EAdStandInMode::Fill;
    /// Seconds until a requested ad is loaded (fill) or fails (no fill); 0..30.
    float LoadDelaySeconds = 1.5f;
    /// Seconds until a requested ad is loaded in the slow mode; 0..600.
    float SlowLoadDelaySeconds = 20.0f;
    /// Real seconds a rewarded ad runs before the reward; 1..120.
    int RewardedSeconds = 15;
    /// Real seconds before an interstitial may be closed; 1..120.
    int InterstitialSeconds = 5;

    /// The settings in force (read on first use).
    static const AdsSettings& Get();
    /// Reads the file (the default one when empty), then the environment and the command line.
    static void Reload(const std::string& path = {});
    /// Replaces the settings in force (tests).
    static void Set(const AdsSettings& settings);
    /// Parses the file's text into `out` (defaults for what is missing); errors are logged with `origin`.
    static void ReadJson(std::string_view text, std::string_view origin, AdsSettings& out);
    /// Applies a mode given as text; an unknown one is logged and changes nothing.
    static void ApplyMode(std::string_view text, std::string_view origin, AdsSettings& out);
};

} // namespace Tarsel
