/*
 * Checks when component callbacks, scene loads, routines, delayed calls and events take effect, by
 * stepping a fresh world frame by frame. Recorder components append their callbacks to one shared
 * list, which the fixture clears before each test, and the tests compare that list with the
 * expected order. Creation callbacks run at once unless the object is inactive or a CreationScope
 * is open, while Destroy and Scenes::Load wait for the end of the frame. Most tests therefore
 * check the state both before and after a Step.
 */
#include <string>
#include <vector>

#include "engine/scene/TestWorld.h"

using namespace Engine;

namespace
{
// Shared by all recorders, so the order of calls across several objects can be seen too.
std::vector<std::string> GCalls;

class Recorder : public ComponentT<Recorder>
{
public:
    std::string Label = "r";
    void OnCreate() override { GCalls.push_back(Label + ":create"); }
    void OnEnable() override { GCalls.push_back(Label + ":enable"); }
    void OnStart() override { GCalls.push_back(Label + ":start"); }
    // Updates are counted instead of logged, so the list holds only the one-off callbacks and
    // stays short enough to compare whole.
    void OnUpdate() override { ++Updates; }
    void OnDisable() override { GCalls.push_back(Label + ":disable"); }
    void OnDestroy() override { GCalls.push_back(Label + ":destroy"); }
    int Updates = 0;
};

class Linker : public ComponentT<Linker>
{
public:
    Ref<GameObject> Target;
    Ref<Recorder> Rec;
    Event<int> Changed;
};

// Step shows how far the routine has come: 1 at the start, 2 after a second, 3 a frame later, 4
// inside the child and 5 once the child has returned.
class Waiter : public ComponentT<Waiter>
{
public:
    int Step = 0;
    bool bUnscaled = false;
    Routine Run()
    {
        Step = 1;
        if (bUnscaled)
            co_await Wait::UnscaledSeconds(1.0f);
        else
            co_await Wait::Seconds(1.0f);
        Step = 2;
        co_await Wait::NextFrame();
        Step = 3;
        co_await Child();
        Step = 5;
    }
    Routine Child()
    {
        co_await Wait::Seconds(0.5f);
        Step = 4;
    }
};
/// Overrides the late update below its ComponentT class: the call must not be skipped.
class LateRecorder : public Recorder
{
public:
    void OnLateUpdate() override { ++LateUpdates; }
    // The ComponentT base is made for Recorder, so this class supplies its own copy function.
    // Instantiate must yield a LateRecorder, or the lookup on the copy would fail.
    std::unique_ptr<Component> Clone() const override { return std::make_unique<LateRecorder>(*this); }
    int LateUpdates = 0;
};
} // namespace

class Lifecycle : public EngineTest::WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        // Clears after the base has reset the world, so anything a recorder logs during that reset
        // is dropped as well.
        GCalls.clear();
    }
};

TEST_F(Lifecycle, OrderCreateEnableStartThenDisableDestroy)
{
    GameObject* g = GameObject::Create("A");
    auto* r = g->AddComponent<Recorder>();
    EXPECT_EQ(GCalls, (std::vector<std::string>{"r:create", "r:enable"}));
    Step();
    EXPECT_EQ(GCalls.back(), "r:start");
    EXPECT_EQ(r->Updates, 1);
    Destroy(g);
    EXPECT_TRUE(Ref<GameObject>(g)); // deferred to the end of the frame
    // Taken while the component is still alive. After the Step the raw pointer must not be used,
    // and the Ref reports the loss by turning false.
    Ref<Recorder> ref(r);
    Step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(GCalls, (std::vector<std::string>{"r:create", "r:enable", "r:start", "r:disable", "r:destroy"}));
}

TEST_F(Lifecycle, UpdatesReachOverridesDerivedBeyondTheirComponentClass)
{
    auto* plain = GameObject::Create("A")->AddComponent<Recorder>();
    auto* late = GameObject::Create("B")->AddComponent<LateRecorder>();
    Step();
    Step();
    EXPECT_EQ(plain->Updates, 2);
    EXPECT_EQ(late->Updates, 2);
    EXPECT_EQ(late->LateUpdates, 2);
    auto* copy = Instantiate(late->GetGameObject())->GetComponent<LateRecorder>();
    ASSERT_TRUE(copy);
    // Read from the copy instead of assumed, so the check holds whatever count the copy starts
    // with.
    const int copied = copy->LateUpdates;
    Step();
    EXPECT_EQ(copy->LateUpdates, copied + 1) << "a copy is updated too";
}

TEST_F(Lifecycle, CreationScopeLetsBuildersSetFieldsFirst)
{
    {
        // Holds the callbacks back until the closing brace, so OnCreate already sees the label set
        // below.
        CreationScope scope;
        auto* r = GameObject::Create("A")->AddComponent<Recorder>();
        r->Label = "configured";
        EXPECT_TRUE(GCalls.empty());
    }
    EXPECT_EQ(GCalls.front(), "configured:create");
}

TEST_F(Lifecycle, InactiveObjectCreatesOnFirstActivation)
{
    GameObject* parent = GameObject::Create("P");
    parent->SetActive(false);
    // The child itself is active, but its parent is not, so its component gets no callbacks until
    // the parent is switched on.
    GameObject* child = GameObject::Create("C", &parent->GetTransform());
    auto* r = child->AddComponent<Recorder>();
    EXPECT_FALSE(child->ActiveInHierarchy());
    EXPECT_TRUE(GCalls.empty());
    parent->SetActive(true);
    EXPECT_EQ(GCalls, (std::vector<std::string>{"r:create", "r:enable"}));
    r->SetEnabled(false);
    parent->SetActive(false);
    parent->SetActive(true);
    EXPECT_EQ(GCalls.back(), "r:disable"); // disabled components stay quiet on re-activation
}

TEST_F(Lifecycle, DestroyImmediateAndSceneSurvivors)
{
    // Registering only stores the builder. LoadNow runs it at once, while Load leaves it for the
    // end of the frame.
    Scenes::Register("One", [] { GameObject::Create("InOne")->AddComponent<Recorder>(); });
    Scenes::Register("Two", [] { GameObject::Create("InTwo"); });
    Scenes::LoadNow("One");
    GameObject* keeper = GameObject::Create("Keeper");
    DontDestroyOnLoad(keeper);
    Ref<GameObject> inOne(GameObject::Find("InOne"));
    ASSERT_TRUE(inOne);
    EXPECT_TRUE(Scenes::Load("Two"));
    EXPECT_TRUE(inOne); // the load waits for the end of the frame
    Step();
    EXPECT_FALSE(inOne);
    EXPECT_NE(GameObject::Find("Keeper"), nullptr);
    EXPECT_NE(GameObject::Find("InTwo"), nullptr);
    EXPECT_EQ(Scenes::ActiveName(), "Two");
    EXPECT_FALSE(Scenes::Load("Missing"));
    EXPECT_EQ(Log::CountExact("Scene 'Missing' is not registered"), 1u);
}

TEST_F(Lifecycle, InstantiateRemapsReferencesInsideTheCopy)
{
    GameObject* root = GameObject::Create("Root");
    GameObject* child = GameObject::Create("Child", &root->GetTransform());
    GameObject* outside = GameObject::Create("Outside");
    auto* rec = child->AddComponent<Recorder>();
    auto* link = root->AddComponent<Linker>();
    link->Target = outside;
    link->Rec = rec;
    // Gives the original a listener, so the check that the copy has none can fail.
    link->Changed.Add(EventToken::Make(), [](int) {});
    root->GetTransform().SetLocalPosition({3, 4, 0});

    // Called with a component, it copies the whole object with its children and returns the
    // matching component of the copy.
    auto* copyLink = Instantiate(*link);
    ASSERT_NE(copyLink, nullptr);
    EXPECT_EQ(copyLink->Target.Get(), outside);                     // outside: same target
    EXPECT_NE(copyLink->Rec.Get(), rec);                            // inside: remapped
    EXPECT_EQ(&copyLink->Rec->GetGameObject().GetTransform(),
              copyLink->GetTransform().GetChild(0));
    EXPECT_FALSE(copyLink->Changed.HasListeners());                 // listeners are not copied
    EXPECT_EQ(copyLink->GetTransform().Position(), (Vec3{3, 4, 0}));
}

TEST_F(Lifecycle, RoutinesWaitGameAndUnscaledTimeAndStopOnDeactivation)
{
    GameObject* g = GameObject::Create("W");
    auto* w = g->AddComponent<Waiter>();
    w->StartRoutine(w->Run());
    // The routine runs up to its first wait inside StartRoutine, before any frame has passed.
    EXPECT_EQ(w->Step, 1);
    StepSeconds(0.9f, 0.1f);
    EXPECT_EQ(w->Step, 1);
    StepSeconds(0.1f, 0.1f);
    EXPECT_EQ(w->Step, 2);
    Step(1, 0.1f);
    EXPECT_EQ(w->Step, 3);
    StepSeconds(0.5f, 0.1f);
    // The extra frame leaves room for the child to finish and the parent to resume, so both 4 and
    // 5 are passed by now.
    Step(1, 0.1f);
    EXPECT_EQ(w->Step, 5);

    // Time scale 0 freezes game time but not unscaled waits.
    auto* u = GameObject::Create("U")->AddComponent<Waiter>();
    u->bUnscaled = true;
    auto* s = GameObject::Create("S")->AddComponent<Waiter>();
    Time::SetTimeScale(0);
    u->StartRoutine(u->Run());
    s->StartRoutine(s->Run());
    StepSeconds(0, 0.1f);
    // Frames are counted here because game time stands still, and StepSeconds would loop forever
    // waiting for it. Eleven frames of 0.1 s make 1.1 s, just over the unscaled wait of 1 s.
    for (int i = 0; i < 11; ++i) Step(1, 0.1f);
    EXPECT_GE(u->Step, 2);
    EXPECT_EQ(s->Step, 1);
    // Switched off and on again while its wait is pending. Reactivation must not revive the
    // routine, even though 2 s of game time follow.
    s->GetGameObject().SetActive(false);
    Time::SetTimeScale(1);
    s->GetGameObject().SetActive(true);
    StepSeconds(2.0f, 0.1f);
    EXPECT_EQ(s->Step, 1); // stopped by the deactivation
}

TEST_F(Lifecycle, DelayedCallsByName)
{
    auto* r = GameObject::Create("I")->AddComponent<Recorder>();
    int a = 0, b = 0;
    r->Invoke("A", 0.5f, [&] { ++a; });
    r->Invoke("B", 0.5f, [&] { ++b; });
    EXPECT_TRUE(r->IsInvoking("A"));
    r->CancelInvoke("B");
    StepSeconds(0.6f);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    EXPECT_FALSE(r->IsInvoking("A"));
}

TEST(Events, IdentityAndUnsubscribeDuringRaise)
{
    struct L
    {
        int N = 0;
        Event<int>* E = nullptr;
        void On(int v) { N += v; }
        void Once(int v)
        {
            // Removes its own subscription while Raise is still going through the listeners.
            N += v;
            E->Remove(this, &L::Once);
        }
    };
    Event<int> e;
    L a, b;
    a.E = b.E = &e;
    e.Add(&a, &L::On);
    // Adding the same pair again makes a second subscription, so one Raise calls it twice.
    e.Add(&a, &L::On);
    e.Add(&b, &L::Once);
    // A subscription is identified by object and method together; b is subscribed with Once, not
    // with On.
    e.Remove(&b, &L::On); // not subscribed: nothing happens
    e.Raise(1);
    EXPECT_EQ(a.N, 2);
    EXPECT_EQ(b.N, 1);
    e.Raise(1);
    EXPECT_EQ(b.N, 1);
    e.Remove(&a, &L::On); // removes one of the two
    e.Raise(1);
    // Two calls in each of the first two raises and one in the third: 2 + 2 + 1 = 5.
    EXPECT_EQ(a.N, 5);
    EXPECT_EQ(e.ListenerCount(), 1);
}
