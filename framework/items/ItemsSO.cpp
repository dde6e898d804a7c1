/*
 * Builds a UID index over a configured list of priced entries and answers lookups from it. Reading
 * the asset from JSON fills the list and the type override, then runs OnLoaded, which must run
 * again after WithCost is changed by hand.
 */
#include "framework/items/ItemsSO.h"

#include "engine/core/Log.h"

namespace Pelorin
{

void ItemsSO::OnLoaded()
{
    Table.clear();
    if (WithCost.empty())
    {
        Engine::Log::Error("Empty item list!", "ItemsSO");
        return;
    }
    for (std::size_t i = 0; i < WithCost.size(); ++i)
    {
        ItemWithPrice& e = WithCost[i];
        if (!OverrideItemsType.empty()) e.Data.Type = OverrideItemsType;
        // The index stores positions and emplace never overwrites: for UIDs A, B, A it holds A at
        // 0 and B at 1, and the third entry is only logged.
        if (!Table.emplace(e.Data.UID, i).second)
            Engine::Log::Error("[ERROR] Duplicate item UID in list: " + e.Data.UID, "ItemsSO");
    }
}

const ItemWithPrice* ItemsSO::Get(std::string_view UID) const
{
    if (UID.empty()) return nullptr;
    auto it = Table.find(UID);
    // The bounds check covers a list that has shrunk since it was indexed.
    return it == Table.end() || it->second >= WithCost.size() ? nullptr : &WithCost[it->second];
}

void to_json(Json& j, const ItemsSO& so)
{
    j = Json::object();
    j["WithCost"] = so.WithCost;
    j["OverrideItemsType"] = so.OverrideItemsType;
}

void from_json(const Json& j, ItemsSO& so)
{
    JsonRead::RequireObject(j, "ItemsSO");
    so.WithCost.clear();
    if (auto w = j.find("WithCost"); w != j.end() && !w->is_null())
    {
        if (!w->is_array()) throw RecordError("WithCost is not a list");
        for (const Json& e : *w) so.WithCost.push_back(e.get<ItemWithPrice>());
    }
    so.OverrideItemsType = JsonRead::String(j, "OverrideItemsType");
    // Must come last, as it needs both the entries and the override.
    so.OnLoaded();
}

} // namespace Pelorin
