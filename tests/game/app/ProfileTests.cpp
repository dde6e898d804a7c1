// The player's profile: its first save byte for byte, loading (worn skin, never saving an unloaded
// profile), the statistics of a finished match, names, and what survives a restart.
#include <gtest/gtest.h>

#include "framework/meta/progress/ProgressConfigSO.h"
#include "framework/persistence/XOREncryption.h"
#include "game/app/Constants.h"
#include "tests/game/app/AppTestSupport.h"

using namespace Engine;
using namespace Tarsel;

// Reads a record as it lies in the store, without the loading code and its checks. A failed
// decryption gives a marker text, so a comparison fails with something readable instead of
// dereferencing an empty result.
std::string TarselTest::AppTest::StoredRecord(const std::string& key)
{
    const std::string value = Prefs::GetString(key + "_cr");
    auto text = Pelorin::XOREncryption::Decrypt(value, Pelorin::Persistence::CryptoKey());
    return text ? *text : std::string("<undecipherable>");
}

namespace
{
class Profile : public TarselTest::AppTest
{
};
} // namespace

TEST_F(Profile, FirstStartSavesTheNewProfileExactly)
{
    StartRoot();
    // The whole text is compared, so a renamed field, a new statistic or another field order fails
    // here too.
    EXPECT_EQ(
        StoredRecord("UserData"),
        R"({"Name":"My Worm","StatsData":{"Data":{"Kills":0,"TotalPlayTime":0,"BestScore":0,"BestTime":0,"Games":0}},"ActiveSkin":"1"})");
    EXPECT_TRUE(RootUser().Inv->HasItem("1", 1, "Skin"));
    EXPECT_TRUE(RootUser().Inv->HasItem("SOFT", 250, "Resource")) << "the starting inventory";
}

TEST_F(Profile, WornSkinMustBeOwnedAndAnUnloadedProfileIsNeverSaved)
{
    // A saved profile wearing skin 5, and an inventory that lost every skin: loading validates the
    // inventory first (which adds skin 1 and saves) while the profile is not loaded yet.
    FUser saved = FUser::New();
    saved.Name = "Wormzilla";
    saved.ActiveSkin = "5";
    saved.UpdateStat("Games", 7, true);
    // Both records must be stored before StartRoot, because start-up is what reads them. The
    // inventory holds nothing but coins, so skin 5 is worn but not owned.
    Pelorin::Persistence::SaveEncrypted("UserData", saved);
    Pelorin::ItemStore store;
    store.Add(Pelorin::Item("Resource", "SOFT", 40), true);
    Pelorin::Persistence::SaveEncrypted("Inventory", store);

    std::string savedBeforeLoad;
    // The observer runs inside StartRoot and captures savedBeforeLoad by reference, so it has to
    // be set first. It keeps the record as it was at one step of start-up; a look after StartRoot
    // could not tell whether the profile had been overwritten on the way.
    TarselGame::StartUpObserver = [&](std::string_view step)
    {
        if (step == "Analytics") savedBeforeLoad = StoredRecord("UserData");
    };
    StartRoot();
    User* u = &RootUser();
    EXPECT_NE(savedBeforeLoad.find("Wormzilla"), std::string::npos) << savedBeforeLoad;
    // An assertion, not an expectation, because the lines below dereference the loaded record.
    ASSERT_TRUE(User::LoadFUser());
    EXPECT_EQ(User::LoadFUser()->Name, "Wormzilla")
        << "the validation's save must not overwrite the saved profile";
    EXPECT_EQ(User::LoadFUser()->GetStat("Games"), 7);
    EXPECT_EQ(u->Data.ActiveSkin, "1") << "a skin the player does not own loads as the default one";
    EXPECT_EQ(u->Data.Name, "Wormzilla");
    EXPECT_TRUE(u->Inv->HasItem("1", 1, "Skin"));
}

TEST_F(Profile, DamagedRecordGivesANewProfile)
{
    FUser bad = FUser::New();
    bad.UpdateStat("BestScore", -5, true);
    Pelorin::Persistence::SaveEncrypted("UserData", bad);
    // Checked before StartRoot, while the damaged record is still the stored one. The load gives
    // an empty result, and start-up then falls back to a new profile with BestScore 0.
    EXPECT_FALSE(User::LoadFUser()) << "a negative statistic is not a valid record";
    StartRoot();
    EXPECT_EQ(RootUser().Data.Name, "My Worm");
    EXPECT_EQ(RootUser().GetStat("BestScore"), 0);
}

// Best score and best time rise independently and never fall: from 150 and 60, a match of 151
// points in 59 seconds gives 151 and 60. Play time and the number of games grow with every match,
// whatever its result.
TEST_F(Profile, GameOverStatistics)
{
    struct Case
    {
        const char* Name;
        int BestScore, BestTime, Score, Time;
        int WantBestScore, WantBestTime;
    };
    const Case cases[] = {
        {"worse score, longer match", 150, 60, 120, 95, 150, 95},
        {"better score, shorter match", 150, 60, 151, 59, 151, 60},
        {"equal score and time stay", 150, 60, 150, 60, 150, 60},
        {"first match", 0, 0, 0, 0, 0, 0},
    };
    StartRoot();
    User& u = RootUser();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // With true as the last argument UpdateStat replaces the value instead of adding to it.
        // Each case therefore starts from its own figures: TotalPlayTime is 1000 again, however
        // much the case before it added.
        u.UpdateStat("BestScore", c.BestScore, true);
        u.UpdateStat("BestTime", c.BestTime, true);
        u.UpdateStat("TotalPlayTime", 1000, true);
        u.UpdateStat("Games", 4, true);
        u.GameOver_UpdateStats(c.Score, c.Time);
        EXPECT_EQ(u.GetStat("BestScore"), c.WantBestScore);
        EXPECT_EQ(u.GetStat("BestTime"), c.WantBestTime);
        EXPECT_EQ(u.GetStat("TotalPlayTime"), 1000 + c.Time);
        EXPECT_EQ(u.GetStat("Games"), 5);
        EXPECT_EQ(User::LoadFUser()->GetStat("Games"), 5) << "saved at once";
    }
    // Statistics saturate instead of wrapping.
    u.UpdateStat("TotalPlayTime", INT_MAX - 3, true);
    // Adding 10 to INT_MAX - 3 would overflow an int, so the sum has to stop at INT_MAX.
    u.GameOver_UpdateStats(1, 10);
    EXPECT_EQ(u.GetStat("TotalPlayTime"), INT_MAX);
    // An empty statistic name stores nothing: the update returns 0 and a later read gives 0 as
    // well.
    EXPECT_EQ(u.UpdateStat("", 3, true), 0);
    EXPECT_EQ(u.GetStat(""), 0);
    EXPECT_EQ(u.UpdateStat("Kills2", 3, false), 3) << "a statistic not stored yet is stored as given";
}

// A name needs 3 to 15 characters, counted as letters and not as UTF-8 bytes. The Cyrillic cases
// tell the two apart: 8 letters in 16 bytes must pass, although a byte count would refuse them,
// and 2 letters in 4 bytes must fail, although a byte count would accept them.
TEST_F(Profile, NamesAreCountedInCharacters)
{
    struct Case
    {
        const char* Name;
        bool bValid;
    };
    const Case cases[] = {
        {"abc", true},
        {"ab", false},
        {"abcdefghijklmno", true},   // 15
        {"abcdefghijklmnop", false}, // 16
        {"Червячок", true},          // 8 letters, 16 bytes
        {"Чер", true},
        {"Че", false},
        {"ЧервячокЧервячок", false}, // 16 letters
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(User::IsValidName(c.Name), c.bValid) << c.Name;

    StartRoot();
    EXPECT_TRUE(RootUser().SetName("Червячок"));
    // The refused name must also leave the accepted one in place, which the check after the
    // restart proves.
    EXPECT_FALSE(RootUser().SetName("Ч"));
    Restart();
    StartRoot();
    EXPECT_EQ(RootUser().Data.Name, "Червячок") << "an accepted name is saved at once";
}

TEST_F(Profile, RatingResourceFeedsOnlyARatingTrack)
{
    StartRoot();
    User& u = RootUser();
    u.Inv->Add(Pelorin::Item("Resource", "RATING", 5), true);
    EXPECT_EQ(u.RatingProgress, nullptr) << "without a track the rating changes nothing else";

    auto config = std::make_shared<Pelorin::ProgressConfigSO>();
    // The ladder ends at 10, so 8 points stay below its top and the next 4 make 12 and pass it.
    config->Levels = {{.Required = 0}, {.Required = 10}};
    u.RatingProgress = std::make_unique<Pelorin::AProgress>();
    u.RatingProgress->Config = config;
    u.RatingProgress->Init(0);
    // A claim mark to watch: it must survive the step to 8 and fall back to -1 once the top is
    // passed. The 5 points added before the track existed do not count, as Init starts it at 0.
    u.RatingProgress->ClaimedReward = 1;
    u.Inv->Add(Pelorin::Item("Resource", "SOFT", 50), true);
    EXPECT_EQ(u.RatingProgress->CurrentAmount, 0) << "other items are ignored";
    u.Inv->Add(Pelorin::Item("Resource", "RATING", 8), true);
    EXPECT_EQ(u.RatingProgress->CurrentAmount, 8);
    EXPECT_EQ(u.RatingProgress->ClaimedReward, 1);
    u.Inv->Add(Pelorin::Item("Resource", "RATING", 4), true);
    EXPECT_EQ(u.RatingProgress->CurrentAmount, 12);
    EXPECT_EQ(u.RatingProgress->ClaimedReward, -1) << "past the top of the ladder the claims start over";
}
