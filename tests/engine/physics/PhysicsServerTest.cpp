// Trigger contacts: begin/end, layers, ignores, delivery while handlers change the world,
// shapes under transform, queries, and a randomised cross-check against an all-pairs oracle.
#include "engine/physics/PhysicsServer.h"
#include "engine/core/HeapCounter.h"
#include "engine/core/Log.h"

#include <box2d/box2d.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace Engine;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

namespace
{

/// "+1/2": Begin delivered to the collider with user 1 about user 2; "-1/2": End.
std::string Text(const ContactEvent& e)
{
    // The parentheses are needed because + binds tighter than ?:. Without them the numbers would
    // join only the "-" branch and a Begin would print as a bare "+".
    return (e.Kind == ContactKind::Begin ? "+" : "-") + std::to_string(e.SelfUser) + "/" +
           std::to_string(e.OtherUser);
}

// GoogleTest builds a new fixture object for each test, so every test starts with its own server
// and ids from one test mean nothing in another. The helpers put user numbers on colliders so that
// expected events can be written as short strings.
class PhysicsTest : public ::testing::Test
{
protected:
    // The log capture is static state that outlives a test. Clearing it here lets tests assert
    // exact message counts, and silencing the console hides warnings that tests provoke on
    // purpose. TearDown turns the console on again.
    void SetUp() override
    {
        Log::SetConsoleEnabled(false);
        Log::ClearCapture();
    }
    void TearDown() override { Log::SetConsoleEnabled(true); }

    // With the default radius of 0.5, two circles touch when their centres are less than 1 apart.
    // Most distances in the tests below are chosen around that limit.
    ColliderId Circle(uint64_t user, Vec2 at, float radius = 0.5f, int layer = 0)
    {
        return P.Create({.Shape = ShapeKind::Circle, .Radius = radius, .Layer = layer, .UserData = user, .Position = at});
    }
    // The size is the full width and height, not half extents: a box of size {1, 4} reaches 0.5 to
    // each side and 2 up and down. The angle is in degrees.
    ColliderId Box(uint64_t user, Vec2 at, Vec2 size, float angle = 0, int layer = 0)
    {
        return P.Create({.Shape = ShapeKind::Box, .Size = size, .Layer = layer, .UserData = user, .Position = at,
                         .AngleDegrees = angle});
    }

    // Delivers what is pending without stepping, so a test can tell events that a setter queues at
    // once from those that need a Step. The text is recorded before the extra handler runs, so
    // changes made by that handler cannot affect the entry for the event that triggered it.
    std::vector<std::string> Drain(const std::function<void(const ContactEvent&)>& also = {})
    {
        std::vector<std::string> out;
        P.DeliverEvents([&](const ContactEvent& e) {
            out.push_back(Text(e));
            // The default argument is an empty std::function, and calling one throws, hence the
            // check.
            if (also) also(e);
        });
        return out;
    }
    // Handlers passed here run during delivery, after the Step has finished finding contacts.
    std::vector<std::string> StepAndDrain(const std::function<void(const ContactEvent&)>& also = {})
    {
        P.Step();
        return Drain(also);
    }

    PhysicsServer P;
};

/// The same checks with every layer's broadphase a tree (cell size 0) or a grid of that cell size.
/// Small cells make most proxies cover many cells and some too many to be listed in each.
class PhysicsBroadphaseTest : public PhysicsTest, public ::testing::WithParamInterface<float>
{
protected:
    // Sets all layers, so pairs across two layers also run on the chosen broadphase. Tests call it
    // before they create colliders; changing the kind under live contacts is covered by the random
    // test.
    void UseGrids(float cell)
    {
        for (int layer = 0; layer < LayerCount; ++layer)
            P.SetLayerGrid(layer, cell);
    }
};
// GoogleTest allows only letters, digits and underscores in these names, so the cell size is
// multiplied by 100 to lose its decimal point: 0.25 becomes Grid25 and 4 becomes Grid400.
INSTANTIATE_TEST_SUITE_P(TreeOrGrid, PhysicsBroadphaseTest, ::testing::Values(0.0f, 4.0f, 0.25f),
                         [](const auto& info) {
                             return info.param == 0 ? std::string("Tree")
                                                    : "Grid" + std::to_string(int(info.param * 100));
                         });

// ---- Begin and end --------------------------------------------------------------------------

TEST_F(PhysicsTest, BeginOnceOnOverlapEndOnceOnSeparation)
{
    ColliderId a = Circle(1, {0, 0});
    // The radii add up to 1 and the centres are 3 apart. The move to 0.9 makes them overlap, and
    // the later move to (0.5, 0.2) leaves them about 0.54 apart, still in the same contact.
    ColliderId b = Circle(2, {3, 0});
    EXPECT_THAT(StepAndDrain(), IsEmpty());

    // The collider that changed hears first.
    P.SetTransform(b, {0.9f, 0});
    EXPECT_THAT(StepAndDrain(), ElementsAre("+2/1", "+1/2"));
    EXPECT_TRUE(P.IsTouching(a, b));

    // Moving while still overlapping reports nothing new.
    P.SetTransform(b, {0.5f, 0.2f});
    EXPECT_THAT(StepAndDrain(), IsEmpty());

    // This time the other collider moves, so the order of the two Ends flips: collider 1 hears
    // first.
    P.SetTransform(a, {-20, 0});
    EXPECT_THAT(StepAndDrain(), ElementsAre("-1/2", "-2/1"));
    EXPECT_FALSE(P.IsTouching(a, b));
    // Contacts counts shapes that really overlap, while Pairs counts the broadphase's candidates.
    // A pair can outlive its contact when the two are still close, so both are checked.
    EXPECT_EQ(P.Stats().Contacts, 0u);
    EXPECT_EQ(P.Stats().Pairs, 0u) << "far apart, the broadphase pair is dropped too";
}

TEST_F(PhysicsTest, EventsCarryIdsUsersAndLayersOfBothSides)
{
    ColliderId head = Circle(10, {0, 0}, 0.5f, 3);
    // The box is 1 wide around x = 0.5 and so spans 0 to 1, which the circle at the origin
    // reaches. Both colliders are new in this Step, and the one created first is expected to hear
    // first.
    ColliderId wall = Box(20, {0.5f, 0}, {1, 4}, 0, 1);
    std::vector<ContactEvent> got;
    P.Step();
    P.DeliverEvents([&](const ContactEvent& e) { got.push_back(e); });
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].Self, head);
    EXPECT_EQ(got[0].Other, wall);
    EXPECT_EQ(got[0].SelfUser, 10u);
    EXPECT_EQ(got[0].OtherUser, 20u);
    EXPECT_EQ(got[0].SelfLayer, 3);
    EXPECT_EQ(got[0].OtherLayer, 1);
    EXPECT_EQ(got[1].Self, wall);
    EXPECT_EQ(got[1].Other, head);
}

TEST_F(PhysicsTest, UndeliveredChangesCollapseToTheLiveContacts)
{
    Circle(1, {0, 0});
    ColliderId b = Circle(2, {0.5f, 0});
    P.Step(); // begins, not delivered
    P.SetTransform(b, {1.2f, 0}); // apart, but still near enough to stay a broadphase pair
    // The centres are now 1.2 apart against a radius sum of 1. Since no handler heard the Begin,
    // the End must vanish with it; otherwise a listener would get an End for a contact it does not
    // know.
    P.Step(); // ends before anyone heard of it
    EXPECT_THAT(Drain(), IsEmpty());

    // Begin, end and begin again undelivered: each side hears one Begin, for the live contact.
    P.SetTransform(b, {0.5f, 0});
    P.Step();
    P.SetTransform(b, {5, 0});
    P.Step();
    P.SetTransform(b, {0.4f, 0});
    P.Step();
    // The Step at distance 5 ended the first contact and the one at 0.4 made a new one. Only the
    // state at delivery counts, so each side gets a single Begin and no End.
    EXPECT_THAT(Drain(), ElementsAre("+2/1", "+1/2"));
}

TEST_F(PhysicsTest, RadiusAndBoxChangesStartAndEndContactsAtNextStep)
{
    ColliderId a = Circle(1, {0, 0}, 0.5f);
    ColliderId box = Box(3, {0, -3}, {1, 1});
    Circle(2, {2, 0}, 0.5f);
    EXPECT_THAT(StepAndDrain(), IsEmpty());

    // 1.6 + 0.5 = 2.1 exceeds the distance of 2 to circle 2, so they touch. The box's top edge is
    // at y = -2.5 and the circle reaches only -1.6, so the box stays out of it.
    P.SetRadius(a, 1.6f);
    EXPECT_THAT(StepAndDrain(), ElementsAre("+1/2", "+2/1"));
    // 1.0 + 0.5 = 1.5 is less than the distance of 2, so shrinking has to end the contact although
    // neither collider moved.
    P.SetRadius(a, 1.0f);
    EXPECT_THAT(StepAndDrain(), ElementsAre("-1/2", "-2/1"));

    // Half of 4.2 lifts the top edge to -3 + 2.1 = -0.9, just past the circle's lowest point at
    // -1.
    P.SetBoxSize(box, {1, 4.2f});
    EXPECT_THAT(StepAndDrain(), ElementsAre("+3/1", "+1/3"));
}

TEST_F(PhysicsTest, BoxRotatesWithTheAngle)
{
    ColliderId bar = Box(1, {0, 0}, {4, 0.2f});
    // The lying bar's top is at y = 0.1 and the circle's bottom at 1.2. Standing at 90 degrees the
    // bar reaches y = 2 and goes through the circle; at 180 degrees it covers the same area as at
    // 0.
    Circle(2, {0, 1.5f}, 0.3f);
    EXPECT_THAT(StepAndDrain(), IsEmpty());
    P.SetTransform(bar, {0, 0}, 90);
    EXPECT_THAT(StepAndDrain(), ElementsAre("+1/2", "+2/1"));
    P.SetTransform(bar, {0, 0}, 180);
    EXPECT_THAT(StepAndDrain(), ElementsAre("-1/2", "-2/1"));
}

// ---- Shapes under transform -----------------------------------------------------------------

struct OverlapCase
{
    const char* Name;
    // Fields a case leaves out keep the ColliderDesc defaults, so each row spells out only what it
    // is about.
    ColliderDesc A, B;
    bool Touch;
};

TEST_F(PhysicsTest, ShapesOverlapUnderScaleOffsetAndRotation)
{
    const ShapeKind C = ShapeKind::Circle, B = ShapeKind::Box;
    // Cases sit close to the limit so that a wrong rule flips the result. Scale {2, 0.5} gives
    // radius 0.5 * 2 = 1, and 1 + 0.5 passes the 1.4 distance. A box corner at (1, 1) is 0.42 from
    // (1.3, 1.3) but 0.57 from (1.4, 1.4), against a radius of 0.5. Turned by 45 degrees, a unit
    // box reaches 0.71 instead of 0.5, enough to meet a neighbour 1.05 away.
    const OverlapCase cases[] = {
        {"circles just overlapping", {.Shape = C}, {.Shape = C, .Position = {0.99f, 0}}, true},
        {"circles just apart", {.Shape = C}, {.Shape = C, .Position = {1.01f, 0}}, false},
        {"largest scale axis sets the radius", {.Shape = C, .Scale = {2, 0.5f}}, {.Shape = C, .Position = {1.4f, 0}}, true},
        {"negative scale still grows the radius", {.Shape = C, .Scale = {-2, 1}}, {.Shape = C, .Position = {1.4f, 0}}, true},
        {"unscaled radius stays", {.Shape = C}, {.Shape = C, .Position = {1.4f, 0}}, false},
        {"offset is scaled", {.Shape = C, .Radius = 0.1f, .Offset = {1, 0}, .Scale = {2, 2}},
         {.Shape = C, .Radius = 0.1f, .Position = {2.1f, 0}}, true},
        {"offset is rotated", {.Shape = C, .Radius = 0.1f, .Offset = {1, 0}, .AngleDegrees = 90},
         {.Shape = C, .Radius = 0.1f, .Position = {0, 1.05f}}, true},
        {"offset mirrored by negative scale", {.Shape = C, .Radius = 0.1f, .Offset = {1, 0}, .Scale = {-1, 1}},
         {.Shape = C, .Radius = 0.1f, .Position = {-1, 0}}, true},
        {"circle reaches box corner", {.Shape = B, .Size = {2, 2}}, {.Shape = C, .Position = {1.3f, 1.3f}}, true},
        {"circle in corner gap of bounds", {.Shape = B, .Size = {2, 2}}, {.Shape = C, .Position = {1.4f, 1.4f}}, false},
        {"rotated box pulls its corner away", {.Shape = B, .Size = {2, 2}, .AngleDegrees = 45},
         {.Shape = C, .Position = {1.3f, 1.3f}}, false},
        {"rotated box reaches along its axis", {.Shape = B, .Size = {2, 2}, .AngleDegrees = 45},
         {.Shape = C, .Radius = 0.1f, .Position = {1.45f, 0}}, true},
        {"circle inside box", {.Shape = B, .Size = {4, 4}}, {.Shape = C, .Radius = 0.1f}, true},
        {"box scale stretches it", {.Shape = B, .Size = {1, 1}, .Scale = {3, 1}},
         {.Shape = C, .Radius = 0.1f, .Position = {1.55f, 0}}, true},
        {"box offset is rotated", {.Shape = B, .Size = {1, 1}, .Offset = {2, 0}, .AngleDegrees = 90},
         {.Shape = C, .Radius = 0.1f, .Position = {0, 2}}, true},
        {"boxes apart", {.Shape = B, .Size = {1, 1}}, {.Shape = B, .Size = {1, 1}, .Position = {1.05f, 0}}, false},
        {"rotated box reaches its neighbour", {.Shape = B, .Size = {1, 1}, .AngleDegrees = 45},
         {.Shape = B, .Size = {1, 1}, .Position = {1.05f, 0}}, true},
        {"boxes have no skin", {.Shape = B, .Size = {1, 1}}, {.Shape = B, .Size = {1, 1}, .Position = {1.005f, 0}}, false},
    };
    for (const OverlapCase& c : cases)
    {
        // A fresh server for each case keeps shapes of earlier rows from taking part; the
        // fixture's own server is not used here.
        PhysicsServer p;
        ColliderId a = p.Create(c.A), b = p.Create(c.B);
        p.Step();
        // The case name is printed on failure, and EXPECT rather than ASSERT lets the remaining
        // rows still run.
        EXPECT_EQ(p.IsTouching(a, b), c.Touch) << c.Name;
    }
}

TEST_F(PhysicsTest, WorldShapeFollowsTransform)
{
    ColliderId c = P.Create({.Shape = ShapeKind::Circle, .Radius = 0.5f, .Offset = {1, 0}});
    // The offset is scaled first, then rotated, then moved: (1, 0) becomes (2, 0), then (0, 2)
    // after 90 degrees, then (10, 2). The radius takes the larger scale magnitude, 0.5 * 3 = 1.5.
    P.SetTransform(c, {10, 0}, 90, {2, -3});
    EXPECT_FLOAT_EQ(P.WorldRadius(c), 1.5f);
    EXPECT_NEAR(P.WorldCenter(c).X, 10.0f, 1e-5f);
    EXPECT_NEAR(P.WorldCenter(c).Y, 2.0f, 1e-5f);

    ColliderId b = P.Create({.Shape = ShapeKind::Box, .Size = {2, 4}});
    P.SetTransform(b, {}, 0, {0.5f, -1});
    // The sign of the scale is dropped, so a mirrored box keeps a positive size: 2 * 0.5 = 1 and 4
    // * 1 = 4.
    EXPECT_EQ(P.WorldBoxSize(b), Vec2(1, 4));
    // For a box the world radius is half its diagonal, here the length of (0.5, 2), about 2.06,
    // which is the circle that encloses it at any angle.
    EXPECT_FLOAT_EQ(P.WorldRadius(b), Vec2(0.5f, 2).Length());
}

// ---- Layers ---------------------------------------------------------------------------------

TEST_F(PhysicsTest, LayerNamesHaveDefaultsAndStayUnique)
{
    EXPECT_EQ(P.LayerIndex("Default"), 0);
    EXPECT_EQ(P.LayerIndex("Borders"), 1);
    EXPECT_EQ(P.LayerIndex("WormBody"), 2);
    EXPECT_EQ(P.LayerIndex("WormHead"), 3);
    EXPECT_EQ(P.LayerIndex("Pickups"), 4);
    EXPECT_EQ(P.LayerIndex("UI"), 5);
    EXPECT_EQ(P.LayerIndex("Nope"), -1);
    EXPECT_EQ(P.LayerIndex(""), -1);

    P.SetLayerName(9, "Sight");
    EXPECT_EQ(P.LayerIndex("Sight"), 9);
    EXPECT_EQ(P.LayerName(9), "Sight");
    // A name held by one layer is refused for another and logged, so looking up a name has one
    // answer. Layer 1 keeps the name and layer 10 does not take it.
    P.SetLayerName(10, "Borders");
    EXPECT_EQ(P.LayerIndex("Borders"), 1);
    EXPECT_EQ(P.LayerName(10), "");
    EXPECT_EQ(Log::CountContaining("already belongs to layer 1"), 1u);
}

TEST_F(PhysicsTest, LayerMatrixFiltersAndEndsContactsAtOnce)
{
    ColliderId head = Circle(1, {0, 0}, 0.5f, 3);
    Circle(2, {0.5f, 0}, 0.5f, 2);
    // Circles 2 and 3 are 0.9 apart, so all three touch each other, giving three contacts and six
    // events. Their order is not part of this check.
    Circle(3, {-0.4f, 0}, 0.5f, 4);
    EXPECT_THAT(StepAndDrain(), UnorderedElementsAre("+1/2", "+2/1", "+1/3", "+3/1", "+2/3", "+3/2"));

    P.SetLayersCollide(2, 3, false);
    EXPECT_FALSE(P.LayersCollide(3, 2));
    EXPECT_TRUE(P.LayersCollide(3, 4));
    // The matrix is symmetric: the call named 2 then 3, and layer 3's mask loses bit 2 while its
    // other bits stay set.
    EXPECT_EQ(P.LayerCollisionMask(3), ~(1u << 2));
    // No Step lies between the call and this Drain, so the Ends must come from SetLayersCollide
    // itself.
    EXPECT_THAT(Drain(), ElementsAre("-1/2", "-2/1"));

    // Filtered pairs stay quiet when they move.
    P.SetTransform(head, {0.1f, 0});
    EXPECT_THAT(StepAndDrain(), IsEmpty());

    // No collider has changed since the last Step, so allowing the layers again must by itself get
    // the overlapping pair tested.
    P.SetLayersCollide(3, 2, true);
    EXPECT_THAT(StepAndDrain(), UnorderedElementsAre("+1/2", "+2/1"));
}

TEST_F(PhysicsTest, SetLayerEndsDisallowedContactsReportingTheOldLayer)
{
    // Layers 4 and 2 are forbidden beforehand, so moving collider 1 from layer 3 to 4 makes its
    // existing contact disallowed.
    P.SetLayersCollide(4, 2, false);
    ColliderId a = Circle(1, {0, 0}, 0.5f, 3);
    Circle(2, {0.5f, 0}, 0.5f, 2);
    StepAndDrain();

    std::vector<ContactEvent> got;
    P.SetLayer(a, 4);
    EXPECT_EQ(P.Layer(a), 4);
    P.DeliverEvents([&](const ContactEvent& e) { got.push_back(e); });
    ASSERT_EQ(got.size(), 2u);
    // A front that files contacts by layer finds them under the layer they were made on.
    EXPECT_EQ(Text(got[0]), "-1/2");
    // The collider already answers with layer 4 at this point, yet both Ends carry layer 3, the
    // self layer in one event and the other layer in the second.
    EXPECT_EQ(got[0].SelfLayer, 3);
    EXPECT_EQ(got[1].OtherLayer, 3);
    EXPECT_THAT(StepAndDrain(), IsEmpty());

    P.SetLayer(a, 3);
    EXPECT_THAT(StepAndDrain(), ElementsAre("+1/2", "+2/1"));
}

// ---- Ignored pairs --------------------------------------------------------------------------

TEST_F(PhysicsTest, IgnoreEndsContactAndUnignoreBeginsAgainWhileOverlapping)
{
    ColliderId a = Circle(1, {0, 0});
    ColliderId b = Circle(2, {0.5f, 0});
    EXPECT_THAT(StepAndDrain(), ElementsAre("+1/2", "+2/1"));

    // The arguments are given in reverse of creation order: the ignore holds for both orders, and
    // the collider named first is the first to hear its End.
    P.IgnorePair(b, a);
    EXPECT_TRUE(P.IsPairIgnored(a, b));
    EXPECT_THAT(Drain(), ElementsAre("-2/1", "-1/2"));
    P.SetTransform(a, {0.1f, 0});
    EXPECT_THAT(StepAndDrain(), IsEmpty());

    P.IgnorePair(a, b, false);
    EXPECT_FALSE(P.IsPairIgnored(a, b));
    // Lifting the ignore only makes the pair eligible again. The Begin waits for the next Step,
    // which must find the overlap although nothing moved.
    EXPECT_THAT(Drain(), IsEmpty());
    EXPECT_THAT(StepAndDrain(), ElementsAre("+1/2", "+2/1"));
}

TEST_F(PhysicsTest, IgnoresDieWithTheColliderNotWithItsSlot)
{
    ColliderId a = Circle(1, {0, 0});
    ColliderId b = Circle(2, {0.5f, 0});
    P.IgnorePair(a, b);
    EXPECT_THAT(StepAndDrain(), IsEmpty());

    P.Destroy(b);
    ColliderId c = Circle(3, {0.5f, 0}); // takes b's slot
    // The new collider shares the slot index with the destroyed one. An ignore looked up by index
    // alone would wrongly silence it.
    EXPECT_EQ(c.Index, b.Index);
    EXPECT_FALSE(P.IsPairIgnored(a, c));
    EXPECT_THAT(StepAndDrain(), ElementsAre("+3/1", "+1/3"));
}

// ---- Disable and destroy --------------------------------------------------------------------

TEST_F(PhysicsTest, DisableEndsContactsAtOnceAndEnableBeginsAtNextStep)
{
    ColliderId pellet = Circle(1, {0, 0});
    Circle(2, {0.5f, 0});
    Circle(3, {-0.5f, 0});
    StepAndDrain();

    P.SetEnabled(pellet, false);
    EXPECT_FALSE(P.IsEnabled(pellet));
    EXPECT_THAT(Drain(), UnorderedElementsAre("-1/2", "-2/1", "-1/3", "-3/1"));
    EXPECT_THAT(StepAndDrain(), IsEmpty());
    std::vector<ColliderId> hits;
    // The disabled pellet is left out. The other two have their centres exactly 0.5 from the
    // point, equal to their radius, so this also pins that a point on the edge counts as a hit.
    EXPECT_EQ(P.OverlapPoint({0, 0}, AllLayers, hits), 2u);

    P.SetEnabled(pellet, true);
    // Enabling queues nothing by itself; the contacts come back with the Step that follows.
    EXPECT_THAT(Drain(), IsEmpty());
    EXPECT_THAT(StepAndDrain(), UnorderedElementsAre("+1/2", "+2/1", "+1/3", "+3/1"));
}

TEST_F(PhysicsTest, DestroyEndsContactsAndItsIdStaysInvalidForever)
{
    ColliderId a = Circle(1, {0, 0});
    ColliderId b = Circle(2, {0.5f, 0});
    StepAndDrain();

    std::vector<ContactEvent> got;
    P.Destroy(a);
    EXPECT_FALSE(P.IsValid(a));
    P.DeliverEvents([&](const ContactEvent& e) { got.push_back(e); });
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].Kind, ContactKind::End);
    EXPECT_EQ(got[0].Self, a);
    // The event still holds the id and user number of the destroyed collider, so a handler can
    // clean up by those values. It must not expect the id to work in server calls.
    EXPECT_EQ(got[0].SelfUser, 1u);
    EXPECT_FALSE(P.IsValid(got[0].Self)) << "the destroyed side's id is already invalid";
    EXPECT_EQ(got[1].Self, b);
    EXPECT_EQ(got[1].OtherUser, 1u);

    // Each round creates and destroys a collider, so the freed slot is used again several times.
    // The first id must stay invalid however often its slot changes hands.
    for (int i = 0; i < 5; ++i) P.Destroy(Circle(100 + i, {9, 9}));
    ColliderId reused = Circle(7, {0, 0});
    EXPECT_EQ(reused.Index, a.Index);
    EXPECT_FALSE(P.IsValid(a));
    EXPECT_TRUE(P.IsValid(reused));
    EXPECT_FALSE(P.IsValid(ColliderId{}));
    EXPECT_EQ(P.Stats().Colliders, 2u);
}

TEST_F(PhysicsTest, BadCallsLogAndReturnSafeValues)
{
    ColliderId a = Circle(1, {0, 0});
    ColliderId circle = Circle(2, {5, 5});
    P.Destroy(a);
    P.Destroy(a);
    P.SetRadius(a, 2);
    EXPECT_FALSE(P.IsEnabled(a));
    EXPECT_EQ(P.UserData(a), 0u);
    // The four are the second Destroy, SetRadius, IsEnabled and UserData. IsValid is the way to
    // ask about a stale id without logging.
    EXPECT_EQ(Log::CountContaining("invalid collider id"), 4u);

    P.SetBoxSize(circle, {1, 1});
    P.SetRadius(circle, -1);
    P.SetTransform(circle, {NAN, 0});
    P.IgnorePair(circle, circle);
    P.SetLayer(circle, 32);
    EXPECT_FALSE(P.LayersCollide(-1, 0));
    EXPECT_EQ(P.Radius(circle), 0.5f);
    EXPECT_EQ(P.Position(circle), Vec2(5, 5));
    EXPECT_EQ(P.Layer(circle), 0);
    // Six more calls were refused: the box size on a circle, the negative radius, the NaN
    // position, the pair with itself, layer 32 and layer -1. The reads in between work on a valid
    // collider and add no message.
    ASSERT_EQ(Log::Captured().size(), 10u);
    for (const LogEntry& e : Log::Captured()) EXPECT_EQ(e.Level, LogLevel::Warning) << e.Message;

    // Create repairs bad values where the setters refuse them: the radius -2 becomes 2 and layer
    // 40 becomes layer 0.
    ColliderId fixed = P.Create({.Radius = -2, .Layer = 40});
    EXPECT_EQ(P.Radius(fixed), 2.0f);
    EXPECT_EQ(P.Layer(fixed), 0);
}

TEST_F(PhysicsTest, GridCellSizesOutsideTheirRangeAreRefused)
{
    P.SetLayerGrid(2, 4);
    // Starts the count after the valid call, so the seven messages belong to the seven bad calls:
    // five cell sizes and two layers.
    Log::ClearCapture();
    struct Bad
    {
        int Layer;
        float Cell;
    };
    for (Bad b :
         {Bad{2, -1}, Bad{2, 0.1f}, Bad{2, 2000}, Bad{2, NAN}, Bad{2, INFINITY}, Bad{-1, 4}, Bad{32, 4}})
        P.SetLayerGrid(b.Layer, b.Cell);
    EXPECT_EQ(Log::CountContaining("SetLayerGrid"), 7u);
    // A refused call leaves the earlier cell size in place. Zero is not a bad size; it switches
    // the layer back to a tree, as the last call shows.
    EXPECT_EQ(P.LayerGridCell(2), 4.0f);
    EXPECT_EQ(P.LayerGridCell(32), 0.0f);
    P.SetLayerGrid(2, 0);
    EXPECT_EQ(P.LayerGridCell(2), 0.0f);
}

// ---- Delivery while handlers change the world -----------------------------------------------

TEST_F(PhysicsTest, HandlerDisablingTheOtherSkipsItsPendingBegins)
{
    // A catcher, a pellet and a sight circle all overlap. The catcher's handler switches the
    // pellet off at its first Begin: the pellet must hear no Begin, nor any End.
    ColliderId catcher = Circle(1, {0, 0});
    ColliderId pellet = Circle(2, {0.2f, 0});
    Circle(3, {-0.2f, 0});
    // The handler acts on only one event, so the expected list shows what each side had heard by
    // then. Collider 1 knew of the pellet and gets an End; collider 3 had not heard of it and gets
    // neither Begin nor End.
    auto events = StepAndDrain([&](const ContactEvent& e) {
        if (e.Kind == ContactKind::Begin && e.Self == catcher && e.Other == pellet) P.SetEnabled(pellet, false);
    });
    EXPECT_THAT(events, ElementsAre("+1/2", "+1/3", "+3/1", "-1/2")) << ::testing::PrintToString(events);
    EXPECT_EQ(P.Stats().Contacts, 1u);
}

TEST_F(PhysicsTest, HandlerDestroyingAColliderStillDeliversItsEnds)
{
    ColliderId a = Circle(1, {0, 0});
    ColliderId b = Circle(2, {0.2f, 0});
    // Circle 3 touches circle 1 at distance 0.9 but not circle 2 at 1.1. That leaves one contact,
    // 1 with 3, for the second half of the test.
    ColliderId c = Circle(3, {-0.9f, 0});
    StepAndDrain();
    P.SetTransform(b, {5, 0});
    std::vector<ContactEvent> got;
    P.Step();
    P.DeliverEvents([&](const ContactEvent& e) {
        got.push_back(e);
        // The first End destroys the collider it reports to; its remaining End still comes.
        if (got.size() == 1) P.Destroy(e.Self);
    });
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(Text(got[0]), "-2/1");
    EXPECT_EQ(Text(got[1]), "-1/2");
    EXPECT_FALSE(P.IsValid(b));

    got.clear();
    P.Destroy(a); // ends a-c
    P.DeliverEvents([&](const ContactEvent& e) {
        got.push_back(e);
        // Here the receiver of the last End destroys itself while that event is being handled. The
        // count of zero colliders afterwards shows that all three destroys took effect.
        if (e.Self == c) P.Destroy(c);
    });
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].SelfUser, 3u);
    EXPECT_EQ(P.Stats().Colliders, 0u);
}

TEST_F(PhysicsTest, HandlerMayMoveResizeIgnoreAndCreate)
{
    ColliderId a = Circle(1, {0, 0});
    ColliderId b = Circle(2, {0.5f, 0});
    ColliderId c = Circle(3, {5, 0});
    ColliderId made;
    auto events = StepAndDrain([&](const ContactEvent& e) {
        // The filter lets the body run once. The End that IgnorePair queues for the same collider
        // returns here, so no second circle is created.
        if (e.Self != a || e.Kind != ContactKind::Begin) return;
        P.SetRadius(c, 5); // begins next step
        P.IgnorePair(a, b); // b's Begin is dropped
        made = Circle(4, {0, 0});
    });
    // Collider 1 had heard its Begin and so gets an End in the same delivery, while collider 2
    // hears nothing of the pair.
    EXPECT_THAT(events, ElementsAre("+1/2", "-1/2"));
    // Radius 5 at x = 5 reaches circles 1, 2 and 4, and the new circle 4 overlaps 1 and 2. That
    // makes five contacts and ten events; the pair 1 and 2 is still ignored.
    EXPECT_THAT(StepAndDrain(), UnorderedElementsAre("+3/1", "+1/3", "+3/2", "+2/3", "+4/1", "+1/4", "+4/2",
                                                     "+2/4", "+4/3", "+3/4"));
    EXPECT_TRUE(P.IsValid(made));
}

TEST_F(PhysicsTest, DeliveryRefusesNestingAndEmptyHandlers)
{
    Circle(1, {0, 0});
    Circle(2, {0.5f, 0});
    P.Step();
    std::function<void(const ContactEvent&)> none;
    EXPECT_EQ(P.DeliverEvents(none), 0u);
    EXPECT_EQ(P.Stats().PendingEvents, 2u) << "an empty handler keeps the events";
    EXPECT_EQ(Log::CountContaining("PhysicsServer::DeliverEvents: no handler"), 1u);

    // The odd start value proves that the zero checked below was returned by the nested call. The
    // handler runs for two events, so each refusal is logged twice.
    std::size_t inner = 99;
    std::size_t outer = P.DeliverEvents([&](const ContactEvent&) {
        P.Step();
        inner = P.DeliverEvents([](const ContactEvent&) {});
    });
    EXPECT_EQ(outer, 2u);
    EXPECT_EQ(inner, 0u);
    EXPECT_EQ(Log::CountContaining("PhysicsServer::Step: called from a contact handler"), 2u);
    EXPECT_EQ(Log::CountContaining("PhysicsServer::DeliverEvents: called from a contact handler"), 2u);
    EXPECT_EQ(P.Stats().PendingEvents, 0u);
}

// ---- Cost model -----------------------------------------------------------------------------

TEST_F(PhysicsTest, OnlyChangedCollidersAreRetested)
{
    std::vector<ColliderId> ids;
    // Radius 0.5 on a grid with spacing 3 keeps all circles apart. The first Step counts all 100
    // because they are new.
    for (int i = 0; i < 100; ++i) ids.push_back(Circle(i, {float(i % 10) * 3, float(i / 10) * 3}));
    P.Step();
    EXPECT_EQ(P.Stats().MovedLastStep, 100u);
    P.Step();
    EXPECT_EQ(P.Stats().MovedLastStep, 0u);

    for (ColliderId id : ids) P.SetTransform(id, P.Position(id)); // same values again
    P.SetTransform(ids[5], {100, 100});
    P.SetRadius(ids[6], 0.7f);
    P.SetEnabled(ids[7], false);
    P.Step();
    // Writing back an equal transform costs nothing and disabling needs no re-test, so only the
    // moved and the resized collider count.
    EXPECT_EQ(P.Stats().MovedLastStep, 2u);
    EXPECT_EQ(P.Stats().Enabled, 99u);
}

// A collider alone in its fat box is not re-tested when it moves within it; contacts still begin
// when another one comes near, and partners are re-tested again.
TEST_F(PhysicsTest, LoneCollidersMovingInTheirFatBoxAreNotRetested)
{
    ColliderId lone = Circle(1, {0, 0});
    ColliderId far = Circle(2, {20, 0});
    P.Step();
    P.SetTransform(lone, {0.01f, 0});
    P.Step();
    // A move of 0.01 stays in the padded box, and without a partner there is no contact it could
    // start or end, so the re-test is skipped.
    EXPECT_EQ(P.Stats().MovedLastStep, 0u);

    P.SetTransform(far, {0.8f, 0}); // leaves its box: searches the tree and meets `lone`
    EXPECT_THAT(StepAndDrain(), ElementsAre("+2/1", "+1/2"));
    // The distance grows from 0.79 to 1.3. Skipping the re-test here would leave a contact alive
    // between circles that are apart.
    P.SetTransform(lone, {-0.5f, 0}); // within its box, but with a partner now
    EXPECT_THAT(StepAndDrain(), ElementsAre("-1/2", "-2/1"));
    EXPECT_EQ(P.Stats().MovedLastStep, 1u);
}

// A crowd that moves from collider to collider makes each crowded one outgrow the partners its
// record holds; the lists share their blocks, so visiting new colliders costs nothing once the first
// visits made the blocks.
TEST_P(PhysicsBroadphaseTest, ACrowdVisitingColliderAfterColliderStopsAllocating)
{
    if (!HeapCounter::Available()) GTEST_SKIP() << "this build does not count allocations";
    UseGrids(GetParam());
    P.Reserve(512);
    std::vector<ColliderId> posts, crowd;
    // Posts are 10 apart, so the crowd touches one at a time.
    for (int i = 0; i < 200; ++i)
        posts.push_back(Circle(1000 + i, {10.0f * float(i), 0}));
    for (int i = 0; i < 8; ++i)
        crowd.push_back(Circle(i, {0, 100}, 0.3f));
    auto visit = [&](int post)
    {
        // The crowd is spread over 0.35, less than the radius sum of 0.8, so all eight touch the
        // post and each other. The last one is the farthest out, which is why it is the one
        // checked.
        for (int i = 0; i < 8; ++i)
            P.SetTransform(crowd[i], {10.0f * float(post) + 0.05f * float(i), 0});
        P.Step();
        P.DeliverEvents([](const ContactEvent&) {});
        EXPECT_TRUE(P.IsTouching(posts[post], crowd[7]));
    };
    // Warm-up: these visits may allocate. The 190 visits after it may not, so anything added to
    // the visit that uses the heap would fail the test.
    for (int post = 0; post < 10; ++post)
        visit(post);
    const uint64_t at = HeapCounter::Count();
    for (int post = 10; post < 200; ++post)
        visit(post);
    EXPECT_EQ(HeapCounter::Count() - at, 0u);
}

TEST_F(PhysicsTest, SteadyMotionRarelyLeavesItsFatBox)
{
    ColliderId mover = Circle(1, {0, 0});
    // The first insertion happens before the loop and is not counted as a re-insertion.
    P.Step();
    uint32_t reinserted = 0;
    for (int i = 1; i <= 40; ++i)
    {
        P.SetTransform(mover, {0.2f * float(i), 0});
        P.Step();
        reinserted += P.Stats().ReinsertedLastStep;
    }
    // Padded only, the box would be left at every step; stretched ahead, every several.
    EXPECT_LE(reinserted, 10u);
    EXPECT_GE(reinserted, 2u) << "the stretch is bounded";

    // A respawn far away is not extrapolated: the box stays snug at the new place.
    P.SetTransform(mover, {500, 500});
    // The probe is 6 away from the new position. A box stretched along the jump could reach it,
    // and Pairs being zero shows that it did not become a candidate.
    ColliderId probe = Circle(2, {506, 500}, 0.2f);
    P.Step();
    EXPECT_FALSE(P.IsTouching(mover, probe));
    EXPECT_EQ(P.Stats().Pairs, 0u);
}

// ---- Queries --------------------------------------------------------------------------------

TEST_P(PhysicsBroadphaseTest, OverlapQueriesRespectShapesMasksAndEnabled)
{
    UseGrids(GetParam());
    ColliderId near = Circle(1, {1, 0}, 0.5f, 0);
    ColliderId other = Circle(2, {-1, 0}, 0.5f, 4);
    ColliderId off = Circle(3, {0, 1}, 0.5f, 0);
    ColliderId bar = Box(4, {0, -3}, {4, 0.2f}, 90, 1);
    Circle(5, {3, 3}, 0.5f, 0);
    P.SetEnabled(off, false);

    // The list starts with a dummy entry to show that a query replaces the caller's contents
    // instead of adding to them.
    std::vector<ColliderId> out{ColliderId{}};
    // 0.6 + 0.5 = 1.1 reaches the circles at distance 1; with a query radius of 0.1 the sum is 0.6
    // and nothing is hit. The circle at (0, 1) is near enough but disabled.
    EXPECT_EQ(P.OverlapCircle({0, 0}, 0.6f, AllLayers, out), 2u);
    EXPECT_THAT(out, UnorderedElementsAre(near, other));
    P.OverlapCircle({0, 0}, 0.6f, 1u << 4, out);
    EXPECT_THAT(out, ElementsAre(other));
    P.OverlapCircle({0, 0}, 0.1f, AllLayers, out);
    EXPECT_THAT(out, IsEmpty());

    // The vertical bar spans y -5..-1 but only x -0.1..0.1.
    P.OverlapPoint({0.05f, -3.5f}, AllLayers, out);
    EXPECT_THAT(out, ElementsAre(bar));
    P.OverlapPoint({0.5f, -3}, AllLayers, out);
    EXPECT_THAT(out, IsEmpty());

    // Queries see moves before the next Step.
    P.SetTransform(near, {10, 10});
    P.OverlapPoint({10, 10}, AllLayers, out);
    EXPECT_THAT(out, ElementsAre(near));
}

// ---- Randomised cross-check -----------------------------------------------------------------

/// Independent all-pairs oracle on Box2D's own distance test.
bool OracleOverlap(PhysicsServer& p, ColliderId a, ColliderId b)
{
    // Fills the caller's storage and returns a pointer into it, so the shapes must outlive the
    // overlap test. Centre, radius and size come from the server, which means this checks the
    // overlap result and not the transform maths; the shape tests above cover that.
    auto make = [&](ColliderId id, b2CircleShape& circle, b2PolygonShape& poly, b2Transform& xf) -> const b2Shape* {
        Vec2 c = p.WorldCenter(id);
        xf.Set({c.X, c.Y}, p.AngleDegrees(id) * Deg2Rad);
        if (p.Shape(id) == ShapeKind::Circle)
        {
            circle.m_radius = p.WorldRadius(id);
            return &circle;
        }
        Vec2 s = p.WorldBoxSize(id);
        poly.SetAsBox(s.X / 2, s.Y / 2);
        // SetAsBox takes half extents and leaves Box2D's default polygon skin on. Setting it to
        // zero matches the server's boxes, which would otherwise disagree with the oracle across
        // tiny gaps.
        poly.m_radius = 0;
        return &poly;
    };
    b2CircleShape ca, cb;
    b2PolygonShape pa, pb;
    b2Transform xa, xb;
    const b2Shape* sa = make(a, ca, pa, xa);
    const b2Shape* sb = make(b, cb, pb, xb);
    return b2TestOverlap(sa, 0, sb, 0, xa, xb);
}

TEST_P(PhysicsBroadphaseTest, RandomWorldMatchesAllPairsOracleAndEventsAlternate)
{
    UseGrids(GetParam());
    // The fixed seed makes a failing step come up again when the same build is rerun.
    std::mt19937 rng(1234);
    auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    auto chance = [&](float p) { return uni(0, 1) < p; };

    P.SetLayersCollide(1, 2, false);
    P.SetLayersCollide(3, 3, false);
    // User numbers are not reused, unlike slots, so they tell a collider from its successor in the
    // same slot. The ordered map also keeps the walk over colliders repeatable.
    std::map<uint64_t, ColliderId> live; // user -> id
    uint64_t nextUser = 1;
    auto spawn = [&] {
        uint64_t u = nextUser++;
        bool box = chance(0.25f);
        ColliderDesc d{.Shape = box ? ShapeKind::Box : ShapeKind::Circle, .Radius = uni(0.2f, 1.2f),
                       .Size = {uni(0.2f, 3), uni(0.2f, 3)}, .Layer = int(rng() % 4), .UserData = u,
                       .Enabled = !chance(0.1f), .Position = {uni(0, 25), uni(0, 25)},
                       .AngleDegrees = box ? uni(0, 360) : 0.0f};
        live[u] = P.Create(d);
    };
    for (int i = 0; i < 160; ++i) spawn();

    std::set<std::pair<uint64_t, uint64_t>> begun; // (self, other) sides that heard Begin
    auto record = [&](const ContactEvent& e) {
        auto side = std::make_pair(e.SelfUser, e.OtherUser);
        if (e.Kind == ContactKind::Begin)
        {
            // Checked at the moment of delivery: an earlier handler call may have disabled or
            // destroyed a side, and its pending Begin must then be dropped.
            EXPECT_TRUE(P.IsValid(e.Self) && P.IsValid(e.Other) && P.IsEnabled(e.Self) && P.IsEnabled(e.Other));
            EXPECT_TRUE(begun.insert(side).second) << "double Begin " << Text(e);
        }
        else
        {
            // Erasing must find the entry, so an End for a Begin that was dropped fails here, as
            // does a second End.
            EXPECT_EQ(begun.erase(side), 1u) << "End without Begin " << Text(e);
        }
    };

    for (int step = 0; step < 150; ++step)
    {
        // Half-way, layers change broadphase with their colliders in contact: 1 to the other kind,
        // 2 to a grid of another size.
        if (step == 75)
        {
            P.SetLayerGrid(1, GetParam() == 0 ? 2.0f : 0.0f);
            P.SetLayerGrid(2, 1.0f);
        }
        while (live.size() < 160) spawn();
        for (auto& [u, id] : live)
        {
            if (chance(0.5f))
            {
                // One move in twenty is a jump of up to 8 on each axis, which leaves the fat box;
                // the others drift by at most 0.3 and exercise the case of staying in it.
                Vec2 at = P.Position(id) + (chance(0.05f) ? Vec2{uni(-8, 8), uni(-8, 8)} : Vec2{uni(-0.3f, 0.3f), uni(-0.3f, 0.3f)});
                P.SetTransform(id, at, P.AngleDegrees(id) + uni(-20, 20), chance(0.02f) ? Vec2{uni(0.5f, 2), 1} : P.Scale(id));
            }
            if (chance(0.02f)) P.SetEnabled(id, !P.IsEnabled(id));
            if (chance(0.01f)) P.SetLayer(id, int(rng() % 4));
            if (chance(0.01f) && P.Shape(id) == ShapeKind::Circle) P.SetRadius(id, uni(0.2f, 1.5f));
        }
        if (chance(0.3f))
        {
            auto a = std::next(live.begin(), rng() % live.size());
            auto b = std::next(live.begin(), rng() % live.size());
            // Toggles the ignore, so pairs are also released again. Equal picks are skipped
            // because pairing a collider with itself is refused with a warning.
            if (a != b) P.IgnorePair(a->second, b->second, !P.IsPairIgnored(a->second, b->second));
        }
        // Destroying and spawning together keeps the population steady while slots change hands,
        // so a stale contact or ignore would attach to a newcomer.
        for (int k = 0; k < 2; ++k)
        {
            auto victim = std::next(live.begin(), rng() % live.size());
            P.Destroy(victim->second);
            live.erase(victim);
            spawn();
        }
        // Delivers the Ends that the setters queued before the Step adds its own events.
        Drain(record);

        std::vector<uint64_t> doomed;
        P.Step();
        P.DeliverEvents([&](const ContactEvent& e) {
            record(e);
            if (e.Kind != ContactKind::Begin || !P.IsValid(e.Other)) return;
            float r = uni(0, 1);
            // One draw decides: 5% disable the other collider, 3% ignore the pair and 2% destroy
            // the other. The destroyed ones are noted and leave the live map after delivery.
            if (r < 0.05f) P.SetEnabled(e.Other, false);
            else if (r < 0.08f) P.IgnorePair(e.Self, e.Other);
            else if (r < 0.10f) doomed.push_back(e.OtherUser), P.Destroy(e.Other);
        });
        for (uint64_t u : doomed) live.erase(u);

        // Every side that heard Begin without End is a live contact, and only those.
        EXPECT_EQ(begun.size(), 2 * std::size_t(P.Stats().Contacts)) << "step " << step;
        for (auto& [s, o] : begun)
        {
            ASSERT_TRUE(live.count(s) && live.count(o)) << "step " << step;
            EXPECT_TRUE(P.IsTouching(live[s], live[o])) << "step " << step;
        }
        // The broadphase misses nothing the all-pairs oracle sees, after a Step with no changes.
        P.Step();
        EXPECT_THAT(Drain(), IsEmpty()) << "step " << step;
        // Starting the inner loop after the outer one visits each pair once, at most 160 * 159 / 2
        // = 12720 pairs per step.
        for (auto a = live.begin(); a != live.end(); ++a)
            for (auto b = std::next(a); b != live.end(); ++b)
            {
                ColliderId x = a->second, y = b->second;
                // The oracle knows only geometry, so the rules for enabled state, ignores and
                // layers are applied here first.
                bool allowed = P.IsEnabled(x) && P.IsEnabled(y) && !P.IsPairIgnored(x, y) &&
                               P.LayersCollide(P.Layer(x), P.Layer(y));
                bool expected = allowed && OracleOverlap(P, x, y);
                // ASSERT stops at the first mismatch, since one wrong pair could repeat through
                // all later steps.
                ASSERT_EQ(P.IsTouching(x, y), expected)
                    << "step " << step << " users " << a->first << "," << b->first;
            }
    }
}

} // namespace
