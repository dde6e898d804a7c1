// The configuration holder and its assets: the shipped JSON reads cleanly, getters answer safely
// without a holder, skin items are filtered from the shop once, bad assets are reported.
#include "tests/game/GameTestSupport.h"

#include "game/app/Constants.h"

using namespace Engine;
using namespace Tarsel;

namespace
{
class Config : public TarselTest::GameTest
{
};
} // namespace

TEST_F(Config, BoostUidsMapExactlyToTheirImplementations)
{
    const std::pair<const char*, const char*> table[] = {{"SpeedUp", "SPEED_MF"},
                                                         {"CameraFOVInc", "CAM_FOV_MF"},
                                                         {"PickupRadiusInc", "PICKUP_RADIUS_MF"},
                                                         {"Invulnerability", "INVULNERABILITY"},
                                                         {"speedup", ""},
                                                         {"", ""},
                                                         {"Magnet", ""}};
    for (auto [uid, impl] : table) EXPECT_EQ(Constants::GetBoostImplUID(uid), impl) << uid;
}

TEST_F(Config, GettersWithoutAHolderAnswerSafelyAndMakeNone)
{
    EXPECT_FLOAT_EQ(Configs::GetSizeCoeff(), 1.0f);
    EXPECT_EQ(Configs::GetPowerUpPrice(), nullptr);
    EXPECT_EQ(Configs::GetRandomTask(), nullptr);
    EXPECT_EQ(Configs::GetTasks(), nullptr);
    EXPECT_EQ(Configs::GetAllSkins(), nullptr);
    EXPECT_EQ(Configs::GetRandomSkin(), nullptr);
    EXPECT_EQ(Configs::GetShopData(), nullptr);
    EXPECT_FALSE(Configs::Exist());
}

TEST_F(Config, SkinItemsAreTheShopsSkinsInOrderBuiltOnce)
{
    Configs* c = MakeConfigs();
    auto item = [](const char* type, const char* uid) {
        ShopItemData d;
        d.ItemWithPrice = Pelorin::ItemWithPrice(type, uid, 1);
        return d;
    };
    c->ShopSettings.ShopItems = {item("Skin", "3"), item("Resource", "SOFT"), item("Skin", "5")};
    const auto* skins = Configs::GetAllSkins();
    ASSERT_NE(skins, nullptr);
    ASSERT_EQ(skins->size(), 2u);
    EXPECT_EQ((*skins)[0].Data.UID, "3");
    EXPECT_EQ((*skins)[1].Data.UID, "5");
    c->ShopSettings.ShopItems.push_back(item("Skin", "9"));
    EXPECT_EQ(Configs::GetAllSkins(), skins) << "the same list on the next call";
    EXPECT_EQ(Configs::GetAllSkins()->size(), 2u);
}

TEST_F(Config, ShippedAssetsLoadWithoutProblems)
{
    GameObject* go = Templates::Instantiate("Configs");
    ASSERT_NE(go, nullptr);
    ASSERT_TRUE(Configs::Exist());
    Configs& c = Configs::I();
    EXPECT_TRUE(c.LoadProblems.empty()) << c.LoadProblems.front();
    EXPECT_GE(c.PlayConfig.TarselAmount, 1);
    EXPECT_FALSE(c.PlayConfig.AvailableBGs.empty());
    EXPECT_NE(c.AllEffects.Get("Invulnerability"), nullptr);
    const auto* skins = Configs::GetAllSkins();
    ASSERT_NE(skins, nullptr);
    EXPECT_EQ(skins->size(), 16u);
    EXPECT_EQ(c.PlayConfig.TarselConfig.GetCamOrtho(0), 14.0f);
    EXPECT_TRUE(go->bDontDestroyOnLoad) << "the holder survives scene changes";
}

TEST_F(Config, MatchAssetProblemsAreNamed)
{
    struct Case
    {
        const char* Json;
        const char* Problem;
    };
    const Case cases[] = {
        {R"({"InitialTarselLength":5,"InitialRoomScoreRange":{"X":0,"Y":1},"NewAITarselScoreRange":[0,1]})",
         "\"TarselAmount\" is missing"},
        {R"({"TarselAmount":3,"InitialTarselLength":5,"InitialRoomScoreRange":"x","NewAITarselScoreRange":[0,1]})",
         "\"InitialRoomScoreRange\" must be"},
        {R"({"TarselAmount":3,"InitialTarselLength":5,"InitialRoomScoreRange":[0,1],"NewAITarselScoreRange":[0,1],
             "TarselConfig":{"Length":{"keys":[[0,1]]},"Scale":{"keys":[[0,1]]},"RotationSpeed":{"keys":[[0,1]]}}})",
         "\"CameraOrtho\" is missing"},
        {"[1,2]", "not a JSON object"},
    };
    for (const Case& c : cases)
    {
        PlaygroundConfigSO cfg;
        std::vector<std::string> problems;
        EXPECT_FALSE(FromJson(*Pelorin::JsonRead::Parse(c.Json), cfg, problems)) << c.Json;
        bool found = false;
        for (const auto& p : problems) found |= p.find(c.Problem) != std::string::npos;
        EXPECT_TRUE(found) << c.Problem;
    }
}

TEST_F(Config, LengthRoundsHalfToEven)
{
    WormPointsSO p;
    p.Length = Curve::Linear(0, 0, 10, 10); // value = score
    p.Length.Keys = {{0, 12.5f, 0, 0}, {1, 13.5f, 0, 0}, {2, 14.4f, 0, 0}, {3, 14.6f, 0, 0}};
    EXPECT_EQ(p.GetLength(0), 12);
    EXPECT_EQ(p.GetLength(1), 14);
    EXPECT_EQ(p.GetLength(2), 14);
    EXPECT_EQ(p.GetLength(3), 15);
}
