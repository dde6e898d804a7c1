/*
 * Exercises the on-demand singleton base P::AManager through a derived manager that records its
 * own callbacks in static fields. Tests obtain a manager either through I(), which builds an
 * object when none is registered, or by adding the component to a named object. They then compare
 * Exist(), the recorded counts and the number of objects in the world. The records and the init
 * event are static and outlive a test, so the fixture clears both in SetUp. Deferred destruction
 * is checked on both sides of Step(), which completes it.
 */
#include "FrameworkTestSupport.h"
#include "framework/core/Manager.h"

namespace P = Pelorin;

namespace Fixtures
{
/// A manager that records what happened to it.
class CountingManager : public P::AManager<CountingManager>
{
public:
    // The records are static because I() constructs the manager itself, and they must still be
    // readable after that instance is gone.
    static inline int Inits = 0;
    static inline int StartUps = 0;
    static inline bool bSurvive = false;
    /// What I() and Exist() answered from inside Init().
    static inline CountingManager* SeenFromInit = nullptr;
    // Starts as true, so a later false proves that Init() ran and asked.
    static inline bool ExistFromInit = true;

    bool Initialized() const { return bInitialized; }
    // The call is left unqualified on purpose: AManager has a static Destroy taking a flag, and a
    // pointer converts to bool, so lookup has to reach the engine's function.
    void DestroyOther(Engine::GameObject* g) { Destroy(g); }
    void StartUp() override { ++StartUps; }
    static void ResetCounts()
    {
        Inits = StartUps = 0;
        bSurvive = false;
        SeenFromInit = nullptr;
        ExistFromInit = true;
    }

protected:
    bool DontDOnLoad() const override { return bSurvive; }
    void Init() override
    {
        ++Inits;
        // Exist() is asked before I(), so its answer cannot be a side effect of the I() call.
        ExistFromInit = Exist();
        SeenFromInit = &I();
    }
};
} // namespace Fixtures

using Fixtures::CountingManager;

namespace
{
class AManager : public PelorinTest::WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        CountingManager::ResetCounts();
        // Listeners may capture a test's locals by reference; one left over would run on dead
        // variables in the next test.
        CountingManager::EventInitComplete.Clear();
    }
    static CountingManager* Place(const char* name)
    {
        // Adds the component directly, so registration happens without I().
        return Engine::GameObject::Create(name)->AddComponent<CountingManager>();
    }
};
} // namespace

TEST_F(AManager, IMakesAnInitialisedManagerOnAnObjectNamedAfterTheClass)
{
    EXPECT_FALSE(CountingManager::Exist());
    EXPECT_EQ(Engine::World::Get().ObjectCount(), 0) << "Exist never makes one";

    CountingManager& m = CountingManager::I();
    EXPECT_EQ(m.GetGameObject().GetName(), "CountingManager");
    EXPECT_TRUE(m.Initialized());
    EXPECT_EQ(CountingManager::Inits, 1);
    EXPECT_TRUE(CountingManager::Exist());
    EXPECT_EQ(&CountingManager::I(), &m);
    EXPECT_EQ(Engine::World::Get().ObjectCount(), 1);
    EXPECT_EQ(CountingManager::StartUps, 0) << "StartUp only runs when called";
}

TEST_F(AManager, InitAndItsListenersRunBeforeRegistrationWithoutMakingASecondOne)
{
    int raised = 0;
    bool existInListener = true;
    CountingManager* seenInListener = nullptr;
    const auto token = Engine::EventToken::Make();
    CountingManager::EventInitComplete.Add(token, [&] {
        ++raised;
        existInListener = CountingManager::Exist();
        seenInListener = &CountingManager::I();
    });

    CountingManager& m = CountingManager::I();
    EXPECT_EQ(raised, 1);
    // Registration comes after Init() and the listeners, so Exist() is still false there, yet I()
    // already returns the instance being built. An object count of 1 shows that the nested I()
    // calls did not recurse into a second manager.
    EXPECT_FALSE(CountingManager::ExistFromInit);
    EXPECT_FALSE(existInListener);
    EXPECT_EQ(CountingManager::SeenFromInit, &m);
    EXPECT_EQ(seenInListener, &m);
    EXPECT_EQ(Engine::World::Get().ObjectCount(), 1);
}

TEST_F(AManager, OnDemandManagerIsReadyEvenInsideASceneBuild)
{
    Engine::CreationScope scope;
    // The scope stays open until the test ends, so initialisation cannot have waited for it to
    // close.
    CountingManager& m = CountingManager::I();
    EXPECT_TRUE(m.Initialized());
    EXPECT_TRUE(CountingManager::Exist());
}

TEST_F(AManager, SecondComponentOfATypeIsDestroyedWithOneError)
{
    CountingManager* first = Place("First");
    CountingManager* second = Place("Second");
    Engine::Ref<Engine::GameObject> secondObject(&second->GetGameObject());
    EXPECT_EQ(&CountingManager::I(), first);
    ASSERT_EQ(Logged("Two singletons at a time!"), 1u);
    // The error names the registered manager's object, not the duplicate's.
    EXPECT_EQ(Engine::Log::Captured().back().Context, "First");
    EXPECT_EQ(Engine::Log::Captured().back().Level, Engine::LogLevel::Error);
    EXPECT_EQ(CountingManager::Inits, 1) << "the duplicate never initialises";
    Step();
    EXPECT_FALSE(secondObject);
    EXPECT_EQ(&CountingManager::I(), first);
}

TEST_F(AManager, SurvivingManagerStaysRegisteredAcrossScenesAndRefusesTheNewScenesOne)
{
    CountingManager::bSurvive = true;
    Engine::Scenes::Register("MgrA", [] {});
    Engine::Scenes::Register("MgrB", [] { Place("FromSceneB"); });
    ASSERT_TRUE(Engine::Scenes::LoadNow("MgrA"));
    // Placed while MgrA is current, so loading MgrB is the change it must outlive.
    CountingManager* survivor = Place("Survivor");

    ASSERT_TRUE(Engine::Scenes::LoadNow("MgrB"));
    Step();
    EXPECT_TRUE(CountingManager::Exist());
    EXPECT_EQ(&CountingManager::I(), survivor);
    EXPECT_EQ(Logged("Two singletons at a time!"), 1u);
    EXPECT_EQ(Engine::GameObject::Find("FromSceneB"), nullptr);
}

TEST_F(AManager, SceneManagerEndsWithItsScene)
{
    Engine::Scenes::Register("MgrC", [] { Place("InC"); });
    Engine::Scenes::Register("MgrD", [] {});
    ASSERT_TRUE(Engine::Scenes::LoadNow("MgrC"));
    EXPECT_TRUE(CountingManager::Exist());
    ASSERT_TRUE(Engine::Scenes::LoadNow("MgrD"));
    Step();
    EXPECT_FALSE(CountingManager::Exist());
    EXPECT_EQ(CountingManager::I().GetGameObject().GetName(), "CountingManager");
    // One Init() for the manager in MgrC, one for the replacement that I() just made.
    EXPECT_EQ(CountingManager::Inits, 2);
}

TEST_F(AManager, DestroyClearsAtOnceAndTheNextIMakesAFreshOne)
{
    CountingManager::Destroy(false); // nothing registered: only clears
    EXPECT_FALSE(CountingManager::Exist());

    CountingManager* first = &CountingManager::I();
    Engine::Ref<Engine::GameObject> firstObject(&first->GetGameObject());
    CountingManager::Destroy(false);
    EXPECT_FALSE(CountingManager::Exist());
    EXPECT_TRUE(firstObject) << "deferred: the object goes at the end of the frame";
    Step();
    EXPECT_FALSE(firstObject);
    CountingManager* second = &CountingManager::I();
    EXPECT_NE(second, nullptr);
    // Comparing addresses would prove nothing, since freed memory can be reused; the second Init()
    // shows that the manager is new.
    EXPECT_EQ(CountingManager::Inits, 2);

    Engine::Ref<Engine::GameObject> secondObject(&second->GetGameObject());
    // With true the object goes at once, so no Step() is needed before the check.
    CountingManager::Destroy(true);
    EXPECT_FALSE(secondObject);
    EXPECT_FALSE(CountingManager::Exist());
}

TEST_F(AManager, UnqualifiedDestroyOfAnObjectInsideAManagerMeansTheEngines)
{
    CountingManager& m = CountingManager::I();
    Engine::Ref<Engine::GameObject> other(Engine::GameObject::Create("Other"));
    m.DestroyOther(other.Get());
    Step();
    EXPECT_FALSE(other);
    EXPECT_TRUE(CountingManager::Exist());
}

namespace Some::Nested
{
struct Thing
{
};
} // namespace Some::Nested

TEST(ShortTypeName, DropsNamespaces)
{
    EXPECT_EQ(P::Detail::ShortTypeName(typeid(Some::Nested::Thing)), "Thing");
    EXPECT_EQ(P::Detail::ShortTypeName(typeid(CountingManager)), "CountingManager");
}
