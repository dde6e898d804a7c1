// Effects on real worms: the table, the four implementations, uniqueness, the queued additions and
// removals around the one-second tick, and death.
#include "tests/game/pickups/PickupTestSupport.h"

#include "engine/assets/Assets.h"

using namespace Engine;
using namespace Tarsel;

namespace
{
// Fixture with one still AI worm whose effects are applied, stepped through time and undone. Most
// checks read what an effect changes on the worm, such as speed, score or catcher radius, and
// compare it with the value before.
class Effects : public TarselTest::PickupTest
{
protected:
    void SetUp() override
    {
        PickupTest::SetUp();
        MakeEffectConfigs();
        MakeAllPools();
        Worm = StillWorm<AIController>("BP_AIController", {0, 0, 0}, 1);
        Fx = Worm->Effects.Get();
        // A fixed round speed makes the factors easy to read: doubled is 20, doubled twice is 40.
        BaseSpeed = Worm->Move->Speed = 10;
    }
    void Apply(const char* uid) { Worm->ApplyEffect(uid); }
    /// Puts the invulnerability record back (left out so the spawn in SetUp applies nothing).
    static void WithInvulnerabilityRecord()
    {
        // Data is replaced first and OnLoaded called after it, so that lookups by UID work on the
        // new records.
        Configs::I().AllEffects.Data = TarselTest::TestEffects();
        Configs::I().AllEffects.OnLoaded();
    }

    Pawn* Worm = nullptr;
    EffectsController* Fx = nullptr;
    float BaseSpeed = 10;
};
} // namespace

TEST_F(Effects, TableKeepsTheFirstOfDuplicatesAndSkipsBadRecords)
{
    auto j = Pelorin::JsonRead::Parse(R"({"Data":[
        {"UID":"A","ImplUID":"SPEED_MF","Duration":1,"FVals":[2]},
        {"UID":"","ImplUID":"SPEED_MF"},
        {"UID":"A","ImplUID":"CAM_FOV_MF"},
        {"UID":"B","ImplUID":"SPEED_MF","FVals":["fast"]},
        {"UID":"C","ImplUID":"INVULNERABILITY","bUnique":true,"SVals":["x"]}]})");
    ASSERT_TRUE(j);
    Log::ClearCapture();
    EffectsConfigSO table;
    FromJson(*j, table);
    EXPECT_EQ(Log::CountExact("Duplicated effects UID! A"), 1u);
    // Records count from zero, so number 3 is B, whose FVals hold text where a number belongs. The
    // records after it are still read, as C shows below.
    EXPECT_EQ(Log::CountContaining("Effect record 3 skipped"), 1u);
    ASSERT_NE(table.Get("A"), nullptr);
    // The second A names CAM_FOV_MF, so this value tells which of the two was kept.
    EXPECT_EQ(table.Get("A")->ImplUID, "SPEED_MF") << "the first record wins";
    EXPECT_EQ(table.Get(""), nullptr);
    EXPECT_EQ(table.Get("B"), nullptr);
    ASSERT_NE(table.Get("C"), nullptr);
    EXPECT_TRUE(table.Get("C")->bUnique);
    EXPECT_EQ(table.Get("C")->SVals, std::vector<std::string>{"x"});
}

TEST_F(Effects, ShippedTableHasAWorkingRecordForEveryNamedEffect)
{
    std::string text;
    ASSERT_TRUE(Assets::LoadText("Config/EffectsConfig.json", text));
    auto j = Pelorin::JsonRead::Parse(text);
    ASSERT_TRUE(j);
    Log::ClearCapture();
    EffectsConfigSO table;
    FromJson(*j, table);
    EXPECT_TRUE(Log::Captured().empty()) << "the shipped table reads without a complaint";
    // These UIDs are named in code, so a record missing from the shipped file would leave its
    // effect without any action.
    for (const char* uid : {"Invulnerability", "SpeedUp", "CameraFOVInc", "PickupRadiusInc", "SpeedUpButton"})
    {
        SCOPED_TRACE(uid);
        const FEffect* rec = table.Get(uid);
        ASSERT_NE(rec, nullptr);
        EXPECT_NE(EffectsFactory::GetImplementation(rec), nullptr);
        EXPECT_GT(rec->Duration, 0.0f);
        EXPECT_TRUE(rec->bUnique) << "a second pickup extends the running effect";
    }
    // A held button must not run out under the player's finger.
    EXPECT_GE(table.Get("SpeedUpButton")->Duration, 60.0f);
    // The implementation name is held both in Constants and in the table. The two must agree, and
    // these four checks fail when only one of them is changed.
    EXPECT_EQ(Constants::GetBoostImplUID("SpeedUp"), table.Get("SpeedUp")->ImplUID);
    EXPECT_EQ(Constants::GetBoostImplUID("PickupRadiusInc"), table.Get("PickupRadiusInc")->ImplUID);
    EXPECT_EQ(Constants::GetBoostImplUID("CameraFOVInc"), table.Get("CameraFOVInc")->ImplUID);
    EXPECT_EQ(Constants::GetBoostImplUID("Invulnerability"), table.Get("Invulnerability")->ImplUID);
}

TEST_F(Effects, FactoryBuildsTheImplementationTheRecordNames)
{
    struct Case
    {
        // The name is matched with regard to case: "speed_mf" builds nothing, just like an empty
        // name.
        const char* ImplUID;
        const char* Type; // empty: no effect
    } cases[] = {{"SPEED_MF", "speed"},    {"PICKUP_RADIUS_MF", "radius"},
                 {"CAM_FOV_MF", "camera"}, {"INVULNERABILITY", "shield"},
                 {"speed_mf", ""},         {"", ""}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ImplUID);
        FEffect rec{.UID = "X", .ImplUID = c.ImplUID};
        auto e = EffectsFactory::GetImplementation(&rec);
        // Turns the class of the object into a word. An effect of some other class becomes "?",
        // which no case expects, so it cannot pass unnoticed.
        const std::string type = !e                                              ? ""
                                 : dynamic_cast<EffectSpeedMF*>(e.get())         ? "speed"
                                 : dynamic_cast<EffectPickupRadiusMF*>(e.get())  ? "radius"
                                 : dynamic_cast<EffectCamFOVMF*>(e.get())        ? "camera"
                                 : dynamic_cast<EffectInvulnerability*>(e.get()) ? "shield"
                                                                                 : "?";
        EXPECT_EQ(type, c.Type);
    }
    EXPECT_EQ(EffectsFactory::GetImplementation(nullptr), nullptr);
    // An unknown UID must leave the worm as it was.
    Apply("NoSuchEffect");
    EXPECT_TRUE(Fx->AllEffects.empty());
}

TEST_F(Effects, AUniqueEffectPickedUpAgainRunsOnForBothDurations)
{
    WithInvulnerabilityRecord(); // 10 seconds, unique
    int events = 0;
    EventToken tok = EventToken::Make();
    Fx->EventOnNewEffect.Add(tok, [&](Pawn*, EffectBase*) { ++events; });
    Apply("Invulnerability");
    EXPECT_TRUE(Worm->Head->bInvulnerability);
    // Three of the ten seconds are left at the second pickup: 3 + 10 = 13 left, out of 10 + 10 =
    // 20 overall.
    StepSeconds(7.0f);
    Apply("Invulnerability");
    ASSERT_EQ(Fx->AllEffects.size(), 1u);
    EffectBase& e = *Fx->AllEffects[0];
    EXPECT_NEAR(e.DurationLeft, 13.0f, 0.05f);
    EXPECT_FLOAT_EQ(e.OverallDuration, 20.0f);
    EXPECT_NEAR(e.DurationLeft / e.OverallDuration, 13.0f / 20.0f, 0.01f) << "the HUD's share left";
    EXPECT_EQ(events, 1) << "an extension is not a new effect";
    // Stops 0.2 seconds before the extended end; the 0.4 seconds that follow go past it by as
    // much.
    StepSeconds(12.8f);
    EXPECT_TRUE(Worm->Head->bInvulnerability);
    StepSeconds(0.4f);
    EXPECT_FALSE(Worm->Head->bInvulnerability);
    EXPECT_TRUE(Fx->AllEffects.empty());
}

TEST_F(Effects, SpeedEffectMultipliesSpeedAndChargesTheRoundedScoreEverySecond)
{
    struct Case
    {
        std::vector<float> FVals;
        // The second of FVals is the score change per tick, rounded with halves going to the even
        // neighbour: -0.5 gives 0, -2.5 gives -2 and 3.5 gives 4. A record without it charges
        // nothing.
        int DrainPerSecond;
    } cases[] = {{{2, -5}, -5}, {{2}, 0}, {{1.5f, -0.5f}, 0}, {{1.5f, -2.5f}, -2}, {{1.5f, 3.5f}, 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.FVals.size() > 1 ? c.FVals[1] : 0.0f);
        FEffect rec{
            .UID = "Fast", .ImplUID = "SPEED_MF", .bTicking = true, .Duration = 3.2f, .FVals = c.FVals};
        // UpdateScore adds to the score, so the difference is passed to set it to exactly 1000 for
        // each case.
        Worm->UpdateScore(1000 - Worm->CurrentScore);
        StepSeconds(0.5f); // between two ticks of the worm's rhythm
        Fx->ApplyEffect(EffectsFactory::GetImplementation(&rec));
        EXPECT_FLOAT_EQ(Worm->Move->Speed, BaseSpeed * c.FVals[0]);
        // Ticks follow the worm's own rhythm and not the start of the effect, so three seconds
        // begun between two ticks hold exactly three of them. With -5 a tick the score falls to
        // 985.
        StepSeconds(3.0f);
        EXPECT_EQ(Worm->CurrentScore, 1000 + 3 * c.DrainPerSecond) << "three ticks in three seconds";
        // Now 3.3 seconds after the start, just past the duration of 3.2.
        StepSeconds(0.3f);
        EXPECT_FLOAT_EQ(Worm->Move->Speed, BaseSpeed) << "divided back when it ends";
    }
}

TEST_F(Effects, AnEffectWithoutDurationActsOnceAndIsNeverUndone)
{
    EffectBase* reported = nullptr;
    EventToken tok = EventToken::Make();
    Fx->EventOnNewEffect.Add(tok,
                             [&](Pawn* owner, EffectBase* e)
                             {
                                 EXPECT_EQ(owner, Worm);
                                 // Kept only to see that the event came. An effect that acts once
                                 // is not held in AllEffects, so the pointer must not be followed
                                 // afterwards.
                                 reported = e;
                             });
    Apply("Once");
    EXPECT_NE(reported, nullptr);
    EXPECT_TRUE(Fx->AllEffects.empty());
    // Long enough for ticks to pass, none of which may take the change back.
    StepSeconds(2.0f);
    EXPECT_FLOAT_EQ(Worm->Move->Speed, BaseSpeed * 2);
}

TEST_F(Effects, NonUniqueEffectsStackAndEachUndoesItsOwnShare)
{
    // Each of the two doubles the speed, 10 to 20 to 40. At 4.1 seconds the first has ended while
    // the second is only 3.1 seconds old, which leaves 20; one second later the second has ended
    // too and the speed is 10 again.
    Apply("Stacking");
    StepSeconds(1.0f);
    Apply("Stacking");
    EXPECT_FLOAT_EQ(Worm->Move->Speed, BaseSpeed * 4);
    StepSeconds(3.1f);
    EXPECT_FLOAT_EQ(Worm->Move->Speed, BaseSpeed * 2);
    StepSeconds(1.0f);
    EXPECT_FLOAT_EQ(Worm->Move->Speed, BaseSpeed);
}

TEST_F(Effects, ARemovedEffectIsMadeNewForTheNextEffectOfItsKind)
{
    // Both records use the same implementation, so the object of the first can serve the second.
    // Plain has no FVals, which means that any factor or drain seen under it would be left over
    // from Draining.
    Configs::I().AllEffects.Data = {
        {.UID = "Draining", .ImplUID = "SPEED_MF", .bTicking = true, .Duration = 1.5f, .FVals = {2, -5}},
        {.UID = "Plain", .ImplUID = "SPEED_MF", .bTicking = true, .Duration = 2.5f}};
    Configs::I().AllEffects.OnLoaded();
    Worm->UpdateScore(100 - Worm->CurrentScore);
    Apply("Draining");
    // Kept to compare addresses; the object goes to the spares when its effect ends.
    EffectBase* first = Fx->AllEffects.at(0).get();
    StepSeconds(1.6f);
    ASSERT_TRUE(Fx->AllEffects.empty());
    // Counted after the removal, so it includes the object that the next Apply takes out again.
    const std::size_t spare = Fx->SpareEffects();
    Apply("Plain");
    ASSERT_EQ(Fx->AllEffects.size(), 1u);
    EXPECT_EQ(Fx->AllEffects[0].get(), first) << "the removed object is taken again";
    EXPECT_EQ(Fx->SpareEffects(), spare - 1);
    EXPECT_EQ(Fx->AllEffects[0]->Data.UID, "Plain");
    EXPECT_FLOAT_EQ(Fx->AllEffects[0]->DurationLeft, 2.5f);
    EXPECT_FLOAT_EQ(Worm->Move->Speed, BaseSpeed) << "no factor left over from the last record";
    const int score = Worm->CurrentScore;
    // Covers ticks of the worm's rhythm yet stays within the 2.5 seconds of Plain, so the effect
    // is still running when the score is read.
    StepSeconds(2.0f);
    EXPECT_EQ(Worm->CurrentScore, score) << "no score change per tick left over either";
}

TEST_F(Effects, CameraViewWidensOnlyForThePlayersWorm)
{
    Pawn* player = StillWorm<PlayerController>("BP_PlayerController", {20, 0, 0}, 0);
    // The match is given this controller as its player, which is what sets the two worms apart in
    // the checks below.
    Playground* match = MakeMatch(dynamic_cast<PlayerController*>(player->Controller.Get()));
    Apply("CameraFOVInc");
    EXPECT_FLOAT_EQ(match->CamFOVMF, 1.0f) << "an AI worm's camera effect changes nothing";
    player->ApplyEffect("CameraFOVInc");
    EXPECT_FLOAT_EQ(match->CamFOVMF, 1.5f);
    // Enough for both camera effects to run out: the AI worm's has no influence on the view but
    // still takes its time and has to leave the list.
    StepSeconds(10.1f);
    EXPECT_FLOAT_EQ(match->CamFOVMF, 1.0f);
    EXPECT_TRUE(Fx->AllEffects.empty());
}

TEST_F(Effects, PickupRadiusGrowsTheCatcherAndShrinksItBack)
{
    CircleCollider2D& catcher = *Worm->PCatcher->MyCollider;
    // Measured before the effect, so the test does not depend on the size set in the template.
    const float r = catcher.Radius();
    Apply("PickupRadiusInc");
    EXPECT_FLOAT_EQ(catcher.Radius(), r * 2);
    StepSeconds(10.1f);
    EXPECT_FLOAT_EQ(catcher.Radius(), r);
}

TEST_F(Effects, ReleasingTheSpeedUpButtonUndoesTheSpeedOnTheNextFrame)
{
    Apply("SpeedUpButton");
    EXPECT_FLOAT_EQ(Worm->Move->Speed, BaseSpeed * 1.8f);
    // Half a minute without a release; a button held this long must keep its speed.
    StepSeconds(30.0f);
    EXPECT_FLOAT_EQ(Worm->Move->Speed, BaseSpeed * 1.8f) << "held: it does not run out";
    // Removal is only queued here. The speed stays until the next frame, and the repeated call
    // must not queue the same effect twice.
    Fx->RemoveEffect("SpeedUpButton");
    Fx->RemoveEffect("SpeedUpButton");
    EXPECT_FLOAT_EQ(Worm->Move->Speed, BaseSpeed * 1.8f);
    EXPECT_EQ(Fx->PendingRemovals(), 1u) << "a second release queues nothing more";
    // Cleared so that the step is judged alone: a doubled removal would show up as a complaint in
    // the log.
    Log::ClearCapture();
    Step();
    EXPECT_FLOAT_EQ(Worm->Move->Speed, BaseSpeed);
    EXPECT_TRUE(Fx->AllEffects.empty());
    EXPECT_EQ(Log::CountContaining("Unable to remove Effect"), 0u);
    Fx->RemoveEffect("SpeedUpButton"); // not running: nothing
    Fx->RemoveEffect("");
    EXPECT_EQ(Fx->PendingRemovals(), 0u);
}

TEST_F(Effects, DeathUndoesEveryEffectBeforeTheWormComesBack)
{
    WithInvulnerabilityRecord();
    Apply("Stacking");
    Apply("Stacking");
    Apply("PickupRadiusInc");
    Apply("Invulnerability");
    // The running effect has doubled the radius, so half of it is the size to return to.
    const float radius = Worm->PCatcher->MyCollider->Radius() / 2;
    ASSERT_EQ(Fx->AllEffects.size(), 4u);
    // No step follows before the checks, so everything has to be undone inside this call and not
    // left to the queue of the next frame.
    AIOf(Worm)->EndPlay(Worm->CurrentScore);
    EXPECT_FALSE(Fx->bActive);
    EXPECT_FALSE(Fx->Enabled());
    EXPECT_TRUE(Fx->AllEffects.empty());
    EXPECT_FLOAT_EQ(Worm->Move->Speed, BaseSpeed);
    EXPECT_FLOAT_EQ(Worm->PCatcher->MyCollider->Radius(), radius);
    EXPECT_FALSE(Worm->Head->bInvulnerability);

    // A revive applies the spawn's invulnerability again, now that its record is in the table. The
    // four effects from before the death must not return with it.
    AIOf(Worm)->Revive({5, 5, 0});
    EXPECT_TRUE(Fx->bActive);
    ASSERT_EQ(Fx->AllEffects.size(), 1u) << "only the spawn's invulnerability";
    EXPECT_EQ(Fx->AllEffects[0]->Data.UID, "Invulnerability");
    EXPECT_FLOAT_EQ(Worm->Move->Speed, BaseSpeed);
}

namespace
{
/// A ticking effect that hands its worm another effect from inside the tick.
class ChainEffect : public EffectBase
{
public:
    using EffectBase::EffectBase;
    // Borrowed from the test, which must set it before the effect is applied, because Tick uses it
    // without a check.
    EffectsController* Fx = nullptr;
    int Ticks = 0;
    void Tick() override
    {
        ++Ticks;
        // A local record is enough, as the fixture's other tests also build effects from records
        // that go out of scope.
        FEffect next{.UID = "Next", .ImplUID = "SPEED_MF", .Duration = 5, .FVals = {3}};
        Fx->ApplyEffect(EffectsFactory::GetImplementation(&next));
        // Read while the tick is still running; once a frame has passed, the queue is empty again
        // and the wait could not be seen.
        PendingDuringTick = Fx->PendingAdditions();
    }
    std::size_t PendingDuringTick = 0;
};
} // namespace

TEST_F(Effects, TicksKeepAOneSecondRhythmAndAdditionsDuringATickWait)
{
    auto chain = std::make_unique<ChainEffect>(FEffect{.UID = "Chain", .bTicking = true, .Duration = 2.6f});
    // Taken before the move hands ownership to the controller. It stays usable because the effect
    // lasts 2.6 seconds and the test looks at it for about 1.6.
    ChainEffect* raw = chain.get();
    raw->Fx = Fx;
    StepSeconds(0.5f);
    Fx->ApplyEffect(std::move(chain));
    // Now 0.9 seconds into the worm's rhythm, so no tick has come, although the effect is 0.4
    // seconds old.
    StepSeconds(0.4f);
    EXPECT_EQ(raw->Ticks, 0);
    StepSeconds(0.2f); // the worm's rhythm: one second after its revive
    EXPECT_EQ(raw->Ticks, 1);
    EXPECT_EQ(raw->PendingDuringTick, 1u) << "added while ticking: waits for the next frame";
    // One frame takes in the waiting effect: the queue empties and the speed goes from 10 to 30.
    // The chain effect itself does not touch the speed.
    Step();
    EXPECT_EQ(Fx->PendingAdditions(), 0u);
    EXPECT_FLOAT_EQ(Worm->Move->Speed, BaseSpeed * 3);
    // Passes the two-second mark of the rhythm, so exactly one more tick is due.
    StepSeconds(1.0f);
    EXPECT_EQ(raw->Ticks, 2);
}

TEST_F(Effects, EndingTwiceIsLoggedWithTheWormAsContext)
{
    // The first call stops the worm's ticking. The log is cleared after it, so the one message
    // counted belongs to the second call, which finds nothing left to stop.
    Fx->EndPlay();
    Log::ClearCapture();
    Fx->EndPlay();
    ASSERT_EQ(Log::CountExact("Unable to stop! Coroutine is not running!"), 1u);
    EXPECT_EQ(Log::Captured().back().Context, Worm->GetGameObject().GetName());
}
