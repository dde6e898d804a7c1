/*
 * Checks the item classes from the bottom up: item arithmetic and JSON, the store that groups
 * items by type and UID, the priced item list, and the inventory that wraps a store with saving,
 * buying and loot boxes. Store changes travel outwards as events carrying the new amount, the
 * delta and an instant flag, which recorders compare as whole lists. The inventory reaches the
 * rest of the game through static hooks, replaced here by counters. Exact JSON text is compared
 * because saved records depend on key order.
 */
#include <vector>

#include "FrameworkTestSupport.h"
#include "framework/core/Json.h"
#include "framework/items/Inventory.h"
#include "framework/items/ItemStore.h"
#include "framework/items/ItemsSO.h"
#include "framework/persistence/Persistence.h"

namespace P = Pelorin;

namespace
{
// One reported change; the defaulted equality lets a test compare a whole history, order included,
// in one check.
struct Change
{
    std::string Type, UID;
    int AmountAfter, Delta;
    bool bInstant;
    bool operator==(const Change&) const = default;
};

/// Records every change an item event reports.
struct ChangeRecorder
{
    std::vector<Change> Changes;
    // Copies the values out at once, since the stored item goes on changing. The amount recorded
    // is the one after the change, as the event is raised once it has been applied.
    void On(const P::Item& i, int delta, bool instant) { Changes.push_back({i.Type, i.UID, i.Amount, delta, instant}); }
};

// Starts with 250 SOFT. The recorder is attached after that first add, so each test begins with an
// empty history.
class ItemStore : public PelorinTest::FrameworkTest
{
protected:
    P::ItemStore Store;
    ChangeRecorder Rec;
    void SetUp() override
    {
        FrameworkTest::SetUp();
        Store.Add(P::Item("Resource", "SOFT", 250), false);
        Store.EventOnItemChanged.Add(&Rec, &ChangeRecorder::On);
    }
};

// Saves counts calls to the save hook, BoxesAsked lists the boxes offered, and SlotToGive is the
// answer of the pretend loot-box controller, with -1 for no free slot.
class Inventory : public PelorinTest::FrameworkTest
{
protected:
    int Saves = 0;
    std::vector<std::string> BoxesAsked;
    int SlotToGive = 2;
    void SetUp() override
    {
        FrameworkTest::SetUp();
        P::Inventory::Hooks.SaveProfile = [this] { ++Saves; };
        P::Inventory::Hooks.AddLootBox = [this](const std::string& uid) {
            BoxesAsked.push_back(uid);
            return SlotToGive;
        };
    }
    void TearDown() override
    {
        // The hooks are static and hold a pointer to this fixture, so they must be cleared before
        // it is destroyed.
        P::Inventory::Hooks = {};
        FrameworkTest::TearDown();
    }
};

// The starting inventory as it is written: one skin, 250 SOFT and one of each of four powerups.
// The pieces join into a single line without spaces, and reordering them would break the text
// comparison.
const char* FreshInventoryJson =
    R"({"Data":{"Skin":{"1":{"Type":"Skin","UID":"1","Amount":1,"MaxAmount":0}},)"
    R"("Resource":{"SOFT":{"Type":"Resource","UID":"SOFT","Amount":250,"MaxAmount":0}},)"
    R"("Powerup":{"SpeedUp":{"Type":"Powerup","UID":"SpeedUp","Amount":1,"MaxAmount":0},)"
    R"("CameraFOVInc":{"Type":"Powerup","UID":"CameraFOVInc","Amount":1,"MaxAmount":0},)"
    R"("PickupRadiusInc":{"Type":"Powerup","UID":"PickupRadiusInc","Amount":1,"MaxAmount":0},)"
    R"("Invulnerability":{"Type":"Powerup","UID":"Invulnerability","Amount":1,"MaxAmount":0}}}})";
} // namespace

// ---- Item and ItemWithPrice ----

TEST(Item, ArithmeticTextAndJson)
{
    const P::Item a("Resource", "SOFT", 10, 3), b("Other", "X", 4, 1);
    // The left operand gives type and UID even when the right one differs; Amount and MaxAmount
    // are both combined: 10 + 4 = 14 and 3 + 1 = 4.
    EXPECT_EQ(a + b, P::Item("Resource", "SOFT", 14, 4));
    EXPECT_EQ(a - b, P::Item("Resource", "SOFT", 6, 2));
    EXPECT_EQ((P::Item("R", "S", INT_MAX) + P::Item("R", "S", 5)).Amount, INT_MAX) << "amounts saturate";
    EXPECT_EQ(a.ToString(), "Item: Resource/SOFT [10/3]");
    EXPECT_EQ(P::Item::CopyOf(nullptr), P::Item{});

    const P::ItemWithPrice p(P::Item("Skin", "7", 1), P::Item("Resource", "SOFT", 500));
    const P::ItemWithPrice sum = p + P::ItemWithPrice("x", "y", 2);
    // Only the data is added up, 1 + 2 = 3; the left side's price is kept, not multiplied or
    // merged.
    EXPECT_EQ(sum.Data, P::Item("Skin", "7", 3));
    EXPECT_EQ(sum.Cost, p.Cost);
    EXPECT_EQ(sum.ToString(), "Item: Skin/7 [3/0]");
    EXPECT_EQ(P::Json(p).dump(), R"({"Data":{"Type":"Skin","UID":"7","Amount":1,"MaxAmount":0},)"
                                 R"("Cost":{"Type":"Resource","UID":"SOFT","Amount":500,"MaxAmount":0}})");
    EXPECT_EQ(P::Json::parse(P::Json(p).dump()).get<P::ItemWithPrice>(), p);
    // No price is an empty optional, which is different from a price of 0.
    EXPECT_FALSE(P::ItemWithPrice("a", "b", 1).Cost.has_value());
}

// ---- ItemStore ----

TEST_F(ItemStore, AddingToAStoredItemRaisesOnceAndKeepsMaxAmount)
{
    Store.Add(P::Item("Resource", "SOFT", 50, 7), true);
    ASSERT_EQ(Store.Get("Resource")->Size(), 1u);
    // 250 + 50 = 300. The added item's MaxAmount of 7 is ignored, because the stored item keeps
    // its own.
    EXPECT_EQ(*Store.Get("Resource", "SOFT"), P::Item("Resource", "SOFT", 300, 0));
    EXPECT_EQ(Rec.Changes, (std::vector<Change>{{"Resource", "SOFT", 300, 50, true}}));
}

TEST_F(ItemStore, AddStoresACopyAndGetReturnsTheStoredItem)
{
    P::Item mine("Skin", "3", 1, 9);
    Store.Add(mine, false);
    // Changing the caller's item must not reach the store.
    mine.Amount = 99;
    P::Item* stored = Store.Get("Skin", "3");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->Amount, 1);
    EXPECT_EQ(stored->MaxAmount, 9);
    // Lookup by item uses type and UID alone, so the differing amount of 99 does not matter.
    EXPECT_EQ(Store.Get(&mine), stored);
    Store.Add(static_cast<const P::Item*>(nullptr), false);
    // The one change is the new skin; adding null raises nothing.
    EXPECT_EQ(Rec.Changes.size(), 1u);
}

// The cases share one store and run in order, each starting from the amount the previous one left.
// Asking 300 of 250 fails, takes nothing and reports the missing 50; asking 100 then succeeds and
// reports the 150 left. Only the return value tells a shortfall from a remainder.
TEST_F(ItemStore, RemoveReportsShortfallOrRemainder)
{
    struct Case
    {
        const char* Type;
        const char* UID;
        int Amount;
        bool Ok;
        int Remained;
        int StoredAfter;
    } cases[] = {
        {"Resource", "SOFT", 300, false, 50, 250},
        {"Resource", "SOFT", 100, true, 150, 150},
        {"Resource", "SOFT", 150, true, 0, 0},
        {"Resource", "SOFT", 1, false, 1, 0},
        {"Powerup", "SOFT", 5, false, 5, 0},
        {"Resource", "HARD", 5, false, 5, 0},
        {"", "SOFT", 5, false, 5, 0},
        {"Resource", "", 5, false, 5, 0},
    };
    for (const auto& c : cases)
    {
        P::Item remained;
        EXPECT_EQ(Store.Remove(c.Type, c.UID, c.Amount, remained, false, false), c.Ok) << c.Amount;
        // The reported item carries the requested type and UID even if they are empty or unknown;
        // the whole request then counts as missing.
        EXPECT_EQ(remained, P::Item(c.Type, c.UID, c.Remained, 0)) << c.Amount;
        EXPECT_EQ(Store.Get("Resource", "SOFT")->Amount, c.StoredAfter) << c.Amount;
    }
    // Failed removals raise no event, so eight requests leave two changes, with negative deltas.
    EXPECT_EQ(Rec.Changes, (std::vector<Change>{{"Resource", "SOFT", 150, -100, false},
                                                {"Resource", "SOFT", 0, -150, false}}));
    EXPECT_TRUE(Store.Has("Resource", "SOFT", 0)) << "an item at 0 stays";
    EXPECT_FALSE(Store.Has("Resource", "HARD", 0));
}

TEST_F(ItemStore, RemoveIfZeroDropsTheItemAndAnEmptiedType)
{
    Store.Add(P::Item("Resource", "HARD", 5), false);
    P::Item remained;
    // The final argument asks for items reaching 0 to be dropped. HARD keeps the Resource group
    // alive here; removing it next empties the group, which then goes as well.
    EXPECT_TRUE(Store.Remove("Resource", "SOFT", 250, remained, false, true));
    EXPECT_EQ(Store.Get("Resource", "SOFT"), nullptr);
    ASSERT_NE(Store.Get("Resource"), nullptr);
    EXPECT_TRUE(Store.Remove("Resource", "HARD", 5, remained, false, true));
    EXPECT_EQ(Store.Get("Resource"), nullptr);

    std::optional<P::Item> r = P::Item("x", "y", 1);
    EXPECT_FALSE(Store.Remove(static_cast<const P::Item*>(nullptr), r, false, false));
    // The previous content is cleared, so a caller cannot read a stale remainder after a failed
    // call.
    EXPECT_FALSE(r.has_value());
}

// Skin 2 is written before skin 1 because it was added first. GEM arrives after the skins but
// joins the Resource group, which keeps its earlier place.
TEST_F(ItemStore, JsonKeepsFirstAddedOrderAndSkipsNullEntries)
{
    Store.Add(P::Item("Skin", "2", 1), false);
    Store.Add(P::Item("Skin", "1", 1), false);
    Store.Add(P::Item("Resource", "GEM", 1), false);
    const std::string json = P::Json(Store).dump();
    EXPECT_EQ(json, R"({"Data":{"Resource":{"SOFT":{"Type":"Resource","UID":"SOFT","Amount":250,"MaxAmount":0},)"
                    R"("GEM":{"Type":"Resource","UID":"GEM","Amount":1,"MaxAmount":0}},)"
                    R"("Skin":{"2":{"Type":"Skin","UID":"2","Amount":1,"MaxAmount":0},)"
                    R"("1":{"Type":"Skin","UID":"1","Amount":1,"MaxAmount":0}}}})");
    EXPECT_EQ(P::Json(P::Json::parse(json).get<P::ItemStore>()).dump(), json);

    // A store that has held nothing writes null, not an empty object, and reads back as unset.
    EXPECT_EQ(P::Json(P::ItemStore{}).dump(), R"({"Data":null})");
    EXPECT_FALSE(P::Json::parse(R"({"Data":null})").get<P::ItemStore>().Data.has_value());
    const auto withNulls = P::Json::parse(R"({"Data":{"Skin":null,"Resource":{"SOFT":null,"GEM":)"
                                          R"({"Type":"Resource","UID":"GEM","Amount":2,"MaxAmount":0}}}})")
                               .get<P::ItemStore>();
    // Null groups and null items are skipped on reading, so later lookups never meet an empty
    // entry.
    EXPECT_EQ(withNulls.Get("Skin"), nullptr);
    EXPECT_EQ(withNulls.Get("Resource", "SOFT"), nullptr);
    EXPECT_TRUE(withNulls.Has("Resource", "GEM", 2));
}

// ---- ItemsSO ----

TEST(ItemsSO, LoadOverridesTypesAndIndexesByUid)
{
    // A plain test without the shared fixture, so it has to quiet and empty the log itself before
    // counting messages.
    Engine::Log::SetConsoleEnabled(false);
    Engine::Log::ClearCapture();
    auto so = P::Json::parse(R"({"WithCost":[
        {"Data":{"Type":"x","UID":"1","Amount":1,"MaxAmount":0},"Cost":{"Type":"Resource","UID":"SOFT","Amount":100,"MaxAmount":0}},
        {"Data":{"Type":"x","UID":"2","Amount":1,"MaxAmount":0},"Cost":null},
        {"Data":{"Type":"x","UID":"1","Amount":5,"MaxAmount":0},"Cost":null}],
        "OverrideItemsType":"Skin"})")
                  .get<P::ItemsSO>();
    ASSERT_NE(so.Get("1"), nullptr);
    // The override replaces the type x of each entry. For the repeated UID the first entry wins:
    // amount 1 and cost 100 stay, and the later one with amount 5 is only logged.
    EXPECT_EQ(so.Get("1")->Data, P::Item("Skin", "1", 1));
    EXPECT_EQ(so.Get("1")->Cost->Amount, 100);
    EXPECT_EQ(so.Get("2")->Data.Type, "Skin");
    EXPECT_EQ(so.Get("3"), nullptr);
    EXPECT_EQ(so.Get(""), nullptr);
    EXPECT_EQ(Engine::Log::CountExact("[ERROR] Duplicate item UID in list: 1"), 1u);

    Engine::Log::ClearCapture();
    P::ItemsSO empty;
    empty.OnLoaded();
    EXPECT_EQ(Engine::Log::CountExact("Empty item list!"), 1u);
}

// ---- Inventory ----

TEST_F(Inventory, FreshInventoryRecordIsExact)
{
    auto inv = P::Inventory::New();
    EXPECT_EQ(P::Persistence::ToJsonText(*inv->AllItems), FreshInventoryJson);
}

// Comparing with the fixed text shows that nothing is lost or reordered between saving and
// loading.
TEST_F(Inventory, SavedAndLoadedAgainYieldsTheSameItems)
{
    auto inv = P::Inventory::New();
    inv->Save();
    EXPECT_TRUE(Engine::Prefs::HasKey("Inventory_cr"));
    auto loaded = P::Inventory::Load();
    ASSERT_NE(loaded, nullptr);
    ASSERT_TRUE(loaded->AllItems.has_value());
    EXPECT_EQ(P::Persistence::ToJsonText(*loaded->AllItems), FreshInventoryJson);
}

// A missing record, unreadable text and a JSON null all give a null inventory, not an empty one,
// so callers must check the result.
TEST_F(Inventory, LoadYieldsNothingWithoutAReadableRecord)
{
    EXPECT_EQ(P::Inventory::Load(), nullptr);
    EXPECT_EQ(Logged("Found No Data"), 1u);
    Engine::Prefs::SetString("Inventory_cr", "@@@");
    EXPECT_EQ(P::Inventory::Load(), nullptr);
    Engine::Prefs::SetString("Inventory", "null");
    EXPECT_EQ(P::Inventory::Load(), nullptr) << "a record without a store";
}

// Validate repairs and reports at once: false means the skin was missing and has now been added
// and saved. The second call finds it, returns true and saves nothing.
TEST_F(Inventory, ValidateAddsTheDefaultSkinOnce)
{
    P::Inventory inv{P::ItemStore{}};
    EXPECT_FALSE(inv.Validate());
    EXPECT_TRUE(inv.HasItem("1", 1, "Skin"));
    EXPECT_EQ(Saves, 1);
    EXPECT_TRUE(inv.Validate());
    EXPECT_EQ(Saves, 1);
}

TEST_F(Inventory, LootBoxGoesToTheControllerNotTheStore)
{
    auto inv = P::Inventory::New();
    const std::string before = P::Persistence::ToJsonText(*inv->AllItems);
    P::Item box("LootBox", "CommonBox", 1);
    inv->Add(box, true);
    // MaxAmount carries the slot back to the caller, which is why the box is a named variable: the
    // inventory writes into it.
    EXPECT_EQ(box.MaxAmount, 2);
    EXPECT_EQ(BoxesAsked, std::vector<std::string>{"CommonBox"});
    EXPECT_EQ(P::Persistence::ToJsonText(*inv->AllItems), before);
    EXPECT_EQ(Saves, 1);

    SlotToGive = -1;
    P::Item full("LootBox", "CommonBox", 1);
    inv->Add(full, true);
    EXPECT_EQ(full.MaxAmount, -1);
    // The profile is saved even when no slot was free.
    EXPECT_EQ(Saves, 2);

    // Without a loot-box controller the box is not placed, and that is said.
    P::Inventory::Hooks.AddLootBox = nullptr;
    P::Item orphan("LootBox", "CommonBox", 1);
    inv->Add(orphan, true);
    EXPECT_EQ(orphan.MaxAmount, -1);
    EXPECT_EQ(Logged("[ERROR] No LootBoxController to place the box!"), 1u);
    EXPECT_EQ(Saves, 3);
}

TEST_F(Inventory, BuyingAndPaying)
{
    auto inv = P::Inventory::New();
    std::optional<P::Item> remained;

    EXPECT_FALSE(inv->BuyItem(P::ItemWithPrice("Skin", "5", 1), remained, false));
    // The remainder stays empty, since no payment was tried.
    EXPECT_FALSE(remained.has_value()) << "no price, no purchase";

    const P::ItemWithPrice dear(P::Item("Skin", "5", 1), P::Item("Resource", "SOFT", 300));
    EXPECT_FALSE(inv->BuyItem(dear, remained, false));
    // Here 50 is what is missing: 300 asked, 250 owned. Neither the skin nor the balance changes,
    // and nothing is saved.
    EXPECT_EQ(remained->Amount, 50);
    EXPECT_FALSE(inv->HasItem("5", 1, "Skin"));
    EXPECT_EQ(Saves, 0);

    const P::ItemWithPrice fair(P::Item("Skin", "5", 1), P::Item("Resource", "SOFT", 200));
    EXPECT_TRUE(inv->BuyItem(fair, remained, false));
    // Again 50, but now it is what is left of 250 after paying 200.
    EXPECT_EQ(remained->Amount, 50);
    EXPECT_TRUE(inv->HasItem("5", 1, "Skin"));
    EXPECT_EQ(Saves, 1);

    const P::Item fee("Resource", "SOFT", 50);
    EXPECT_TRUE(inv->PayItem(&fee, remained));
    EXPECT_EQ(remained->Amount, 0);
    // The balance of 0 no longer covers the fee of 50, yet the entry stays in the store, so asking
    // for 0 of it succeeds.
    EXPECT_FALSE(inv->HasItem(&fee));
    EXPECT_TRUE(inv->HasItem("SOFT", 0, "Resource"));
    EXPECT_EQ(Saves, 1) << "paying does not save";
    EXPECT_FALSE(inv->PayItem(nullptr, remained));
    EXPECT_FALSE(remained.has_value());
    const P::Item noUid("Resource", "", 0);
    // An item without a UID is never owned, even when the amount asked is 0.
    EXPECT_FALSE(inv->HasItem(&noUid));
}

// BeginPlay connects the inventory to its store's events and Dispose disconnects it; adds outside
// that span still change the store.
TEST_F(Inventory, ForwardsResourceAndPowerupChangesOnlyWhileStarted)
{
    auto inv = P::Inventory::New();
    ChangeRecorder res, pow;
    inv->EventOnResChange.Add(&res, &ChangeRecorder::On);
    inv->EventOnPowerUpChanged.Add(&pow, &ChangeRecorder::On);
    inv->Add(P::Item("Resource", "SOFT", 1), true);
    EXPECT_TRUE(res.Changes.empty()) << "not started yet";

    inv->BeginPlay();
    inv->Add(P::Item("Powerup", "SpeedUp", 2), true);
    inv->Add(P::Item("Skin", "9", 1), false);
    inv->Add(P::Item("Resource", "SOFT", 10), false);
    EXPECT_EQ(pow.Changes, (std::vector<Change>{{"Powerup", "SpeedUp", 3, 2, true}}));
    // 250 + 1 + 10 = 261: the add made before the start is part of the amount but was not
    // reported. The skin reaches neither recorder.
    EXPECT_EQ(res.Changes, (std::vector<Change>{{"Resource", "SOFT", 261, 10, false}}));

    inv->Dispose();
    inv->Add(P::Item("Resource", "SOFT", 10), false);
    EXPECT_EQ(res.Changes.size(), 1u);
}
