/*
 * Checks curve evaluation, key order and the JSON form. A Curve is a list of keys with time,
 * value, incoming and outgoing slope; Evaluate blends between two neighbours and holds the end
 * values outside them. Sample is the shared reference: the tests work out its values by hand and
 * expect each JSON spelling to read back as the same curve. Reading reports failure through its
 * result and an error text, or through the log when nlohmann calls it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/core/Curve.h"
#include "engine/core/Log.h"

using namespace Engine;

namespace
{
Json Parse(const std::string& text)
{
    Json j;
    EXPECT_TRUE(ParseJson(text, j)) << text;
    return j;
}

/// 0 -> 0 leaving with slope 2; 2 -> 4 arriving with slope -1; 3 -> 1 arriving flat.
Curve Sample()
{
    // The 5 has no effect, because nothing comes before the first key. The slopes on the two sides
    // of the middle key differ, so mixing up in and out changes the result.
    Curve c;
    c.Keys = {{0, 0, 5, 2}, {2, 4, -1, 7}, {3, 1, 0, 0}};
    return c;
}
} // namespace

TEST(Curve, DegenerateCurves)
{
    EXPECT_EQ(Curve{}.Evaluate(0.0f), 0.0f);
    EXPECT_EQ(Curve{}.Evaluate(-10.0f), 0.0f);
    Curve single;
    // Steep slopes on a lone key must not matter: there is no neighbour to blend with, so the
    // value holds everywhere.
    single.Keys = {{5, 3, 100, -100}};
    for (float t : {-1e9f, 0.0f, 5.0f, 6.0f, 1e9f})
        EXPECT_EQ(single.Evaluate(t), 3.0f) << t;
    Curve constant = Curve::Constant(2.5f);
    EXPECT_EQ(constant.Evaluate(-3), 2.5f);
    EXPECT_EQ(constant.Evaluate(1e6f), 2.5f);
}

TEST(Curve, HermiteBetweenKeysConstantOutside)
{
    Curve c = Sample();
    EXPECT_EQ(c.Evaluate(0), 0.0f);
    EXPECT_EQ(c.Evaluate(2), 4.0f);
    EXPECT_EQ(c.Evaluate(3), 1.0f);
    EXPECT_EQ(c.Evaluate(-5), 0.0f);
    EXPECT_EQ(c.Evaluate(100), 1.0f);
    // NaN compares false with every time, so it needs an answer of its own: 0, not NaN.
    EXPECT_EQ(c.Evaluate(std::numeric_limits<float>::quiet_NaN()), 0.0f);

    // At t = 0.5, s = 0.25 over an interval of 2:
    // h00 = 0.84375, h10 = 0.140625, h01 = 0.15625, h11 = -0.046875
    // v = 0.140625 * 2 * 2 (left out) + 0.15625 * 4 + (-0.046875) * 2 * (-1) (right in) = 1.28125
    EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 1.28125f);
    // Second segment at its middle: (4 + 1) / 2 + (7 - 0) / 8 = 3.375
    EXPECT_FLOAT_EQ(c.Evaluate(2.5f), 3.375f);
}

TEST(Curve, LinearAndSteppedSegments)
{
    Curve line = Curve::Linear(10, 1, 20, 3);
    for (float t : {10.0f, 12.5f, 15.0f, 19.0f, 20.0f})
        EXPECT_FLOAT_EQ(line.Evaluate(t), 1 + (t - 10) / 5) << t;
    EXPECT_EQ(line.Evaluate(0), 1.0f);
    EXPECT_EQ(line.Evaluate(30), 3.0f);
    EXPECT_FLOAT_EQ(Curve::Linear(20, 3, 10, 1).Evaluate(12.5f), 1.5f); // ends given in either order
    // Both ends share time 1, and even a query before it gives the second value.
    EXPECT_EQ(Curve::Linear(1, 1, 1, 9).Evaluate(0), 9.0f);

    const float inf = std::numeric_limits<float>::infinity();
    Curve step;
    // An infinite slope on either side of a segment makes it a step: the left value holds until
    // the right key's time. The first segment has it on the way out, the second on the way in.
    step.Keys = {{0, 1, 0, inf}, {1, 5, 0, 0}, {2, 7, inf, 0}};
    EXPECT_EQ(step.Evaluate(0.99f), 1.0f);
    EXPECT_EQ(step.Evaluate(1.0f), 5.0f);
    EXPECT_EQ(step.Evaluate(1.5f), 5.0f);
    EXPECT_EQ(step.Evaluate(2.0f), 7.0f);
}

TEST(Curve, KeysStaySortedByTime)
{
    Curve c;
    c.AddKey({2, 20});
    c.AddKey({0, 0});
    c.AddKey({1, 10});
    // At equal times the order of insertion decides, and evaluation at that time takes the last
    // one added.
    c.AddKey({1, 11}); // after the earlier key of the same time
    ASSERT_EQ(c.Keys.size(), 4u);
    EXPECT_EQ(c.Keys[0].Value, 0);
    EXPECT_EQ(c.Keys[1].Value, 10);
    EXPECT_EQ(c.Keys[2].Value, 11);
    EXPECT_EQ(c.Keys[3].Value, 20);
    EXPECT_EQ(c.Evaluate(1.0f), 11.0f); // a jump takes the later key
}

TEST(Curve, BothJsonFormsReadTheSameCurve)
{
    Curve fromArrays, fromObjects, bare;
    // The keys come out of order, so matching Sample also shows that reading sorts them.
    ASSERT_TRUE(FromJson(Parse(R"({"keys":[[2,4,-1,7],[0,0,5,2],[3,1,0,0]]})"), fromArrays));
    ASSERT_TRUE(FromJson(Parse(R"([{"time":0,"value":0,"in":5,"out":2},{"time":3,"value":1},
                                   {"time":2,"value":4,"in":-1,"out":7}])"),
                         fromObjects));
    // A key of two numbers leaves both slopes at zero, and the list may stand without its "keys"
    // wrapper.
    ASSERT_TRUE(FromJson(Parse(R"([[0,0,5,2],[2,4,-1,7],[3,1]])"), bare));
    EXPECT_EQ(fromArrays, Sample());
    EXPECT_EQ(fromObjects, Sample());
    EXPECT_EQ(bare, Sample());

    Curve back;
    ASSERT_TRUE(FromJson(ToJson(Sample()), back));
    EXPECT_EQ(back, Sample());
    EXPECT_EQ(DumpJson(ToJson(Curve::Constant(2))), R"({"keys":[[0.0,2.0,0.0,0.0]]})");

    Curve stepped;
    // JSON has no number for infinity, so stepped slopes travel as strings and must be written
    // back the same way.
    ASSERT_TRUE(FromJson(Parse(R"({"keys":[[0,1,0,"Infinity"],[1,5,"-Infinity",0]]})"), stepped));
    EXPECT_TRUE(std::isinf(stepped.Keys[0].OutTangent));
    EXPECT_EQ(DumpJson(ToJson(stepped)), R"({"keys":[[0.0,1.0,0.0,"Infinity"],[1.0,5.0,"-Infinity",0.0]]})");

    // nlohmann picks the hooks up by itself.
    Json j;
    j["Length"] = Sample();
    EXPECT_EQ(j["Length"].get<Curve>(), Sample());
}

TEST(Curve, BadJsonIsRefused)
{
    // An array key has two or four entries, so one, three and five are refused. Infinity is
    // allowed as a slope but not as a time, and the object form needs both time and value.
    const char* bad[] = {
        R"(5)",
        R"("keys")",
        R"({})",
        R"({"keys":5})",
        R"({"keys":[[1]]})",
        R"({"keys":[[1,2,3]]})",
        R"({"keys":[[1,2,3,4,5]]})",
        R"({"keys":[[1,"x"]]})",
        R"({"keys":[["Infinity",1]]})",
        R"({"keys":[null]})",
        R"([{"time":1}])",
        R"([{"value":1}])",
        R"([{"time":1,"value":2,"in":"steep"}])",
    };
    for (const char* text : bad)
    {
        // A recognisable curve goes in, so a reader that filled the output before failing would be
        // noticed.
        Curve out = Curve::Constant(9);
        std::string error;
        EXPECT_FALSE(FromJson(Parse(text), out, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        EXPECT_EQ(out, Curve::Constant(9)) << text; // untouched
    }

    Log::ClearCapture();
    Json j = Parse(R"({"Length":{"keys":[[1]]}})");
    // get has no way to return failure, so bad data gives an empty curve and one log line naming
    // the key.
    EXPECT_EQ(j["Length"].get<Curve>(), Curve{});
    EXPECT_EQ(Log::CountContaining("key 0"), 1u);
}
