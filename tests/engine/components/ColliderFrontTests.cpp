/*
 * Checks how trigger contacts reach components when colliders move, change layer or are switched
 * off. Circle builds an object with a circle collider, and Touches on it records each begin and
 * end with the other object's name. A test changes the scene, usually calls Step so that the world
 * passes the change to the physics, then compares the record. Switching an object off or changing
 * the layer matrix ends contacts at once, without a step; new contacts wait for the next one.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "engine/components/Collider2D.h"
#include "engine/scene/TestWorld.h"

using namespace Engine;

namespace
{
// Keeps events in the order they arrive, so a test can compare the whole history or just the last
// entry.
struct Touches : ComponentT<Touches>
{
    std::vector<std::string> Seen;
    bool bDisableOtherOnBegin = false;
    void OnTriggerBegin(Collider2D& other) override
    {
        Seen.push_back("begin:" + other.GetGameObject().GetName());
        // Switching off from inside the handler ends the contact while its begin is still being
        // delivered, so the record shows begin before end.
        if (bDisableOtherOnBegin) other.GetGameObject().SetActive(false);
    }
    void OnTriggerEnd(Collider2D& other) override
    {
        Seen.push_back("end:" + other.GetGameObject().GetName());
    }
};

GameObject* Circle(const char* name, Vec2 at, float r, const char* layer = "Default")
{
    GameObject* g = GameObject::Create(name);
    g->SetLayer(std::string_view(layer));
    g->GetTransform().SetPosition({at.X, at.Y, 0});
    g->AddComponent<CircleCollider2D>()->SetRadius(r);
    return g;
}
} // namespace

using ColliderFront = EngineTest::WorldTest;

TEST_F(ColliderFront, BeginThenEndOnDeactivationReachesBothSides)
{
    GameObject* a = Circle("A", {0, 0}, 1);
    // Centres 1 apart with radii 1 and 1 overlap, since 1 is less than 2.
    GameObject* b = Circle("B", {1, 0}, 1);
    auto* ta = a->AddComponent<Touches>();
    auto* tb = b->AddComponent<Touches>();
    Step();
    EXPECT_EQ(ta->Seen, (std::vector<std::string>{"begin:B"}));
    EXPECT_EQ(tb->Seen, (std::vector<std::string>{"begin:A"}));
    b->SetActive(false); // ends at once, before SetActive returns
    EXPECT_EQ(ta->Seen.back(), "end:B");
    EXPECT_EQ(tb->Seen.back(), "end:A");
    b->SetActive(true);
    Step();
    EXPECT_EQ(ta->Seen.back(), "begin:B");
}

TEST_F(ColliderFront, FollowsTransformScaleAndLayerMatrix)
{
    GameObject* a = Circle("A", {0, 0}, 0.5f, "WormHead");
    GameObject* b = Circle("B", {3, 0}, 0.5f, "Pickups");
    auto* ta = a->AddComponent<Touches>();
    Step();
    // The gap of 3 is wider than the two radii together, 0.5 + 0.5.
    EXPECT_TRUE(ta->Seen.empty());
    a->GetTransform().SetLocalScale({6, 6, 1}); // radius 3 reaches B at 3 (radius 0.5)
    Step();
    EXPECT_EQ(ta->Seen, (std::vector<std::string>{"begin:B"}));
    // No step follows: the matrix change itself ends the contact.
    Physics2D::SetLayersCollide("WormHead", "Pickups", false);
    EXPECT_EQ(ta->Seen.back(), "end:B");
    (void)b;
}

TEST_F(ColliderFront, HandlerSwitchingTheOtherOffGetsNoMoreBegins)
{
    GameObject* a = Circle("A", {0, 0}, 1);
    // B and C each lie 1.5 from A and touch it, but 3 from each other, beyond the radii's sum of
    // 2. So A is the sole partner of both.
    GameObject* b = Circle("B", {1.5f, 0}, 1);
    GameObject* c = Circle("C", {-1.5f, 0}, 1);
    auto* ta = a->AddComponent<Touches>();
    ta->bDisableOtherOnBegin = true;
    auto* tb = b->AddComponent<Touches>();
    auto* tc = c->AddComponent<Touches>();
    Step();
    // A switches each one off as it touches; their own begin from the same step is dropped.
    EXPECT_TRUE(tb->Seen.empty());
    EXPECT_TRUE(tc->Seen.empty());
    std::vector<std::string> seen = ta->Seen;
    // Sorted because the order in which A meets B and C is left open.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"begin:B", "begin:C", "end:B", "end:C"}));
    EXPECT_FALSE(b->ActiveSelf());
    EXPECT_FALSE(c->ActiveSelf());
}

TEST_F(ColliderFront, IgnoreAndUnignoreAPair)
{
    GameObject* a = Circle("A", {0, 0}, 1);
    GameObject* b = Circle("B", {0.5f, 0}, 1);
    auto* ta = a->AddComponent<Touches>();
    Physics2D::IgnoreCollision(a->GetComponent<Collider2D>(), b->GetComponent<Collider2D>());
    Step();
    EXPECT_TRUE(ta->Seen.empty());
    // Passing false lifts the ignore. The circles have overlapped all along, so the next step
    // reports a begin without any movement.
    Physics2D::IgnoreCollision(a->GetComponent<Collider2D>(), b->GetComponent<Collider2D>(), false);
    Step();
    EXPECT_EQ(ta->Seen, (std::vector<std::string>{"begin:B"}));
    Destroy(b);
    Step();
    EXPECT_EQ(ta->Seen.back(), "end:B");
}

TEST_F(ColliderFront, ChildColliderFollowsAncestorsReparentingAndLayer)
{
    GameObject* target = Circle("T", {10, 0}, 0.5f);
    auto* tt = target->AddComponent<Touches>();
    GameObject* root = GameObject::Create("Root");
    // Root, Mid and Child all sit at the origin, 10 away from the target, so the first step finds
    // no contact.
    GameObject* mid = GameObject::Create("Mid", &root->GetTransform());
    GameObject* child = GameObject::Create("Child", &mid->GetTransform());
    child->AddComponent<CircleCollider2D>()->SetRadius(0.5f);
    GameObject* far = GameObject::Create("Far");
    far->GetTransform().SetPosition({-50, 0, 0});
    Step();
    EXPECT_TRUE(tt->Seen.empty());

    // Child lands 0.5 from the target, within the summed radii of 1.
    root->GetTransform().SetPosition({10.5f, 0, 0}); // only the grandparent moves
    Step();
    EXPECT_EQ(tt->Seen, (std::vector<std::string>{"begin:Child"}));
    child->GetTransform().SetParent(&far->GetTransform(), false); // same local values, new place
    Step();
    EXPECT_EQ(tt->Seen.back(), "end:Child");
    child->GetTransform().SetParent(&mid->GetTransform(), false);
    Step();
    EXPECT_EQ(tt->Seen.back(), "begin:Child");

    // Child is still on its old layer, so the contact holds until SetLayer below moves it to the
    // pair that no longer collides.
    Physics2D::SetLayersCollide("Default", "Pickups", false);
    child->SetLayer(std::string_view("Pickups")); // a layer change alone still reaches the server
    Step();
    EXPECT_EQ(tt->Seen.back(), "end:Child");
}

TEST_F(ColliderFront, AColliderItsOwnerPushesMovesOnlyWhenPushed)
{
    GameObject* a = Circle("A", {0, 0}, 0.5f);
    GameObject* b = Circle("B", {5, 0}, 0.5f);
    auto* ta = a->AddComponent<Touches>();
    auto* cb = b->GetComponent<CircleCollider2D>();
    cb->SetPushedByOwner(true);
    EXPECT_TRUE(cb->IsPushedByOwner());

    // The world's pass leaves it out: a move nobody pushes does not reach the physics.
    b->GetTransform().SetPosition({0.5f, 0, 0});
    Step();
    EXPECT_TRUE(ta->Seen.empty());
    // The collider still reports the place last given to the physics, not the transform's 0.5.
    EXPECT_EQ(cb->WorldCenter(), Vec2(5, 0));
    // The push hands over the new place, but the contact is reported by the step after it.
    cb->SyncIfChanged();
    Step();
    EXPECT_EQ(ta->Seen, (std::vector<std::string>{"begin:B"}));

    // Switched off and on again it is placed where it stands, and stays out of the world's pass.
    b->SetActive(false);
    b->GetTransform().SetPosition({5, 0, 0});
    b->SetActive(true);
    EXPECT_EQ(cb->WorldCenter(), Vec2(5, 0));
    b->GetTransform().SetPosition({0.5f, 0, 0});
    Step();
    // The end comes from switching B off. The move back to 0.5 was not pushed, so no second begin
    // follows.
    EXPECT_EQ(ta->Seen, (std::vector<std::string>{"begin:B", "end:B"}));

    // Handed back to the world, the pending move reaches the physics at the next step, and copies
    // start in the world's pass.
    cb->SetPushedByOwner(false);
    Step();
    EXPECT_EQ(ta->Seen.back(), "begin:B");
    GameObject* copy = Instantiate(*b);
    EXPECT_FALSE(copy->GetComponent<CircleCollider2D>()->IsPushedByOwner());
}
