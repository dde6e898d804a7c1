/*
 * Wraps an item store with saving, buying and event forwarding, and reaches loot boxes and the
 * profile through hooks. An inventory comes from Load or New, and BeginPlay must run before store
 * changes reach its two events. Adding an item requests a profile save, but paying changes only
 * the store, so a caller of PayItem has to save.
 */
#include "framework/items/Inventory.h"

#include "engine/core/Log.h"
#include "framework/core/Constants.h"
#include "framework/persistence/Persistence.h"

namespace Pelorin
{

Inventory::GameHooks Inventory::Hooks;

std::unique_ptr<Inventory> Inventory::Load()
{
    // The fallback is an empty optional, so an absent record ends as nullptr and the caller
    // decides whether to start with New.
    auto store = Persistence::GetEncrypted<std::optional<ItemStore>>(RecordKey, std::nullopt);
    if (!store) return nullptr;
    return std::make_unique<Inventory>(std::move(store));
}

std::unique_ptr<Inventory> Inventory::New()
{
    auto inv = std::make_unique<Inventory>(ItemStore{});
    // Items go straight into the store rather than through Inventory::Add, so building the
    // starting set does not trigger a profile save for each one.
    ItemStore& s = *inv->AllItems;
    s.Add(Item("Skin", "1", 1), true);
    s.Add(Item("Resource", "SOFT", 250), true);
    s.Add(Item("Powerup", "SpeedUp", 1), true);
    s.Add(Item("Powerup", "CameraFOVInc", 1), true);
    s.Add(Item("Powerup", "PickupRadiusInc", 1), true);
    s.Add(Item("Powerup", "Invulnerability", 1), true);
    return inv;
}

void Inventory::BeginPlay()
{
    // The flag keeps a repeated call from subscribing a second time.
    if (!AllItems || bForwarding) return;
    AllItems->EventOnItemChanged.Add(this, &Inventory::AllItems_EventOnItemChanged);
    bForwarding = true;
}

void Inventory::Dispose()
{
    // The destructor calls this too, so that the store's event is not left with a handler on a
    // dying object. The flag makes a second call do nothing.
    if (!AllItems || !bForwarding) return;
    AllItems->EventOnItemChanged.Remove(this, &Inventory::AllItems_EventOnItemChanged);
    bForwarding = false;
}

void Inventory::Save()
{
    if (AllItems) Persistence::SaveEncrypted(RecordKey, *AllItems);
}

void Inventory::Add(Item& item, bool bInstant)
{
    // The slot index is written into the caller's item, which is why the parameter is a non-const
    // reference.
    if (item.Type == Constants::ItemTypes::LootBox)
    {
        if (Hooks.AddLootBox)
            item.MaxAmount = Hooks.AddLootBox(item.UID);
        else
        {
            Engine::Log::Error("[ERROR] No LootBoxController to place the box!", "Inventory");
            item.MaxAmount = -1;
        }
    }
    else if (AllItems)
    {
        AllItems->Add(item, bInstant);
    }
    // Reached on every path, even when a loot box was not placed. The vector overload calls this
    // function per element, so three items request three saves.
    if (Hooks.SaveProfile) Hooks.SaveProfile();
}

void Inventory::Add(std::vector<Item>& items, bool bInstant)
{
    for (Item& i : items) Add(i, bInstant);
}

bool Inventory::Validate()
{
    // The pointer is null when there is no store, hence the test before Empty. The result
    // describes the state before the repair, so false means a skin had to be requested.
    if (const auto* skins = GetByType(Constants::ItemTypes::Skin); skins && !skins->Empty()) return true;
    Item skin("Skin", "1", 1, 0);
    Add(skin, true);
    return false;
}

bool Inventory::HasItem(const Item* ItemToCheck) const
{
    // The item's own Amount serves as the quantity required.
    if (!ItemToCheck || ItemToCheck->UID.empty() || !AllItems) return false;
    return AllItems->Has(ItemToCheck->Type, ItemToCheck->UID, ItemToCheck->Amount);
}

bool Inventory::HasItem(std::string_view UID, int Amount, std::string_view Type) const
{
    return AllItems && AllItems->Has(Type, UID, Amount);
}

bool Inventory::BuyItem(const ItemWithPrice& Entry, std::optional<Item>& Remained, bool bInstant)
{
    Remained.reset();
    if (!Entry.Cost || !AllItems) return false;
    Item r;
    const bool paid = AllItems->Remove(Entry.Cost->Type, Entry.Cost->UID, Entry.Cost->Amount, r, true, false);
    // Set after every payment attempt, even a successful one, so callers must judge the outcome by
    // the return value and not by whether Remained holds an item.
    Remained = r;
    if (!paid) return false;
    // Add may write a slot index into its argument, so it gets a copy and the const entry stays
    // unchanged. This runs only once payment has succeeded.
    Item data = Entry.Data;
    Add(data, bInstant);
    return true;
}

bool Inventory::PayItem(const Item* ItemToPay, std::optional<Item>& Remained)
{
    if (!ItemToPay || !AllItems)
    {
        Remained.reset();
        return false;
    }
    return AllItems->Remove(ItemToPay, Remained, true, false);
}

Item* Inventory::GetUserItem(const Item* Proto)
{
    return Proto ? GetUserItem(Proto->Type, Proto->UID) : nullptr;
}

Item* Inventory::GetUserItem(std::string_view Type, std::string_view UID)
{
    return AllItems ? AllItems->Get(Type, UID) : nullptr;
}

const ItemStore::TypeTable* Inventory::GetByType(std::string_view Type) const
{
    return AllItems ? AllItems->Get(Type) : nullptr;
}

void Inventory::AllItems_EventOnItemChanged(const Item& Current, int Delta, bool bInstant)
{
    // Changes to other types, such as skins, raise neither event.
    if (Current.Type == Constants::ItemTypes::Resource)
        EventOnResChange.Raise(Current, Delta, bInstant);
    else if (Current.Type == Constants::ItemTypes::Powerup)
        EventOnPowerUpChanged.Raise(Current, Delta, bInstant);
}

} // namespace Pelorin
