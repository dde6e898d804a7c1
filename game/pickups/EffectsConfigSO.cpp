/*
 * Turns the JSON effect table into checked FEffect records and indexes them by UID. FromJson reads
 * each record by shape first, then checks its ranges, and keeps it only if both pass, so one bad
 * record does not cost the others. OnLoaded then builds the index, which holds positions in Data;
 * it must run again after Data changes, before Get is used.
 */
#include "game/pickups/EffectsConfigSO.h"

#include "engine/core/Log.h"
#include "engine/core/Ranges.h"

namespace Tarsel
{

const FEffect* EffectsConfigSO::Get(std::string_view UID) const
{
    if (UID.empty()) return nullptr;
    auto it = Table.find(std::string(UID));
    return it == Table.end() ? nullptr : &Data[it->second];
}

void EffectsConfigSO::OnLoaded()
{
    Table.clear();
    for (std::size_t i = 0; i < Data.size(); ++i)
    {
        const std::string& uid = Data[i].UID;
        if (uid.empty()) continue;
        // emplace leaves an existing entry alone: with the same UID at positions 0 and 3, the
        // index keeps 0, while record 3 stays in Data but cannot be reached through Get.
        if (!Table.emplace(uid, i).second) Engine::Log::Error("Duplicated effects UID! " + uid);
    }
}

namespace
{
bool Flag(const Pelorin::Json& e, const char* member)
{
    auto it = e.find(member);
    // An absent or null member means false; a value of another type, such as 1 or "true", rejects
    // the record.
    if (it == e.end() || it->is_null()) return false;
    if (!it->is_boolean()) throw Pelorin::RecordError(std::string(member) + " is not a boolean");
    return it->get<bool>();
}

// Reads an optional list, passing each element to `read`, which throws on a wrong type. One bad
// element therefore rejects the whole record rather than shortening the list and shifting later
// parameters.
template <typename T, typename Read>
std::vector<T> List(const Pelorin::Json& e, const char* member, Read read)
{
    std::vector<T> out;
    auto it = e.find(member);
    if (it == e.end() || it->is_null()) return out;
    if (!it->is_array()) throw Pelorin::RecordError(std::string(member) + " is not a list");
    for (const auto& v : *it)
        out.push_back(read(v));
    return out;
}

FEffect ReadEffect(const Pelorin::Json& e)
{
    using namespace Pelorin::JsonRead;
    RequireObject(e, "effect record");
    FEffect f;
    f.UID = String(e, "UID");
    f.ImplUID = String(e, "ImplUID");
    f.bTicking = Flag(e, "bTicking");
    f.Duration = Float(e, "Duration", 0.0f);
    f.bUnique = Flag(e, "bUnique");
    f.FVals = List<float>(e, "FVals",
                          [](const Pelorin::Json& v)
                          {
                              if (!v.is_number())
                                  throw Pelorin::RecordError("FVals holds a value that is not a number");
                              return v.get<float>();
                          });
    f.SVals = List<std::string>(e, "SVals",
                                [](const Pelorin::Json& v)
                                {
                                    if (!v.is_string())
                                        throw Pelorin::RecordError("SVals holds a value that is not a text");
                                    return v.get<std::string>();
                                });
    return f;
}
} // namespace

void FromJson(const Pelorin::Json& j, EffectsConfigSO& out, std::vector<std::string>* problems)
{
    std::vector<std::string> local;
    std::vector<std::string>& found = problems ? *problems : local;
    const std::size_t before = found.size();
    out.Data.clear();
    // Input that is not an object takes the same path as an object without the member.
    auto data = j.is_object() ? j.find("Data") : j.end();
    Engine::RangeCheck check("", found);
    if (data == j.end() || !data->is_array())
        check.Problem("the effect table has no \"Data\" list; no effect will work");
    else if (check.Count("Data", data->size(), 0, EffectsConfigSO::MaxEffects))
    {
        int index = 0;
        for (const auto& e : *data)
        {
            // Counted before anything can throw, so the number in a message is the record's
            // position in the input even after earlier ones were skipped.
            const int n = index++;
            const std::string at = "Data[" + std::to_string(n) + "]";
            try
            {
                FEffect f = ReadEffect(e);
                Engine::RangeCheck rec(at + " (" + f.UID + ")", found);
                f.Duration = rec.Float(e, "Duration", 0, EffectsConfigSO::MaxDuration, 0.0f);
                rec.Count("FVals", f.FVals.size(), 0, EffectsConfigSO::MaxValues);
                rec.Count("SVals", f.SVals.size(), 0, EffectsConfigSO::MaxValues);
                // Stops at MaxValues: a list of 20 is reported once for its length, and only its
                // first 16 values are checked.
                for (std::size_t v = 0; v < f.FVals.size() && v < EffectsConfigSO::MaxValues; ++v)
                {
                    // The first value of a multiplying effect scales speed, radius or view.
                    const bool factor = v == 0 && f.ImplUID.ends_with("_MF");
                    // The lower bound of 0.1 also keeps 0 out, since effects divide by this factor
                    // when removed. For SPEED_MF, {0.05} is out of range, while {2, -5} passes
                    // because the second value only has to lie within -1000..1000.
                    rec.Number("FVals[" + std::to_string(v) + "]", f.FVals[v],
                               factor ? EffectsConfigSO::MinFactor : -EffectsConfigSO::MaxValue,
                               factor ? EffectsConfigSO::MaxFactor : EffectsConfigSO::MaxValue);
                }
                if (rec.Ok()) out.Data.push_back(std::move(f));
            }
            catch (const Pelorin::RecordError& err)
            {
                check.Problem("Effect record " + std::to_string(n) + " skipped: " + err.what());
            }
        }
    }
    // Runs even when nothing was read, so that no index from an earlier load points into the
    // emptied Data.
    out.OnLoaded();
    if (!problems)
        for (std::size_t i = before; i < found.size(); ++i)
            Engine::Log::Error("[ERROR] " + found[i]);
}

} // namespace Tarsel
