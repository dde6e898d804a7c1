/*
 * Reads a ladder from JSON and answers lookups on it. Reading is tolerant: a bad entry is reported
 * and dropped while the rest is kept, and only a wrong overall shape rejects the asset. The kept
 * levels never fall in Required, and the level search depends on that order to stop at the first
 * requirement not met.
 */
#include "framework/meta/progress/ProgressConfigSO.h"

#include "framework/meta/ConfigAssetReader.h"

namespace Pelorin
{

const Item* ProgressConfigSO::GetReward(int LevelIndex) const
{
    if (LevelIndex < 0 || LevelIndex >= static_cast<int>(Levels.size())) return nullptr;
    const auto& r = Levels[static_cast<std::size_t>(LevelIndex)].Reward;
    return r ? &*r : nullptr;
}

// With requirements 0, 10 and 30, a progress of 15 passes the first two and stops at the third,
// giving level 1 with bounds 10 and 30. A progress of 30 gives level 2, and NextRequired keeps
// NoNextLevel. Levels with equal requirements are passed together, so the last of them is
// returned.
int ProgressConfigSO::GetLevel(int CurrentProgress, int& CurrentRequired, int& NextRequired) const
{
    CurrentRequired = 0;
    NextRequired = AProgress::NoNextLevel;
    if (Levels.empty()) return -1;
    int passed = -1;
    for (const AProgress::Level& l : Levels)
    {
        if (CurrentProgress < l.Required)
        {
            NextRequired = l.Required;
            break;
        }
        CurrentRequired = l.Required;
        ++passed;
    }
    return passed;
}

std::optional<std::pair<int, int>> ProgressConfigSO::GetExpValesForLevel(int Level) const
{
    // In a ladder of three levels, level 1 yields a pair, but level 2 yields none because index 3
    // does not exist.
    if (Level < 0 || Level + 1 >= static_cast<int>(Levels.size())) return std::nullopt;
    return std::pair{Levels[static_cast<std::size_t>(Level)].Required,
                     Levels[static_cast<std::size_t>(Level) + 1].Required};
}

bool ProgressConfigSO::FromJson(const Json& j, ProgressConfigSO& out, std::vector<std::string>& problems)
{
    // Starting from an empty ladder keeps values of an earlier read from surviving in fields that
    // this JSON lacks or gets wrong.
    out = ProgressConfigSO{};
    if (!j.is_object())
    {
        problems.push_back("a progress ladder must be a JSON object");
        return false;
    }
    try
    {
        out.Key = JsonRead::String(j, "Key");
    }
    catch (const std::exception&)
    {
        // A bad key or progress item is only reported; the ladder stays usable with that field
        // empty.
        problems.push_back("\"Key\" is not a text");
    }
    if (auto p = j.find("ProgressItem"); p != j.end() && !p->is_null())
    {
        try
        {
            out.ProgressItem = p->get<Item>();
        }
        catch (const std::exception&)
        {
            problems.push_back("\"ProgressItem\" is not an item");
        }
    }
    auto levels = j.find("Levels");
    if (levels == j.end() || !levels->is_array())
    {
        problems.push_back("\"Levels\" must be a list of levels");
        return false;
    }
    int index = 0;
    int previous = 0;
    for (const Json& e : *levels)
    {
        // The index counts entries of the JSON list, including dropped ones, so messages point at
        // the source position. If entry 1 is dropped, entry 2 becomes Levels[1].
        const std::string where = "level " + std::to_string(index++);
        AProgress::Level level;
        try
        {
            JsonRead::RequireObject(e, "level");
            // The fallback of -1 lies outside the accepted range, so an entry that receives it is
            // dropped by the range check below.
            level.Required = JsonRead::Int(e, "Required", -1);
            if (auto r = e.find("Reward"); r != e.end() && !r->is_null()) level.Reward = r->get<Item>();
        }
        catch (const std::exception&)
        {
            problems.push_back(where + " must be an object with an integer \"Required\" and an item or null "
                                       "\"Reward\"; left out");
            continue;
        }
        if (level.Required < 0 || level.Required >= AProgress::NoNextLevel)
        {
            problems.push_back(where + ": \"Required\" must be 0 .. 999999998; left out");
            continue;
        }
        // The comparison is with the last level kept, not the last entry read: from 0, 50, 20, 60
        // the 20 is dropped and 60 is still accepted after 50. Equal values pass.
        if (!out.Levels.empty() && level.Required < previous)
        {
            problems.push_back(where + ": \"Required\" is below the previous level's; left out");
            continue;
        }
        previous = level.Required;
        out.Levels.push_back(std::move(level));
    }
    return true;
}

std::shared_ptr<ProgressConfigSO> ProgressConfigSO::LoadAsset(std::string_view address)
{
    std::vector<std::string> problems;
    std::shared_ptr<ProgressConfigSO> result;
    if (auto j = Detail::ReadConfigAsset(address, problems))
    {
        auto so = std::make_shared<ProgressConfigSO>();
        if (FromJson(*j, *so, problems)) result = std::move(so);
    }
    // Problems are logged even when a ladder is returned, since dropped entries do not make the
    // read fail.
    Detail::LogConfigProblems(address, problems);
    return result;
}

} // namespace Pelorin
