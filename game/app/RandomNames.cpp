/*
 * Hands out display nicknames from one table of string literals that is fixed at compile time and
 * kept private to this source. A caller either receives a random nickname as a string of its own,
 * or reads the whole table by reference and makes its own choice. The table is never written after
 * it is built, so the only thing that changes between calls is the state of the shared random
 * generator. No setup call is needed before either use, and nothing here remembers which names
 * have already been given out.
 */
#include "game/app/RandomNames.h"

#include "engine/core/Random.h"

namespace Tarsel
{

namespace
{
// Short handles that fit a ranking row at phone size (13 characters at most).
constexpr std::array<std::string_view, RandomNames::Count> Names = {
    "Bean",          "LordLoop",      "SpiralLord",    "SaltyPirate",   "ZippyLlama",    "NeonBoss80",
    "LuckyBean",     "BaronDonut",    "CountSpiral_",  "WigglerPro92",  "CrazyFerret85", "CountTwist84",
    "ChefScale",     "CaptainBlaze",  "CometMax",      "StormKid777",   "xXSnekXx",      "CaptainYeti",
    "Dragon",        "xXDonutMaxXx",  "xXCoilBoiXx",   "LuckyDragon",   "Biscuit",       "DragonPro",
    "PirateBoi93",   "Fang",          "RustyZigzag",   "CaptainDonut",  "Wormster88",    "SlyLoop123",
    "SneakyWorm16",  "SneakyMochi",   "Noodle777",     "Gobbler",       "OtterZz96",     "xXBigGoblinXx",
    "GobblerKid",    "Kraken",        "SirZigzag4",    "PickleZz",      "Chompy79",      "Comet",
    "Spaghetto123",  "StickyTaco49",  "MegaTail_",     "TheDonut",      "NinjaKing",     "CoilMaster_",
    "KingDonut",     "BouncyGecko",   "ZippyPirate81", "MightyBlaze",   "Storm69",       "TheBadger",
    "MajorLegend",   "SlimyGhost90",  "HyperSnek",     "JollyBadger69", "BouncyCrawler", "ToxicPretzel",
    "NeonWiggler10", "Panda",         "TheQueenBlaze", "WigglerBoi",    "Ferret_",       "MuffinKid777",
    "Pretzel96",     "WildLlama",     "TacoBro",       "BossZz",        "MuffinMax",     "Squirm",
    "xXTailXx",      "Swirly",        "Slinky_",       "DoctorBiscuit", "Nugget",        "Slinky",
    "Wormzilla",     "HyperWaffle",   "HEROPRO",       "Slinky47",      "BaronKraken",   "LazyOtter99",
    "SirNibbler",    "MochiLord1337", "xXNeonTacoXx",  "Comet36",       "Spaghetto13",   "SneakyWorm96",
    "Pudding77",     "Wigglez_",      "Pickle45",      "TwistMax",      "JollyRocket81", "QueenDonut_",
    "SirScale",      "JollyTwist10",  "Zigzag",        "Swirly59",      "MegaNibbler",   "Wormster72",
    "AgentZigzag",   "RustySnek",     "TinyKraken",    "TinyPirate42",  "TinyTwist",     "PixelLegend",
    "xXBiscuitXx",   "NeonGoblin",    "WiggleTail404", "CaptainBean17", "ChefBean88",    "Nibbler",
    "ZigzagPro39",   "BlazeMaster",   "DoctorTaco",    "xXDonutZzXx",   "Squiggle",      "CrazyNoodle",
    "TinyNinja86",   "LegendBoi",     "SproutBoi",     "Gulpy100",      "WiggleLlama",   "Bloop",
    "TheWildBlaze",  "NoodleTaco98",  "ChefSprout",    "TheOtter",      "xXSirSpiralXx", "ToxicNinja",
    "JollyMochi17",  "RapidPirate44", "Rocket",        "MajorCoil46",   "YetiPro77",     "Comet100",
    "LazyNoodle16",  "NeonWiggler13", "Ferret52",      "PixelNibbler",  "MajorLlama",    "FerretBro",
    "DizzyYeti",     "SwiftPudding_", "RocketBoi17",   "LuckyBlaze42",  "YetiPro87",     "NoodlePro",
    "TheFunkyGhost", "TheTail",       "Nibbler404",    "BouncySquirm",  "MajorTwist123", "LordFang",
    "DizzyViper57",  "BadgerMax_",    "Gecko",         "Fusillo",       "Twisty",        "Pirate100",
    "MightyCrawler", "Slurpy",        "BouncyFerret",  "Donut62",       "Gobbler47",     "Mochi10",
    "Chompy",        "HyperLlama",    "FrostyWiggler", "Hero",          "Storm",         "AgentTwist123",
    "SaltyHydra",    "ShadowFang75",  "Muncher",       "BaronBean57",   "NoodleDonut88", "xXScaleZzXx",
    "NibblerMax",    "Ferret",        "WiggleCrawler", "SilentFang",    "BeanMaster",    "TheNibblerMax",
    "Wormster",      "WildYeti42",    "PickleBoi",     "MegaOtter_",    "ShadowSquirm",  "MuncherMaster",
    "PirateMan",     "FuzzyMuffin",   "NinjaPro",      "LuckyStorm89",  "Zigzagz",       "SaltyYeti27",
    "NoodleCoil",    "Hydra7",        "SaltyBagel",    "Fang44",        "FunkyPickle",   "PickleBro",
    "xXSproutXx",    "AgentGecko11",  "SirBiscuit50",  "TheZippyFang",  "TheFang",       "TurboMuncher_",
    "SliderMax",     "Tailspin",      "LazyBagel",     "MuffinMan",     "FuzzyBean",     "NeonWaffle",
    "LazyPickle",    "WobblyTail88",  "LazyLlama38",   "Badger60",      "SirPretzel",    "GrumpyPanda",
    "Tail",          "MuffinLord",    "KrakenMax78",   "TheToxicTaco",  "Muncher2",      "Ghost",
    "HyperYeti34",   "Snekky",        "MightyBiscuit", "Nibbler88",     "WigglerLord71", "TheWiggleWorm",
    "Ramenator",     "Pickle91",      "FangPro",       "WobblyBean100", "CaptainViper3", "Snek13",
    "LordPirate",    "StickyHero",    "KingSnek",      "WaffleBoi123",  "Wormster13",    "ShadowLoop20",
    "TheLuckyBean",  "xXPickleXx",    "Yeti",          "Snekky99",      "Vermicelli",    "BigDonut100",
    "SwiftFang1337", "Noodlez404",    "Coil1337",      "ChunkySlider",  "Spiral",        "HyperGobbler",
    "SneakyLoop_",   "ToxicLlama",    "LazyWaffle29",  "NuggetKing24",  "BossKid53",     "ToxicLegend_",
    "MegaNibbler30", "WildSpiral42",  "FerretBro96",   "HungryComet",   "Wobbler",       "Worm",
    "PuddingMax",    "QueenOtter",    "WaffleKid",     "SneakyGecko",   "Munchkin",      "TheSpicyLlama",
    "ZippySlider",   "FunkyFang",     "TheSlimyBlaze", "Noodini",       "QueenGobbler5", "DragonBro",
    "TheLuckyComet", "GeckoBro100",   "BaronDragon",   "Legend69",      "Loopy",         "JollyStorm",
    "LazySquirm",    "Gnocchi",       "TheToxicFang",  "KrakenMax",     "Scale77",       "LazyWorm",
    "Noodlez",       "LoopZz53",      "TheKingOtter",  "JollyPirate",   "BagelZz77",     "Zoomer",
    "LordGhost",     "BiscuitPro100", "TheRigatoni",   "MochiMan",      "JollyComet77",  "Tail60",
    "WigglePickle",  "GrumpyRocket",  "HyperLegend51", "Snekky42",      "DoctorGoblin",  "Pirate69",
    "RustyTaco",     "PixelGhost19",  "Pretzel93",     "Nibbler19",     "Noodle",        "ToxicTwist",
    "SpicyFerret9",  "ShadowScale",   "Blaze",         "Gnocchi_",      "Pudding",       "Boss777",
    "Swirly81",      "MajorGecko82",  "Spiral11",      "Dragon18",      "BossMaster6",   "MochiPro100",
    "Pretzel",       "PirateKid",     "Loop",          "xXNibblerXx",   "SaltyMochi34",  "RustyNoodle",
    "TurboStorm74",  "SlyWorm",       "LilSnek27",     "QueenNoodle",   "Pirate",        "TailBoi",
    "FrostyBagel",   "Wigglez",       "BadgerKid74",   "TheSnek",       "CountHydra",    "RustyWorm1337",
    "FunkyHydra",    "WobblyHydra",   "CaptainTail32", "KINGBEAN",      "WildBadger",    "NoodleLoop777",
    "Panda1337",     "TinyCoil88",    "SleepyGecko",   "Otter6",        "SproutBro100",  "Mochi",
    "GeckoMax69",    "LazyBagel26",   "GrumpyNoodle_", "HeroMaster88",  "SilentKraken",  "xXSpiralBoiXx",
    "ToxicMuncher",  "FerretMax",     "ScalePro95",    "Muffin_",       "TheSquirmMan",  "Gulpy",
    "WormBro",       "WormKid79",     "BadgerMax40",   "NuggetMax",     "FunkyNibbler5", "xXLazyBagelXx",
    "SleepyPretzel", "LilFang77",     "NeonHero",      "CountDonut404", "ToxicNugget52", "LordCrawler",
    "Udonna",        "TheBouncyBean", "TheNeonOtter",  "TheBaronTaco",  "TinyGobbler",   "SproutZz52",
    "ToxicTaco_",    "Noodini83",     "MochiPro77",    "RustyMochi",    "Twist",         "xXTinyMochiXx",
    "TurboFang77",   "TheSlyWaffle",  "SaltyLoop82",   "GrumpyLegend",  "Gobbler24",     "AgentWorm",
    "SilentStorm46", "TheNuggetPro",  "DragonLord",    "NinjaMan_",     "PirateBoi49",   "CaptainSpiral",
    "Bean100",       "QueenTaco",     "DoctorSprout_", "PandaKing_",    "SirWorm",       "Rigatoni",
    "SwiftLoop",     "MegaGhost_",    "PixelMuffin97", "LuckyTail",     "xXDragonXx",    "ZippyBadger7",
    "BigBlaze_",     "NinjaMax23",    "ZippySprout53", "Pretzel_",      "Viper",         "Worm7",
    "Curly",         "Snakeroo",      "ChefYeti99",    "ChefNinja",     "MightyWorm",    "LilYeti7",
    "LlamaMax",      "TheWildTaco",   "xXSnekKingXx",  "HungryComet60", "DizzySprout",   "Pudding404",
    "OTTERMAX",      "TinyLlama7",    "FuzzyPudding",  "LilNugget80",   "SquirmZz77",    "FunkyGhost",
    "ChunkyBoss",    "NinjaPro56",    "SilentStorm",   "FunkyScale_",   "TacoKing",      "AgentNoodle",
    "TheLuckyHydra", "Vermicelli99",  "Spaghetto",     "PixelBiscuit",  "Linguini",      "LoopPro",
    "SquirmKing77",  "DonutBoi",      "SwiftSquirm36", "TheSleepyWorm", "KingHero",      "xXCoilKingXx",
    "TailKing88",    "TheKraken",     "BouncyCoil",    "ZigzagLord",    "FangKid",       "HydraMax",
    "MegaHydra",
};
} // namespace

// Gives access to the table itself rather than to a copy, for callers that need more than one
// independent draw, such as picking several names without repeats. The array has exactly Count
// elements by its type: one name too many does not compile, while one too few would leave an empty
// name at the end. Count therefore has to change together with the list. Positions run from 0
// ("Bean") to 468 ("MegaHydra") and stay the same throughout a run.
const std::array<std::string_view, RandomNames::Count>& RandomNames::All()
{
    // Returning a reference is sound because the array has static storage and its views point into
    // string literals, which also last for the whole run. A caller may keep the reference, or
    // single views taken from it, without copying any characters. The array is constant, so no
    // caller can reorder it or take used names out; one that wants to shuffle the names has to
    // copy the views into a container of its own first.
    return Names;
}

// Each call makes one fresh draw and looks the result up by position, so the cost does not depend
// on the size of the table. Earlier results are not taken into account: two worms named one after
// the other can receive the same nickname, and a caller that needs distinct names has to compare
// them itself or work from All. Every call also advances the shared generator, so adding or
// removing a call shifts the random values that later users of that generator see.
std::string RandomNames::GetName()
{
    // Count is unsigned, so it is converted to int for the draw, which 469 fits easily, and the
    // result is converted back for indexing. A draw of 0 gives "Bean" and a draw of 6 gives
    // "LuckyBean", the first name of the second row. The index operator does no range check, so
    // the drawn number must stay below Count. The conversion to std::string has to be spelled out
    // because a string_view does not convert implicitly; it gives the caller characters of its
    // own.
    return std::string(Names[static_cast<std::size_t>(Engine::Random::Range(0, static_cast<int>(Count)))]);
}

} // namespace Tarsel
