// Fuzzes the inventory record and the priced-item lists: any JSON text is read into an item store
// (and an item list asset); what is read must survive changes and write out and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "framework/core/Json.h"
#include "framework/items/Inventory.h"
#include "framework/items/ItemsSO.h"
#include "framework/persistence/Persistence.h"

namespace P = Pelorin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool once = [] {
        Engine::Log::SetConsoleEnabled(false);
        return true;
    }();
    (void)once;
    const std::string text(reinterpret_cast<const char*>(data), size);
    Engine::Log::ClearCapture();

    auto j = P::JsonRead::Parse(text);
    if (!j) return 0;

    try
    {
        P::ItemStore store = j->get<P::ItemStore>();
        const std::string once_written = P::Persistence::ToJsonText(store);
        const P::ItemStore again = P::Json::parse(once_written).get<P::ItemStore>();
        if (P::Persistence::ToJsonText(again) != once_written) __builtin_trap();

        // Every stored item can be looked up, changed and removed.
        if (store.Data)
            for (auto& [type, items] : *store.Data)
                for (auto& [uid, item] : items)
                {
                    (void)store.Has(type, uid, item.Amount);
                    store.Add(P::Item(type, uid, item.Amount), false);
                    P::Item remained;
                    (void)store.Remove(type, uid, item.MaxAmount, remained, false, false);
                }
        P::Item remained;
        if (store.Data && !store.Data->Empty())
        {
            const auto& first = *store.Data->begin();
            if (!first.second.Empty())
                (void)store.Remove(first.first, first.second.begin()->first, 0, remained, false, true);
        }
        (void)P::Persistence::ToJsonText(store);
    }
    catch (const std::exception&)
    {
        // Records of another shape are refused; the callers turn that into their default.
    }

    try
    {
        P::ItemsSO so = j->get<P::ItemsSO>();
        for (const auto& e : so.WithCost) (void)so.Get(e.Data.UID);
    }
    catch (const std::exception&)
    {
    }

    // The whole load path of the player's inventory, as an older plain save.
    Engine::Prefs::ResetForTests();
    Engine::Prefs::SetString("Inventory", text);
    if (auto inv = P::Inventory::Load())
    {
        inv->BeginPlay();
        (void)inv->Validate();
        std::optional<P::Item> r;
        (void)inv->BuyItem(P::ItemWithPrice(P::Item("Skin", "2", 1), P::Item("Resource", "SOFT", 100)), r, true);
        inv->Save();
    }
    return 0;
}
