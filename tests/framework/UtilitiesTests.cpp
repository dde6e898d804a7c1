/*
 * Checks the framework's small helpers by comparing their results with literal values: duration
 * texts, a cubic polynomial, vector and item helpers, list printing, character XOR and a
 * sprite-loading routine. Tests of pure functions mostly walk a local table of cases and name the
 * failing input in the message. Some helpers depend on shared state, namely the time postfixes,
 * the framework settings, the random generator, the log capture and the world. Tests that use it
 * seed, clear or reset it first, and the postfixes and settings are put back afterwards so that
 * test order does not matter.
 */
#include <array>
#include <cmath>
#include <limits>
#include <set>
#include <map>

#include "FrameworkTestSupport.h"
#include "framework/core/ExtensionMethods.h"
#include "framework/core/FrameworkSettings.h"
#include "framework/core/TimerFormat.h"
#include "framework/core/Utils.h"

namespace P = Pelorin;
namespace X = Pelorin::ExtensionMethods;

namespace
{
// The postfixes are static state of P::TimerFormat, so the fixture sets the same four before and
// after each test; a test that installs others cannot affect the next one. Inside this namespace
// the fixture shares the formatter's name, which is why the formatter is written with P::
// throughout.
class TimerFormat : public ::testing::Test
{
protected:
    void SetUp() override { P::TimerFormat::SetTimePostfixes({"d", "h", "m", "s"}); }
    void TearDown() override { P::TimerFormat::SetTimePostfixes({"d", "h", "m", "s"}); }
};
} // namespace

// The short form shows the two largest units that apply, the long form has hours, minutes and
// seconds at least, and the plain form drops leading hours and days when they are zero. For
// example 93784 = 86400 + 2 * 3600 + 3 * 60 + 4, so it reads 1 day, 2 hours, 3 minutes, 4 seconds.
TEST_F(TimerFormat, ThreeFormsByMagnitude)
{
    struct Case
    {
        double Seconds;
        const char *Short, *Long, *Plain;
    } cases[] = {
        {93784, "01d 02h", "01d 02h 03m 04s", "01:02:03:04"},
        {3725, "01h 02m", "01h 02m 05s", "01:02:05"},
        {65, "01m 05s", "00h 01m 05s", "01:05"},
        {0, "00m 00s", "00h 00m 00s", "00:00"},
        {59.6, "00m 59s", "00h 00m 59s", "00:59"},
        {59.9996, "01m 00s", "00h 01m 00s", "01:00"},     // rounded to the millisecond first
        {59.9994, "00m 59s", "00h 00m 59s", "00:59"},
        {100 * 86400.0 + 5 * 3600, "100d 05h", "100d 05h 00m 00s", "100:05:00:00"},
        {86400, "01d 00h", "01d 00h 00m 00s", "01:00:00:00"},
    };
    // Fractions are cut after the millisecond rounding: 59.9996 becomes 60.000 and carries into
    // the minute, while 59.9994 becomes 59.999 and still shows 59.
    for (const auto& c : cases)
    {
        EXPECT_EQ(P::TimerFormat::ShortTime(c.Seconds), c.Short) << c.Seconds;
        EXPECT_EQ(P::TimerFormat::LongTime(c.Seconds), c.Long) << c.Seconds;
        EXPECT_EQ(P::TimerFormat::TimeWithoutLocale(c.Seconds), c.Plain) << c.Seconds;
    }
}

TEST_F(TimerFormat, PostfixesChangeOnlyWithFourOrMorePieces)
{
    // Three pieces are too few, so the call leaves the earlier postfixes in force.
    P::TimerFormat::SetTimePostfixes({"д", "ч", "м"});
    EXPECT_EQ(P::TimerFormat::ShortTime(65), "01m 05s");
    // A fifth piece is accepted and kept in TimeIds, but the four units use only the first four.
    P::TimerFormat::SetTimePostfixes({"д", "ч", "м", "с", "extra"});
    EXPECT_EQ(P::TimerFormat::ShortTime(65), "01м 05с");
    EXPECT_EQ(P::TimerFormat::LongTime(93784), "01д 02ч 03м 04с");
    EXPECT_EQ(P::TimerFormat::TimeIds().size(), 5u);
    // A short array given directly falls back to the initial postfixes where it has none.
    EXPECT_EQ(P::TimerFormat::ShortTime(Engine::TimeSpan::FromTicks(65 * Engine::TimeSpan::TicksPerSecond), {"D", "H"}),
              "01m 05s");
}

TEST_F(TimerFormat, OutlandishDurationsNeverBreak)
{
    // Converting such doubles straight to an integer is undefined in C++, so the formatter has to
    // handle them before it splits the time; here any non-empty text will do.
    for (double s : {std::nan(""), 1e300, -1e300, std::numeric_limits<double>::infinity()})
    {
        EXPECT_FALSE(P::TimerFormat::ShortTime(s).empty());
        EXPECT_FALSE(P::TimerFormat::LongTime(s).empty());
        EXPECT_FALSE(P::TimerFormat::TimeWithoutLocale(s).empty());
    }
    EXPECT_EQ(P::TimerFormat::ShortTime(std::nan("")), "00m 00s");
    // The minus sign stays with the seconds, which are still padded to two digits.
    EXPECT_EQ(P::TimerFormat::ShortTime(-5), "00m -05s");
}

TEST(CubicFunction, Value)
{
    // Coefficients run from the cube down to the constant, so f(2) = 1 * 8 - 2 * 4 + 3 * 2 - 4 =
    // 2. The mixed signs would expose a swapped pair.
    const P::CubicFunction f{1, -2, 3, -4};
    EXPECT_FLOAT_EQ(f.Value(0), -4);
    EXPECT_FLOAT_EQ(f.Value(2), 8 - 8 + 6 - 4);
    EXPECT_FLOAT_EQ(f.Value(-1), -1 - 2 - 3 - 4);
}

// ---- ExtensionMethods ----

TEST(ExtensionMethods, AngleIsClockwiseFromUpIn0To360)
{
    // Left is 270 rather than -90, because results are kept out of the negative range. The zero
    // vector has no direction and gives 0, and {0, 5} shows that length does not matter.
    struct Case
    {
        Engine::Vec2 V;
        float Deg;
    } cases[] = {{{0, 1}, 0}, {{1, 0}, 90}, {{0, -1}, 180}, {{-1, 0}, 270}, {{1, 1}, 45}, {{-1, 1}, 315},
                 {{-1, -1}, 225}, {{0, 0}, 0}, {{0, 5}, 0}};
    for (const auto& c : cases) EXPECT_NEAR(X::Angle(c.V), c.Deg, 1e-4) << c.V.X << "," << c.V.Y;
}

TEST(ExtensionMethods, RotateIsCounterClockwise)
{
    // Turning right (heading 90) by 90 counter-clockwise ends at up (heading 0), so Rotate and
    // Angle count in opposite directions.
    const Engine::Vec2 r = X::Rotate({1, 0}, 90);
    EXPECT_NEAR(r.X, 0, 1e-6);
    EXPECT_NEAR(r.Y, 1, 1e-6);
    // The heading of (0.6, 0.8) is about 36.87 degrees; turning by -30 raises it to about 66.87,
    // well away from the wrap at 360.
    const Engine::Vec2 back = X::Rotate({0.6f, 0.8f}, -30);
    EXPECT_NEAR(X::Angle(back), X::Angle({0.6f, 0.8f}) + 30, 1e-3) << "counter-clockwise turns lower the heading";
}

TEST(ExtensionMethods, SafeAccessAndRandomChoice)
{
    // An index below zero or past the end, or a null list, yields a value-initialised element
    // instead of an error.
    const std::vector<int> list = {10, 20, 30};
    EXPECT_EQ(X::GetSafe(list, 0), 10);
    EXPECT_EQ(X::GetSafe(list, 2), 30);
    EXPECT_EQ(X::GetSafe(list, -1), 0);
    EXPECT_EQ(X::GetSafe(list, 3), 0);
    // The element type must be spelled out, since nullptr gives the template nothing to deduce it
    // from.
    EXPECT_EQ(X::GetSafe<int>(nullptr, 0), 0);
    const std::vector<Engine::Vec2> vecs = {{1, 2}};
    // Read through a volatile, so the optimiser does not warn about the branch the check never takes.
    volatile int pastTheEnd = 1;
    EXPECT_EQ(X::GetSafe(vecs, pastTheEnd), Engine::Vec2(0, 0));
    const std::vector<const char*> empty;
    EXPECT_EQ(X::Random(empty), nullptr);
    EXPECT_EQ(X::Random<int>(nullptr), 0);

    Engine::Random::Seed(7);
    std::map<int, int> seen;
    for (int i = 0; i < 3000; ++i) ++seen[X::Random(list)];
    ASSERT_EQ(seen.size(), 3u);
    // Each value is expected 3000 / 3 = 1000 times with a standard deviation of about 26, so 150
    // leaves wide room while still catching a skewed choice.
    for (auto& [v, n] : seen) EXPECT_NEAR(n, 1000, 150) << v;
}

// The lower bound is value - delta but at least 1, and the upper bound always leaves one possible
// result. For {1, 5} the low end -4 is raised to 1 and the high end is 6; for {-10, 2} both ends
// fall below 1 and only 1 remains.
TEST(ExtensionMethods, RandomNearStaysInItsRange)
{
    Engine::Random::Seed(3);
    struct Case
    {
        int Value, Delta, Lo, Hi; // Lo inclusive, Hi exclusive
    } cases[] = {{10, 3, 7, 13}, {1, 5, 1, 6}, {0, 0, 1, 2}, {-10, 2, 1, 2}};
    for (const auto& c : cases)
    {
        std::set<int> seen;
        for (int i = 0; i < 500; ++i)
        {
            const int r = X::RandomNear(c.Value, c.Delta);
            ASSERT_GE(r, c.Lo);
            ASSERT_LT(r, c.Hi);
            seen.insert(r);
        }
        // Every value of the range must have turned up, so a range that is too narrow fails as
        // well as one that is too wide.
        EXPECT_EQ(int(seen.size()), c.Hi - c.Lo) << c.Value;
    }
    // Only X and Y move, within 2 units of (5, 5); Z is carried over unchanged.
    const Engine::Vec3 p = X::NearInCircleRaidus({5, 5, 3}, 2);
    EXPECT_LE(Engine::Vec2::Distance(p.XY(), {5, 5}), 2.0f + 1e-5f);
    EXPECT_EQ(p.Z, 3);
}

// Two items match when type and UID are equal and non-empty; amounts play no part. An item without
// a type therefore does not even equal itself.
TEST(ExtensionMethods, ItemComparisons)
{
    const P::Item soft("Resource", "SOFT", 1), soft2("Resource", "SOFT", 9), gem("Resource", "GEM", 1),
        noType("", "SOFT", 1), noUid("Resource", "", 1);
    EXPECT_TRUE(X::TypeUIDEqual(soft, soft2));
    EXPECT_FALSE(X::TypeUIDEqual(soft, gem));
    EXPECT_FALSE(X::TypeUIDEqual(&soft, nullptr));
    EXPECT_FALSE(X::TypeUIDEqual(noType, noType));
    EXPECT_FALSE(X::TypeUIDEqual(soft, noUid));
    EXPECT_FALSE(X::TypeUIDEqual(soft, P::Item("resource", "SOFT", 1))) << "exact, case-sensitive";

    const std::vector<P::Item> list = {gem, soft2, soft};
    // The result points into the list itself. It is soft2 at index 1, although soft with the equal
    // amount comes later, because the first match wins.
    EXPECT_EQ(X::GetFirstWithTypeUID(&list, &soft), &list[1]);
    EXPECT_EQ(X::GetFirstWithTypeUID(&list, &noUid), nullptr);
    EXPECT_EQ(X::GetFirstWithTypeUID(nullptr, &soft), nullptr);

    EXPECT_TRUE(X::IsLootBox(P::Item("LootBox", "CommonBox", 1)));
    EXPECT_FALSE(X::IsLootBox(soft));
    EXPECT_FALSE(X::IsLootBox(nullptr));
    // A local struct with nothing but a UID shows that IsEmpty is a template needing just that
    // member.
    struct Box
    {
        std::string UID;
    } box{"CommonBox"}, emptyBox{};
    EXPECT_FALSE(X::IsEmpty(&box));
    EXPECT_TRUE(X::IsEmpty(&emptyBox));
    EXPECT_TRUE(X::IsEmpty<Box>(nullptr));
}

// ---- Utils ----

TEST(Utils, ListTextAndCharacterXor)
{
    EXPECT_EQ(P::Utils::ListToString(std::vector<int>{}), "");
    EXPECT_EQ(P::Utils::ListToString<int>(nullptr), "");
    EXPECT_EQ(P::Utils::ListToString(std::vector<int>{1, 2}), "( 1\t2\t )");
    const P::Item a("R", "S", 1);
    // Null pointers in the list are skipped without leaving a separator, and each printed element
    // is followed by a tab.
    EXPECT_EQ(P::Utils::ListToString(std::vector<const P::Item*>{&a, nullptr}), "( Item: R/S [1/0]\t )");

    EXPECT_EQ(P::Utils::XorEncryption(u"", 5), u"");
    const std::u16string text = u"Ключ key";
    const std::u16string scrambled = P::Utils::XorEncryption(text, 0x12345);
    // U+041A ^ 0x2345 = 0x275F: the key is cut to 16 bits before use, and applying it again
    // restores the text.
    EXPECT_EQ(scrambled[0], char16_t(u'К' ^ 0x2345));
    EXPECT_EQ(P::Utils::XorEncryption(scrambled, 0x2345), text) << "only the low 16 bits of the key count";
}

TEST(Utils, StoreAndPrivacyPagesComeFromTheSettings)
{
    Engine::Log::SetConsoleEnabled(false);
    Engine::Log::ClearCapture();
    // The settings are global, so a copy is kept and put back at the end. The checks between are
    // EXPECTs, which carry on after a failure, so the restore is still reached.
    const P::FrameworkSettings saved = P::FrameworkSettings::Get();
    P::FrameworkSettings s;
    s.StoreAppId = "com.example.worms";
    P::FrameworkSettings::Set(s);
    EXPECT_EQ(P::Utils::GameStoreUrl(), "market://details?id=com.example.worms");
    // The fresh settings name no privacy page, so the call must log the problem.
    P::Utils::OpenTermsAndPrivacyUrl();
    EXPECT_EQ(Engine::Log::CountExact("No privacy policy page is configured"), 1u);
    P::FrameworkSettings::Set(saved);
}

namespace
{
/// Owns routines in tests.
class RoutineHost : public Engine::ComponentT<RoutineHost>
{
};
} // namespace

// LoadSprite is a routine, so it needs a host component and world steps to make progress. The
// missing name comes first, while the image is still bare, to show that a failed load assigns
// nothing.
TEST(ExtensionMethods, LoadSpritePutsTheLoadedSpriteIntoTheImageOrLeavesIt)
{
    Engine::Log::SetConsoleEnabled(false);
    Engine::World::Reset();
    Engine::GameObject* g = Engine::GameObject::Create("Icon");
    Engine::Image* image = g->AddComponent<Engine::Image>();
    RoutineHost* host = g->AddComponent<RoutineHost>();

    const Engine::RoutineHandle missing = host->StartRoutine(X::LoadSprite(image, "NoSuchSprite"));
    // Ten steps at most, so a routine that never ends fails the check below instead of hanging the
    // test.
    for (int i = 0; i < 10 && Engine::World::Get().IsRoutineRunning(missing); ++i) Engine::World::Get().Step(1 / 60.f);
    EXPECT_FALSE(Engine::World::Get().IsRoutineRunning(missing));
    EXPECT_FALSE(image->HasSprite());

    const Engine::RoutineHandle found =
        host->StartRoutine(X::LoadSprite(image, "ShopResources/shop_coins.png"));
    for (int i = 0; i < 10 && Engine::World::Get().IsRoutineRunning(found); ++i) Engine::World::Get().Step(1 / 60.f);
    EXPECT_FALSE(Engine::World::Get().IsRoutineRunning(found));
    EXPECT_TRUE(image->HasSprite());
    Engine::World::Reset();
}
