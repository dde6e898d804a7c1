// The configuration holder and its assets: the shipped JSON reads cleanly, getters answer safely
// without a holder, skin items are filtered from the shop once, bad assets are reported.
#include "tests/game/GameTestSupport.h"

#include "engine/assets/Assets.h"
#include "engine/math/Math.h"
#include "game/app/Constants.h"

#include <cmath>
#include <limits>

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
    // The last three rows fix the misses: the lookup is case sensitive, and an unknown or empty
    // UID gives an empty string instead of some default boost.
    const std::pair<const char*, const char*> table[] = {{"SpeedUp", "SPEED_MF"},
                                                         {"CameraFOVInc", "CAM_FOV_MF"},
                                                         {"PickupRadiusInc", "PICKUP_RADIUS_MF"},
                                                         {"Invulnerability", "INVULNERABILITY"},
                                                         {"speedup", ""},
                                                         {"", ""},
                                                         {"Magnet", ""}};
    for (auto [uid, impl] : table)
        EXPECT_EQ(Constants::GetBoostImplUID(uid), impl) << uid;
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
    // Asked last, so it also proves that none of the getters above created a holder as a side
    // effect.
    EXPECT_FALSE(Configs::Exist());
}

TEST_F(Config, SkinItemsAreTheShopsSkinsInOrderBuiltOnce)
{
    Configs* c = MakeConfigs();
    auto item = [](const char* type, const char* uid)
    {
        ShopItemData d;
        d.ItemWithPrice = Pelorin::ItemWithPrice(type, uid, 1);
        return d;
    };
    // The resource sits between the two skins, so the test covers both the filtering and the kept
    // order.
    c->ShopSettings.ShopItems = {item("Skin", "3"), item("Resource", "SOFT"), item("Skin", "5")};
    const auto* skins = Configs::GetAllSkins();
    ASSERT_NE(skins, nullptr);
    ASSERT_EQ(skins->size(), 2u);
    EXPECT_EQ((*skins)[0].Data.UID, "3");
    EXPECT_EQ((*skins)[1].Data.UID, "5");
    // Added after the first call has built the list, so it must not show up in it.
    c->ShopSettings.ShopItems.push_back(item("Skin", "9"));
    EXPECT_EQ(Configs::GetAllSkins(), skins) << "the same list on the next call";
    // The pointer alone would also match a list refilled in place; the size rules that out.
    EXPECT_EQ(Configs::GetAllSkins()->size(), 2u);
}

TEST_F(Config, ShippedAssetsLoadWithoutProblems)
{
    GameObject* go = Templates::Instantiate("Configs");
    ASSERT_NE(go, nullptr);
    ASSERT_TRUE(Configs::Exist());
    Configs& c = Configs::I();
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(c.LoadProblems.empty()) << c.LoadProblems.front();
    EXPECT_GE(c.PlayConfig.TarselAmount, 1);
    EXPECT_FALSE(c.PlayConfig.AvailableBGs.empty());
    EXPECT_NE(c.AllEffects.Get("Invulnerability"), nullptr);
    const auto* skins = Configs::GetAllSkins();
    ASSERT_NE(skins, nullptr);
    // This count, like the camera size of 14 at score 0 below, is tied to the shipped content.
    // Adding or removing a skin in the shop asset means changing it here too.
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
    // The ranges appear in both accepted forms, as an object with X and Y and as a two-element
    // array. Every text must be valid JSON, even the one that is not an object, since the loop
    // dereferences the parse result unchecked.
    const Case cases[] = {
        {R"({"InitialTarselLength":5,"InitialRoomScoreRange":{"X":0,"Y":1},"NewAITarselScoreRange":[0,1]})",
         "\"TarselAmount\" is missing"},
        {R"({"TarselAmount":3,"InitialTarselLength":5,"InitialRoomScoreRange":"x","NewAITarselScoreRange":[0,1]})",
         "\"InitialRoomScoreRange\" must be"},
        {R"({"TarselAmount":3,"InitialTarselLength":5,"InitialRoomScoreRange":[0,1],"NewAITarselScoreRange":[0,1],
             "TarselConfig":{"Length":{"keys":[[0,1]]},"Scale":{"keys":[[0,1]]},"RotationSpeed":{"keys":[[0,1]]}}})",
         "CameraOrtho\" is missing"},
        {"[1,2]", "not a JSON object"},
    };
    for (const Case& c : cases)
    {
        PlaygroundConfigSO cfg;
        std::vector<std::string> problems;
        EXPECT_FALSE(FromJson(*Pelorin::JsonRead::Parse(c.Json), cfg, problems)) << c.Json;
        // One record can raise several problems: the first case, for instance, also lacks
        // TarselConfig. The whole list is searched instead of its first entry.
        bool found = false;
        for (const auto& p : problems)
            found |= p.find(c.Problem) != std::string::npos;
        EXPECT_TRUE(found) << c.Problem;
    }
}

TEST_F(Config, LengthRoundsHalfToEven)
{
    WormPointsSO p;
    p.Length = Curve::Linear(0, 0, 10, 10); // value = score
    // Each score used below falls exactly on a key, so rounding acts on the key's own value with
    // no interpolation. 12.5 is the telling one: half to even gives 12, where rounding halves up
    // would give 13. 13.5 goes to 14 under either rule, and 14.4 and 14.6 show the ordinary cases.
    p.Length.Keys = {{0, 12.5f, 0, 0}, {1, 13.5f, 0, 0}, {2, 14.4f, 0, 0}, {3, 14.6f, 0, 0}};
    EXPECT_EQ(p.GetLength(0), 12);
    EXPECT_EQ(p.GetLength(1), 14);
    EXPECT_EQ(p.GetLength(2), 14);
    EXPECT_EQ(p.GetLength(3), 15);
}

namespace
{
/// The shipped asset with one value replaced (a JSON pointer and the new value as JSON text).
Pelorin::Json ShippedWith(const char* address, const char* pointer, const char* value)
{
    std::string text;
    // A fatal ASSERT_TRUE can be used only in functions returning void, so this helper, which
    // returns the record, has to use EXPECT_TRUE.
    EXPECT_TRUE(Assets::LoadText(address, text));
    Pelorin::Json j = *Pelorin::JsonRead::Parse(text);
    // The pointer counts from zero: "/TarselConfig/Length/keys/1/1" is the value of the second
    // key, and "/1/3" at its end is a tangent of that key. A misspelled member name is added as a
    // new field instead of failing, so the probe then shows up as one that raised no matching
    // problem.
    j[Pelorin::Json::json_pointer(pointer)] = *Pelorin::JsonRead::Parse(value);
    return j;
}

// Matches a part of the message, so a probe may quote the full text or only the telling piece,
// such as "1..1000".
bool Mentions(const std::vector<std::string>& problems, const std::string& what)
{
    for (const auto& p : problems)
        if (p.find(what) != std::string::npos) return true;
    return false;
}
} // namespace

TEST_F(Config, ValuesOutsideTheirRangesAreProblemsNamingFieldAndRange)
{
    struct Probe
    {
        const char* Address;
        const char* Pointer;
        // JSON text, so a string needs its own quotes inside the literal: "\"12\"" puts the string
        // "12" in the field, while "12" would put the number.
        const char* Value;
        const char* Problem;
    };
    // The probes lean on the order of the shipped assets: entry 1 of the effects must be SpeedUp
    // and entry 3 CameraFOVInc, and the Length curve needs at least two keys. Reordering an asset
    // means updating the pointers here. Several values sit just past an edge, such as 0 for a
    // minimum of 1, or 2147483648, one more than an int can hold.
    const Probe probes[] = {
        {"Config/PlaygroundConfig.json", "/InitialTarselLength", "2147483647",
         "\"InitialTarselLength\" is 2147483647; it must be a whole number in 1..500"},
        {"Config/PlaygroundConfig.json", "/InitialTarselLength", "0", "\"InitialTarselLength\" is 0"},
        {"Config/PlaygroundConfig.json", "/InitialTarselLength", "-4", "\"InitialTarselLength\" is -4"},
        {"Config/PlaygroundConfig.json", "/TarselAmount", "5000",
         "\"TarselAmount\" is 5000; it must be a whole number in 1..64"},
        {"Config/PlaygroundConfig.json", "/TarselAmount", "\"12\"", "\"TarselAmount\" is \"12\""},
        {"Config/PlaygroundConfig.json", "/TarselAmount", "1e300", "\"TarselAmount\" is 1e+300"},
        {"Config/PlaygroundConfig.json", "/TarselAmount", "2.5", "\"TarselAmount\" is 2.5"},
        {"Config/PlaygroundConfig.json", "/InitialRoomScoreRange/Y", "-1", "\"Y\" is -1"},
        {"Config/PlaygroundConfig.json", "/NewAITarselScoreRange", "[300, 10]", "must not be below"},
        {"Config/PlaygroundConfig.json", "/TarselConfig/Length/keys/1/1", "1e9",
         "\"TarselConfig.Length.keys[1].value\" is 1000000000; it must be a number in 1..1000"},
        {"Config/PlaygroundConfig.json", "/TarselConfig/Length/keys/1/1", "100000", "1..1000"},
        {"Config/PlaygroundConfig.json", "/TarselConfig/Length/keys/1/1", "2147483648", "1..1000"},
        {"Config/PlaygroundConfig.json", "/TarselConfig/Length/keys/1/3", "1e30", "tangent"},
        {"Config/PlaygroundConfig.json", "/TarselConfig/CameraOrtho/keys/0/1", "0",
         "\"TarselConfig.CameraOrtho.keys[0].value\" is 0; it must be a number in 1..500"},
        {"Config/PlaygroundConfig.json", "/TarselConfig/Scale/keys/0/1", "-1",
         "TarselConfig.Scale.keys[0].value"},
        {"Config/PlaygroundConfig.json", "/TarselConfig/Scale/keys", "[]",
         "\"TarselConfig.Scale.keys\" has 0 entries"},
        {"Config/GeneralConfig.json", "/SizeCoeff", "0", "\"SizeCoeff\" is 0; it must be a number in 1..5"},
        {"Config/GeneralConfig.json", "/SizeCoeff", "-2", "\"SizeCoeff\" is -2"},
        {"Config/GeneralConfig.json", "/SizeCoeff", "1e30", "\"SizeCoeff\" is 1e+30"},
        {"Config/GeneralConfig.json", "/SizeCoeff", "\"NaN\"", "\"SizeCoeff\" is \"NaN\""},
        {"Config/GeneralConfig.json", "/AllTasks", "\"three tasks\"", "\"AllTasks\" must be a list"},
        {"Config/GeneralConfig.json", "/AllTasks/0/SecondsToLast", "-5",
         "AllTasks[0]: \"SecondsToLast\" is -5"},
        {"Config/GeneralConfig.json", "/AllTasks/1/Reward/Amount", "0",
         "AllTasks[1]: \"Reward.Amount\" is 0"},
        {"Config/EffectsConfig.json", "/Data/1/Duration", "-3", "Data[1] (SpeedUp): \"Duration\" is -3"},
        {"Config/EffectsConfig.json", "/Data/1/Duration", "1e12",
         "\"Duration\" is 1000000000000; it must be a number in 0..3600"},
        {"Config/EffectsConfig.json", "/Data/1/FVals/0", "0",
         "\"FVals[0]\" is 0; it must be a number in 0.1..10"},
        {"Config/EffectsConfig.json", "/Data/3/FVals/0", "1e9", "Data[3] (CameraFOVInc): \"FVals[0]\""},
        {"Config/ShopConfig.json", "/ShopItems/0/Rarity", "7",
         "shop item 0 has \"Rarity\" 7 outside 0 .. 3; skipped"},
    };
    for (const Probe& p : probes)
    {
        // All probes share the same checks, so the trace is what tells which field and value a
        // failure belongs to.
        SCOPED_TRACE(std::string(p.Pointer) + " = " + p.Value);
        const Pelorin::Json j = ShippedWith(p.Address, p.Pointer, p.Value);
        std::vector<std::string> problems;
        // A string_view makes the comparisons below compare text; two const char pointers would
        // compare addresses.
        const std::string_view file = p.Address;
        if (file == "Config/PlaygroundConfig.json")
        {
            PlaygroundConfigSO cfg;
            EXPECT_FALSE(FromJson(j, cfg, problems));
            // Whatever was refused, the values kept are ones the match can live with.
            EXPECT_GE(cfg.TarselAmount, 1);
            EXPECT_LE(cfg.TarselAmount, PlaygroundConfigSO::MaxWorms);
            EXPECT_LE(cfg.InitialTarselLength, PlaygroundConfigSO::MaxInitialLength);
            // A refused curve value must not leak out through the getter either: with a key of 1e9
            // in the file, the length at score 8000 still stays within the maximum.
            EXPECT_LE(cfg.TarselConfig.GetLength(8000), WormPointsSO::MaxLength);
        }
        else if (file == "Config/GeneralConfig.json")
        {
            GeneralConfigSO cfg;
            FromJson(j, cfg, problems);
            // For the probes 0, -2 and 1e30 the refused number must not be kept, so the
            // coefficient still lies within its limits after the read.
            EXPECT_GE(cfg.SizeCoeff, GeneralConfigSO::MinSizeCoeff);
            EXPECT_LE(cfg.SizeCoeff, GeneralConfigSO::MaxSizeCoeff);
        }
        else if (file == "Config/EffectsConfig.json")
        {
            EffectsConfigSO cfg;
            FromJson(j, cfg, &problems);
            for (const FEffect& f : cfg.Data)
                EXPECT_LE(f.Duration, EffectsConfigSO::MaxDuration);
        }
        else
        {
            // Any address not named above lands here, so a probe for another asset needs its own
            // branch first.
            ShopConfigSO cfg;
            FromJson(j, cfg, problems);
        }
        // The list may be empty here, when the reader accepted a bad value without a word, so
        // front() is guarded.
        EXPECT_TRUE(Mentions(problems, p.Problem)) << (problems.empty() ? "no problem" : problems.front());
    }
}

TEST_F(Config, CurveValuesBeyondTheIntRangeRoundSafely)
{
    // Between keys a curve can overshoot; the getters keep it inside the documented range.
    WormPointsSO p;
    // The keys are set directly, past the reader and its range checks, so the getters have to hold
    // the limits alone. 3e9 is above the largest int, 2147483647, and converting such a float to
    // int is undefined in C++, so the limit must be applied before the conversion.
    p.Length.Keys = {{0, 3e9f, 0, 0}};
    // NaN compares false with both limits, so a plain clamp would let it through; the getter must
    // turn it into the minimum.
    p.Scale.Keys = {{0, std::nanf(""), 0, 0}};
    p.CameraOrtho.Keys = {{0, -5, 0, 0}};
    EXPECT_EQ(p.GetLength(0), WormPointsSO::MaxLength);
    EXPECT_EQ(p.GetScale(0), WormPointsSO::MinScale);
    EXPECT_EQ(p.GetCamOrtho(0), WormPointsSO::MinCameraOrtho);
    // The rounding helper is checked by itself as well, since it has no curve limits to lean on:
    // it stops at the ends of the int range and turns NaN into 0.
    EXPECT_EQ(Mathf::RoundToInt(3e9f), std::numeric_limits<int>::max());
    EXPECT_EQ(Mathf::RoundToInt(-3e9f), std::numeric_limits<int>::min());
    EXPECT_EQ(Mathf::RoundToInt(std::nanf("")), 0);
}
