/*
 * Checks calendar dates, durations, their text forms and the replaceable clock. A DateTime holds a
 * tick count from the start of year 1 plus a kind: UTC, local or unspecified. Make builds expected
 * values from parts, and the text tests parse what they format to compare ticks and kind.
 * Conversions between kinds take their offset from the global Clock, so tests that set it use the
 * DateTimeClock fixture, which resets it afterwards.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>

#include "engine/core/DateTime.h"
#include "engine/core/Log.h"

using namespace Engine;

namespace
{
// On impossible parts this fails the test but still returns year 1, so the caller goes on without
// reading an empty optional.
DateTime Make(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0,
              DateTimeKind kind = DateTimeKind::Unspecified)
{
    auto t = DateTime::FromParts(y, mo, d, h, mi, s, ms, kind);
    EXPECT_TRUE(t.has_value()) << y << "-" << mo << "-" << d;
    return t.value_or(DateTime::Zero());
}

/// Every test leaves the clock real again.
class DateTimeClock : public ::testing::Test
{
protected:
    // The clock is global, so a fixed time or offset left behind would change what later tests
    // see.
    void TearDown() override { Clock::Reset(); }
};
} // namespace

TEST(DateTime, CalendarFactsOfKnownDays)
{
    struct Case
    {
        int Y, M, D;
        int64_t Days; // since 0001-01-01
        // Sunday is 0, so the first day, a Monday, is 1. The day of the year counts from 1: March
        // 7 in a leap year is 31 + 29 + 7 = 67.
        int DayOfWeek, DayOfYear;
    };
    const Case cases[] = {
        {1, 1, 1, 0, 1, 1},             // a Monday
        {1970, 1, 1, 719162, 4, 1},     // the Unix epoch, a Thursday
        {1900, 3, 1, 693654, 4, 60},    // 1900 is not a leap year
        {2000, 2, 29, 730178, 2, 60},   // 2000 is
        {2024, 3, 7, 738951, 4, 67},    // leap year: March 7 is the 67th day
        {2023, 12, 31, 738884, 0, 365}, //
        {2024, 12, 31, 739250, 2, 366}, //
        {9999, 12, 31, 3652058, 5, 365},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.Y) + "-" + std::to_string(c.M) + "-" + std::to_string(c.D));
        DateTime t = Make(c.Y, c.M, c.D);
        EXPECT_EQ(t.Ticks, c.Days * TimeSpan::TicksPerDay);
        EXPECT_EQ(t.Year(), c.Y);
        EXPECT_EQ(t.Month(), c.M);
        EXPECT_EQ(t.Day(), c.D);
        EXPECT_EQ(t.DayOfWeek(), c.DayOfWeek);
        EXPECT_EQ(t.DayOfYear(), c.DayOfYear);
    }
    // A millisecond has 10000 ticks, so 9999 more after .999 reach the very last tick of year
    // 9999.
    EXPECT_EQ(Make(9999, 12, 31, 23, 59, 59, 999).Ticks + 9999, DateTime::MaxTicks);
}

TEST(DateTime, EveryDayFollowsThePreviousOne)
{
    // Walks the whole calendar: each day is the previous day plus one, rolling months and years over.
    int y = 1, m = 1, d = 1;
    // Works out month lengths apart from the engine, so a mistake in its calendar cannot hide in
    // the expected values.
    auto daysIn = [](int year, int month)
    {
        static const int len[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return month == 2 && leap ? 29 : len[month - 1];
    };
    int64_t failures = 0;
    // Stops after five mismatches, since one wrong leap rule would otherwise report millions of
    // days.
    for (int64_t day = 0; day * TimeSpan::TicksPerDay <= DateTime::MaxTicks && failures < 5; ++day)
    {
        // Noon rather than midnight, so the time within the day must not disturb the date.
        DateTime t{day * TimeSpan::TicksPerDay + 12 * TimeSpan::TicksPerHour};
        if (t.Year() != y || t.Month() != m || t.Day() != d)
        {
            ADD_FAILURE() << "day " << day << " reads " << t.Year() << "-" << t.Month() << "-" << t.Day()
                          << ", expected " << y << "-" << m << "-" << d;
            failures++;
        }
        if (++d > daysIn(y, m))
        {
            d = 1;
            if (++m > 12)
            {
                m = 1;
                y++;
            }
        }
    }
    // The day after 9999-12-31 in the test's own count. Any other year means that the walk stopped
    // early or had a different number of days.
    EXPECT_EQ(y, 10000);
}

// Parts are refused, never rolled over: April 31 does not become May 1.
TEST(DateTime, FromPartsRejectsImpossibleComponents)
{
    struct Case
    {
        int Y, Mo, D, H, Mi, S, Ms;
    };
    // Each row is wrong in a single part, so no other check can hide a missing one.
    const Case bad[] = {
        {2024, 13, 1, 0, 0, 0, 0}, {2024, 0, 1, 0, 0, 0, 0},  {2024, 4, 31, 0, 0, 0, 0},
        {2023, 2, 29, 0, 0, 0, 0}, {1900, 2, 29, 0, 0, 0, 0}, {2024, 1, 0, 0, 0, 0, 0},
        {0, 1, 1, 0, 0, 0, 0},     {10000, 1, 1, 0, 0, 0, 0}, {2024, 1, 1, 24, 0, 0, 0},
        {2024, 1, 1, 0, 60, 0, 0}, {2024, 1, 1, 0, 0, 60, 0}, {2024, 1, 1, 0, 0, 0, 1000},
        {2024, 1, 1, -1, 0, 0, 0}, {2024, 1, 1, 0, 0, 0, -1},
    };
    for (const Case& c : bad)
        EXPECT_FALSE(DateTime::FromParts(c.Y, c.Mo, c.D, c.H, c.Mi, c.S, c.Ms))
            << c.Y << "-" << c.Mo << "-" << c.D << " " << c.H << ":" << c.Mi << ":" << c.S << "." << c.Ms;
    // 1900 fails above and 2000 passes, because a century year is a leap year when 400 divides it.
    EXPECT_TRUE(DateTime::FromParts(2000, 2, 29));
    EXPECT_TRUE(DateTime::FromParts(2024, 2, 29, 23, 59, 59, 999));
}

TEST(DateTime, ArithmeticClampsToTheRepresentableRange)
{
    DateTime t = Make(2024, 2, 28, 23, 30);
    // 23:30 plus an hour is 00:30 on February 29, as 2024 is a leap year.
    EXPECT_EQ((t + TimeSpan::FromHours(1)).Day(), 29);
    EXPECT_EQ((t + TimeSpan::FromHours(1)).Kind, t.Kind);
    // From midnight on the 27th to 23:30 on the 28th is 24 + 23.5 hours.
    EXPECT_EQ((t - Make(2024, 2, 27)).TotalHours(), 47.5);
    EXPECT_EQ((DateTime::Zero() - TimeSpan::FromDays(1)).Ticks, 0);
    EXPECT_EQ((Make(9999, 12, 31) + TimeSpan::FromDays(2)).Ticks, DateTime::MaxTicks);
    // A plain 64-bit sum would overflow here, so the limit has to be applied without computing it.
    // The subtraction below is stopped at zero in the same way.
    EXPECT_EQ((t + TimeSpan::FromTicks(INT64_MAX)).Ticks, DateTime::MaxTicks);
    EXPECT_EQ((t - TimeSpan::FromTicks(INT64_MAX)).Ticks, 0);
    EXPECT_EQ(t.Date(), Make(2024, 2, 28));
    EXPECT_EQ(t.TimeOfDay(), TimeSpan::FromMinutes(23 * 60 + 30));
}

TEST(TimeSpan, FloatingDurationsRoundToTheMillisecond)
{
    // 1000.4 ms rounds down to 1000 and 1000.6 ms up to 1001; the negative case mirrors this.
    EXPECT_EQ(TimeSpan::FromSeconds(1.0004).Ticks, 1000 * TimeSpan::TicksPerMillisecond);
    EXPECT_EQ(TimeSpan::FromSeconds(1.0006).Ticks, 1001 * TimeSpan::TicksPerMillisecond);
    EXPECT_EQ(TimeSpan::FromSeconds(-1.0006).Ticks, -1001 * TimeSpan::TicksPerMillisecond);
    EXPECT_EQ(TimeSpan::FromMilliseconds(0.5).Ticks, TimeSpan::TicksPerMillisecond); // halves away from zero
    EXPECT_EQ(TimeSpan::FromMinutes(1.5).Ticks, 90 * TimeSpan::TicksPerSecond);
    EXPECT_EQ(TimeSpan::FromDays(1).Ticks, TimeSpan::TicksPerDay);

    TimeSpan negative = -TimeSpan::FromMinutes(90.5);
    // 90.5 minutes are 1 h 30 min 30 s, and each part of a negative span carries the sign, so the
    // parts still add up to the whole.
    EXPECT_EQ(negative.Hours(), -1);
    EXPECT_EQ(negative.Minutes(), -30);
    EXPECT_EQ(negative.Seconds(), -30);

    Log::ClearCapture();
    // NaN has no tick count, so it becomes zero and leaves one message.
    EXPECT_EQ(TimeSpan::FromSeconds(std::nan("")).Ticks, 0);
    EXPECT_EQ(Log::CountContaining("NaN"), 1u);
    // Far beyond what ticks can hold. The sign has to survive, where a wrapped conversion could
    // flip it.
    EXPECT_GT(TimeSpan::FromSeconds(1e300).Ticks, 0);
    EXPECT_LT(TimeSpan::FromSeconds(-1e300).Ticks, 0);
}

TEST(DateTime, ShortTextDropsSecondsAndReadsBack)
{
    DateTime t = Make(2024, 3, 7, 9, 5, 59, 250);
    // Seconds are cut off, not rounded: 09:05:59.250 stays 09:05.
    EXPECT_EQ(t.ToShortText(), "03/07/2024 09:05");
    EXPECT_EQ(DateTime::Zero().ToShortText(), "01/01/0001 00:00");
    EXPECT_EQ(Make(9999, 12, 31, 23, 59).ToShortText(), "12/31/9999 23:59");

    auto back = DateTime::ParseShortText(t.ToShortText());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, Make(2024, 3, 7, 9, 5));
    EXPECT_EQ(back->Kind, DateTimeKind::Unspecified);

    // The lenient reader also takes seconds and single-digit fields; the exact one does not.
    struct Case
    {
        const char* Text;
        DateTime Expected;
        // Whether the exact reader accepts the text too; the lenient one accepts every row.
        bool Exact;
    };
    const Case good[] = {
        {"03/07/2024 09:05", Make(2024, 3, 7, 9, 5), true},
        {"02/29/2024 23:59", Make(2024, 2, 29, 23, 59), true},
        {"01/01/0001 00:00", DateTime::Zero(), true},
        {"3/7/2024 9:05", Make(2024, 3, 7, 9, 5), false},
        {"03/07/2024 09:05:59", Make(2024, 3, 7, 9, 5, 59), false},
        {"12/31/9999 23:59:59", Make(9999, 12, 31, 23, 59, 59), false},
    };
    for (const Case& c : good)
    {
        SCOPED_TRACE(c.Text);
        auto lenient = DateTime::ParseShortText(c.Text);
        ASSERT_TRUE(lenient);
        EXPECT_EQ(lenient->Ticks, c.Expected.Ticks);
        auto exact = DateTime::ParseShortTextExact(c.Text);
        EXPECT_EQ(exact.has_value(), c.Exact);
        // Rows that the exact reader should refuse have no value to read.
        if (exact)
        {
            EXPECT_EQ(exact->Ticks, c.Expected.Ticks);
        }
    }
}

TEST(DateTime, ShortTextRejectsMalformedInput)
{
    // Both readers refuse these. The lenient one gives way on single-digit months, days and hours
    // and on added seconds, but not on minutes or seconds of one digit, short years, other
    // separators or spaces around the text.
    const char* bad[] = {
        "",
        " ",
        "03/07/2024",
        "03/07/2024 09",
        "03/07/2024 09:",
        "03/07/2024 09:5",
        "03/07/2024  09:05",
        " 03/07/2024 09:05",
        "03/07/2024 09:05 ",
        "03/07/2024T09:05",
        "03-07-2024 09:05",
        "13/07/2024 09:05",
        "00/07/2024 09:05",
        "02/30/2024 09:05",
        "02/29/2023 09:05",
        "03/07/24 09:05",
        "03/07/02024 09:05",
        "03/07/0000 09:05",
        "03/07/2024 24:00",
        "03/07/2024 09:60",
        "03/07/2024 09:05:60",
        "03/07/2024 09:05:5",
        "03/07/2024 09:05:59:00",
        "003/07/2024 09:05",
        "+3/07/2024 09:05",
        "03/07/2024 09:05\n",
        "03/07/2024 09:05Z",
        "\xff\xfe/07/2024 09:05",
        "abcdefghijklmnop",
    };
    for (const char* text : bad)
    {
        EXPECT_FALSE(DateTime::ParseShortText(text)) << '"' << text << '"';
        EXPECT_FALSE(DateTime::ParseShortTextExact(text)) << '"' << text << '"';
    }
    // The length is given because a plain C string would end at the zero byte. 16 characters plus
    // that byte make 17, and the extra byte counts as trailing junk.
    EXPECT_FALSE(DateTime::ParseShortText(std::string_view("03/07/2024 09:05\0", 17)));
}

TEST_F(DateTimeClock, IsoTextOfEachKind)
{
    // The same offset serves writing and reading, so the local row comes back with unchanged
    // ticks.
    Clock::SetLocalOffset(TimeSpan::FromHours(3));
    struct Case
    {
        DateTime Time;
        const char* Text;
    };
    const DateTime base = Make(2024, 3, 7, 9, 5, 59);
    // A tick is 100 ns, so 2,500,000 ticks are a quarter second. Trailing zeros are dropped,
    // leading ones are kept (one tick is .0000001), and without a fraction the point goes too.
    const Case cases[] = {
        {DateTime::Zero(), "0001-01-01T00:00:00"},
        {{base.Ticks + 2'500'000, DateTimeKind::Utc}, "2024-03-07T09:05:59.25Z"},
        {{base.Ticks + 1'234'567, DateTimeKind::Utc}, "2024-03-07T09:05:59.1234567Z"},
        {{base.Ticks + 1'000'000, DateTimeKind::Unspecified}, "2024-03-07T09:05:59.1"},
        {{base.Ticks + 1, DateTimeKind::Utc}, "2024-03-07T09:05:59.0000001Z"},
        {{base.Ticks, DateTimeKind::Utc}, "2024-03-07T09:05:59Z"},
        {{base.Ticks, DateTimeKind::Local}, "2024-03-07T09:05:59+03:00"},
        {{DateTime::MaxTicks, DateTimeKind::Utc}, "9999-12-31T23:59:59.9999999Z"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.Time.ToIso(), c.Text);
        auto back = DateTime::ParseIso(c.Text);
        ASSERT_TRUE(back) << c.Text;
        EXPECT_EQ(back->Ticks, c.Time.Ticks) << c.Text;
        // The ending carries the kind: Z for UTC, an offset for local, nothing for unspecified.
        EXPECT_EQ(back->Kind, c.Time.Kind) << c.Text;
    }

    // 330 minutes west must give -05:30, with one sign in front of both hours and minutes.
    Clock::SetLocalOffset(-TimeSpan::FromMinutes(5 * 60 + 30));
    EXPECT_EQ((DateTime{base.Ticks, DateTimeKind::Local}).ToIso(), "2024-03-07T09:05:59-05:30");
    // A local time at offset zero is written +00:00 and not Z, which would read back as UTC.
    Clock::SetLocalOffset({});
    EXPECT_EQ((DateTime{base.Ticks, DateTimeKind::Local}).ToIso(), "2024-03-07T09:05:59+00:00");
}

TEST_F(DateTimeClock, IsoOffsetsConvertToLocalTime)
{
    Clock::SetLocalOffset(TimeSpan::FromHours(1));
    // 12:00 at +03:00 is 09:00 UTC, which is 10:00 in a +01:00 zone.
    auto t = DateTime::ParseIso("2024-03-07T12:00:00+03:00");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Kind, DateTimeKind::Local);
    // Equality holds although the kinds differ, since Make gives an unspecified time. That is why
    // the kind has its own check.
    EXPECT_EQ(*t, Make(2024, 3, 7, 10));
    EXPECT_EQ(t->ToUniversalTime(), Make(2024, 3, 7, 9));
    EXPECT_EQ(t->ToUniversalTime().Kind, DateTimeKind::Utc);

    // 23:30 at -09:30 is 09:00 UTC on the next day, so the date rolls over before the local hour
    // is added.
    auto west = DateTime::ParseIso("2024-03-06T23:30:00-09:30");
    ASSERT_TRUE(west);
    EXPECT_EQ(*west, Make(2024, 3, 7, 10));
    auto compact = DateTime::ParseIso("2024-03-07T12:00:00+0300");
    ASSERT_TRUE(compact);
    EXPECT_EQ(*compact, *t);

    // Fraction digits past the seventh are below a tick and truncated.
    auto fine = DateTime::ParseIso("2024-03-07T09:05:59.123456789Z");
    ASSERT_TRUE(fine);
    // .123456789 is 1,234,567.89 ticks; rounding would give 1,234,568.
    EXPECT_EQ(fine->Ticks, Make(2024, 3, 7, 9, 5, 59).Ticks + 1'234'567);
}

TEST(DateTime, IsoRejectsMalformedInput)
{
    // Stricter than the short form: each field has its full width, seconds are required, T and Z
    // are upper case, and a point needs digits after it. Offset minutes stop at 59, and an offset
    // of 15 hours is refused.
    const char* bad[] = {
        "",
        "2024",
        "2024-03-07",
        "2024-03-07T",
        "2024-03-07T09:05",
        "2024-03-07 09:05:59",
        "2024-03-07t09:05:59",
        "2024-3-07T09:05:59",
        "24-03-07T09:05:59",
        "02024-03-07T09:05:59",
        "0000-01-01T00:00:00",
        "2024-13-07T09:05:59",
        "2024-02-30T09:05:59",
        "2023-02-29T09:05:59Z",
        "2024-03-07T24:00:00",
        "2024-03-07T09:60:00",
        "2024-03-07T09:05:60",
        "2024-03-07T09:05:59.",
        "2024-03-07T09:05:59.Z",
        "2024-03-07T09:05:59,25Z",
        "2024-03-07T09:05:59ZZ",
        "2024-03-07T09:05:59Z ",
        " 2024-03-07T09:05:59Z",
        "2024-03-07T09:05:59z",
        "2024-03-07T09:05:59+",
        "2024-03-07T09:05:59+3:00",
        "2024-03-07T09:05:59+03:",
        "2024-03-07T09:05:59+03:0",
        "2024-03-07T09:05:59+03:60",
        "2024-03-07T09:05:59+15:00",
        "2024-03-07T09:05:59+03:00Z",
        "2024-03-07T09:05:59+03:00:00",
        "0001-01-01T00:00:00+01:00", // before the first representable moment in UTC
        "9999-12-31T23:00:00-02:00", // after the last
        "2024-03-07T09:05:59.25Zjunk",
        ("\xef\xbb\xbf"
         "2024-03-07T09:05:59Z"), // a byte-order mark in front
    };
    for (const char* text : bad)
        EXPECT_FALSE(DateTime::ParseIso(text)) << '"' << text << '"';
    // 20 characters and the zero byte after them: an otherwise valid text must not pass because
    // parsing stopped at Z.
    EXPECT_FALSE(DateTime::ParseIso(std::string_view("2024-03-07T09:05:59Z\0", 21)));
    // Long runs of digits must be refused without overflowing a number. In the second text the
    // digits are a valid fraction, and the final x is what spoils it.
    EXPECT_FALSE(DateTime::ParseIso(std::string(100000, '9')));
    EXPECT_FALSE(DateTime::ParseIso("2024-03-07T09:05:59." + std::string(100000, '9') + "x"));
}

TEST_F(DateTimeClock, KindConversionsUseTheClockOffset)
{
    Clock::SetLocalOffset(TimeSpan::FromHours(3));
    // One tick count under three kinds, so the differences below come from the kind alone.
    DateTime noon = Make(2024, 3, 7, 12);
    DateTime local{noon.Ticks, DateTimeKind::Local};
    DateTime utc{noon.Ticks, DateTimeKind::Utc};

    // Three hours ahead of UTC, local 12:00 is 09:00 UTC; the other way, 12:00 UTC is 15:00 local.
    EXPECT_EQ(local.ToUniversalTime(), Make(2024, 3, 7, 9));
    EXPECT_EQ(local.ToLocalTime().Kind, DateTimeKind::Local);
    // A time already of the wanted kind is returned as it is, so converting twice does not shift
    // it twice.
    EXPECT_EQ(local.ToLocalTime(), local);
    EXPECT_EQ(utc.ToLocalTime(), Make(2024, 3, 7, 15));
    EXPECT_EQ(utc.ToUniversalTime(), utc);
    // Unspecified reads as local when going to UTC and as UTC when going to local.
    EXPECT_EQ(noon.ToUniversalTime(), Make(2024, 3, 7, 9));
    EXPECT_EQ(noon.ToLocalTime(), Make(2024, 3, 7, 15));
    EXPECT_EQ(noon.ToLocalTime().Kind, DateTimeKind::Local);
    // Three hours before the first tick would be negative, so the result stops at 0.
    EXPECT_EQ((DateTime{0, DateTimeKind::Local}).ToUniversalTime().Ticks, 0);
}

TEST_F(DateTimeClock, FixedClockIsWhatTheGameSees)
{
    DateTime fixed = Make(2024, 3, 7, 9, 5, 59, 0, DateTimeKind::Utc);
    Clock::SetFixedUtc(fixed);
    Clock::SetLocalOffset(TimeSpan::FromHours(3));
    EXPECT_EQ(Clock::UtcNow(), fixed);
    EXPECT_EQ(Clock::UtcNow().Kind, DateTimeKind::Utc);
    // 09:05:59 UTC plus the three hours set above.
    EXPECT_EQ(Clock::Now(), Make(2024, 3, 7, 12, 5, 59));
    EXPECT_EQ(Clock::Now().Kind, DateTimeKind::Local);
    EXPECT_EQ(Clock::LocalOffset(), TimeSpan::FromHours(3));

    // A fixed clock moves when it is told to, here to the same time on the next day.
    Clock::Advance(TimeSpan::FromDays(1));
    EXPECT_EQ(Clock::UtcNow(), Make(2024, 3, 8, 9, 5, 59));
    EXPECT_EQ(Clock::UtcNow(), Clock::UtcNow()); // it does not move by itself

    Clock::Reset();
    Clock::Advance(TimeSpan::FromDays(365)); // no effect on the real clock
    auto systemNow = std::chrono::system_clock::now();
    auto unixSeconds = std::chrono::duration_cast<std::chrono::seconds>(systemNow.time_since_epoch()).count();
    // The constant is the ticks from year 1 to the Unix epoch: 719162 days of 864,000,000,000
    // ticks each.
    DateTime expected{621'355'968'000'000'000LL + unixSeconds * TimeSpan::TicksPerSecond};
    // The two clocks are read at different moments and the expected value is cut to whole seconds,
    // so a few seconds of difference are allowed.
    EXPECT_LT(std::abs((Clock::UtcNow() - expected).TotalSeconds()), 5.0);
    EXPECT_EQ(Clock::Now().Kind, DateTimeKind::Local);
    // Compares two readings of the engine's own clock, so it holds in whatever time zone the
    // machine is set to.
    EXPECT_LT(std::abs((Clock::Now() - Clock::UtcNow().ToLocalTime()).TotalSeconds()), 5.0);
}
