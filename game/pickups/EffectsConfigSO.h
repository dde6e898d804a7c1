// The effect table: FEffect records by UID. Loaded once from "Config/EffectsConfig.json" by the
// configuration holder and shared read-only by every worm.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/core/Json.h"

namespace Tarsel
{

/// One configured effect.
struct FEffect
{
    /// Unique within the table; the key of Pawn::ApplyEffect.
    std::string UID;
    /// The implementation that runs it: "SPEED_MF", "PICKUP_RADIUS_MF", "CAM_FOV_MF" or "INVULNERABILITY".
    std::string ImplUID;
    /// Whether the running effect gets a Tick every second.
    bool bTicking = false;
    /// Lifetime in seconds; 0 or less acts once and is never listed or removed.
    float Duration = 0;
    /// A second application while one with the same UID runs extends that one.
    bool bUnique = false;
    /// Numeric parameters, per implementation.
    std::vector<float> FVals;
    /// Text parameters; no implementation reads them.
    std::vector<std::string> SVals;
};

/// The effect table. Fill Data and call OnLoaded (FromJson does both); Get then finds records by UID.
/// Ranges: at most MaxEffects records; Duration 0..MaxDuration seconds; at most MaxValues FVals and
/// SVals; the first FVal of a multiplying effect ("..._MF") MinFactor..MaxFactor, every other FVal
/// -MaxValue..MaxValue.
struct EffectsConfigSO
{
    static constexpr std::size_t MaxEffects = 256;
    static constexpr float MaxDuration = 3600;
    static constexpr std::size_t MaxValues = 16;
    static constexpr float MinFactor = 0.1f, MaxFactor = 10.0f;
    static constexpr float MaxValue = 1000;

    std::vector<FEffect> Data;

    /// The record of `UID`, or null for an empty UID or one not in the table. The pointer stays valid
    /// until Data changes.
    const FEffect* Get(std::string_view UID) const;
    /// Rebuilds the UID index: records with an empty UID are skipped; a UID already present logs
    /// "Duplicated effects UID! <UID>" and is skipped, so the first record wins.
    void OnLoaded();

private:
    std::unordered_map<std::string, std::size_t> Table;
};

/// Reads {"Data": [{"UID", "ImplUID", "bTicking", "Duration", "bUnique", "FVals", "SVals"}, ...]} and
/// calls OnLoaded. A record of the wrong shape or with a value out of range is skipped; the others are
/// kept. Problems go to `problems`, or without a list to the log as errors.
void FromJson(const Pelorin::Json& j, EffectsConfigSO& out, std::vector<std::string>* problems = nullptr);

} // namespace Tarsel
