/*
 * Turns the match configuration's JSON into a PlaygroundConfigSO and gathers the problems found on
 * the way. FromJson reads the members one after another and does not stop at the first bad one, so
 * one run can report several faults. ReadRange handles the two score ranges, and both share a
 * RangeCheck that writes to the caller's list and decides the final result.
 */
#include "game/match/PlaygroundConfigSO.h"

#include "engine/core/Json.h"
#include "engine/core/Ranges.h"

namespace Tarsel
{

namespace
{
// Accepts an object or a two-element list, so [20, 50] means X 20 and Y 50. When the entry is
// missing or has another shape, out is left untouched.
bool ReadRange(const Pelorin::Json& j, const char* name, IntRange& out, Engine::RangeCheck& check)
{
    auto it = j.find(name);
    if (it == j.end())
    {
        check.Problem(std::string("\"") + name + "\" is missing");
        return false;
    }
    const std::string x = std::string(name) + ".X", y = std::string(name) + ".Y";
    constexpr int Max = PlaygroundConfigSO::MaxStartScore;
    if (it->is_object())
    {
        out.X = check.Int(*it, "X", 0, Max);
        out.Y = check.Int(*it, "Y", 0, Max);
    }
    else if (it->is_array() && it->size() == 2)
    {
        const Pelorin::Json pair = {{"X", (*it)[0]}, {"Y", (*it)[1]}};
        out.X = check.Int(pair, "X", 0, Max);
        // The list was wrapped as an object so that both forms pass the same limits.
        out.Y = check.Int(pair, "Y", 0, Max);
    }
    else
    {
        check.Problem(std::string("\"") + name + "\" must be {\"X\":int,\"Y\":int}");
        return false;
    }
    if (out.Y < out.X)
    {
        check.Problem("\"" + y + "\" is " + std::to_string(out.Y) + "; it must not be below \"" + x + "\" (" +
                      std::to_string(out.X) + ")");
        // A reversed range is reported and also closed up: X 10 with Y 4 becomes 10 and 10, so Y
        // is never left below X. Equal ends are accepted.
        out.Y = out.X;
        return false;
    }
    return true;
}
} // namespace

bool FromJson(const Pelorin::Json& j, PlaygroundConfigSO& out, std::vector<std::string>& problems)
{
    if (!j.is_object())
    {
        problems.push_back("the match configuration is not a JSON object");
        return false;
    }
    Engine::RangeCheck check("", problems);
    // This list is optional: its absence is not a problem. Entries that are not strings are
    // skipped, and a list that fails the count check leaves the old names in place.
    if (auto it = j.find("AvailableBGs"); it != j.end())
    {
        if (!it->is_array())
            check.Problem("\"AvailableBGs\" must be a list of background names");
        else if (check.Count("AvailableBGs", it->size(), 0, PlaygroundConfigSO::MaxBackgrounds))
        {
            out.AvailableBGs.clear();
            for (const auto& e : *it)
                if (e.is_string()) out.AvailableBGs.push_back(e.get<std::string>());
        }
    }
    out.TarselAmount = check.Int(j, "TarselAmount", 1, PlaygroundConfigSO::MaxWorms);
    out.InitialTarselLength = check.Int(j, "InitialTarselLength", 1, PlaygroundConfigSO::MaxInitialLength);
    // The return value can be ignored because ReadRange has already noted its failure in check.
    ReadRange(j, "InitialRoomScoreRange", out.InitialRoomScoreRange, check);
    ReadRange(j, "NewAITarselScoreRange", out.NewAITarselScoreRange, check);
    if (auto it = j.find("TarselConfig"); it == j.end())
        check.Problem("\"TarselConfig\" (the growth curves) is missing");
    else
        FromJson(*it, out.TarselConfig, check, "TarselConfig.");
    return check.Ok();
}

} // namespace Tarsel
