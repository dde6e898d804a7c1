// The items of one owner: type -> UID -> Item, in the order types and UIDs were first added, with an
// event after every change. The store owns its items: Add stores a copy, Get returns the stored item
// itself (valid until that item is removed or the store is cleared or replaced).
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "framework/items/Item.h"
#include "framework/items/OrderedMap.h"

namespace Pelorin
{

class ItemStore
{
public:
    /// The items of one type, by UID.
    using TypeTable = Detail::OrderedMap<Item>;
    using Table = Detail::OrderedMap<TypeTable>;
    /// (the stored item after the change, the amount added (negative when removed), bInstant).
    /// bInstant is passed through untouched: it tells screens whether to show the change at once.
    using OnItemChanged = Engine::Event<const Item&, int, bool>;

    /// The items; none until the first add (a saved store without items reads "Data": null).
    std::optional<Table> Data;
    /// Raised after every successful add or remove. Not saved; copies of a store have no listeners.
    OnItemChanged EventOnItemChanged;

    void Clear();
    /// Adds a copy: a new type or UID is appended; an existing item's Amount grows by the copy's
    /// Amount and keeps its MaxAmount.
    void Add(const Item& ItemToAdd, bool bInstant);
    void Add(const Item* ItemToAdd, bool bInstant);
    void Add(const std::vector<Item>& Items, bool bInstant);

    /// The items of a type; nullptr for an empty or unstored type.
    const TypeTable* Get(std::string_view Type) const;
    Item* Get(std::string_view Type, std::string_view UID);
    const Item* Get(std::string_view Type, std::string_view UID) const;
    Item* Get(const Item* I) { return I ? Get(I->Type, I->UID) : nullptr; }

    /// True when the item is stored with at least `Amount`; false for an empty type or UID.
    bool Has(std::string_view Type, std::string_view UID, int Amount) const;
    bool Has(const Item* I) const { return I && Has(I->Type, I->UID, I->Amount); }

    /// Takes `Amount` away. On failure (empty type or UID, not stored, or not enough) the store is
    /// unchanged and Remained.Amount is what is missing; on success it is what is left. With
    /// bRemoveIfZero an item that reaches 0 is removed, and its type when that empties it.
    bool Remove(std::string_view Type, std::string_view UID, int Amount, Item& Remained, bool bInstant,
                bool bRemoveIfZero);
    /// The same with I's type, UID and amount; without an item: Remained none, false.
    bool Remove(const Item* I, std::optional<Item>& Remained, bool bInstant, bool bRemoveIfZero);
};

/// {"Data": {type: {uid: item, ...}, ...}} in first-added order, or {"Data": null}.
void to_json(Json& j, const ItemStore& s);
/// Throws RecordError for a record of another shape. Null types or items are skipped.
void from_json(const Json& j, ItemStore& s);

} // namespace Pelorin
