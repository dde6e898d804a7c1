/*
 * Turns the tasks configuration into prototypes and draws player tasks from them. LoadAsset reads
 * the JSON, FromJson filters out bad entries and OnLoaded then builds a UID table and a list of
 * drawable prototypes, both holding positions in AllTasks. The generators pick a prototype through
 * these two and end in GenerateNewFromProto, which works on a copy and so leaves the prototype
 * unchanged. Because positions are stored, changing AllTasks without running OnLoaded again leaves
 * them stale.
 */
#include "framework/meta/tasks/TaskConfigSO.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "framework/meta/ConfigAssetReader.h"
#include "framework/meta/progress/ProgressConfigSO.h"

namespace Pelorin
{

void TaskConfigSO::OnLoaded()
{
    DataTable.clear();
    AvailableTasks.clear();
    bLoaded = true;
    if (AllTasks.empty())
    {
        Engine::Log::Error("Tasks config is empty!");
        return;
    }
    for (std::size_t i = 0; i < AllTasks.size(); ++i)
    {
        const FTask& t = AllTasks[i];
        // emplace keeps the first position for a UID, while the next line still lists the repeat.
        // Enabled prototypes A, B, A give the table A=0, B=1 and the drawable list 0, 1, 2, so A
        // comes up in two draws of three.
        if (!DataTable.emplace(t.UID, i).second) Engine::Log::Error("Duplicated Tasks! " + t.UID);
        if (t.State != FTask::EState::DISABLED) AvailableTasks.push_back(i);
    }
}

const FTask* TaskConfigSO::Get(std::string_view UID) const
{
    if (UID.empty() || !bLoaded) return nullptr;
    auto it = DataTable.find(UID);
    // Disabled prototypes are found here too; only random drawing leaves them out. The pointer
    // leads into AllTasks and is valid until that vector changes.
    return it == DataTable.end() ? nullptr : &AllTasks[it->second];
}

const FTask* TaskConfigSO::RandomPrototype() const
{
    // The empty test must come first, since there is no valid position to draw. Otherwise the
    // excluded upper end keeps the draw within 0 .. size - 1.
    if (AvailableTasks.empty()) return nullptr;
    return &AllTasks[AvailableTasks[static_cast<std::size_t>(
        Engine::Random::Range(0, static_cast<int>(AvailableTasks.size())))]];
}

std::shared_ptr<FTask> TaskConfigSO::GenerateNewFromProto(const FTask* Prototype,
                                                          FTask::EDifficulty Difficulty, int Index) const
{
    if (!Prototype)
    {
        Engine::Log::Error("Unable to generate task!");
        return nullptr;
    }
    const auto d = static_cast<std::size_t>(Difficulty);
    // A difficulty without an entry multiplies by zero, and the minimum applied below then makes
    // both target and reward 1.
    const Engine::Vec2 k = d < DifficultyMultipliers.size() ? DifficultyMultipliers[d] : Engine::Vec2{};
    auto task = std::make_shared<FTask>(FTask::CopyOf(*Prototype));
    // Both ranges must be drawn before the amounts are overwritten below. A range of 10 .. 20
    // yields 10 to 19, and 5 .. 5 yields 5.
    const int r = Engine::Random::Range(task->Progress->Amount, task->Progress->MaxAmount);
    const int s = Engine::Random::Range(task->Reward->Amount, task->Reward->MaxAmount);
    // With X = 1.5 and r = 11 the product 16.5 rounds to the even 16. At the limits FromJson
    // enforces, 1000000 x 1000 = 1000000000 still fits a 32-bit int.
    const int target = Engine::Mathf::RoundToInt(k.X * static_cast<float>(r));
    const int reward = Engine::Mathf::RoundToInt(k.Y * static_cast<float>(s));
    task->Progress->Amount = 0;
    // A target of 0 would already be met by the starting progress of 0, hence the minimum of 1.
    task->Progress->MaxAmount = std::max(target, 1);
    task->Reward->Amount = task->Reward->MaxAmount = std::max(reward, 1);
    task->State = FTask::EState::NEW;
    task->Difficulty = Difficulty;
    task->Index = Index;
    return task;
}

std::vector<std::shared_ptr<FTask>> TaskConfigSO::GenerateForNewUser() const
{
    std::vector<std::shared_ptr<FTask>> tasks;
    int p = 0;
    for (const std::string& uid : FirstTasksPack)
    {
        const FTask* proto = Get(uid);
        if (!proto) proto = RandomPrototype();
        if (proto) tasks.push_back(GenerateNewFromProto(proto, FTask::EDifficulty::EASY, p));
        // The position advances even when nothing was generated, so Index follows the pack entry
        // and not the size of the result.
        ++p;
    }
    return tasks;
}

std::vector<std::shared_ptr<FTask>> TaskConfigSO::GenerateNewTasks() const
{
    std::vector<std::shared_ptr<FTask>> tasks;
    if (TasksDifficultiesBlueprint.empty())
    {
        Engine::Log::Error("Unable to generate new tasks!");
        return tasks;
    }
    int p = 0;
    for (FTask::EDifficulty d : TasksDifficultiesBlueprint)
    {
        // Each draw is independent, so one set can hold the same prototype more than once.
        if (const FTask* proto = RandomPrototype()) tasks.push_back(GenerateNewFromProto(proto, d, p));
        ++p;
    }
    return tasks;
}

std::shared_ptr<FTask> TaskConfigSO::GenerateByDifficulty(std::string_view UID, FTask::EDifficulty Difficulty,
                                                          int Index) const
{
    const FTask* proto = Get(UID);
    // When no prototype can be found at all, null is passed on and GenerateNewFromProto logs the
    // error; the overload without a UID returns null silently.
    return GenerateNewFromProto(proto ? proto : RandomPrototype(), Difficulty, Index);
}

std::shared_ptr<FTask> TaskConfigSO::GenerateByDifficulty(FTask::EDifficulty Difficulty, int Index) const
{
    const FTask* proto = RandomPrototype();
    return proto ? GenerateNewFromProto(proto, Difficulty, Index) : nullptr;
}

namespace
{
/// An empty text when the range is sound, else what is wrong with it.
std::string RangeProblem(const std::optional<Item>& range, const char* member)
{
    if (!range) return std::string("has no \"") + member + "\" item";
    // Amount >= 0 together with MaxAmount >= Amount also rules out a negative MaxAmount. The upper
    // bound keeps the multiplied values in GenerateNewFromProto within int.
    if (range->Amount < 0 || range->MaxAmount < range->Amount || range->MaxAmount > TaskConfigSO::MaxRange)
        return std::string("\"") + member + "\" must give 0 <= Amount <= MaxAmount <= 1000000";
    return {};
}

bool ReadMultiplier(const Json& e, Engine::Vec2& out)
{
    if (!e.is_array() || e.size() != 2 || !e[0].is_number() || !e[1].is_number()) return false;
    // out is written before its limits are checked, so it may hold refused values when the result
    // is false; the caller pushes (0, 0) in that case.
    out = {e[0].get<float>(), e[1].get<float>()};
    auto ok = [](float v) { return std::isfinite(v) && v >= 0.0f && v <= TaskConfigSO::MaxMultiplier; };
    return ok(out.X) && ok(out.Y);
}
} // namespace

bool TaskConfigSO::FromJson(const Json& j, TaskConfigSO& out, std::vector<std::string>& problems)
{
    // Starts from a blank object, so nothing of an earlier load remains, and Get returns null if
    // the JSON is refused below.
    out = TaskConfigSO{};
    if (!j.is_object())
    {
        problems.push_back("the tasks configuration must be a JSON object");
        return false;
    }
    if (auto all = j.find("AllTasks"); all != j.end() && all->is_array())
    {
        int index = 0;
        for (const Json& e : *all)
        {
            // Counts every entry of the list, including those left out, so the number in a message
            // is the zero-based position in the asset and not in AllTasks.
            const std::string where = "task " + std::to_string(index++);
            FTask t;
            try
            {
                t = e.get<FTask>();
            }
            catch (const std::exception& ex)
            {
                problems.push_back(where + ": " + ex.what() + "; left out");
                continue;
            }
            // Checks run in the order UID, Progress, Reward and stop at the first failure, so a
            // prototype is reported once.
            std::string why =
                t.UID.empty() ? std::string("has no \"UID\"") : RangeProblem(t.Progress, "Progress");
            if (why.empty()) why = RangeProblem(t.Reward, "Reward");
            if (!why.empty())
            {
                problems.push_back(where + " " + why + "; left out");
                continue;
            }
            out.AllTasks.push_back(std::move(t));
        }
    }
    else if (all != j.end())
        problems.push_back("\"AllTasks\" must be a list of tasks");

    if (auto m = j.find("DifficultyMultipliers"); m != j.end() && m->is_array())
    {
        int index = 0;
        for (const Json& e : *m)
        {
            Engine::Vec2 v;
            if (ReadMultiplier(e, v))
                out.DifficultyMultipliers.push_back(v);
            else
            {
                // Later entries keep their difficulty, so a bad one counts as "no multiplier" (0, 0).
                out.DifficultyMultipliers.push_back({});
                problems.push_back("difficulty multiplier " + std::to_string(index) +
                                   " must be [x, y] with numbers 0 .. 1000");
            }
            ++index;
        }
    }
    if (auto b = j.find("TasksDifficultiesBlueprint"); b != j.end() && b->is_array())
        for (const Json& e : *b)
        {
            // A dropped entry moves the later ones up: [0, 7, 2] becomes EASY, HARD, and the HARD
            // task gets Index 1. The comparison uses long long so that a large number is not
            // narrowed to int before it is tested.
            if (e.is_number_integer() && e.get<long long>() >= 0 && e.get<long long>() <= 3)
                out.TasksDifficultiesBlueprint.push_back(static_cast<FTask::EDifficulty>(e.get<int>()));
            else
                problems.push_back(
                    "a \"TasksDifficultiesBlueprint\" entry is not a difficulty 0 .. 3; left out");
        }
    if (auto f = j.find("FirstTasksPack"); f != j.end() && f->is_array())
        for (const Json& e : *f)
        {
            // Only the type is checked here. A UID without a prototype is accepted and replaced by
            // a random one in GenerateForNewUser.
            if (e.is_string())
                out.FirstTasksPack.push_back(e.get<std::string>());
            else
                problems.push_back("a \"FirstTasksPack\" entry is not a text; left out");
        }
    const std::string road = Engine::JsonGet(j, "RewardRoadConfig", "");
    // A missing or unreadable ladder is reported but does not fail the load, so users of
    // RewardRoadConfig must expect null.
    if (road.empty())
        problems.push_back("\"RewardRoadConfig\" names no progress ladder");
    else if (!(out.RewardRoadConfig = ProgressConfigSO::LoadAsset(road)))
        problems.push_back("the reward road ladder \"" + road + "\" could not be read");
    // Has to follow the filling of AllTasks, because it records positions in that list.
    out.OnLoaded();
    return true;
}

std::shared_ptr<TaskConfigSO> TaskConfigSO::LoadAsset(std::string_view address)
{
    std::vector<std::string> problems;
    std::shared_ptr<TaskConfigSO> result;
    if (auto j = Detail::ReadConfigAsset(address, problems))
    {
        auto so = std::make_shared<TaskConfigSO>();
        if (FromJson(*j, *so, problems)) result = std::move(so);
    }
    // Problems are logged for successful loads as well, since entries may have been left out of a
    // usable configuration.
    Detail::LogConfigProblems(address, problems);
    return result;
}

} // namespace Pelorin
