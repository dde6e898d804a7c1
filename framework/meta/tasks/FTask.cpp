/*
 * Copies, checks, prints and serialises single tasks and the daily set that holds them. The set's
 * JSON functions hand each entry to the task functions, so one malformed task makes reading the
 * whole set throw. Reading and validity are separate steps: a record can parse without error and
 * still fail Valid(), for instance when its creation time is absent. Neither set conversion
 * touches RewardRoad.
 */
#include "framework/meta/tasks/FTask.h"

#include "framework/meta/progress/AProgress.h"

namespace Pelorin
{

FTask FTask::CopyOf(const FTask& Other)
{
    FTask t = Other;
    // Item::CopyOf takes a pointer, so an empty optional is passed as null instead of being
    // dereferenced, which would be undefined behaviour.
    t.Progress = Item::CopyOf(Other.Progress ? &*Other.Progress : nullptr);
    t.Reward = Item::CopyOf(Other.Reward ? &*Other.Reward : nullptr);
    return t;
}

bool FTask::Valid() const
{
    return !UID.empty() && Progress.has_value();
}

std::string ToString(FTask::EState State)
{
    switch (State)
    {
    case FTask::EState::DISABLED:
        return "DISABLED";
    case FTask::EState::NEW:
        return "NEW";
    case FTask::EState::IDLE:
        return "IDLE";
    case FTask::EState::COMPLETE:
        return "COMPLETE";
    case FTask::EState::REWARD_CLAIMED:
        return "REWARD_CLAIMED";
    }
    return std::to_string(static_cast<int>(State));
}

std::string ToString(FTask::EDifficulty Difficulty)
{
    switch (Difficulty)
    {
    case FTask::EDifficulty::EASY:
        return "EASY";
    case FTask::EDifficulty::MEDIUM:
        return "MEDIUM";
    case FTask::EDifficulty::HARD:
        return "HARD";
    case FTask::EDifficulty::VERY_HARD:
        return "VERY_HARD";
    }
    return std::to_string(static_cast<int>(Difficulty));
}

std::string FTask::ToString() const
{
    // The namespace qualifier is required: inside this member, a bare ToString finds the member
    // itself and hides the free overloads for the enums.
    return "Task #" + std::to_string(Index) + " " + UID + " (" + ImplUID + ") " + Pelorin::ToString(State) +
           " " + Pelorin::ToString(Difficulty) + " Progress: " + (Progress ? Progress->ToString() : "none") +
           " Reward: " + (Reward ? Reward->ToString() : "none");
}

void to_json(Json& j, const FTask& t)
{
    j = Json::object();
    j["Index"] = t.Index;
    j["UID"] = t.UID;
    j["ImplUID"] = t.ImplUID;
    // Enums are stored as numbers, so renumbering the enumerators would change the meaning of
    // records already saved.
    j["State"] = static_cast<int>(t.State);
    j["Difficulty"] = static_cast<int>(t.Difficulty);
    j["Progress"] = t.Progress ? Json(*t.Progress) : Json(nullptr);
    j["Reward"] = t.Reward ? Json(*t.Reward) : Json(nullptr);
}

void from_json(const Json& j, FTask& t)
{
    JsonRead::RequireObject(j, "task");
    // Resetting first keeps old values of a reused object from surviving where the JSON has no
    // key. A later throw leaves t partly filled.
    t = FTask{};
    t.Index = JsonRead::Int(j, "Index");
    t.UID = JsonRead::String(j, "UID");
    t.ImplUID = JsonRead::String(j, "ImplUID");
    const int state = JsonRead::Int(j, "State", static_cast<int>(FTask::EState::NEW));
    // The check comes before the cast, and its bound is the last enumerator's value: 4 is
    // REWARD_CLAIMED, 5 throws. A new state needs the bound raised too.
    if (state < 0 || state > 4) throw RecordError("task \"State\" must be 0 .. 4");
    t.State = static_cast<FTask::EState>(state);
    const int difficulty = JsonRead::Int(j, "Difficulty", 0);
    if (difficulty < 0 || difficulty > 3) throw RecordError("task \"Difficulty\" must be 0 .. 3");
    t.Difficulty = static_cast<FTask::EDifficulty>(difficulty);
    if (auto p = j.find("Progress"); p != j.end() && !p->is_null()) t.Progress = p->get<Item>();
    if (auto r = j.find("Reward"); r != j.end() && !r->is_null()) t.Reward = r->get<Item>();
}

FTask* FUserTasks::Get(int Index) const
{
    // Searches by the Index field, not by list position, and skips null entries. The pointer stays
    // owned by the set.
    for (const auto& t : Data)
        if (t && t->Index == Index) return t.get();
    return nullptr;
}

bool FUserTasks::ReplaceTask(int Index, std::shared_ptr<FTask> NewTask)
{
    for (auto& t : Data)
        if (t && t->Index == Index)
        {
            // Neither NewTask nor its Index is checked: given a different Index, a later
            // Get(Index) no longer finds it here.
            t = std::move(NewTask);
            return true;
        }
    return false;
}

bool FUserTasks::Valid() const
{
    if (Data.empty() || Created == Engine::DateTime::Zero()) return false;
    // The day must be compared in UTC: 01:00 local time at UTC+3 is still 22:00 of the previous
    // UTC day.
    const Engine::DateTime created =
        Created.Kind == Engine::DateTimeKind::Local ? Created.ToUniversalTime() : Created;
    if (created.Date() != Engine::Clock::UtcNow().Date()) return false;
    for (const auto& t : Data)
        if (!t || !t->Valid()) return false;
    return true;
}

void to_json(Json& j, const FUserTasks& t)
{
    j = Json::object();
    Json data = Json::array();
    // Missing tasks are written as null instead of being skipped, so the other entries keep their
    // list positions when read back.
    for (const auto& task : t.Data)
        data.push_back(task ? Json(*task) : Json(nullptr));
    j["Data"] = std::move(data);
    j["Created"] = t.Created;
}

void from_json(const Json& j, FUserTasks& t)
{
    JsonRead::RequireObject(j, "task set");
    t.Data.clear();
    if (auto d = j.find("Data"); d != j.end() && !d->is_null())
    {
        if (!d->is_array()) throw RecordError("task set \"Data\" must be a list");
        for (const Json& e : *d)
            t.Data.push_back(e.is_null() ? nullptr : std::make_shared<FTask>(e.get<FTask>()));
    }
    t.Created = Engine::DateTime::Zero();
    if (auto c = j.find("Created"); c != j.end() && !c->is_null())
    {
        // Parsed into a local first, so a failed parse leaves t.Created at zero, which Valid()
        // rejects.
        Engine::DateTime created;
        if (!c->is_string() || !Engine::FromJson(*c, created))
            throw RecordError("task set \"Created\" is no date-time");
        t.Created = created;
    }
}

} // namespace Pelorin
