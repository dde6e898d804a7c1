// A configuration asset listing priced items, looked up by the UID of what they grant.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/items/Item.h"
#include "framework/items/OrderedMap.h"

namespace Pelorin
{

class ItemsSO
{
public:
    std::vector<ItemWithPrice> WithCost;
    /// When not empty, every entry's Data.Type is set to this on load.
    std::string OverrideItemsType;

    /// The load step: applies OverrideItemsType and indexes the entries by Data.UID. An empty list
    /// logs "Empty item list!"; a UID listed twice keeps its first entry and logs an error.
    void OnLoaded();
    /// The entry granting `UID`; nullptr for an empty or unlisted UID. Valid until WithCost changes.
    const ItemWithPrice* Get(std::string_view UID) const;

private:
    std::unordered_map<std::string, std::size_t, Detail::TextHash, std::equal_to<>> Table;
};

void to_json(Json& j, const ItemsSO& so);
/// Reads "WithCost" and "OverrideItemsType" and runs the load step.
void from_json(const Json& j, ItemsSO& so);

} // namespace Pelorin
