// The head's invulnerability and its visual, the pickup catcher, IgnoreCollisions2D, the steering
// arrow and the score popups.
#include "tests/game/GameTestSupport.h"

#include "engine/components/Rendering.h"
#include "game/worm/Follower.h"
#include "game/worm/PickupCatcher.h"
#include "game/worm/WormPlayerIndications.h"

using namespace Engine;
using namespace Tarsel;

namespace
{
// Tests what surrounds a worm's head, with the player's worm held still at the origin so that a
// box placed there overlaps the head at the next step. Contacts, steering and timed effects need
// stepped frames, while direct calls such as SetInvulnerability are checked at once. The Popups
// fixture further down builds on the same set-up and feeds score changes to the worm, following
// them through the summing effect to the pooled texts.
class Head : public TarselTest::GameTest
{
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        MakeConfigs();
        MakePools();
        Player = MakeController<PlayerController>("BP_PlayerController");
        Worm = MakeWorm(Player, {0, 0, 0}, 0);
        Worm->Move->Speed = 0;
        Player->bActive = true;
        Step();
    }
    int Deaths() { return Deaths_; }
    // Counting starts with this call, so a test calls it before it causes the first contact.
    void CountDeaths()
    {
        Worm->EventOnWormDead.Add(Tok, [this](Pawn*) { ++Deaths_; });
    }
    PlayerController* Player = nullptr;
    Pawn* Worm = nullptr;
    EventToken Tok = EventToken::Make();
    int Deaths_ = 0;
};
} // namespace

TEST_F(Head, SpawnInvulnerabilitySwallowsBodiesButNotBordersAndShowsItsVisual)
{
    CountDeaths();
    ASSERT_TRUE(Worm->Head->bInvulnerability) << "every spawn starts invulnerable";
    GameObject* vfx = Worm->Head->InvulnerabilityVFX.Get();
    ASSERT_NE(vfx, nullptr);
    // The visual comes from a pool and keeps to the head through its Follower, so the link has to
    // be set each time one is taken.
    EXPECT_EQ(vfx->GetComponent<Follower>()->FollowMe.Get(), &Worm->Head->GetGameObject());
    EXPECT_EQ(InUse("VFX_INVULNERABILITY"), 1);

    MakeBox("WormBody", {0, 0, 0});
    Step();
    EXPECT_EQ(Deaths(), 0);
    // The body box is still on the head, yet was swallowed in the step before, so the one death
    // counted next belongs to the border.
    MakeBox("Borders", {0, 0, 0});
    Step();
    EXPECT_EQ(Deaths(), 1);

    // The test configuration gives the effect 3 s, so 3.2 s is safely past its end.
    StepSeconds(3.2f); // the effect runs out
    EXPECT_FALSE(Worm->Head->bInvulnerability);
    EXPECT_EQ(InUse("VFX_INVULNERABILITY"), 0);
    EXPECT_FALSE(Worm->Head->InvulnerabilityVFX);
}

// Invulnerability is a flag and not a count: with the spawn's own it is switched on three times
// here, and a single switch-off ends it and hands back the one visual.
TEST_F(Head, OverlappingInvulnerabilitiesHoldOneVisual)
{
    Worm->Head->SetInvulnerability(true);
    Worm->Head->SetInvulnerability(true);
    EXPECT_EQ(InUse("VFX_INVULNERABILITY"), 1);
    Worm->Head->SetInvulnerability(false);
    EXPECT_EQ(InUse("VFX_INVULNERABILITY"), 0);
}

// The factor applies to the current radius, so a boost is undone by its reciprocal: r x 2 x 0.5 is
// r again.
TEST_F(Head, CatcherRadiusMultipliesBackToItsValue)
{
    PickupCatcher* c = Worm->PCatcher.Get();
    const float r = c->MyCollider->Radius();
    c->MfColliderRadius(2);
    EXPECT_FLOAT_EQ(c->MyCollider->Radius(), 2 * r);
    c->MfColliderRadius(0.5f);
    EXPECT_FLOAT_EQ(c->MyCollider->Radius(), r);
}

TEST_F(Head, IgnoreCollisionsPairsEveryTwoListedColliders)
{
    GameObject* go = GameObject::Create("Ignore");
    BoxCollider2D* a = MakeBox("Default", {});
    BoxCollider2D* b = MakeBox("Default", {});
    BoxCollider2D* c = MakeBox("Default", {});
    BoxCollider2D* d = MakeBox("Default", {});
    {
        // The list is filled before the scope closes, just as MakeConfigs fills its holder before
        // it registers. Three listed colliders make three pairs, and the unlisted fourth stays
        // out.
        CreationScope scope;
        auto* ig = go->AddComponent<IgnoreCollisions2D>();
        ig->IgnoreUs = {Ref<Collider2D>(a), Ref<Collider2D>(b), Ref<Collider2D>(c)};
    }
    EXPECT_TRUE(Physics2D::IsIgnored(a, b));
    EXPECT_TRUE(Physics2D::IsIgnored(a, c));
    EXPECT_TRUE(Physics2D::IsIgnored(b, c));
    EXPECT_FALSE(Physics2D::IsIgnored(a, d));
}

TEST_F(Head, ArrowShowsWhileSteeringAndKeepsItsLastRotation)
{
    WormPlayerIndications* ind = Worm->PIndications.Get();
    ASSERT_NE(ind, nullptr);
    Input::InjectKey(Key::D, true);
    // Two frames, so that the direction has reached the worm and the arrow has read it, whichever
    // of them updates first.
    Step();
    Step();
    EXPECT_TRUE(ind->MoveArrow->ActiveSelf());
    // Angles count counter-clockwise from up, so steering right is -90 degrees. After the release
    // the arrow is hidden but this angle stays.
    EXPECT_NEAR(ind->GetTransform().ZAngle(), -90.0f, 1e-3f);
    Input::InjectKey(Key::D, false);
    Step();
    Step();
    EXPECT_FALSE(ind->MoveArrow->ActiveSelf());
    EXPECT_NEAR(ind->GetTransform().ZAngle(), -90.0f, 1e-3f);
}

TEST_F(Head, AIWormsDropTheirIndications)
{
    Pawn* ai = MakeWorm(MakeController<AIController>("BP_AIController"), {30, 0, 0}, 1);
    Step();
    EXPECT_FALSE(ai->PIndications);
    EXPECT_TRUE(Worm->PIndications);
}

namespace
{
// Adds access to the player's popup effect, which exists because only AI worms lose their
// indications. Moving the last popup's time far back lets the first gain of each test show at
// once.
class Popups : public Head
{
protected:
    void SetUp() override
    {
        Head::SetUp();
        Effect = Worm->PIndications->PDeltaScore.Get();
        Effect->LastShownDeltaEffect = -10; // the last popup is long past
    }
    /// Texts of the popups in use, in the order they were shown.
    std::vector<std::string> Shown()
    {
        std::vector<std::string> out;
        for (auto* v : FindObjectsOfType<DeltaScoreVisual>())
            if (v->GetGameObject().ActiveSelf()) out.push_back(v->Label->Text);
        return out;
    }
    PlayerDeltaScoreEffect* Effect = nullptr;
};
} // namespace

// The first 10 shows at once and the next four, coming 2 frames apart, are collected to 40. The
// second gain falls on frame 2 and its show is due 0.2 s later, on frame 14. The loop ends on
// frame 8, and 8 more frames reach 16.
TEST_F(Popups, GainsInQuickSuccessionAreSummedIntoOnePopup)
{
    for (int i = 0; i < 5; ++i)
    {
        Worm->UpdateScore(10);
        if (i < 4) Step(2); // 1/30 s apart
    }
    EXPECT_EQ(Shown(), std::vector<std::string>{"+10"});
    Step(8); // past 0.2 s after the second pellet
    auto shown = Shown();
    // Counted rather than compared as a whole list, since the first popup may still be on screen.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "+40"), 1);
    StepSeconds(0.3f); // the later pending shows find nothing
    EXPECT_EQ(Effect->DirectionIndex, 2);
    EXPECT_EQ(Effect->LastDeltaScore, 0);
}

// DirectionIndex goes up by one per popup, so it serves as the count: 1 and 2 for the two spaced
// gains, 3 for the loss, 4 for the collected 20. That 20 comes only 0.05 s after a popup, inside
// the 0.2 s window, and so has to wait.
TEST_F(Popups, AGainLongAfterTheLastShowsAtOnceAndALossNeverWaits)
{
    Worm->UpdateScore(10);
    StepSeconds(0.3f);
    Worm->UpdateScore(10);
    EXPECT_EQ(Effect->DirectionIndex, 2) << "0.3 s after the last popup a gain shows at once";
    StepSeconds(0.05f);
    Worm->UpdateScore(20); // collected, not shown yet
    Worm->UpdateScore(-5);
    EXPECT_EQ(Effect->DirectionIndex, 3) << "the loss shows at once";
    EXPECT_EQ(Effect->LastDeltaScore, 20) << "and leaves the collected gain to its own popup";
    StepSeconds(0.25f);
    EXPECT_EQ(Effect->LastDeltaScore, 0);
    EXPECT_EQ(Effect->DirectionIndex, 4);
}

TEST_F(Popups, DirectionsCycleThroughEightAndPopupsGiveThemselvesBack)
{
    GameObject* go = Pelorin::TheObjectPool::Get("DeltaScoreVisual", false);
    auto* v = go->GetComponent<DeltaScoreVisual>();
    // Directions go clockwise from up in steps of 45 degrees: 0 is up, 1 is (0.71, 0.71), 2 is
    // right, and 8 is 0 again.
    const Vec2 up = v->Direction(0), right = v->Direction(2), first = v->Direction(0),
               ninth = v->Direction(8);
    EXPECT_NEAR(up.Y, 1, 1e-6f);
    EXPECT_NEAR(right.X, 1, 1e-6f);
    EXPECT_NEAR(v->Direction(1).X, std::sqrt(0.5f), 1e-6f);
    EXPECT_EQ(first, ninth);
    // General number formatting with six digits would turn 2500000 into 2.5e+06, while the
    // fraction in 2.5 must survive.
    for (auto [gain, text] : {std::pair{100000.0f, "+100000"}, {2500000.0f, "+2500000"}, {2.5f, "+2.5"}})
    {
        v->Show(gain, 0);
        EXPECT_EQ(v->Label->Text, text) << "large gains in decimal";
    }
    v->Show(30, 0);
    EXPECT_EQ(v->Label->Text, "+30");
    // One popup object was shown four times over, which takes no further one from the pool.
    EXPECT_EQ(InUse("DeltaScoreVisual"), 1);
    StepSeconds(1.7f);
    EXPECT_EQ(InUse("DeltaScoreVisual"), 0) << "the popup returns to its pool when its lifetime ends";
}
