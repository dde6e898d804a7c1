// The match through the real arena scene: set-up, deaths and revives, score routing to the camera,
// the spawn rules, skins, bad configurations and determinism.
#include "tests/game/GameTestSupport.h"

#include "engine/assets/Assets.h"
#include "game/match/MatchCamera.h"
#include "game/match/MatchReport.h"
#include "game/match/PlaygroundEnvironment.h"
#include "game/match/PlaygroundInitialize.h"
#include "game/pickups/PickupItem.h"
#include "game/pickups/PickupSpawner.h"
#include "game/ui/UIPlayground.h"

using namespace Engine;
using namespace Tarsel;

namespace
{
// Runs whole matches in the real arena scene and checks them through the Playground, its state,
// the camera, the haptics and the match report. The configuration holder has to be filled before
// LoadArena, because the match is built from it while frames are stepped. The helpers reach worms
// by controller index through the current Playground, so they work only once a match stands, and
// they find the new one after a reload. A death is caused by a wall and one physics step, and what
// follows from it is read afterwards.
class Match : public TarselTest::GameTest
{
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        // The counters live on across scene loads, so they start from zero here for the tests that
        // compare exact numbers.
        MatchReport::Reset();
        // The real skin list: the shop's skin items, loaded from the art's atlas.
        MakeConfigs(
            [](Configs& c)
            {
                c.PlayConfig.TarselAmount = 4;
                // The upper end is left out, so this range always gives 50 and the starting score
                // of AI worms can be checked exactly.
                c.PlayConfig.InitialRoomScoreRange = {50, 51};
                c.PlayConfig.NewAITarselScoreRange = {20, 30};
                // Two usable skins among entries that must be passed over: one that is no skin and
                // one whose art does not exist.
                c.ShopSettings.ShopItems = {Item("Skin", "1"), Item("Resource", "SOFT"), Item("Skin", "12"),
                                            Item("Skin", "no-such-skin")};
            });
    }
    static ShopItemData Item(const char* type, const char* uid)
    {
        ShopItemData d;
        d.UID = uid;
        d.ItemWithPrice = Pelorin::ItemWithPrice(type, uid, 1);
        return d;
    }
    Playground& M() { return Playground::I(); }
    // Dereferences the state, so it may be called only after the match has been built; a failed or
    // unfinished set-up leaves it empty.
    PlaygroundState& State() { return *M().TarselState; }
    PawnController* Ctrl(int i) { return State().AllControllers[static_cast<std::size_t>(i)].Get(); }
    Pawn* WormOf(int i) { return Ctrl(i)->MyPawn.Get(); }
    /// Puts the worm's head on a fresh wall, so it dies at the next physics step.
    void Kill(Pawn* w)
    {
        w->Head->bInvulnerability = false;
        // The wall stays in the scene after the death, so a worm must come back somewhere else to
        // live on.
        MakeBox("Borders", w->POS(), {1, 1});
        Step();
    }
    /// Keeps a worm's head in view of the main camera, or far out of it.
    void PlaceOnScreen(Pawn* w, bool onScreen)
    {
        const Vec3 cam = M().MainCam->GetTransform().Position();
        // The small offset keeps the head away from the player's, which the camera follows.
        w->SetPOS(onScreen ? Vec3{cam.X + 5, cam.Y + 6, 0} : Vec3{cam.X + 80, cam.Y + 80, 0});
    }
};
} // namespace

TEST_F(Match, BuildsControllersPlayerFirstWithWormIdsByIndex)
{
    ASSERT_NE(LoadArena(), nullptr);
    ASSERT_TRUE(M().TarselState) << M().FailureReason;
    EXPECT_TRUE(State().bRunning);
    ASSERT_EQ(State().AllControllers.size(), 4u);
    EXPECT_EQ(Ctrl(0), State().PController.Get());
    // The index, the worm's ID and the lookup by ID must all agree, because GetController finds a
    // controller through the ID of its worm.
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(WormOf(i)->ID, i);
        EXPECT_TRUE(Ctrl(i)->bActive);
        EXPECT_TRUE(WormOf(i)->bAlive);
        EXPECT_EQ(State().GetController(i), Ctrl(i));
    }
    EXPECT_EQ(WormOf(0)->CurrentScore, 0);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(WormOf(i)->CurrentScore, 50) << "AI worms start from the range";
    // Only the two skins with a head and a body are cached, in shop order; the tail may be missing.
    ASSERT_EQ(M().CachedSkins.size(), 2u);
    EXPECT_EQ(M().CachedSkins[0].UID, "1");
    EXPECT_EQ(M().CachedSkins[1].UID, "12");
    EXPECT_FALSE(M().CachedSkins[1].Tail);
    // The rig follows the player's head and the match opened on it.
    CameraRig* rig = M().VCam->VCam.Get();
    EXPECT_EQ(rig->Follow.Get(), &WormOf(0)->Head->GetGameObject());
    EXPECT_EQ(MatchReport::Get().Matches, 1);
}

// The starting point is random, so the expected points are worked back from where the index stands
// now. With next = 2 the four worms took points 14, 15, 0 and 1; adding n keeps the left side of %
// from going negative.
TEST_F(Match, FirstWormsTakeTheSpawnPointsInTurnFromTheRandomStart)
{
    ASSERT_NE(LoadArena(), nullptr);
    PlaygroundEnvironment& env = *M().Env;
    const int n = env.SpawnPointCount();
    ASSERT_EQ(n, 16);
    // The four worms took four points in turn; the next call continues from there, wrapping.
    std::vector<Vec3> points;
    for (auto& p : env.AvailableSpawnPoints)
        points.push_back(p->GetTransform().Position());
    const int next = env.SpawnPointIndex % n;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(WormOf(i)->GetTransform().Position(),
                  points[static_cast<std::size_t>((next - 4 + i + n) % n)]);
    // Two calls more than there are points, so the turn is sure to pass the end of the list and
    // begin again.
    for (int i = 0; i < n + 2; ++i)
        EXPECT_EQ(env.GetSpawnPoint(), points[static_cast<std::size_t>((next + i) % n)]);
}

TEST_F(Match, RespawnSkipsPointsWithin75UnitsOfThePlayer)
{
    ASSERT_NE(LoadArena(), nullptr);
    PlaygroundEnvironment& env = *M().Env;
    std::vector<Vec3> points;
    for (auto& p : env.AvailableSpawnPoints)
        points.push_back(p->GetTransform().Position());
    // Points 1 and 2 are (-30, -90) and (30, -90); point 3 is (90, -90).
    env.RespawnPointIndex = 0;
    // Points 1 and 2 are each 30 units from here and are skipped; point 3 is 90 away, the first
    // one beyond 75.
    WormOf(0)->SetPOS({0, -90, 0});
    EXPECT_EQ(env.GetRespawnPoint(), points[3]);
    EXPECT_EQ(env.RespawnPointIndex, 3);
    EXPECT_EQ(env.GetRespawnPoint(), points[4]) << "the next respawn tries the next point first";

    // Every point within 75 units: the next spawn point in turn.
    for (auto& p : env.AvailableSpawnPoints)
        p->GetTransform().SetPosition({1, 1, 0});
    WormOf(0)->SetPOS({10, 10, 0});
    env.SpawnPointIndex = 5;
    EXPECT_EQ(env.GetRespawnPoint(), (Vec3{1, 1, 0}));
    EXPECT_EQ(env.SpawnPointIndex, 6);
}

TEST_F(Match, AIWormOffScreenDiesIntoFoodAndComesBackInTheSameFrame)
{
    ASSERT_NE(LoadArena(), nullptr);
    Pawn* ai = WormOf(2);
    PlaceOnScreen(ai, false);
    // A frame with the worm in its new place before the wall appears, so that the death is judged
    // from there.
    Step();
    Kill(ai);
    EXPECT_EQ(Haptics::Count(Haptics::Pulse::Success) + Haptics::Count(Haptics::Pulse::Failure), 0);
    EXPECT_TRUE(ai->bAlive) << "revived in the same frame";
    // The new score is drawn from NewAITarselScoreRange, 20 up to but not including 30, and not
    // from the range of the first worms.
    EXPECT_GE(ai->CurrentScore, 20);
    EXPECT_LT(ai->CurrentScore, 30);
    // Shows that the worm came back through the respawn search, which keeps its distance from the
    // player.
    EXPECT_GT((ai->POS() - WormOf(0)->POS()).Length(), 75.0f);
    EXPECT_GE(Ctrl(2)->CummulativeWormScore, ai->CurrentScore)
        << "the revived worm's score counts for its controller";
    EXPECT_TRUE(State().bRunning) << "AI deaths never stop the match";
    EXPECT_EQ(MatchReport::Get().AIDeaths, 1);
    EXPECT_EQ(MatchReport::Get().AIRevives, 1);
}

TEST_F(Match, OnScreenDeathsPulseOnceForAIAndTwiceForThePlayer)
{
    ASSERT_NE(LoadArena(), nullptr);
    Pawn* ai = WormOf(1);
    PlaceOnScreen(ai, true);
    Step();
    Kill(ai);
    EXPECT_EQ(Haptics::Count(Haptics::Pulse::Success), 1);
    EXPECT_EQ(Haptics::Count(Haptics::Pulse::Failure), 0);

    Pawn* player = WormOf(0);
    // The player needs no placing, since the camera follows its head. Unlike an AI worm it stays
    // dead and stops the match until the revive is decided.
    Kill(player);
    EXPECT_EQ(Haptics::Count(Haptics::Pulse::Failure), 2);
    EXPECT_FALSE(player->bAlive);
    EXPECT_FALSE(State().bRunning);
}

TEST_F(Match, AcceptedReviveTakesTheNextSpawnPointAndKeepsTheScore)
{
    ASSERT_NE(LoadArena(), nullptr);
    Pawn* player = WormOf(0);
    player->UpdateScore(40);
    const int segments = player->BodyCount();
    Kill(player);
    EXPECT_FALSE(State().bRunning);
    EXPECT_EQ(State().PController->CummulativeWormScore, 40);
    // Half a second is before the offer would open, one second after the death, so the answer
    // below arrives early.
    StepSeconds(0.5f);

    PlaygroundEnvironment& env = *M().Env;
    // Worked out before the revive, because taking a point moves the index on.
    const int nextIndex = env.SpawnPointIndex % env.SpawnPointCount();
    const Vec3 nextPoint =
        env.AvailableSpawnPoints[static_cast<std::size_t>(nextIndex)]->GetTransform().Position();
    M().OnReviveResult(true);
    EXPECT_TRUE(player->bAlive);
    EXPECT_TRUE(State().bRunning);
    EXPECT_EQ(player->POS(), nextPoint) << "the revive takes the next spawn point in turn";
    EXPECT_EQ(player->CurrentScore, 40);
    EXPECT_EQ(State().PController->CummulativeWormScore, 40);
    EXPECT_EQ(player->BodyCount(), segments);
    EXPECT_EQ(MatchReport::Get().PlayerRevives, 1);
    // Now 1.5 s after the death, past the moment when the offer would have opened. The delayed
    // offer must notice that the player is alive again and do nothing.
    StepSeconds(1.0f);
    EXPECT_TRUE(State().bRunning) << "a player back in play is not offered a revive any more";
    EXPECT_EQ(MatchReport::Get().GameOvers, 0);
    EXPECT_GT(FindObjectsOfType<PickupFood>().size(), 0u)
        << "fresh food is scattered around the revived worm";
}

TEST_F(Match, WithoutAScreenTheOfferIsDeclinedAfterOneSecondAndTheArenaPlaysAgain)
{
    ASSERT_NE(LoadArena(), nullptr);
    // With no screen to ask on, the offer counts as declined.
    M().PlaygroundUI = nullptr;
    Pawn* player = WormOf(0);
    player->UpdateScore(70);
    Kill(player);
    // Together with the frame stepped in Kill this makes about 0.92 s, just short of the offer;
    // the next 0.2 s carries it past one second.
    StepSeconds(0.9f);
    EXPECT_EQ(MatchReport::Get().GameOvers, 0) << "the offer opens one second after the death";
    StepSeconds(0.2f);
    EXPECT_EQ(MatchReport::Get().GameOvers, 1);
    EXPECT_EQ(MatchReport::Get().PlayerBestScore, 70);
    // The game-over choice reloads the arena, which builds a new match.
    for (int i = 0; i < 600 && !(Playground::Exist() && M().TarselState); ++i)
        Step();
    ASSERT_TRUE(Playground::Exist());
    ASSERT_TRUE(M().TarselState);
    EXPECT_TRUE(State().bRunning);
    // A count of 2 proves that the state checked above is the new match and not the one that
    // ended.
    EXPECT_EQ(MatchReport::Get().Matches, 2);
}

TEST_F(Match, ScoreOfThePlayerDrivesTheCameraAndTheSpawnerButAIScoresDoNot)
{
    ASSERT_NE(LoadArena(), nullptr);
    VCamOrthoSmoothChange& vcam = *M().VCam;
    PickupSpawner& spawner = *M().PickupSpawner;
    const float aimBefore = vcam.AimOrthoSize;
    const float radiusBefore = spawner.CurrentRadius();
    WormOf(1)->UpdateScore(500);
    EXPECT_FLOAT_EQ(vcam.AimOrthoSize, aimBefore);
    EXPECT_FLOAT_EQ(spawner.CurrentRadius(), radiusBefore);

    // 10 + 100 / 10 gives 20. The aim changes at once and the camera glides to it later, so no
    // frame is needed between these checks.
    WormOf(0)->UpdateScore(100); // curve size 20
    EXPECT_FLOAT_EQ(vcam.AimOrthoSize, 20.0f);
    EXPECT_FLOAT_EQ(spawner.CurrentRadius(), spawner.ColliderRadius * 20.0f / spawner.StartCamSize);

    M().UpdateCamFOVMF(1.5f); // a camera-view boost
    EXPECT_FLOAT_EQ(vcam.AimOrthoSize, 30.0f);
    // The score is now 200, which gives 30, and the boost of 1.5 makes it 45 for the camera alone.
    WormOf(0)->UpdateScore(100); // curve size 30, still boosted; the spawner ignores the boost
    EXPECT_FLOAT_EQ(vcam.AimOrthoSize, 45.0f);
    EXPECT_FLOAT_EQ(spawner.CurrentRadius(), spawner.ColliderRadius * 30.0f / spawner.StartCamSize);
    // Boosts multiply up, so the reciprocal takes this one away and leaves the plain curve size.
    M().UpdateCamFOVMF(1.0f / 1.5f);
    EXPECT_FLOAT_EQ(vcam.AimOrthoSize, 30.0f);
}

TEST_F(Match, CachedSkinLookupFallsBackToARandomCachedSkin)
{
    ASSERT_NE(LoadArena(), nullptr);
    PawnSkin extra = M().CachedSkins[0];
    extra.Head->PixelsPerUnit = 321; // a later entry of the same UID wins
    M().CachedSkins.push_back(extra);
    EXPECT_EQ(M().GetCachedSkin("1").Head->PixelsPerUnit, 321);
    EXPECT_EQ(M().GetCachedSkin("12").UID, "12");
    // The fallback is random, so either UID passes; the entry added above shares its UID with the
    // first.
    for (const char* uid : {"", "99"})
    {
        const std::string got = M().GetCachedSkin(uid).UID;
        EXPECT_TRUE(got == "1" || got == "12") << uid;
    }
}

// Uses a state of its own and no arena, so neither controller has been given a worm and the lookup
// by ID must cope with that.
TEST_F(Match, SecondPlayerControllerIsRefused)
{
    PlaygroundState s;
    GameObject* a = Templates::Instantiate("BP_PlayerController");
    GameObject* b = Templates::Instantiate("BP_PlayerController");
    s.AddController(nullptr);
    s.AddController(a->GetComponent<PawnController>());
    Log::ClearCapture();
    s.AddController(b->GetComponent<PawnController>());
    EXPECT_EQ(Log::CountExact("Player controller is already set!"), 1u);
    EXPECT_EQ(s.PController.Get(), a->GetComponent<PlayerController>());
    EXPECT_EQ(s.AllControllers.size(), 2u);
    EXPECT_EQ(s.GetController(0), nullptr) << "no controller has a worm yet";
}

namespace
{
// Describes one broken set-up. Edit changes the configuration before the scene loads, while spawn
// points can be removed only afterwards, since they are part of the scene. Expect is searched for
// in the failure reason, the log and the message on screen.
struct BadCase
{
    const char* Name;
    std::function<void(Configs&)> Edit;
    bool bRemoveSpawnPoints;
    const char* Expect;
};
} // namespace

TEST_F(Match, BadConfigurationStopsWithAMessageNamingWhatIsMissing)
{
    const BadCase cases[] = {
        {"no worms", [](Configs& c) { c.PlayConfig.TarselAmount = 0; }, false, "TarselAmount is 0"},
        {"no skins", [](Configs& c) { c.ShopSettings.ShopItems.clear(); }, false,
         "No worm skin could be loaded"},
        {"no spawn points", [](Configs&) {}, true, "no spawn points"},
        {"a value out of range",
         [](Configs& c)
         {
             // Stands for a problem found while reading the file. The amount in the holder itself
             // is a valid 3, so the recorded problem alone must stop the match.
             c.LoadProblems = {"Config/PlaygroundConfig.json: \"TarselAmount\" is 5000; it must be a whole "
                               "number in 1..64"};
         },
         false, "TarselAmount\" is 5000; it must be a whole number in 1..64"},
    };
    for (const BadCase& c : cases)
    {
        // Clears away the arena and the holder of the case before, so the layers and a
        // configuration have to be set up anew.
        World::Reset();
        Log::ClearCapture();
        ConfigureArenaPhysics();
        Configs* cfg = MakeConfigs();
        // One good skin makes the configuration complete, so what the case then breaks is the only
        // thing wrong.
        cfg->ShopSettings.ShopItems = {Item("Skin", "1")};
        c.Edit(*cfg);
        Scenes::LoadNow("Playground");
        // Done between loading and the first stepped frame, before the match is built. The loop
        // runs over a copy of the child list, because destroying a child changes the list itself.
        if (c.bRemoveSpawnPoints)
            if (GameObject* points = GameObject::Find("SpawnPoints"))
                for (Transform* child : std::vector<Transform*>(points->GetTransform().GetChildren()))
                    DestroyImmediate(&child->GetGameObject());
        StepSeconds(2.0f);
        ASSERT_TRUE(Playground::Exist()) << c.Name;
        EXPECT_FALSE(M().TarselState) << c.Name;
        EXPECT_NE(M().FailureReason.find(c.Expect), std::string::npos) << c.Name << ": " << M().FailureReason;
        EXPECT_GE(Log::CountContaining(c.Expect), 1u) << c.Name;
        GameObject* msg = GameObject::Find("Configuration Message");
        ASSERT_NE(msg, nullptr) << c.Name;
        EXPECT_NE(msg->GetComponent<TextMesh>()->Text.find(c.Expect), std::string::npos) << c.Name;
        EXPECT_EQ(FindObjectsOfType<Pawn>(true).size(), 0u) << c.Name << ": nothing half-built";
    }
}

TEST_F(Match, SameSeedPlaysTheSameMatch)
{
    auto play = [&]
    {
        World::Reset();
        // Seeded before anything of the match exists, so both runs draw the same numbers from the
        // first spawn point on.
        Random::Seed(7);
        ConfigureArenaPhysics();
        Configs* cfg = MakeConfigs();
        cfg->PlayConfig.TarselAmount = 4;
        cfg->ShopSettings.ShopItems = {Item("Skin", "1"), Item("Skin", "2")};
        LoadArena();
        StepSeconds(8.0f);
        // Three numbers for each worm, twelve in all, compared exactly: a single differing draw or
        // order of updates in 8 s would soon show in a position or score.
        std::vector<float> out;
        for (int i = 0; i < 4; ++i)
        {
            out.push_back(WormOf(i)->POS().X);
            out.push_back(WormOf(i)->POS().Y);
            out.push_back(static_cast<float>(WormOf(i)->CurrentScore));
        }
        return out;
    };
    const auto a = play();
    // Run in the same process, so the test also fails if something the first match left behind
    // leaks into the second.
    const auto b = play();
    EXPECT_EQ(a, b);
}
