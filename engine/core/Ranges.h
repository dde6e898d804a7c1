// Range checks for numbers read from outside (configuration, content, scripts): one place that reads
// a member, checks it against the range the game can live with, and words the problem the same way
// everywhere, naming the file, the field and the range:
//
//     Config/PlaygroundConfig.json: "TarselAmount" is 5000; it must be a whole number in 1..64
//
// Usage: one RangeCheck per file, problems collected into the caller's list (which the caller logs and
// acts on; a configuration with problems does not start a match):
//
//     Engine::RangeCheck check("Config/GeneralConfig.json", problems);
//     cfg.SizeCoeff = check.Float(j, "SizeCoeff", 1, 5, cfg.SizeCoeff);
//     cfg.Count = check.Int(j, "Count", 1, 100);              // required: missing is a problem
//     check.Number("Data[2].Duration", d, 0, 3600);           // a value already read
//
// A member of the wrong type, a non-finite number and a value outside the range are problems; the
// reader then returns the default (or the nearest end of the range when no default is given), so the
// caller always gets a value it can live with. Never throws.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Json.h"

namespace Engine
{

class RangeCheck
{
public:
    /// `file` names the source in every message (empty: the caller adds it); problems are appended to
    /// `problems`.
    RangeCheck(std::string file, std::vector<std::string>& problems)
        : File(std::move(file)), Problems(problems)
    {
    }

    /// The integer member `field` of `object`, in lo..hi. Missing or null: `def`, or a problem when
    /// there is no default.
    int Int(const Json& object, std::string_view field, int lo, int hi,
            std::optional<int> def = std::nullopt);
    /// A finite number member in lo..hi, as Int.
    float Float(const Json& object, std::string_view field, float lo, float hi,
                std::optional<float> def = std::nullopt);
    /// Checks a value already read; false (and a problem) when it is not finite or outside lo..hi.
    bool Number(std::string_view field, double value, double lo, double hi, bool bWhole = false);
    /// Checks the length of a list; false (and a problem) outside lo..hi entries.
    bool Count(std::string_view field, std::size_t size, std::size_t lo, std::size_t hi);
    /// Adds a problem of this file in its own words ("<file>: <text>").
    void Problem(const std::string& text);

    /// No problem was added through this check.
    bool Ok() const { return Added == 0; }
    const std::string& FileName() const { return File; }

private:
    std::string File;
    std::vector<std::string>& Problems;
    int Added = 0;
};

/// The range of a number as the messages word it: "1..64", "0.1..10".
std::string RangeText(double lo, double hi);

} // namespace Engine
