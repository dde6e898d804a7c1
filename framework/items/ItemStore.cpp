/*
 * Keeps one owner's items in nested ordered tables, type then UID, and tells listeners about each
 * successful add or remove. Every Add overload ends in the by-value-copy one, and the pointer form
 * of Remove forwards to the named one. Both change the stored amount first and raise the event
 * afterwards, so a listener sees the new state. Clearing and loading from JSON raise no event.
 */
#include "framework/items/ItemStore.h"

namespace Pelorin
{

void ItemStore::Clear()
{
    // Empties the table but keeps it present, so a cleared store saves as an empty object and not
    // as null.
    if (Data) Data->Clear();
}

void ItemStore::Add(const Item* ItemToAdd, bool bInstant)
{
    if (ItemToAdd) Add(*ItemToAdd, bInstant);
}

void ItemStore::Add(const Item& ItemToAdd, bool bInstant)
{
    if (!Data) Data.emplace();
    // The argument may be the stored item itself. With 5 stored, adding that same item makes it
    // 10, and the event must still report 5, which only a copy taken beforehand can give.
    Item copy = ItemToAdd;
    TypeTable* type = Data->Find(copy.Type);
    if (!type) type = &Data->Insert(copy.Type, TypeTable{});
    Item* stored = type->Find(copy.UID);
    // A new UID is stored whole, MaxAmount included; an existing one only gains Amount.
    if (!stored)
        stored = &type->Insert(copy.UID, copy);
    else
        stored->Amount = Detail::SatAdd(stored->Amount, copy.Amount);
    if (EventOnItemChanged.HasListeners()) EventOnItemChanged.Raise(*stored, copy.Amount, bInstant);
}

void ItemStore::Add(const std::vector<Item>& Items, bool bInstant)
{
    for (const Item& i : Items) Add(i, bInstant);
}

const ItemStore::TypeTable* ItemStore::Get(std::string_view Type) const
{
    if (Type.empty() || !Data) return nullptr;
    return Data->Find(Type);
}

const Item* ItemStore::Get(std::string_view Type, std::string_view UID) const
{
    if (UID.empty()) return nullptr;
    const TypeTable* t = Get(Type);
    return t ? t->Find(UID) : nullptr;
}

Item* ItemStore::Get(std::string_view Type, std::string_view UID)
{
    // Casting const away is valid here because this overload runs on a non-const store, so the
    // item found is not const either.
    return const_cast<Item*>(static_cast<const ItemStore*>(this)->Get(Type, UID));
}

bool ItemStore::Has(std::string_view Type, std::string_view UID, int Amount) const
{
    const Item* i = Get(Type, UID);
    // An Amount of 0 still requires the item to be stored.
    return i && i->Amount >= Amount;
}

bool ItemStore::Remove(std::string_view Type, std::string_view UID, int Amount, Item& Remained, bool bInstant,
                       bool bRemoveIfZero)
{
    // Filled in before the lookup, so an item that is not stored reports the full Amount as
    // missing.
    Remained = Item(std::string(Type), std::string(UID), Amount, 0);
    Item* stored = Get(Type, UID);
    if (!stored) return false;
    if (stored->Amount < Amount)
    {
        // With 3 stored and 5 requested, Remained.Amount is 2 and the store keeps its 3.
        Remained.Amount = Detail::SatSub(Amount, stored->Amount);
        return false;
    }
    stored->Amount = Detail::SatSub(stored->Amount, Amount);
    Remained.Amount = stored->Amount;
    // Raised before any erase, because the listener receives a reference to the stored item.
    // SatSub gives the negative amount without overflow, even for INT_MIN.
    if (EventOnItemChanged.HasListeners()) EventOnItemChanged.Raise(*stored, Detail::SatSub(0, Amount), bInstant);
    // Tests the amount noted before the event, since stored may no longer exist once listeners
    // have run.
    if (bRemoveIfZero && Remained.Amount == 0)
    {
        // Look the item up again: a listener may have changed the store meanwhile.
        if (TypeTable* t = Data->Find(Type))
        {
            t->Erase(UID);
            if (t->Empty()) Data->Erase(Type);
        }
    }
    return true;
}

bool ItemStore::Remove(const Item* I, std::optional<Item>& Remained, bool bInstant, bool bRemoveIfZero)
{
    if (!I)
    {
        Remained.reset();
        return false;
    }
    Item r;
    const bool ok = Remove(I->Type, I->UID, I->Amount, r, bInstant, bRemoveIfZero);
    Remained = std::move(r);
    return ok;
}

void to_json(Json& j, const ItemStore& s)
{
    j = Json::object();
    if (!s.Data)
    {
        j["Data"] = nullptr;
        return;
    }
    Json data = Json::object();
    for (const auto& [type, items] : *s.Data)
    {
        Json t = Json::object();
        for (const auto& [uid, item] : items) t[uid] = item;
        data[type] = std::move(t);
    }
    j["Data"] = std::move(data);
}

void from_json(const Json& j, ItemStore& s)
{
    JsonRead::RequireObject(j, "Item store");
    // Drops the old items first, so a record with missing or null Data leaves the store without a
    // table.
    s.Data.reset();
    auto d = j.find("Data");
    if (d == j.end() || d->is_null()) return;
    JsonRead::RequireObject(*d, "Item store data");
    s.Data.emplace();
    for (const auto& [type, items] : d->items())
    {
        if (items.is_null()) continue;
        JsonRead::RequireObject(items, "Item type table");
        ItemStore::TypeTable& t = s.Data->Insert(type, {});
        for (const auto& [uid, item] : items.items())
        {
            if (item.is_null()) continue;
            // The key is the JSON member name, not the UID inside the item; a later lookup goes by
            // that key.
            t.Insert(uid, item.get<Item>());
        }
    }
}

} // namespace Pelorin
