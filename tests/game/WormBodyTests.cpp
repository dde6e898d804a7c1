// The worm's score rule, body invariant, growth and shrinking, colliders, head contacts and skins,
// through the real "BP_Worm" template and pooled segments.
#include "tests/game/GameTestSupport.h"

#include "game/pickups/PickupItem.h"
#include "game/worm/PickupCatcher.h"

using namespace Engine;
using namespace Tarsel;

namespace
{
// Drives one complete worm through scoring, death, revival, contacts and skin changes, and checks
// its parts after each stage. SetUp builds configs, pools, controller and worm in that order, and
// the worm starts at the origin with speed 0 so that positions can be predicted. Tests then change
// the score, end or revive the worm, or step the world. Several of them rely on the same
// arithmetic: the length is 3 plus a tenth of the score, and the body holds one segment more than
// that.
class WormBody : public TarselTest::GameTest
{
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        // No spawn invulnerability here: contacts with bodies must reach the worm at once.
        MakeConfigs(
            [](Configs& c)
            {
                c.AllEffects.Data.clear();
                c.AllEffects.OnLoaded();
            });
        MakePools();
        Controller = MakeController<AIController>("BP_AIController");
        Worm = MakeWorm(Controller, {0, 0, 0}, 1);
        Worm->Move->Speed = 0;
    }

    /// Every body segment with its collider state, in order.
    std::vector<bool> EnabledColliders() const
    {
        std::vector<bool> out;
        for (auto& b : Worm->Body)
            out.push_back(b->MyCollider->Enabled());
        return out;
    }

    AIController* Controller = nullptr;
    Pawn* Worm = nullptr;
};

// One raised score change. Current is the clamped result while Delta stays the requested change,
// so taking 50 from a score of 30 gives 30, 0, -50.
struct ScoreEvent
{
    int Prev, Current, Delta;
};
} // namespace

TEST_F(WormBody, StartsWithInitialSizePlusOneSegmentsAndATail)
{
    ASSERT_TRUE(Worm->bAlive);
    EXPECT_EQ(Worm->InitialSize, 3);
    EXPECT_EQ(Worm->LastPartIndex, 3);
    // BodyCount is LastPartIndex + 1; the tail is held apart and comes from its own pool.
    EXPECT_EQ(Worm->BodyCount(), 4);
    ASSERT_TRUE(Worm->Tail);
    EXPECT_EQ(InUse("BP_WormBody"), 4);
    EXPECT_EQ(InUse("BP_PawnTail"), 1);
    // Each segment draws under the one before it, the tail under all.
    for (int i = 0; i < Worm->BodyCount(); ++i)
        EXPECT_EQ(Worm->Body[i]->SRenderer->SortingOrder, 1 - i);
    EXPECT_EQ(Worm->Tail->SRenderer->SortingOrder, -4);
    EXPECT_EQ(Worm->Tail->Parent.Get(), &Worm->Body.back()->GetGameObject());
}

TEST_F(WormBody, InitialSizeTenGivesElevenSegments)
{
    // The length is read when a worm is made, so it must be set before MakeWorm. The fixture's
    // worm already exists and keeps its size.
    Configs::I().PlayConfig.InitialTarselLength = 10;
    Pawn* w = MakeWorm(MakeController<AIController>("BP_AIController"), {20, 0, 0}, 2);
    EXPECT_EQ(w->LastPartIndex, 10);
    EXPECT_EQ(w->BodyCount(), 11);
    EXPECT_TRUE(w->Tail);
}

TEST_F(WormBody, ScoreRuleRaisesClampedEventsAndGrowsAtOnce)
{
    std::vector<ScoreEvent> events;
    EventToken tok = EventToken::Make();
    Worm->EventOnScoreChange.Add(tok, [&](Pawn*, int p, int c, int d) { events.push_back({p, c, d}); });

    Worm->UpdateScore(0);
    EXPECT_TRUE(events.empty()) << "a zero change raises nothing";

    Worm->UpdateScore(30); // length 3 + 3 = 6
    EXPECT_EQ(Worm->LastPartIndex, 6);
    EXPECT_EQ(Worm->BodyCount(), 7);

    // The score stops at 0 instead of going to -20, and the 7 segments stay although a score of 0
    // would only call for 4.
    Worm->UpdateScore(-50);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].Prev, 30);
    EXPECT_EQ(events[1].Current, 0);
    EXPECT_EQ(events[1].Delta, -50);
    EXPECT_EQ(Worm->CurrentScore, 0);
    EXPECT_EQ(Worm->BodyCount(), 7) << "a worm never gets shorter while alive";
}

TEST_F(WormBody, EndPlayCutsTheBodyToTheKeptScore)
{
    Worm->UpdateScore(80); // length 11
    ASSERT_EQ(Worm->BodyCount(), 12);

    // The argument is the score to keep: 3 + 50 / 10 = 8. Kept segments stay taken from the pool
    // but inactive, while the tail goes back.
    Worm->EndPlay(50); // length 8: 9 segments, above the initial size
    EXPECT_FALSE(Worm->bAlive);
    EXPECT_FALSE(Worm->GetGameObject().ActiveSelf());
    EXPECT_EQ(Worm->CurrentScore, 50);
    EXPECT_EQ(Worm->LastPartIndex, 8);
    EXPECT_EQ(Worm->BodyCount(), 9);
    EXPECT_FALSE(Worm->Tail);
    EXPECT_EQ(InUse("BP_WormBody"), 9);
    EXPECT_EQ(InUse("BP_PawnTail"), 0);
    for (auto& b : Worm->Body)
        EXPECT_FALSE(b->GetGameObject().ActiveSelf());

    Worm->Revive();
    Worm->EndPlay(0); // length 3: 4 segments, still above the initial size 3
    EXPECT_EQ(Worm->BodyCount(), 4);
}

TEST_F(WormBody, EndPlayBelowTheInitialSizeReleasesTheWholeBody)
{
    // The score rule still counts from 3 whatever the initial length is, which is how a kept body
    // can fall short of the initial size.
    Configs::I().PlayConfig.InitialTarselLength = 5;
    Pawn* w = MakeWorm(MakeController<AIController>("BP_AIController"), {20, 0, 0}, 2);
    ASSERT_EQ(w->BodyCount(), 6);
    w->EndPlay(0); // length 3 would keep 4 segments, not above the initial size 5
    // -1 is the last index of an empty body, so BodyCount = LastPartIndex + 1 still holds.
    EXPECT_EQ(w->LastPartIndex, -1);
    EXPECT_EQ(w->BodyCount(), 0);
    EXPECT_EQ(InUse("BP_WormBody"), 4) << "only the other worm's segments are in use";
    w->Revive();
    EXPECT_EQ(w->BodyCount(), 6) << "revive rebuilds InitialSize + 1 segments";
    EXPECT_TRUE(w->bAlive);
}

TEST_F(WormBody, OnlyEveryFifthSegmentCarriesAnEnabledCollider)
{
    // Length 3 + 9 = 12, so the 13 segments have enabled colliders at indices 0, 5 and 10.
    Worm->UpdateScore(90); // 13 segments
    std::vector<bool> expected;
    for (int i = 0; i < Worm->BodyCount(); ++i)
        expected.push_back(i % 5 == 0);
    EXPECT_EQ(EnabledColliders(), expected);

    // Keeping the full score keeps all 13 segments, so the same expected list applies after the
    // revive.
    Worm->EndPlay(90);
    Worm->Revive();
    EXPECT_EQ(EnabledColliders(), expected) << "the rule is applied again by index at revive";
}

TEST_F(WormBody, EnabledSegmentCollidersArePushedByTheWormAndStayOnTheirSegments)
{
    Worm->Move->Speed = 6;
    // After a frame the worm pushes exactly the colliders it enables (segments it has just taken are
    // the world's until then), and the physics has each it pushes where its segment is.
    auto check = [&](const char* when, bool bAfterFrame)
    {
        std::vector<PawnBody*> parts;
        for (auto& b : Worm->Body)
            parts.push_back(b.Get());
        // The tail is held outside Body and is absent after EndPlay, so it is added only when
        // there is one.
        if (Worm->Tail) parts.push_back(Worm->Tail.Get());
        for (PawnBody* part : parts)
        {
            CircleCollider2D* c = part->MyCollider.Get();
            ASSERT_TRUE(c);
            // Right after growth or a revive only positions are checked, and only for colliders
            // that the worm already pushes.
            if (bAfterFrame)
            {
                EXPECT_EQ(c->IsPushedByOwner(), c->Enabled()) << when;
            }
            if (c->IsPushedByOwner() && c->Enabled())
            {
                EXPECT_EQ(c->WorldCenter(), part->GetTransform().Position().XY()) << when;
            }
        }
    };
    for (int i = 0; i < 30; ++i)
        Step();
    check("moving", true);
    Worm->UpdateScore(400); // longer and larger at once
    check("grown", false);
    for (int i = 0; i < 30; ++i)
        Step();
    check("moving grown", true);

    // The pointers are collected before EndPlay, because released segments drop out of Body and
    // could not be reached through it afterwards.
    std::vector<CircleCollider2D*> before;
    for (auto& b : Worm->Body)
        before.push_back(b->MyCollider.Get());
    Worm->EndPlay(0);
    // Indices from the new BodyCount upwards are the segments that were let go.
    for (std::size_t i = static_cast<std::size_t>(Worm->BodyCount()); i < before.size(); ++i)
        EXPECT_FALSE(before[i]->IsPushedByOwner()) << "a released segment goes back to the world";
    // Moving the worm before the revive would expose a pushed collider still registered at the old
    // place.
    Worm->GetTransform().SetPosition({30, 30, 0});
    Worm->Revive();
    check("revived somewhere else", false);
    for (int i = 0; i < 10; ++i)
        Step();
    check("moving after revive", true);
}

TEST_F(WormBody, ReviveOfALivingWormIsRefused)
{
    // Earlier log entries are dropped so that the count covers this call alone.
    Log::ClearCapture();
    Worm->Revive();
    EXPECT_EQ(Log::CountExact("Unable to revive! Worm is still alive!"), 1u);
    EXPECT_EQ(Worm->BodyCount(), 4);
}

TEST_F(WormBody, ScaleAndTurningSpeedFollowTheCurvesAndHalfMeansNoScale)
{
    // The line runs from 0.5 at score 0 to 1.5 at score 100, so score 50 gives exactly 1.0. It is
    // set before UpdateScore, which applies it.
    Configs::I().PlayConfig.TarselConfig.Scale = Curve::Linear(0, 0.5f, 100, 1.5f);
    Worm->UpdateScore(50); // scale 1.0
    EXPECT_FLOAT_EQ(Worm->Head->GetTransform().LocalScale().X, 1.0f);
    for (auto& b : Worm->Body)
    {
        EXPECT_FLOAT_EQ(b->GetTransform().LocalScale().X, 1.0f);
        EXPECT_FLOAT_EQ(b->ParentOffset, 0.25f);
    }
    EXPECT_FLOAT_EQ(Worm->Tail->ParentOffset, 0.2f) << "the tail keeps its own offset";
    EXPECT_FLOAT_EQ(Worm->Move->RotationSpeed, 3.0f);

    // The curve gives 0.5 at score 0, yet the head stays at 1.0: that value skips the scaling pass
    // instead of halving the worm.
    Worm->UpdateScore(-50); // scale exactly 0.5: the pass changes nothing
    EXPECT_FLOAT_EQ(Worm->Head->GetTransform().LocalScale().X, 1.0f);
}

TEST_F(WormBody, FollowingStartsWhereASegmentWasPutAndSurvivesALostOne)
{
    Step(); // the whole body sits on the head
    const float coef = std::pow(1.0f / 60.0f * Worm->BodyFollowSpeed, Worm->LerpRate);
    const float offset = Worm->Body[2]->ParentOffset;
    Worm->Body[2]->GetTransform().SetPosition({0, -3, 0});
    Step();
    // Body[1] rests at the origin, so the aim is offset below it and the way to go is 3 - offset.
    // With offset 0.25 and coef 0.289, Y goes from -3 to about -2.205.
    const float y2 = -3 + (3 - offset) * coef;
    EXPECT_NEAR(Worm->Body[2]->GetTransform().Position().Y, y2, 1e-5f) << "moved by hand, then followed";
    const Vec3 behind = Worm->Body[3]->GetTransform().Position();
    // Body[3] starts at 0 and aims offset above the new y2, which holds only if segments are
    // updated from front to back. With the same numbers it ends near -0.565.
    EXPECT_NEAR(behind.Y, (y2 + offset) * coef, 1e-5f) << "the next one follows it as it ends the frame";

    // A segment destroyed under the worm: the one behind it stands still, the rest follow on.
    DestroyImmediate(&Worm->Body[1]->GetGameObject());
    Step();
    EXPECT_NEAR(Worm->Body[2]->GetTransform().Position().Y, y2, 1e-5f);
    EXPECT_NE(Worm->Body[3]->GetTransform().Position(), behind);
    // The tail's aim is measured from where Body[3] ends this frame, so the order from front to
    // back holds past the gap as well.
    EXPECT_NEAR(Vec3::Distance(Worm->Tail->AimPos, Worm->Body[3]->GetTransform().Position()),
                Worm->Tail->ParentOffset, 1e-5f);
}

TEST_F(WormBody, HeadContactKillsOnBordersAndBodiesOnly)
{
    AIController* other = MakeController<AIController>("BP_AIController");
    Pawn* victim = MakeWorm(other, {30, 0, 0}, 2);
    Step();
    int deaths = 0;
    EventToken tok = EventToken::Make();
    Worm->EventOnWormDead.Add(tok,
                              [&](Pawn* who)
                              {
                                  ++deaths;
                                  // The event reports the contact and does not itself end the
                                  // worm's life, which is why the same worm can report the wall
                                  // further down.
                                  EXPECT_TRUE(who->bAlive) << "the death is raised while the worm is alive";
                              });
    // Not deadly: a pickup-layer object and another worm's head.
    MakeBox("Pickups", {0, 0, 0});
    victim->SetPOS({0, 0.2f, 0});
    Step(2);
    EXPECT_EQ(deaths, 0);
    // Deadly: a segment of another worm that carries a collider.
    victim->SetPOS({30, 0, 0});
    Step();
    // Index 0 is a multiple of 5, so this segment has an enabled collider. It is moved by hand,
    // and its collider is synced to the new place before the step looks for contacts.
    victim->Body[0]->GetTransform().SetPosition({0, 0, 0});
    victim->Body[0]->MyCollider->SyncTransform();
    Step();
    EXPECT_EQ(deaths, 1);
    // Deadly: a wall.
    MakeBox("Borders", {0, 0, 0});
    Step();
    EXPECT_EQ(deaths, 2);
}

TEST_F(WormBody, OwnBodyNeverKillsAndReleasedSegmentsAndTheTailKeepNoPairsWithTheirLastOwner)
{
    int deaths = 0;
    EventToken tok = EventToken::Make();
    Worm->EventOnWormDead.Add(tok, [&](Pawn*) { ++deaths; });
    Step(3); // the whole body sits on the head after spawning
    EXPECT_EQ(deaths, 0);

    CircleCollider2D* head = Worm->Head->MyCollider.Get();
    Worm->UpdateScore(30);
    std::vector<CircleCollider2D*> released;
    // Score 30 makes 7 segments and EndPlay(0) keeps 4, so indices 4 to 6 are the ones released.
    // They are gathered while Body still holds them.
    for (int i = 4; i < Worm->BodyCount(); ++i)
        released.push_back(Worm->Body[i]->MyCollider.Get());
    // Fetched now because EndPlay clears Worm->Tail; the pooled object and its collider live on.
    CircleCollider2D* tail = Worm->Tail->MyCollider.Get();
    Worm->EndPlay(0);
    for (CircleCollider2D* c : released)
        EXPECT_FALSE(Physics2D::IsIgnored(head, c))
            << "a segment handed to another worm must be able to kill this one";
    for (auto& b : Worm->Body)
        EXPECT_FALSE(Physics2D::IsIgnored(tail, b->MyCollider.Get()))
            << "the pooled tail keeps no pair with them";
}

TEST_F(WormBody, IgnoreListMisuseIsLoggedAndChangesNothing)
{
    Log::ClearCapture();
    CircleCollider2D* head = Worm->Head->MyCollider.Get();
    BoxCollider2D* stranger = MakeBox("Default", {50, 50, 0});
    const std::size_t before = Worm->IgnoreSelftBodyColliders.size();
    // The head is already in its own worm's list, so adding it again is refused, as is removing a
    // collider that was never added.
    Worm->UpdateIgnoreColliders(head, true);
    Worm->UpdateIgnoreColliders(stranger, false);
    EXPECT_EQ(Log::CountExact("Already contains collider: Head"), 1u);
    EXPECT_EQ(Log::CountExact("There is no collideer in the list: Default"), 1u);
    EXPECT_EQ(Worm->IgnoreSelftBodyColliders.size(), before);

    // Proper use for contrast: adding makes the physics ignore the pair with the head, and
    // removing restores it.
    Worm->UpdateIgnoreColliders(stranger, true);
    EXPECT_TRUE(Physics2D::IsIgnored(head, stranger));
    Worm->UpdateIgnoreColliders(stranger, false);
    EXPECT_FALSE(Physics2D::IsIgnored(head, stranger));
}

TEST_F(WormBody, FootprintIsTheHeadThenEverySegment)
{
    auto points = Worm->GenerateFootprint();
    ASSERT_EQ(points.size(), 5u) << "length 3: the head and 4 segments, no tail";
    EXPECT_EQ(points[0], Worm->POS().XY());
}

TEST_F(WormBody, SkinReachesHeadSegmentsAndTailAndAMissingTailHidesIt)
{
    PawnSkin skin;
    // Head and Body get different PixelsPerUnit values as markers to recognise each sprite by. The
    // Tail sprite is left unset, which must switch the tail's renderer off.
    skin.UID = "7";
    skin.Head = Sprite{.PixelsPerUnit = 11};
    skin.Body = Sprite{.PixelsPerUnit = 22};
    Worm->SetSkin(skin);
    EXPECT_EQ(Worm->Head->SRenderer->Image.PixelsPerUnit, 11);
    for (auto& b : Worm->Body)
        EXPECT_EQ(b->SRenderer->Image.PixelsPerUnit, 22);
    EXPECT_FALSE(Worm->Tail->SRenderer->Enabled());
    // Score 20 means length 5 and 6 segments, so back() is one that was taken after SetSkin.
    Worm->UpdateScore(20);
    EXPECT_EQ(Worm->Body.back()->SRenderer->Image.PixelsPerUnit, 22) << "new segments wear the skin";
}

TEST_F(WormBody, FoodCaughtRaisesTheScore)
{
    GameObject* go = GameObject::Create("Food");
    auto* food = go->AddComponent<PickupFood>();
    food->ScoreAmount = 25;
    // The catcher is called directly, without a collision. The amount must reach both the worm's
    // current score and the controller's running total.
    Worm->PCatcher->OnPickup(food);
    EXPECT_EQ(Worm->CurrentScore, 25);
    EXPECT_EQ(Controller->CummulativeWormScore, 25);
}
