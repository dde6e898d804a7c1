// Move2D's turn and step, PawnBody's following step, and the lobby worm's growth.
#include "tests/game/GameTestSupport.h"

#include "engine/components/Rendering.h"
#include "framework/core/ExtensionMethods.h"
#include "game/worm/LobbyWorm.h"

using namespace Engine;
using namespace Tarsel;

namespace
{
// Checks movement arithmetic by building small scenes in code, advancing them by chosen time steps
// or follow factors and comparing positions and angles with values worked out by hand. Move2D and
// PawnBody are mostly driven directly on bare objects, which needs no configs or pools; the case
// with a full worm makes configs first, then pools, then the worm. Lobby worms are linked by hand
// into a chain of leaders before they are grown.
class Motion : public TarselTest::GameTest
{
protected:
    Move2D* MakeHead(float speed, float rotationSpeed)
    {
        GameObject* go = GameObject::Create("Head");
        auto* m = go->AddComponent<Move2D>();
        m->Speed = speed;
        m->RotationSpeed = rotationSpeed;
        return m;
    }
    // Degrees clockwise from straight up: right is 90, down 180, left 270. Z rotations run the
    // other way, so expected rotations use the negated angle.
    static float Heading(const Move2D& m)
    {
        return Pelorin::ExtensionMethods::Angle(m.GetTransform().Up().XY());
    }
};
} // namespace

TEST_F(Motion, ZeroDirectionKeepsTheHeadingAndMovesStraight)
{
    Move2D* m = MakeHead(10, 3);
    m->CurrentDirection = {0, 0};
    // Half a second at speed 10 along the unturned up axis gives Y = 5.
    m->Step(0.5f);
    EXPECT_NEAR(Heading(*m), 0.0f, 1e-4f);
    EXPECT_NEAR(m->GetTransform().Position().Y, 5.0f, 1e-4f);
    EXPECT_NEAR(m->GetTransform().Position().X, 0.0f, 1e-4f);
}

TEST_F(Motion, TurnIsAFractionOfTheRemainingAngleAndTheStepUsesTheOldHeading)
{
    Move2D* m = MakeHead(10, 3);
    m->CurrentDirection = {0, -5}; // straight down: 180 degrees
    const float dt = 1.0f / 60.0f;
    m->Step(dt);
    EXPECT_FLOAT_EQ(m->InputDirAngle, -180.0f);
    // The step of this frame still goes up: the turn shows one frame later.
    EXPECT_NEAR(m->GetTransform().Position().X, 0.0f, 1e-5f);
    EXPECT_NEAR(m->GetTransform().Position().Y, 10 * dt, 1e-5f);
    // The turn covers dt × RotationSpeed of the remaining angle, here 3 / 60 = 0.05 of the half
    // turn.
    const Quat expected = Quat::Lerp(Quat::Identity(), Quat::FromZ(-180), dt * 3);
    const Quat got = m->GetTransform().Rotation();
    // A quaternion and its negation are the same rotation, so only the size of the dot product
    // counts.
    EXPECT_NEAR(std::fabs(Quat::Dot(expected, got)), 1.0f, 1e-6f);
    // CurrentMoveDirection already matches the turned up axis, although the position moved along
    // the old one.
    EXPECT_NEAR(m->CurrentMoveDirection.X, m->GetTransform().Up().X, 1e-6f);
}

TEST_F(Motion, ASlowFrameFacesTheWantedDirectionAtOnce)
{
    struct Case
    {
        Vec2 Dir;
        float Expected;
    };
    for (Case c : {Case{{1, 0}, 90}, Case{{-1, 0}, 270}, Case{{0, -1}, 180}, Case{{1, 1}, 45}})
    {
        // A new head for each case starts facing up, and speed 0 leaves the turn as the only
        // motion.
        Move2D* m = MakeHead(0, 10);
        m->CurrentDirection = c.Dir;
        m->Step(0.2f); // 0.2 × 10 >= 1
        EXPECT_NEAR(Heading(*m), c.Expected, 1e-3f) << c.Dir.X << "," << c.Dir.Y;
    }
}

TEST_F(Motion, SegmentFollowsItsLeaderAtTheOffsetAndFacesIt)
{
    GameObject* leader = GameObject::Create("Leader");
    leader->GetTransform().SetPosition({3, 0, 0});
    GameObject* segGo = GameObject::Create("Segment");
    auto* seg = segGo->AddComponent<PawnBody>();
    seg->Parent = leader;
    seg->ParentOffset = 1;
    // The aim lies ParentOffset short of the leader on the line from the segment: 3 - 1 = 2.
    // Factor 1 covers the whole way at once.
    seg->UpdateBody(1.0f);
    EXPECT_NEAR(segGo->GetTransform().Position().X, 2.0f, 1e-5f);
    EXPECT_NEAR(Pelorin::ExtensionMethods::Angle(segGo->GetTransform().Up().XY()), 90.0f, 1e-3f);

    segGo->GetTransform().SetPosition({0, 0, 0});
    seg->UpdateBody(0.25f); // a quarter of the way to (2, 0)
    EXPECT_NEAR(segGo->GetTransform().Position().X, 0.5f, 1e-5f);
    // Without the clamp the segment would overshoot from 0.5 to 0.5 + 7 × 1.5 = 11.
    seg->UpdateBody(7.0f); // clamped to the whole way
    EXPECT_NEAR(segGo->GetTransform().Position().X, 2.0f, 1e-5f);
}

TEST_F(Motion, SegmentOnItsLeaderAimsAtItAndFacesUp)
{
    GameObject* leader = GameObject::Create("Leader");
    leader->GetTransform().SetPosition({1, 1, 0});
    GameObject* segGo = GameObject::Create("Segment");
    segGo->GetTransform().SetPosition({1, 1, 0});
    segGo->GetTransform().SetRotation(Quat::FromZ(40));
    auto* seg = segGo->AddComponent<PawnBody>();
    seg->Parent = leader;
    // With no distance to the leader there is no direction to back off along or to face, so the
    // aim is the leader's own position and the old 40 degree rotation gives way to 0.
    seg->UpdateBody(0.5f);
    EXPECT_EQ(seg->AimPos, (Vec3{1, 1, 0}));
    EXPECT_NEAR(segGo->GetTransform().ZAngle(), 0.0f, 1e-4f);
}

TEST_F(Motion, SegmentFacingIsTheRotationByMinusTheAngleOfItsDirection)
{
    // Every octant, the axes, straight down (half a turn) and tiny and huge vectors.
    const Vec2 dirs[] = {{0, 1},   {1, 0},      {0, -1},      {-1, 0},    {3, 4},    {-3, 4},      {3, -4},
                         {-3, -4}, {1e-3f, -1}, {-1e-3f, -1}, {2e-5f, 0}, {1e6f, 1}, {-0.2f, 0.9f}};
    for (Vec2 d : dirs)
    {
        const Quat expected = Quat::FromZ(-Pelorin::ExtensionMethods::Angle(d));
        const Quat got = PawnBody::FacingUp(d);
        EXPECT_NEAR(std::fabs(Quat::Dot(expected, got)), 1.0f, 1e-5f) << d.X << ", " << d.Y;
        EXPECT_NEAR(got.X * got.X + got.Y * got.Y + got.Z * got.Z + got.W * got.W, 1.0f, 1e-5f);
    }
}

TEST_F(Motion, SegmentWithoutLeaderStandsStill)
{
    GameObject* segGo = GameObject::Create("Segment");
    segGo->GetTransform().SetPosition({4, 5, 0});
    // Even the full factor 1 moves nothing while Parent is unset.
    segGo->AddComponent<PawnBody>()->UpdateBody(1.0f);
    EXPECT_EQ(segGo->GetTransform().Position(), (Vec3{4, 5, 0}));
}

TEST_F(Motion, WormBodyFollowsWithThePowerLawFactor)
{
    MakeConfigs();
    MakePools();
    Pawn* w = MakeWorm(MakeController<AIController>("BP_AIController"), {0, 0, 0}, 1);
    // Speed 0 keeps the head where SetPOS puts it, so the leader's position is known exactly.
    w->Move->Speed = 0;
    const Vec3 head{2, 0, 0};
    w->SetPOS(head);
    const Vec3 before = w->Body[0]->GetTransform().Position();
    Step(1, 1.0f / 60.0f);
    const float coef = std::pow(1.0f / 60.0f * 5.0f, 0.5f); // about 0.289
    const float offset = w->Body[0]->ParentOffset;
    const Vec3 aim = head - (head - before).Normalized() * offset;
    EXPECT_NEAR(w->Body[0]->GetTransform().Position().X, before.X + (aim.X - before.X) * coef, 1e-4f);
}

namespace
{
/// A lobby worm of `entries` segments (the last one the tail), each following the one before.
LobbyWorm* MakeLobbyWorm(int entries)
{
    GameObject* root = GameObject::Create("LobbyWorm");
    LobbyWorm* worm = nullptr;
    {
        CreationScope scope;
        worm = root->AddComponent<LobbyWorm>();
        GameObject* leader = GameObject::Create("Head", &root->GetTransform());
        for (int i = 0; i < entries; ++i)
        {
            GameObject* g = GameObject::Create(i + 1 == entries ? "Tail" : "Segment", &root->GetTransform());
            g->AddComponent<SpriteRenderer>();
            auto* b = g->AddComponent<PawnBody>();
            // The first entry follows the Head object, which is not itself in Body.
            b->Parent = leader;
            worm->Body.emplace_back(b);
            leader = g;
        }
    }
    return worm;
}
} // namespace

TEST_F(Motion, LobbyWormGrowsByTheCoefficientAndReattachesItsTail)
{
    struct Case
    {
        float Coeff;
        int Added;
    };
    // The growth is entries × (Coeff - 1): 12 × 0.25 = 3, and a coefficient of 1 adds nothing.
    for (Case c : {Case{1.25f, 3}, Case{1.0f, 0}, Case{2.0f, 12}})
    {
        LobbyWorm* w = MakeLobbyWorm(12);
        // Taken before growing: copies are appended after the tail in Body, so back() then returns
        // the last copy.
        PawnBody* tail = w->Body.back().Get();
        tail->GetTransform().SetLocalPosition({5, 5, 0});
        w->IncreaseLength(c.Coeff);
        ASSERT_EQ(static_cast<int>(w->Body.size()), 12 + c.Added) << c.Coeff;
        GameObject* lastCopy = c.Added ? &w->Body.back()->GetGameObject() : &w->Body[10]->GetGameObject();
        EXPECT_EQ(tail->Parent.Get(), lastCopy) << c.Coeff;
        EXPECT_EQ(tail->GetTransform().LocalPosition(), (Vec3{0, 0, 0}));
        // The copies take 0, -1, -2 and so on; with three of them the tail gets -4 and draws below
        // them all.
        EXPECT_EQ(tail->GetGameObject().GetComponent<SpriteRenderer>()->SortingOrder, -c.Added - 1);
        for (int i = 0; i < c.Added; ++i)
        {
            PawnBody* copy = w->Body[12 + i].Get();
            EXPECT_EQ(copy->GetGameObject().GetName(), "BodyPart");
            EXPECT_EQ(copy->GetGameObject().GetComponent<SpriteRenderer>()->SortingOrder, -i);
        }
    }
}
