// Fair starts in the real arena: worms set off into open space after a short hold, a revived
// worm faces away from the wall it died on, and the sprint keys work like the speed-up button.
#include "tests/game/pickups/PickupTestSupport.h"

#include "game/match/PlaygroundEnvironment.h"
#include "game/ui/UISpeedUpButton.h"
#include "game/worm/DeathBurst.h"

using namespace Engine;
using namespace Tarsel;

namespace
{
// Fixture with eight worms. SetUp only prepares the configs and leaves LoadArena to the tests, so
// that one of them can still change the shop items first.
class FairStart : public TarselTest::PickupTest
{
protected:
    void SetUp() override
    {
        PickupTest::SetUp();
        MakeConfigs(
            [](Configs& c)
            {
                UseTestEffects(c, true);
                c.PlayConfig.TarselAmount = 8;
                c.ShopSettings.ShopItems = {SkinItem("1")};
            });
    }
    /// Distance from `from` along `dir` to the inner face of the nearest wall.
    static float RoomAhead(Vec2 from, Vec2 dir, Vec2 half)
    {
        // Stands for "no wall ahead" until one of the four tests below finds a nearer one.
        float t = 1e9f;
        // Only walls that the direction points towards count, and a component of almost zero is
        // skipped, as dividing by it would be meaningless. From (10, 0) along (0.6, 0.8) with half
        // (50, 50), the right wall is 40 / 0.6 = 66.7 away and the top one 50 / 0.8 = 62.5, so the
        // result is 62.5. This takes an arena centred on the origin and a `dir` of length 1.
        if (dir.X > 1e-4f) t = std::min(t, (half.X - from.X) / dir.X);
        if (dir.X < -1e-4f) t = std::min(t, (-half.X - from.X) / dir.X);
        if (dir.Y > 1e-4f) t = std::min(t, (half.Y - from.Y) / dir.Y);
        if (dir.Y < -1e-4f) t = std::min(t, (-half.Y - from.Y) / dir.Y);
        return t;
    }
    // Half the arena less 1.5 on each side, so a size of 200 gives 98.5.
    Vec2 Half() const { return Playground::I().Env->GetSize() * 0.5f - Vec2{1.5f, 1.5f}; }
};
} // namespace

TEST_F(FairStart, WormsHoldStillThenSetOffIntoOpenSpace)
{
    ASSERT_NE(LoadArena(), nullptr);
    Playground& match = Playground::I();
    ASSERT_TRUE(match.TarselState);
    // Without a hold, the step count below would be negative and the test would say nothing.
    ASSERT_GT(match.StartHoldSeconds, 0.0f);
    std::vector<Vec3> start;
    for (const auto& c : match.TarselState->AllControllers)
    {
        const Pawn* p = c->MyPawn.Get();
        const Vec2 heading = p->Head->GetTransform().Up().XY();
        EXPECT_GT(RoomAhead(p->POS().XY(), heading, Half()), 100.0f) << "worm " << p->ID << " faces a wall";
        start.push_back(p->POS());
    }
    // Steps run at 60 a second. Stopping two short of the end keeps the check inside the hold: 1.5
    // seconds would give 88 steps.
    Step(static_cast<int>(match.StartHoldSeconds * 60) - 2);
    for (std::size_t i = 0; i < start.size(); ++i)
        EXPECT_EQ(match.TarselState->AllControllers[i]->MyPawn->POS(), start[i]) << "moves during the hold";
    // Goes eight steps past the end of the hold, enough for every worm to have moved.
    Step(10);
    for (std::size_t i = 0; i < start.size(); ++i)
        EXPECT_NE(match.TarselState->AllControllers[i]->MyPawn->POS(), start[i]) << "still after the hold";
}

TEST_F(FairStart, ARevivedPlayerFacesOpenSpaceAndHoldsBriefly)
{
    ASSERT_NE(LoadArena(), nullptr);
    Playground& match = Playground::I();
    PlayerController* pc = match.TarselState->PController.Get();
    Pawn* worm = pc->MyPawn.Get();
    Step(60);
    // Face the top wall and end the worm there, as a death on it would.
    worm->Head->GetTransform().SetRotation(Quat::LookUp({0, 1}));
    pc->EndPlay(pc->CummulativeWormScore);
    // Repeated sixteen times, since a single good heading could be luck.
    for (int attempt = 0; attempt < 16; ++attempt)
    {
        match.OnReviveResult(true);
        // Taken before any step, so it is the place of the revive itself.
        const Vec3 at = worm->POS();
        EXPECT_GT(RoomAhead(at.XY(), worm->Head->GetTransform().Up().XY(), Half()), 100.0f);
        Step(static_cast<int>(match.ReviveHoldSeconds * 60) - 2);
        EXPECT_EQ(worm->POS(), at) << "the revived worm waits";
        // From two steps before the end of the hold to two steps after it.
        Step(4);
        EXPECT_NE(worm->POS(), at);
        // Ends the worm again, so that the next round has a death to revive from.
        pc->EndPlay(pc->CummulativeWormScore);
    }
}

TEST_F(FairStart, SpaceOrShiftSprintsLikeTheButton)
{
    ASSERT_NE(LoadArena(), nullptr);
    Pawn* worm = Playground::I().TarselState->PController->MyPawn.Get();
    // Sprinting is read from the worm's running effects, under the UID that the button uses, so
    // key and button are judged alike.
    auto sprinting = [&] { return worm->Effects->Find(UISpeedUpButton::EffectUID) != nullptr; };
    for (Key k : {Key::Space, Key::LeftShift, Key::RightShift})
    {
        Input::InjectKey(k, true);
        Step(2);
        EXPECT_TRUE(sprinting()) << static_cast<int>(k);
        Input::InjectKey(k, false);
        // The removal of an effect is queued until the next frame, so the state is read only after
        // stepping.
        Step(2);
        EXPECT_FALSE(sprinting()) << static_cast<int>(k);
    }
    UISpeedUpButton* button = FindObjectOfType<UISpeedUpButton>();
    ASSERT_NE(button, nullptr);
    // Button and key now overlap. Letting go of the key must not end a sprint that the button
    // still asks for.
    button->OnPress();
    Input::InjectKey(Key::Space, true);
    Step(2);
    Input::InjectKey(Key::Space, false);
    Step(2);
    EXPECT_TRUE(sprinting()) << "the thumb still holds the button";
    button->OnRelease();
    Step(2);
    EXPECT_FALSE(sprinting());
}

TEST_F(FairStart, ComputerWormsNeverWearThePlayersSkinWhileAnotherIsCached)
{
    // Replaces the single skin of SetUp with two. This has to happen before LoadArena, which fills
    // CachedSkins.
    Configs::I().ShopSettings.ShopItems.clear();
    for (const char* uid : {"1", "12"})
    {
        ShopItemData d;
        d.UID = uid;
        d.ItemWithPrice = Pelorin::ItemWithPrice("Skin", uid, 1);
        Configs::I().ShopSettings.ShopItems.push_back(d);
    }
    ASSERT_NE(LoadArena(), nullptr);
    Playground& match = Playground::I();
    ASSERT_EQ(match.CachedSkins.size(), 2u);
    const std::string mine = match.TarselState->PController->MyPawn->CurrentSkin.UID;
    EXPECT_EQ(match.PlayerSkinUID, mine);
    // Twenty rounds over seven computer worms give 140 chances to pick the wrong skin. The loop
    // walks AllControllers while worms die, so a death must not add to or remove from that list.
    for (int round = 0; round < 20; ++round)
        for (const auto& c : match.TarselState->AllControllers)
        {
            if (c.Get() == match.TarselState->PController.Get()) continue;
            EXPECT_NE(c->MyPawn->CurrentSkin.UID, mine) << "worm " << c->MyPawn->ID << ", round " << round;
            match.PController_EventOnWormDead(c.Get()); // dies and comes back at once
        }
}

TEST_F(FairStart, ADeathFlashesABurstWhereTheHeadWasThatGivesItselfBack)
{
    ASSERT_NE(LoadArena(), nullptr);
    Playground& match = Playground::I();
    Step(30);
    PawnController* ai = match.TarselState->GetController(1);
    // Saved before the death, because the worm comes back at once and its position then no longer
    // tells where it died.
    const Vec3 at = ai->MyPawn->POS();
    match.PController_EventOnWormDead(ai);
    ASSERT_EQ(InUse(DeathBurst::PoolTag), 1);
    DeathBurst* burst = nullptr;
    // Idle bursts may be found too, so the one that is playing is picked.
    for (DeathBurst* b : FindObjectsOfType<DeathBurst>())
        if (b->IsPlaying()) burst = b;
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->GetTransform().Position(), at);
    ASSERT_TRUE(burst->Ring && burst->Ring->Image.Texture) << "the ring has its own art";
    // Both values are copied before stepping, as the burst changes them in place.
    const float startScale = burst->Ring->GetTransform().LocalScale().X, startAlpha = burst->Ring->Tint.A;
    Step(12);
    EXPECT_GT(burst->Ring->GetTransform().LocalScale().X, startScale) << "the ring swells";
    EXPECT_LT(burst->Ring->Tint.A, startAlpha) << "and fades";
    // Together with the 12 steps above this makes 42, or 0.7 seconds, by which time the burst must
    // be over.
    Step(30);
    EXPECT_FALSE(burst->IsPlaying());
    EXPECT_EQ(InUse(DeathBurst::PoolTag), 0) << "the burst goes back to its pool";
}
