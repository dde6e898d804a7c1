// Item: the one record for everything owned, priced, rewarded or configured; ItemWithPrice: what is
// obtained and what it costs.
#pragma once

#include <climits>
#include <optional>
#include <string>

#include "framework/core/Json.h"

namespace Pelorin
{

namespace Detail
{
/// Amounts saturate at the ends of the int range instead of wrapping.
inline int ClampToInt(long long v) { return v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : int(v)); }
inline int SatAdd(int a, int b) { return ClampToInt((long long)a + b); }
inline int SatSub(int a, int b) { return ClampToInt((long long)a - b); }
} // namespace Detail

struct Item
{
    std::string Type; ///< category: "Resource", "Powerup", "Skin", "LootBox", "ADSFREE"...
    std::string UID;  ///< identifier within the type: "SOFT", "SpeedUp", "1"...
    int Amount = 0;
    /// A second number owned by the item's user (range end, target, duration...); 0 in the player's
    /// store, and never a cap on Amount.
    int MaxAmount = 0;

    Item() = default;
    Item(std::string type, std::string uid, int amount, int maxAmount = 0)
        : Type(std::move(type)), UID(std::move(uid)), Amount(amount), MaxAmount(maxAmount)
    {
    }
    /// A copy of `other`, or an empty item when there is none.
    static Item CopyOf(const Item* other) { return other ? *other : Item{}; }

    /// Type and UID of the left item; both numbers added / subtracted.
    Item operator+(const Item& o) const
    {
        return {Type, UID, Detail::SatAdd(Amount, o.Amount), Detail::SatAdd(MaxAmount, o.MaxAmount)};
    }
    Item operator-(const Item& o) const
    {
        return {Type, UID, Detail::SatSub(Amount, o.Amount), Detail::SatSub(MaxAmount, o.MaxAmount)};
    }
    bool operator==(const Item&) const = default;

    /// "Item: Type/UID [Amount/MaxAmount]".
    std::string ToString() const;
};

struct ItemWithPrice
{
    Item Data;                ///< what is obtained
    std::optional<Item> Cost; ///< what is paid; none for a free entry

    ItemWithPrice() = default;
    /// `Data` = {type, uid, amount, 0}, no cost.
    ItemWithPrice(std::string type, std::string uid, int amount) : Data(std::move(type), std::move(uid), amount) {}
    ItemWithPrice(Item data, std::optional<Item> cost) : Data(std::move(data)), Cost(std::move(cost)) {}

    /// A copy of this entry whose Data numbers are changed by those of `o.Data`; the cost stays this one's.
    ItemWithPrice operator+(const ItemWithPrice& o) const;
    ItemWithPrice operator-(const ItemWithPrice& o) const;
    bool operator==(const ItemWithPrice&) const = default;

    /// The text form of `Data`.
    std::string ToString() const { return Data.ToString(); }
};

/// Members "Type", "UID", "Amount", "MaxAmount" in that order.
void to_json(Json& j, const Item& i);
/// Throws RecordError for a value that is not an item object.
void from_json(const Json& j, Item& i);
/// Members "Data" and "Cost" (null without a cost).
void to_json(Json& j, const ItemWithPrice& p);
void from_json(const Json& j, ItemWithPrice& p);

} // namespace Pelorin
