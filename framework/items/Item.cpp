/*
 * Adds and subtracts priced entries, prints items as text, and converts both records to and from
 * JSON. The arithmetic saturates at the int limits through Detail, and a priced entry's JSON nests
 * the item conversion for its Data and Cost.
 */
#include "framework/items/Item.h"

namespace Pelorin
{

std::string Item::ToString() const
{
    return "Item: " + Type + "/" + UID + " [" + std::to_string(Amount) + "/" + std::to_string(MaxAmount) + "]";
}

ItemWithPrice ItemWithPrice::operator+(const ItemWithPrice& o) const
{
    // Copying the left entry first carries its Type, UID and Cost into the result; only the two
    // numbers change. INT_MAX plus 1 stays INT_MAX.
    ItemWithPrice r = *this;
    r.Data.Amount = Detail::SatAdd(r.Data.Amount, o.Data.Amount);
    r.Data.MaxAmount = Detail::SatAdd(r.Data.MaxAmount, o.Data.MaxAmount);
    return r;
}

ItemWithPrice ItemWithPrice::operator-(const ItemWithPrice& o) const
{
    ItemWithPrice r = *this;
    r.Data.Amount = Detail::SatSub(r.Data.Amount, o.Data.Amount);
    r.Data.MaxAmount = Detail::SatSub(r.Data.MaxAmount, o.Data.MaxAmount);
    return r;
}

void to_json(Json& j, const Item& i)
{
    j = Json::object();
    j["Type"] = i.Type;
    j["UID"] = i.UID;
    j["Amount"] = i.Amount;
    j["MaxAmount"] = i.MaxAmount;
}

void from_json(const Json& j, Item& i)
{
    JsonRead::RequireObject(j, "Item");
    i.Type = JsonRead::String(j, "Type");
    i.UID = JsonRead::String(j, "UID");
    i.Amount = JsonRead::Int(j, "Amount");
    i.MaxAmount = JsonRead::Int(j, "MaxAmount");
}

void to_json(Json& j, const ItemWithPrice& p)
{
    j = Json::object();
    j["Data"] = p.Data;
    j["Cost"] = p.Cost ? Json(*p.Cost) : Json(nullptr);
}

void from_json(const Json& j, ItemWithPrice& p)
{
    JsonRead::RequireObject(j, "ItemWithPrice");
    // Starts from a blank entry, so a missing or null Cost means free rather than leaving the cost
    // p held before.
    p = ItemWithPrice{};
    if (auto d = j.find("Data"); d != j.end() && !d->is_null()) p.Data = d->get<Item>();
    if (auto c = j.find("Cost"); c != j.end() && !c->is_null()) p.Cost = c->get<Item>();
}

} // namespace Pelorin
