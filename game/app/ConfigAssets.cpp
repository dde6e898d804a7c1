/*
 * Turns parsed JSON into the general and shop settings, checking ranges and collecting readable
 * problems instead of throwing for a bad item. Each reader first checks the outer shape, and
 * returns early with the existing list untouched if that is wrong. It then clears the list and
 * rebuilds it entry by entry, so one rejected entry does not cost the others.
 */
#include "game/app/ConfigAssets.h"

#include <algorithm>

#include "engine/core/Json.h"
#include "engine/core/Ranges.h"

namespace Tarsel
{

namespace
{
// Turns the exception that from_json throws for a malformed item into false, so the caller can
// report it and carry on.
bool ReadItem(const Pelorin::Json& j, Pelorin::Item& out)
{
    try
    {
        Pelorin::from_json(j, out);
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}
} // namespace

void FromJson(const Pelorin::Json& j, GeneralConfigSO& out, std::vector<std::string>& problems)
{
    if (!j.is_object())
    {
        problems.push_back("the general configuration is not a JSON object");
        return;
    }
    Engine::RangeCheck check("", problems);
    // The current value is passed as the fallback, so the struct's default of 2 stands when the
    // key is absent.
    out.SizeCoeff = check.Float(j, "SizeCoeff", GeneralConfigSO::MinSizeCoeff, GeneralConfigSO::MaxSizeCoeff,
                                out.SizeCoeff);
    if (auto it = j.find("PowerupPrice"); it != j.end())
    {
        if (!ReadItem(*it, out.PowerupPrice))
            problems.push_back("\"PowerupPrice\" is not an item");
        else
            check.Number("PowerupPrice.Amount", out.PowerupPrice.Amount, 0, GeneralConfigSO::MaxAmount, true);
    }
    auto it = j.find("AllTasks");
    // A missing list is not a problem: the tasks already in out stay.
    if (it == j.end()) return;
    if (!it->is_array())
    {
        check.Problem("\"AllTasks\" must be a list of tasks");
        return;
    }
    // The size is checked before the clear, so a list of 101 tasks is refused whole and the old
    // tasks remain.
    if (!check.Count("AllTasks", it->size(), 0, GeneralConfigSO::MaxTasks)) return;
    out.AllTasks.clear();
    int index = 0;
    for (const auto& e : *it)
    {
        // The index advances for every entry, rejected ones included, so messages give the
        // position in the JSON list.
        const std::string at = "AllTasks[" + std::to_string(index++) + "]";
        Task t;
        if (!e.is_object())
        {
            check.Problem("\"" + at + "\" is not a task object");
            continue;
        }
        // Each task gets its own check, so an earlier task's problems do not count against this
        // one.
        Engine::RangeCheck inner(at, problems);
        t.SecondsToLast = inner.Int(e, "SecondsToLast", 1, Task::MaxSeconds);
        t.ScoreToGain = inner.Int(e, "ScoreToGain", 0, Task::MaxScore, 0);
        if (auto r = e.find("Reward"); r == e.end() || !ReadItem(*r, t.Reward))
            inner.Problem("has no valid \"Reward\"");
        else
            inner.Number("Reward.Amount", t.Reward.Amount, 1, GeneralConfigSO::MaxAmount, true);
        // Kept tasks close up: if the second of three has SecondsToLast 0, the first and third are
        // stored at 0 and 1.
        if (inner.Ok()) out.AllTasks.push_back(std::move(t));
    }
}

void FromJson(const Pelorin::Json& j, ShopConfigSO& out, std::vector<std::string>& problems)
{
    // The object test comes before find, and is repeated below so that the iterator is examined
    // only for an object.
    auto it = j.is_object() ? j.find("ShopItems") : j.end();
    if (!j.is_object() || it == j.end() || !it->is_array())
    {
        problems.push_back("the shop configuration has no \"ShopItems\" list");
        return;
    }
    Engine::RangeCheck check("", problems);
    if (!check.Count("ShopItems", it->size(), 0, ShopConfigSO::MaxItems)) return;
    out.ShopItems.clear();
    int index = 0;
    for (const auto& e : *it)
    {
        ShopItemData d;
        d.UID = Engine::JsonGet(e, "UID", "");
        d.SKU = Engine::JsonGet(e, "SKU", "");
        const int rarity = Engine::JsonGet<int>(e, "Rarity", 0);
        // The range test must precede the cast to RARITY. The message advances the index itself
        // because continue skips the increment at the loop's end: a Rarity of 4 at position 2 is
        // reported as item 2, and the next entry is 3.
        if (rarity < 0 || rarity > 3)
        {
            problems.push_back("shop item " + std::to_string(index++) + " has \"Rarity\" " +
                               std::to_string(rarity) + " outside 0 .. 3; skipped");
            continue;
        }
        Engine::RangeCheck item("shop item " + std::to_string(index), problems);
        d.Rarity = static_cast<ShopItemData::RARITY>(rarity);
        bool ok = false;
        if (auto p = e.is_object() ? e.find("ItemWithPrice") : e.end(); p != e.end())
        {
            try
            {
                Pelorin::from_json(*p, d.ItemWithPrice);
                ok = true;
            }
            catch (const std::exception&)
            {
            }
        }
        if (ok)
        {
            item.Number("ItemWithPrice.Data.Amount", d.ItemWithPrice.Data.Amount, 0,
                        GeneralConfigSO::MaxAmount, true);
            // Cost is optional, so its amount is checked only when there is one.
            if (d.ItemWithPrice.Cost)
                item.Number("ItemWithPrice.Cost.Amount", d.ItemWithPrice.Cost->Amount, 0,
                            GeneralConfigSO::MaxAmount, true);
            out.ShopItems.push_back(std::move(d));
        }
        else
            problems.push_back("shop item " + std::to_string(index) +
                               " has no valid \"ItemWithPrice\"; skipped");
        ++index;
    }
}

} // namespace Tarsel
