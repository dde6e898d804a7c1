/*
 * Checks the tag-keyed object pool from the outside, through its static calls and the helpers that
 * give objects back. A typical test makes inactive templates, passes pool descriptions to
 * MakePool, takes objects with Get, returns them with PoolDestroy, and then compares pointers,
 * slot statistics and captured log messages. The static calls reach one current manager, so a pool
 * has to be built before Stats or a successful Get, and a second build within a test follows an
 * explicit Destroy. Simulated time moves when a test steps the world, which is what the lifetime
 * and reuse tests depend on.
 */
#include <set>

#include "FrameworkTestSupport.h"
#include "engine/components/Rendering.h"
#include "framework/pool/PoolExtensionMethods.h"
#include "framework/pool/TheObjectPool.h"

namespace P = Pelorin;
using Engine::GameObject;
using Engine::Ref;
using P::PoolExtensionMethods::PoolDestroy;
using Pool = P::TheObjectPool;
using Policy = P::TheObjectPool::ResizePolicy;

namespace
{
/// Counts the pool's hand-out and take-back calls on its object.
class PoolRecorder : public Engine::ComponentT<PoolRecorder>, public P::IPoolObject
{
public:
    // The two counters tell a fresh object from a recycled one: an object taken, reclaimed and
    // taken again shows Begins 2 and Ends 1.
    int Begins = 0, Ends = 0;
    void PoolBeginPlay() override { ++Begins; }
    void PoolEndPlay() override { ++Ends; }
};

// Fixture that shares its name with the pool class, which is why the tests refer to that class
// through the alias Pool.
class TheObjectPool : public PelorinTest::WorldTest
{
protected:
    /// An inactive template object with a PoolObject (and a recorder).
    static GameObject* Template(const char* name, bool pooled = true)
    {
        // The name matters to the tests: pooled copies keep it, and Add and RuntimeAdd use it as
        // the tag. Passing false for pooled leaves out the PoolObject, which makes a template the
        // pool must refuse.
        GameObject* t = GameObject::Create(name);
        if (pooled) t->AddComponent<P::PoolObject>();
        t->AddComponent<PoolRecorder>();
        t->SetActive(false);
        return t;
    }
    static void MakeCamera()
    {
        GameObject* cam = GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->AddComponent<Engine::Camera>();
    }
    /// The manager built as a scene would build it: descriptions first, then creation.
    static Pool* MakePool(std::vector<Pool::Pool> pools, bool withCamera = true)
    {
        // The camera has to exist before the manager is created, because a missing camera is
        // already reported while the manager is being built.
        if (withCamera) MakeCamera();
        // The scope stays open until the function returns, so Pools is filled before the manager
        // initialises. Without it the manager would start with an empty list, and descriptions
        // added after that point are not built.
        Engine::CreationScope scope;
        Pool* p = GameObject::Create("Pools")->AddComponent<Pool>();
        p->Pools = std::move(pools);
        return p;
    }
    // Passes null through, so a failed Get gives a null PoolObject here instead of a call on a
    // null object.
    static P::PoolObject* PO(GameObject* g) { return g ? g->GetComponent<P::PoolObject>() : nullptr; }
    static Pool::PoolStats Stats(const char* tag)
    {
        Pool::PoolStats s;
        // A missing pool is a non-fatal failure: the tag is printed and default statistics are
        // returned, so the caller's own comparisons still run.
        EXPECT_TRUE(Pool::I().GetStats(tag, s)) << tag;
        return s;
    }
};
} // namespace

TEST_F(TheObjectPool, BuildsInactiveObjectsUnderAContainerNamedWithTheTag)
{
    Pool* pool = MakePool({{.Tag = "Pickup_Food", .Templates = {Template("Food")}, .Size = 3}});
    Engine::Transform* container = pool->Engine::Component::GetTransform().Find("Pickup_Food");
    ASSERT_NE(container, nullptr);
    ASSERT_EQ(container->ChildCount(), 3);
    for (int i = 0; i < 3; ++i)
    {
        // Children are created in slot order, so the child index and the PoolID must agree: 0, 1
        // and 2 for a size of 3.
        GameObject& g = container->GetChild(i)->GetGameObject();
        EXPECT_EQ(g.GetName(), "Food");
        EXPECT_FALSE(g.ActiveSelf());
        EXPECT_EQ(PO(&g)->PoolID, i);
        EXPECT_EQ(PO(&g)->PoolTag, "Pickup_Food");
    }
    EXPECT_EQ(Stats("Pickup_Food").Available, 3);
    EXPECT_EQ(Pool::Get("Pickup_Food", false)->GetName(), "Food");
    EXPECT_TRUE(Engine::Log::Captured().empty());
}

TEST_F(TheObjectPool, LimitPoolRunsDryQuietlyAndHandsOutTheReturnedObjectNext)
{
    MakePool({{.Tag = "L", .Templates = {Template("T")}, .Size = 3, .Resize = Policy::LIMIT}});
    GameObject* a = Pool::Get("L", false);
    GameObject* b = Pool::Get("L", false);
    GameObject* c = Pool::Get("L", false);
    ASSERT_TRUE(a && b && c);
    EXPECT_TRUE(a->ActiveSelf());
    // A set drops duplicates, so a size of 3 proves that no object was handed out twice.
    EXPECT_EQ(std::set<GameObject*>({a, b, c}).size(), 3u);
    EXPECT_EQ(Pool::Get("L", false), nullptr);
    EXPECT_TRUE(Engine::Log::Captured().empty());

    // With all three objects out, b becomes the one object waiting, so the next request must
    // return exactly that pointer.
    PoolDestroy(b);
    EXPECT_FALSE(b->ActiveSelf());
    EXPECT_EQ(Pool::Get("L", false), b);
}

TEST_F(TheObjectPool, GrowPoolAddsOneObjectPerExhaustedRequest)
{
    // Size 2 gives PoolIDs 0 and 1. The third request finds nothing waiting and adds PoolID 2 (3
    // slots), and the fourth adds PoolID 3 (4 slots), so growth is by one and not by doubling.
    MakePool({{.Tag = "G", .Templates = {Template("T")}, .Size = 2, .Resize = Policy::GROW}});
    Pool::Get("G", false);
    Pool::Get("G", false);
    GameObject* third = Pool::Get("G", false);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(PO(third)->PoolID, 2);
    EXPECT_EQ(Stats("G").Slots, 3);
    EXPECT_EQ(PO(Pool::Get("G", false))->PoolID, 3);
    EXPECT_EQ(Stats("G").Slots, 4);
    EXPECT_EQ(Stats("G").InUse, 4);
    PoolDestroy(third);
    EXPECT_EQ(Pool::Get("G", false), third) << "a returned object is used before growing";
    EXPECT_EQ(Stats("G").Slots, 4);
}

TEST_F(TheObjectPool, ReusePoolTakesBackTheMostRecentlyEnabledObject)
{
    MakePool({{.Tag = "R", .Templates = {Template("T")}, .Size = 2, .Resize = Policy::REUSE}});
    // Time is advanced before and between the two requests so that their activation times differ.
    // With equal times, "most recent" would not be defined and the ASSERT_LT below would fail.
    StepSeconds(1.0);
    GameObject* early = Pool::Get("R", false);
    StepSeconds(1.0);
    GameObject* late = Pool::Get("R", false);
    ASSERT_LT(PO(early)->ActivationTime, PO(late)->ActivationTime);

    // Both slots are taken, so this request ends the use of late and starts it again: Ends goes
    // from 0 to 1 and Begins from 1 to 2. The older object stays active and InUse remains 2.
    GameObject* again = Pool::Get("R", true);
    EXPECT_EQ(again, late);
    EXPECT_TRUE(late->ActiveSelf());
    EXPECT_EQ(late->GetComponent<PoolRecorder>()->Ends, 1);
    EXPECT_EQ(late->GetComponent<PoolRecorder>()->Begins, 2);
    EXPECT_TRUE(early->ActiveSelf());
    EXPECT_EQ(Stats("R").InUse, 2);
}

TEST_F(TheObjectPool, TemplatesAreUsedInRotation)
{
    // With two templates, slot i is made from template i modulo 2, so five slots give A, B, A, B,
    // A. The same list also shows that waiting objects are handed out in the order they were
    // built.
    MakePool({{.Tag = "AB", .Templates = {Template("A"), Template("B")}, .Size = 5}});
    std::vector<std::pair<std::string, int>> made;
    for (int i = 0; i < 5; ++i)
    {
        GameObject* g = Pool::Get("AB", false);
        made.emplace_back(g->GetName(), PO(g)->PoolID);
    }
    EXPECT_EQ(made, (std::vector<std::pair<std::string, int>>{{"A", 0}, {"B", 1}, {"A", 2}, {"B", 3}, {"A", 4}}));
}

TEST_F(TheObjectPool, GivingBackTwiceEnqueuesOnceAndKeepsTheLocalPlace)
{
    MakePool({{.Tag = "P", .Templates = {Template("T")}, .Size = 2}});
    GameObject* g = Pool::Get("P", Engine::Vec3(3, 4, 0), Engine::Quat::FromZ(90), true);
    PoolRecorder* rec = g->GetComponent<PoolRecorder>();
    EXPECT_EQ(rec->Begins, 1);
    EXPECT_EQ(g->GetTransform().Position(), Engine::Vec3(3, 4, 0));

    GameObject* holder = GameObject::Create("Holder");
    holder->GetTransform().SetPosition({100, 0, 0});
    // Passing false keeps the local values rather than the world position. With the holder at x =
    // 100, local (1, 2, 0) lies at world (101, 2, 0), so the check after the return can tell which
    // of the two was kept.
    g->GetTransform().SetParent(&holder->GetTransform(), false);
    g->GetTransform().SetLocalPosition({1, 2, 0});

    PoolDestroy(g);
    // The second return must change nothing. One of the two objects was still waiting, so
    // Available goes from 1 to 2; queueing the same object again would make it 3 and let two
    // callers share it.
    PoolDestroy(g);
    EXPECT_EQ(rec->Ends, 1);
    EXPECT_EQ(Stats("P").Available, 2);
    EXPECT_EQ(Stats("P").Count, 2);
    EXPECT_EQ(g->GetTransform().Parent()->GetGameObject().GetName(), "P");
    EXPECT_EQ(g->GetTransform().LocalPosition(), Engine::Vec3(1, 2, 0));
    EXPECT_TRUE(Engine::Log::Captured().empty());
}

TEST_F(TheObjectPool, FirstDescriptionOfATagWinsAndBadOnesAreRefused)
{
    // Four cases in one list: a tag, the same tag again with another size, a template without a
    // PoolObject, and a size of zero. Dup keeps 1 slot made from First, not 4 from Second.
    MakePool({{.Tag = "Dup", .Templates = {Template("First")}, .Size = 1},
              {.Tag = "Dup", .Templates = {Template("Second")}, .Size = 4},
              {.Tag = "NoPoolObject", .Templates = {Template("Plain", false)}, .Size = 2},
              {.Tag = "Empty", .Templates = {Template("T")}, .Size = 0, .Resize = Policy::GROW}});
    EXPECT_EQ(Stats("Dup").Slots, 1);
    EXPECT_EQ(Pool::Get("Dup", false)->GetName(), "First");
    EXPECT_EQ(Engine::Log::CountContaining("[ERROR] Missing PoolObject component! Pool(Tag: NoPoolObject"), 1u);

    // Clearing the capture drops the messages from building, so the final count of 1 covers just
    // the three requests below: the refused tag logs once, while the empty pool and the empty tag
    // log nothing.
    Engine::Log::ClearCapture();
    EXPECT_EQ(Pool::Get("NoPoolObject", false), nullptr);
    EXPECT_EQ(Logged("Pools [ERROR] Unable to Find Pool with TAG: NoPoolObject"), 1u);
    EXPECT_EQ(Pool::Get("Empty", false), nullptr) << "an empty pool hands out nothing, whatever its policy";
    EXPECT_EQ(Pool::Get("", false), nullptr);
    EXPECT_EQ(Engine::Log::Captured().size(), 1u) << "an empty tag is silent";
}

TEST_F(TheObjectPool, RotatedTemplateWithoutPoolObjectLeavesNoStrayObject)
{
    // Rotation makes Good, Bad, Good, Bad. The two Bad copies are refused, leaving 2 available,
    // but they still count towards Count until the frame ends, so it reads 4 before Step and 2
    // after.
    MakePool({{.Tag = "Mixed", .Templates = {Template("Good"), Template("Bad", false)}, .Size = 4}});
    EXPECT_EQ(Stats("Mixed").Available, 2);
    EXPECT_EQ(Stats("Mixed").Count, 4) << "until the end of the frame";
    Step();
    EXPECT_EQ(Stats("Mixed").Count, 2);
    EXPECT_EQ(Engine::GameObject::Find("Bad"), nullptr);
}

TEST_F(TheObjectPool, MissingCameraIsReportedAndOffScreenEffectsAreNotPlayed)
{
    MakePool({{.Tag = "FX", .Templates = {Template("T")}, .Size = 1}}, false);
    EXPECT_EQ(Logged("Unable to find main Camera on the scene!"), 1u);
    EXPECT_EQ(Pool::PlayVFX("FX", {0, 0, 0}, Engine::Quat::Identity()), nullptr);

    // The first manager is removed and the log cleared, so the empty-log check further down speaks
    // for the build with a camera alone.
    Pool::Destroy(true);
    Engine::Log::ClearCapture();
    MakePool({{.Tag = "FX", .Templates = {Template("T")}, .Size = 1}});
    EXPECT_TRUE(Engine::Log::Captured().empty());
    // The position is far outside the camera's view. The visibility check must come before an
    // object is taken, otherwise the pool's single slot would be used up by an effect nobody sees.
    EXPECT_EQ(Pool::PlayVFX("FX", {1000, 0, 0}, Engine::Quat::Identity()), nullptr);
    EXPECT_EQ(Stats("FX").Available, 1) << "nothing taken for an unseen effect";
    GameObject* fx = Pool::PlayVFX("FX", {1, 1, 0}, Engine::Quat::Identity());
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->GetTransform().Position(), Engine::Vec3(1, 1, 0));
}

TEST_F(TheObjectPool, LifetimeGivesTheObjectBackAndEveryHandOutGetsTheFullTime)
{
    GameObject* tpl = Template("Timed");
    // Lifetime is set on the template before the pool is built, so the copies carry it. The object
    // is still active after 1.9 s and is back in the pool at 2.1 s.
    PO(tpl)->Lifetime = 2.0f;
    MakePool({{.Tag = "Timed", .Templates = {tpl}, .Size = 1}});

    GameObject* g = Pool::Get("Timed", false);
    StepSeconds(1.9);
    EXPECT_TRUE(g->ActiveSelf());
    StepSeconds(0.2);
    EXPECT_FALSE(g->ActiveSelf());
    EXPECT_EQ(Stats("Timed").Available, 1);

    EXPECT_EQ(Pool::Get("Timed", false), g);
    StepSeconds(1.0);
    // This return comes 1.0 s into a 2.0 s lifetime. If the old countdown survived it, it would
    // end the next hand-out after 1.0 s, so being active at 1.9 s shows that the countdown started
    // afresh.
    PoolDestroy(g); // given back early, after half its time
    EXPECT_EQ(Pool::Get("Timed", false), g);
    StepSeconds(1.9);
    EXPECT_TRUE(g->ActiveSelf()) << "a new hand-out runs the whole lifetime again";
    StepSeconds(0.2);
    EXPECT_FALSE(g->ActiveSelf());
}

TEST_F(TheObjectPool, PoolSetActiveGoesThroughTheSlot)
{
    MakePool({{.Tag = "S", .Templates = {Template("T")}, .Size = 1}});
    GameObject* g = Pool::Get("S", false);
    P::PoolExtensionMethods::PoolSetActive(g, false);
    EXPECT_FALSE(g->ActiveSelf());
    P::PoolExtensionMethods::PoolSetActive(g, true);
    EXPECT_TRUE(g->ActiveSelf());
    PoolDestroy(g);
    // Once returned, the object must not be switched on through this helper, or it would be active
    // while the pool could still hand it to someone else.
    P::PoolExtensionMethods::PoolSetActive(g, true);
    EXPECT_FALSE(g->ActiveSelf()) << "a waiting object is not in a slot";

    // An object without a PoolObject has no slot to look up and is switched directly; null is
    // reported in the log and otherwise ignored.
    GameObject* plain = GameObject::Create("Plain");
    P::PoolExtensionMethods::PoolSetActive(plain, false);
    EXPECT_FALSE(plain->ActiveSelf());
    P::PoolExtensionMethods::PoolSetActive(nullptr, false);
    EXPECT_EQ(Logged("[ERROR] Custom Destroy on Destroed Game Object"), 1u);
}

TEST_F(TheObjectPool, PoolDestroyOfPlainAndDestroyedObjects)
{
    MakePool({});
    Ref<GameObject> plain(GameObject::Create("Plain"));
    PoolDestroy(plain);
    // Destruction of a plain object takes effect by the end of the frame, so the Ref turns false
    // after Step. The second PoolDestroy then receives an empty reference and must log instead of
    // failing.
    Step();
    EXPECT_FALSE(plain);
    PoolDestroy(plain);
    EXPECT_EQ(Logged("[ERROR] Custom Destroy on Destroed Game Object null"), 1u);
    EXPECT_EQ(P::PoolExtensionMethods::PoolInstantiate(nullptr, "Nope", {}, Engine::Quat::Identity()), nullptr);
}

TEST_F(TheObjectPool, MessagesWithoutAManagerOrForForeignObjects)
{
    GameObject* stray = Template("Stray");
    // The tag is written by hand to imitate an object whose pool cannot be found. The same object
    // then meets three failures in turn: no manager, an unknown tag, and a known tag with a slot
    // number outside the pool.
    PO(stray)->PoolTag = "Unknown";
    PoolDestroy(stray);
    EXPECT_EQ(Logged("[ERROR] Trying to Put Back object to Pool -> But there is no TheObjectPool exists."), 1u);
    EXPECT_EQ(Pool::Get("Anything", false), nullptr);
    EXPECT_FALSE(Pool::Exist()) << "static calls never make a manager";

    MakePool({{.Tag = "K", .Templates = {Template("T")}, .Size = 1}});
    Engine::Log::ClearCapture();
    PoolDestroy(stray);
    EXPECT_EQ(Logged("Pools [ERROR] Unable to Find Pool with TAG: Unknown"), 1u);
    PO(stray)->PoolTag = "K";
    // Tag K exists but has a single slot, so the valid PoolID is 0 and 7 must be rejected before
    // it is used as an index.
    PO(stray)->PoolID = 7;
    PoolDestroy(stray);
    EXPECT_EQ(Logged("[ERROR] ObjectsInUse Capacity is nit proper! PoolID: 7 Capacity: 1"), 1u);
    Pool::PutBack(nullptr);
    EXPECT_EQ(Logged("[ERROR] Trying to return NULL Object to the pool!"), 1u);
}

TEST_F(TheObjectPool, AddBuildsOnlyAtInitialisationAndRuntimeAddAtOnce)
{
    Pool* pool = MakePool({});
    GameObject* late = Template("Late");
    // The manager is already initialised, so Add records the description without building
    // anything, and Get finds no pool. The second Add has the same tag, taken from the template's
    // name, and is dropped: one entry of size 2 remains.
    pool->Add(late, 2, Policy::LIMIT);
    pool->Add(late, 5, Policy::GROW);
    ASSERT_EQ(pool->Pools.size(), 1u);
    EXPECT_EQ(pool->Pools[0].Size, 2);
    EXPECT_EQ(Pool::Get("Late", false), nullptr);

    // RuntimeAdd builds the pool immediately and leaves the description list alone, so Pools still
    // holds one entry.
    pool->RuntimeAdd(Template("Now"), 2, Policy::GROW);
    EXPECT_NE(Pool::Get("Now", false), nullptr);
    EXPECT_EQ(pool->Pools.size(), 1u);
}

TEST_F(TheObjectPool, SceneObjectsAndMaterialsByNameAndIndex)
{
    MakeCamera();
    GameObject* one = nullptr;
    {
        // The inner block closes the scope before the lookups, so the manager initialises with its
        // scene objects and materials already assigned. The pointer one is declared outside so
        // that it can still be compared afterwards.
        Engine::CreationScope scope;
        Pool* pool = GameObject::Create("Pools")->AddComponent<Pool>();
        one = GameObject::Create("Spot");
        pool->SceneObjects = {one, GameObject::Create("Spot"), GameObject::Create("Other")};
        pool->Materials = {{.Name = "Glow"}};
    }

    EXPECT_EQ(Pool::GetSceneObject("Spot"), one) << "the first of a name wins";
    EXPECT_EQ(Pool::GetSceneObject("Other")->GetName(), "Other");
    EXPECT_EQ(Pool::GetSceneObject("None"), nullptr);
    EXPECT_EQ(Pool::GetSceneObject(""), nullptr);
    EXPECT_EQ(Pool::GetMaterial(0)->Name, "Glow");
    // With one material the valid index is 0; the index just past the end and a negative index
    // both give null.
    EXPECT_EQ(Pool::GetMaterial(1), nullptr);
    EXPECT_EQ(Pool::GetMaterial(-1), nullptr);
}

TEST_F(TheObjectPool, PoolObjectText)
{
    P::PoolObject& po = *GameObject::Create("X")->AddComponent<P::PoolObject>();
    po.PoolTag = "Pickup_Food";
    po.PoolID = 4;
    po.ActivationTime = 1.5f;
    EXPECT_EQ(po.ToString(), "Pickup_Food 4 Time: 1.5");
}
