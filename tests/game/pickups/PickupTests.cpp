// Pickups caught by real worms: collection at contact, the flight, the single catch, the food's
// inside-the-circle check, boosts and the pool.
#include "tests/game/pickups/PickupTestSupport.h"

#include "engine/tween/Tween.h"

using namespace Engine;
using namespace Tarsel;

namespace
{
// Drops pickups on or near a motionless AI worm and steps the world so that real contact does the
// collecting. Contact scores or applies the effect at once and switches the collider off; the
// flight to the catcher follows, and only at its end does the item return to the pool. The tests
// therefore check right after one step, then again once the flight time has passed. Items that
// must stay uncaught are placed well away from the worm at the origin.
class Pickups : public TarselTest::PickupTest
{
protected:
    void SetUp() override
    {
        PickupTest::SetUp();
        MakeEffectConfigs();
        MakeAllPools();
        Worm = StillWorm<AIController>("BP_AIController", {0, 0, 0}, 1);
        Step();
    }
    Pawn* Worm = nullptr;
};
} // namespace

TEST_F(Pickups, FoodAsTheTemplateLeavesItGivesTenPointsAtScaleTwo)
{
    PickupItem* food = PlaceFood({30, 30, 0});
    ASSERT_NE(food, nullptr);
    EXPECT_EQ(food->Type(), PickupItem::EType::FOOD);
    EXPECT_EQ(dynamic_cast<PickupFood*>(food)->ScoreAmount, 10);
    EXPECT_EQ(food->GetTransform().LocalScale(), (Vec3{2, 2, 2}));
    EXPECT_EQ(food->GetGameObject().Layer(), Physics2D::NameToLayer("Pickups"));
    const int before = Worm->CurrentScore;
    // Until here the food lay at (30, 30), out of reach, so its untouched state could be checked;
    // moving it onto the worm makes the next step collect it.
    food->GetTransform().SetPosition(Worm->POS());
    Step();
    EXPECT_EQ(Worm->CurrentScore, before + 10);
}

TEST_F(Pickups, AnimatedShowGrowsFromNothingWithAShortOvershoot)
{
    PickupItem* food = PlaceFood({30, 30, 0});
    food->Show(true);
    EXPECT_EQ(food->GetTransform().LocalScale().X, 0.0f);
    // The overshoot lasts only part of the animation, so the largest scale of 18 frames is kept;
    // 2.05 is 2.5% above the final 2.
    float peak = 0;
    for (int i = 0; i < 18; ++i)
    {
        Step();
        peak = std::max(peak, food->GetTransform().LocalScale().X);
    }
    EXPECT_GT(peak, 2.05f) << "ease-out-back passes the end before settling";
    Step(2);
    EXPECT_FLOAT_EQ(food->GetTransform().LocalScale().X, 2.0f);
}

TEST_F(Pickups, CollectionScoresAtContactThenTheFlightEndsInThePool)
{
    PickupItem* food = PlaceFood(Worm->POS() + Vec3{0.5f, 0, 0});
    int disabled = 0;
    EventToken tok = EventToken::Make();
    food->EventOnDisable.Add(tok,
                             [&](PickupItem* it)
                             {
                                 EXPECT_EQ(it, food);
                                 ++disabled;
                             });
    const int before = Worm->CurrentScore;
    // Read after placing, so it already includes this food; its return to the pool shows as one
    // less.
    const int inUse = FoodInUse();
    Step();
    EXPECT_EQ(Worm->CurrentScore, before + 10) << "scored at the moment of contact";
    EXPECT_TRUE(food->bPickudUp);
    EXPECT_FALSE(food->MyCollider->Enabled()) << "nothing can collect it twice";
    EXPECT_EQ(disabled, 0);
    // The two waits bracket the end of the flight: 0.05 seconds before it the food is still in
    // use, 0.05 seconds after it the food is back.
    StepSeconds(PickupItem::FlightSeconds - 0.05f);
    EXPECT_EQ(FoodInUse(), inUse) << "still flying";
    EXPECT_LT((food->GetTransform().Position() - Worm->PCatcher->GetTransform().Position()).Length(), 0.5f);
    StepSeconds(0.1f);
    EXPECT_EQ(disabled, 1);
    EXPECT_EQ(FoodInUse(), inUse - 1);
    EXPECT_EQ(food->GetTransform().LocalScale(), Vec3::Zero());
    EXPECT_FALSE(Tweens::IsTweening(food->GetTransform()));
    EXPECT_EQ(PickupReport::Get().FoodEatenByAI, 1);
    EXPECT_EQ(PickupReport::Get().FoodEatenByPlayer, 0);
}

TEST_F(Pickups, APickupInFlightCannotBeCaughtByAnotherWorm)
{
    Pawn* other = StillWorm<AIController>("BP_AIController", {0.6f, 0, 0}, 2);
    Step();
    const int a = Worm->CurrentScore, b = other->CurrentScore;
    PlaceFood({0.3f, 0, 0}); // inside both catchers
    Step();
    // Either worm may win the food, so the gains are summed: one catch gives 10, a double catch
    // would give 20.
    EXPECT_EQ((Worm->CurrentScore - a) + (other->CurrentScore - b), 10);
    StepSeconds(0.3f);
    EXPECT_EQ((Worm->CurrentScore - a) + (other->CurrentScore - b), 10);
}

TEST_F(Pickups, FoodShownOutsideTheSpawnersCircleGoesStraightBackToThePool)
{
    PickupSpawner* spawner = MakeSpawner(10, {100, 100, 0});
    MakeMatch(nullptr)->PickupSpawner = spawner;
    // Food learns of the spawner when it first starts: hand every object out once.
    std::vector<PickupItem*> warm;
    // The objects are held until the pool runs dry and PlaceFood returns null; giving each one
    // back inside the loop would keep it from ending.
    while (PickupItem* f = PlaceFood({-50, -50, 0}))
        warm.push_back(f);
    Step();
    for (PickupItem* f : warm)
        Pelorin::PoolExtensionMethods::PoolDestroy(&f->GetGameObject());
    const int before = FoodInUse();

    // Taken from the pool directly because PlaceFood would already show it. The circle has radius
    // 10 around (100, 100), so y 111 is 11 away and outside, while y 109 below is 9 away and
    // inside.
    GameObject* go =
        Pelorin::TheObjectPool::Get(Constants::PickUps::PickupFood, {100, 111, 0}, Quat::Identity(), true);
    auto* outside = go->GetComponent<PickupItem>();
    outside->Show(true);
    EXPECT_EQ(FoodInUse(), before) << "back in the pool, never shown";
    EXPECT_FALSE(go->ActiveSelf());
    EXPECT_TRUE(outside->MyCollider->Enabled());

    PickupItem* inside = PlaceFood({100, 109, 0});
    EXPECT_EQ(FoodInUse(), before + 1);
    EXPECT_TRUE(inside->GetGameObject().ActiveSelf());
}

TEST_F(Pickups, ABoostGivesItsEffectToTheWormThatCatchesIt)
{
    // StillWorm leaves the speed at 0, where a factor could not be seen; with 10, the first value
    // of the SpeedUp record, 2, gives 20.
    Worm->Move->Speed = 10;
    PickupItem* boost = Place(Constants::PickUps::SpeedBoost, Worm->POS());
    ASSERT_NE(boost, nullptr);
    EXPECT_EQ(boost->Type(), PickupItem::EType::POWERUP);
    EXPECT_EQ(dynamic_cast<PickupBoost*>(boost)->EffectUID, "SpeedUp");
    Step();
    EXPECT_FLOAT_EQ(Worm->Move->Speed, 20.0f);
    EXPECT_EQ(PickupReport::Get().BoostsEatenByAI, 1);
    EXPECT_EQ(PickupReport::Get().EffectsApplied.at("SpeedUp"), 1);
}

TEST_F(Pickups, EveryBoostTagHasATemplateNamingAKnownEffect)
{
    for (std::string_view tag : {Constants::PickUps::SpeedBoost, Constants::PickUps::PickupRadius,
                                 Constants::PickUps::CameraFOV, Constants::PickUps::Invulnerability})
    {
        SCOPED_TRACE(tag);
        // Place returns null for a tag without a pool, and the cast gives null for a pickup that
        // is not a boost, so the assertion below catches both.
        auto* boost = dynamic_cast<PickupBoost*>(Place(tag, {40, 40, 0}));
        ASSERT_NE(boost, nullptr);
        EXPECT_FALSE(Constants::GetBoostImplUID(boost->EffectUID).empty());
        EXPECT_TRUE(boost->MyCollider);
    }
}

TEST_F(Pickups, APickupDestroyedInFlightLeavesNoTween)
{
    PickupItem* food = PlaceFood(Worm->POS());
    Step();
    ASSERT_TRUE(food->bPickudUp);
    // Counted during the flight, so the food's own tween is included and must be gone after the
    // destroy.
    const int running = Tweens::ActiveCount();
    Destroy(&food->GetGameObject());
    Step();
    EXPECT_LT(Tweens::ActiveCount(), running);
    // Runs past the time the flight would have ended, so that a leftover callback on the destroyed
    // food would show itself here.
    StepSeconds(0.3f);
}

TEST_F(Pickups, PickupsAliveCountFollowsThePool)
{
    const int base = PickupReport::Get().PickupsAlive;
    for (int i = 0; i < 5; ++i)
        PlaceFood({50.0f + i, 50, 0});
    EXPECT_EQ(PickupReport::Get().PickupsAlive, base + 5);
    EXPECT_GE(PickupReport::Get().PickupsAlivePeak, base + 5);
    // This sixth food is eaten and pooled again, while the five at y 50 are out of reach and stay
    // counted.
    PickupItem* f = PlaceFood(Worm->POS());
    Step();
    StepSeconds(0.3f);
    EXPECT_EQ(PickupReport::Get().PickupsAlive, base + 5);
    (void)f;
}
