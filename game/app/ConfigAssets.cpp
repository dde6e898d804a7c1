#include "game/app/ConfigAssets.h"

#include <algorithm>

#include "engine/core/Json.h"

namespace Tarsel
{

namespace
{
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
    out.SizeCoeff = Engine::JsonGet<float>(j, "SizeCoeff", out.SizeCoeff);
    if (auto it = j.find("PowerupPrice"); it != j.end() && !ReadItem(*it, out.PowerupPrice))
        problems.push_back("\"PowerupPrice\" is not an item");
    if (auto it = j.find("AllTasks"); it != j.end() && it->is_array())
    {
        out.AllTasks.clear();
        int index = 0;
        for (const auto& e : *it)
        {
            Task t;
            t.SecondsToLast = Engine::JsonGet<int>(e, "SecondsToLast", 0);
            t.ScoreToGain = Engine::JsonGet<int>(e, "ScoreToGain", 0);
            if (auto r = e.find("Reward"); !e.is_object() || r == e.end() || !ReadItem(*r, t.Reward))
                problems.push_back("task " + std::to_string(index) + " has no valid \"Reward\"; skipped");
            else
                out.AllTasks.push_back(std::move(t));
            ++index;
        }
    }
}

void FromJson(const Pelorin::Json& j, ShopConfigSO& out, std::vector<std::string>& problems)
{
    auto it = j.is_object() ? j.find("ShopItems") : j.end();
    if (!j.is_object() || it == j.end() || !it->is_array())
    {
        problems.push_back("the shop configuration has no \"ShopItems\" list");
        return;
    }
    out.ShopItems.clear();
    int index = 0;
    for (const auto& e : *it)
    {
        ShopItemData d;
        d.UID = Engine::JsonGet(e, "UID", "");
        d.SKU = Engine::JsonGet(e, "SKU", "");
        const int rarity = Engine::JsonGet<int>(e, "Rarity", 0);
        if (rarity < 0 || rarity > 3)
        {
            problems.push_back("shop item " + std::to_string(index++) + " has \"Rarity\" " +
                               std::to_string(rarity) + " outside 0 .. 3; skipped");
            continue;
        }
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
            out.ShopItems.push_back(std::move(d));
        else
            problems.push_back("shop item " + std::to_string(index) +
                               " has no valid \"ItemWithPrice\"; skipped");
        ++index;
    }
}

} // namespace Tarsel
