// The player's items: saved enciphered under "Inventory", the starting inventory, buying and paying,
// loot boxes routed to the loot-box controller, and changes of resources and boosts forwarded to
// the screens. Owned by the player's profile.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/items/ItemStore.h"

namespace Pelorin
{

class Inventory
{
public:
    /// Services of later layers that the inventory calls. The game fills them in at start-up; an
    /// unset hook means that service does not exist (as when there is no application root).
    struct GameHooks
    {
        /// Places a loot box of the UID in a slot; returns the slot index, or -1 when it is not placed.
        std::function<int(const std::string& uid)> AddLootBox;
        /// Saves the whole profile (the profile record and this inventory).
        std::function<void()> SaveProfile;
    };
    static GameHooks Hooks;

    static constexpr std::string_view RecordKey = "Inventory";

    /// The player's items; none only for an inventory read from a record without a store.
    std::optional<ItemStore> AllItems;
    ItemStore::OnItemChanged EventOnResChange;      ///< changes of items of type "Resource"
    ItemStore::OnItemChanged EventOnPowerUpChanged; ///< changes of items of type "Powerup"

    Inventory() = default;
    explicit Inventory(std::optional<ItemStore> items) : AllItems(std::move(items)) {}
    ~Inventory() { Dispose(); }
    Inventory(const Inventory&) = delete;
    Inventory& operator=(const Inventory&) = delete;

    /// The inventory saved under "Inventory", or nullptr when no record could be read.
    static std::unique_ptr<Inventory> Load();
    /// The starting inventory: skin "1", 250 SOFT and one of each of the four boosts.
    static std::unique_ptr<Inventory> New();

    /// Starts forwarding store changes to EventOnResChange / EventOnPowerUpChanged.
    void BeginPlay();
    /// Stops forwarding.
    void Dispose();
    /// Saves the store enciphered under "Inventory".
    void Save();

    /// A "LootBox" item goes to the loot-box controller (its MaxAmount becomes the slot index, or -1)
    /// instead of the store; any other item is added. Then the whole profile is saved.
    void Add(Item& item, bool bInstant);
    void Add(Item&& item, bool bInstant) { Add(item, bInstant); }
    void Add(std::vector<Item>& items, bool bInstant);
    /// True when at least one skin is owned; otherwise adds skin "1" (which saves) and returns false.
    bool Validate();

    bool HasItem(const Item* ItemToCheck) const;
    /// Note the argument order: UID, amount, type.
    bool HasItem(std::string_view UID, int Amount, std::string_view Type) const;
    /// Pays the cost and adds the item (which saves). An entry without a cost cannot be bought:
    /// Remained none, false. When the cost cannot be paid, Remained holds the shortfall.
    bool BuyItem(const ItemWithPrice& Entry, std::optional<Item>& Remained, bool bInstant);
    /// Removes the item's amount (bInstant, items left at 0 stay). Does not save by itself.
    bool PayItem(const Item* ItemToPay, std::optional<Item>& Remained);

    Item* GetUserItem(const Item* Proto);
    Item* GetUserItem(std::string_view Type, std::string_view UID);
    const ItemStore::TypeTable* GetByType(std::string_view Type) const;

private:
    void AllItems_EventOnItemChanged(const Item& Current, int Delta, bool bInstant);
    bool bForwarding = false;
};

} // namespace Pelorin
