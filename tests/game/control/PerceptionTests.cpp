// AI perception through the real template: lists per layer, the first-seen tie rule, pickups
// leaving sight when collected, the own body kept out through the ignore list, borders leaving sight.
#include "tests/game/pickups/PickupTestSupport.h"

#include <cmath>

#include "engine/core/HeapCounter.h"
#include "game/worm/PawnBody.h"

using namespace Engine;
using namespace Tarsel;

namespace
{
// Fixture with one AI worm standing still at the origin. The tests place objects around it, step
// the physics so that contacts arrive, and then question Sight.
class Perception : public TarselTest::PickupTest
{
protected:
    void SetUp() override
    {
        PickupTest::SetUp();
        MakeEffectConfigs();
        // FoodPool is read here, so a derived fixture has to set it before SetUp runs.
        MakeAllPools(FoodPool);
        Worm = StillWorm<AIController>("BP_AIController", {0, 0, 0}, 1);
        Sight = AIOf(Worm)->Perception.Get();
        Step(2);
    }
    Pawn* Worm = nullptr;
    // Borrowed from the worm's controller; the fixture does not own it.
    AIPerception* Sight = nullptr;
    int FoodPool = 64;
};

class CrowdedPerception : public Perception
{
protected:
    // Set in the constructor, because the base SetUp sizes the pools. 320 leaves room for the 300
    // pickups of the crowd test.
    CrowdedPerception() { FoodPool = 320; }
};
} // namespace

TEST_F(Perception, TheTemplateSeesOnlyWhatTheTreeAsksFor)
{
    ASSERT_NE(Sight, nullptr);
    ASSERT_TRUE(Sight->MyCollider);
    const int layer = Sight->GetGameObject().Layer();
    EXPECT_EQ(Physics2D::Server().LayerName(layer), "Perception");
    // The whole mask is compared, so a layer too many fails as surely as one missing.
    const uint32_t expected = Physics2D::LayerMask({"Borders", "WormBody", "WormHead", "Pickups"});
    EXPECT_EQ(Physics2D::Server().LayerCollisionMask(layer), expected);
    EXPECT_EQ(Sight->MyWorm.Get(), Worm);
    Worm->SetPOS({12, -3, 0});
    Step();
    EXPECT_EQ(Sight->GetTransform().Position(), Worm->POS()) << "the sight travels with the head";
}

TEST_F(Perception, OfTwoPickupsAtTheSameDistanceTheFirstToEnterIsNearest)
{
    PickupItem* first = PlaceFood({0, 5, 0});
    Step(2);
    // Sight is brought up to date when asked: the worm's question now is what sees `first` first.
    ASSERT_EQ(Sight->GetNearestPickup(), &first->GetGameObject());
    PickupItem* second = PlaceFood({5, 0, 0});
    Step(2);
    // Both are in the list, at (0, 5) and (5, 0), so the distances are truly equal and only the
    // order of entry can decide.
    ASSERT_EQ(Sight->InSight(Sight->PickupLayerIndex)->size(), 2u);
    EXPECT_EQ(Sight->GetNearestPickup(), &first->GetGameObject());
    // Four units away against five: a pickup that is really closer beats the earlier ones,
    // although it entered last.
    PickupItem* closer = PlaceFood({0, -4, 0});
    Step(2);
    EXPECT_EQ(Sight->GetNearestPickup(), &closer->GetGameObject());
    (void)second;
    EXPECT_EQ(Sight->GetNearestOnLayer(Physics2D::NameToLayer("UI")), nullptr) << "nothing ever seen there";
}

TEST_F(Perception, ACollectedPickupLeavesSightAtOnce)
{
    PickupItem* food = PlaceFood({0, 6, 0});
    Step(2);
    ASSERT_EQ(Sight->GetNearestPickup(), &food->GetGameObject());
    // Moved by hand to one unit from the head, so that a single step both collects it and must
    // take it out of sight.
    food->GetTransform().SetPosition({0, 1, 0}); // into the worm's own catcher
    Step();
    ASSERT_TRUE(food->bPickudUp);
    // The list itself remains and is only empty, which is why it can be dereferenced here.
    EXPECT_TRUE(Sight->InSight(Sight->PickupLayerIndex)->empty());
    EXPECT_EQ(Sight->GetNearestPickup(), nullptr);
}

TEST_F(Perception, TheWormsOwnBodyIsNeverSeenButOthersAre)
{
    Worm->UpdateScore(200); // 20 more segments, every fifth one solid, all within sight
    Step(3);
    // The tail is kept apart from Body, so it needs its own comparison.
    auto ownSegment = [&](GameObject* g)
    {
        for (const auto& b : Worm->Body)
            if (&b->GetGameObject() == g) return true;
        return g == &Worm->Tail->GetGameObject();
    };
    // InSight returns a pointer, and having no list for the layer is as good a result here as a
    // list without the worm's own segments.
    if (const auto* bodies = Sight->InSight(Sight->WormBodyLayer))
    {
        for (const auto& r : *bodies)
        {
            EXPECT_FALSE(ownSegment(r.Get()));
        }
    }
    EXPECT_EQ(Sight->GetNearestWorm(), nullptr) << "nor its own head or catcher";

    // A second worm four units away shows that the empty answers above come from the ignore list
    // and not from a blind sight.
    Pawn* other = StillWorm<AIController>("BP_AIController", {4, 0, 0}, 2);
    Step(3);
    GameObject* seen = Sight->GetNearestBody();
    ASSERT_NE(seen, nullptr);
    EXPECT_FALSE(ownSegment(seen));
    EXPECT_NE(Sight->GetNearestWorm(), nullptr);
    (void)other;
}

TEST_F(Perception, ABorderThatLeftSightIsNoLongerReturned)
{
    BoxCollider2D* wall = MakeBox("Borders", {8, 0, 0}, {2, 30});
    Step(2);
    EXPECT_EQ(Sight->GetNearestBorder(), &wall->GetGameObject());
    // The worm moves and the wall stays, so the exit has to be noticed when the sight itself
    // travels: from 8 units away to 28.
    Worm->SetPOS({-20, 0, 0});
    Step(3);
    EXPECT_EQ(Sight->GetNearestBorder(), nullptr);
}

TEST_F(Perception, AnExitFromALayerNeverSeenIsLogged)
{
    BoxCollider2D* stray = MakeBox("UI", {100, 100, 0});
    Log::ClearCapture();
    // Called by hand, because the UI layer is not in the sight's collision mask and the physics
    // would not report this exit.
    Sight->OnTriggerEnd(*stray);
    ASSERT_EQ(Log::CountExact("Something went wrong here! Object in sight! "), 1u);
    EXPECT_EQ(Log::Captured().back().Context, Sight->GetGameObject().GetName());
}

TEST_F(CrowdedPerception, ACrowdInSightKeepsItsOrderAndIsLookedAtAgainWithoutAllocating)
{
    std::vector<GameObject*> placed;
    for (int i = 0; i < 300; ++i)
    {
        // Spreads the food over three rings of radius 6, 7 and 8. For i = 4 the angle is 1.48 and
        // the radius 7.
        const float angle = 0.37f * float(i), r = 6.0f + float(i % 3);
        PickupItem* food = PlaceFood({r * std::cos(angle), r * std::sin(angle), 0});
        ASSERT_NE(food, nullptr);
        placed.push_back(&food->GetGameObject());
    }
    Step(2);
    auto listed = [&]
    {
        std::vector<GameObject*> out;
        for (const Ref<GameObject>& r : *Sight->InSight(Sight->PickupLayerIndex))
            out.push_back(r.Get());
        return out;
    };
    // The order before the change is the reference; the test does not assume that it equals the
    // order of placing.
    const std::vector<GameObject*> before = listed();
    ASSERT_EQ(before.size(), placed.size()) << "more than the list's first room";

    // Every other one leaves sight; the rest keep their places.
    for (std::size_t i = 0; i < placed.size(); i += 2)
        placed[i]->GetTransform().SetPosition({500, 500, 0});
    Step();
    // Filters the old list by position: what stayed lies within 8 units of the origin, what left
    // is at 500. Comparing whole vectors checks the order as well as the members.
    std::vector<GameObject*> expected;
    for (GameObject* g : before)
        if (g->GetTransform().Position().X < 100) expected.push_back(g);
    EXPECT_EQ(listed(), expected);

    if (HeapCounter::Available())
    {
        // Nothing moves between these five looks, so any allocation counted would come from
        // looking alone.
        const uint64_t at = HeapCounter::Count();
        for (int i = 0; i < 5; ++i)
            Sight->InSight(Sight->PickupLayerIndex);
        EXPECT_EQ(HeapCounter::Count(), at);
    }
}

TEST_F(Perception, RoomReservedForACrowdOfSegmentsIsThereAtTheFirstLook)
{
    EXPECT_FLOAT_EQ(Sight->Radius(), AIController::TemplateSightRadius);
    Physics2D::Reserve(2048); // as a match's set-up does, for the server's own lists
    // Has to come before the segments exist, since the test is about room made ahead of the crowd.
    Sight->ReserveCrowd(600);
    for (int i = 0; i < 600; ++i)
    {
        // Rings of radius 5 to 11; the count of 600 below holds only if all of them lie within the
        // sight.
        const float angle = 0.37f * float(i), r = 5.0f + float(i % 7);
        MakeBox("WormBody", {r * std::cos(angle), r * std::sin(angle), 0}, {0.2f, 0.2f});
    }
    Step();
    // Sight is brought up to date when asked, so the list is filled inside InSight. The two counts
    // enclose that call alone and leave out what the physics step allocated.
    const uint64_t at = HeapCounter::Count();
    const auto* bodies = Sight->InSight(Sight->WormBodyLayer);
    // Read before the checks below, whose own allocations would otherwise be counted.
    const uint64_t made = HeapCounter::Count() - at;
    ASSERT_NE(bodies, nullptr);
    EXPECT_EQ(bodies->size(), 600u);
    if (HeapCounter::Available())
    {
        EXPECT_EQ(made, 0u) << "the list's room was made before the crowd came";
    }
}
