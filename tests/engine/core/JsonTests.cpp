/*
 * Checks the JSON layer: parsing that reports failure through its return value and an error
 * string, output that keeps insertion order, dates stored as ISO text, and typed reads that fall
 * back to a default. Tests that count warnings read the shared log capture, so they clear it right
 * before the calls they measure.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/core/DateTime.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"

using namespace Engine;

TEST(Json, ParseNeverThrows)
{
    Json j;
    std::string error;
    EXPECT_TRUE(ParseJson(R"({"b":1,"a":[true,null,"x"]})", j, &error));
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(j["a"][2], "x");

    // The explicit length 4 keeps the zero byte in the text; without it the string would end at a
    // valid "[1]". The last entry has 301 opening and 301 closing brackets, so it is well formed
    // and can fail by depth alone.
    const std::string bad[] = {
        "",
        "{",
        R"({"a":})",
        "[1,]",
        "nul",
        "{'a':1}",
        "1 2",
        "\"\xff\"",
        std::string("[1]\0", 4),
        std::string(100000, '['),
        std::string(100000, '{'),
        "[" + std::string(300, '[') + std::string(301, ']'),
    };
    for (const std::string& text : bad)
    {
        // Starts from a non-null value and an empty error, so the checks prove that a failed parse
        // resets one and fills the other.
        j = 5;
        error.clear();
        EXPECT_FALSE(ParseJson(text, j, &error)) << text.substr(0, 40);
        EXPECT_TRUE(j.is_null());
        EXPECT_FALSE(error.empty());
    }
    // Brackets inside strings are not nesting.
    EXPECT_TRUE(ParseJson("\"" + std::string(1000, '[') + "\"", j));
    // The depth limit is inclusive: exactly JsonMaxDepth levels still parse.
    EXPECT_TRUE(ParseJson(std::string(JsonMaxDepth, '[') + std::string(JsonMaxDepth, ']'), j));
}

TEST(Json, ParseErrorsAreShortAndNameThePosition)
{
    // A store cut off in the middle of a long text: the reason must not carry the text along.
    const std::string secret(1 << 20, 'q');
    const std::string truncated = R"({"k":{"t":"s","v":")" + secret;
    Json j;
    std::string error;
    ASSERT_FALSE(ParseJson(truncated, j, &error));
    // The bound does not grow with the input, which is over a million characters here.
    EXPECT_LE(error.size(), MaxParseErrorLength + 40) << error.substr(0, 300);
    EXPECT_EQ(error.find("qqqq"), std::string::npos);
    // The message ends its position with the full input size, here "of 1048595)": 19 characters of
    // prefix plus 1048576 of text.
    EXPECT_NE(error.find("of " + std::to_string(truncated.size()) + ")"), std::string::npos) << error;
}

TEST(Json, ObjectsKeepInsertionOrder)
{
    Json j;
    j["Zeta"] = 1;
    j["Alpha"] = 2;
    j["Mid"] = Json::object({{"z", 1}, {"a", 2}});
    EXPECT_EQ(DumpJson(j), R"({"Zeta":1,"Alpha":2,"Mid":{"z":1,"a":2}})");
    Json back;
    ASSERT_TRUE(ParseJson(DumpJson(j), back));
    EXPECT_EQ(DumpJson(back), DumpJson(j));
    EXPECT_EQ(DumpJson(Json(std::string("\xff"))), "\"\xef\xbf\xbd\""); // replaced, not thrown
}

TEST(Json, DateTimeFieldsUseTheIsoForm)
{
    DateTime t = *DateTime::FromParts(2024, 3, 7, 9, 5, 59, 250, DateTimeKind::Utc);
    Json j;
    j["TimeLabel"] = t;
    j["Created"] = DateTime::Zero();
    // The 250 milliseconds print as ".25" without the trailing zero, and the Z comes from the Utc
    // kind.
    EXPECT_EQ(DumpJson(j), R"({"TimeLabel":"2024-03-07T09:05:59.25Z","Created":"0001-01-01T00:00:00"})");
    EXPECT_EQ(j["TimeLabel"].get<DateTime>(), t);
    EXPECT_EQ(j["TimeLabel"].get<DateTime>().Kind, DateTimeKind::Utc);
    EXPECT_EQ(ToJson(t), j["TimeLabel"]);

    // Starting from t shows that a failed FromJson leaves its target untouched.
    DateTime out = t;
    EXPECT_FALSE(FromJson(Json("03/07/2024 09:05"), out));
    EXPECT_FALSE(FromJson(Json(5), out));
    EXPECT_EQ(out, t);

    Log::ClearCapture();
    EXPECT_EQ(Json("yesterday").get<DateTime>(), DateTime::Zero());
    EXPECT_EQ(Log::CountContaining("\"yesterday\""), 1u);
}

TEST(Json, TypedFieldsWithDefaults)
{
    Json j;
    ASSERT_TRUE(ParseJson(R"({"Int":7,"Big":5000000000,"Neg":-1,"Whole":3.0,"Half":3.5,"Float":0.25,
        "Bool":true,"Text":"hi","Null":null,"Time":"2024-03-07T09:05:59Z","BadTime":"soon"})",
                          j));
    Log::ClearCapture();
    // The type of the default selects the type read. 5000000000 does not fit an int, so Big asks
    // for int64_t, and 3.0 passes as an int because it has no fraction.
    EXPECT_EQ(JsonGet(j, "Int", 0), 7);
    EXPECT_EQ(JsonGet<int64_t>(j, "Big", 0), 5000000000);
    EXPECT_EQ(JsonGet(j, "Whole", 0), 3);
    EXPECT_EQ(JsonGet(j, "Float", 0.0f), 0.25f);
    EXPECT_EQ(JsonGet(j, "Int", 0.0), 7.0);
    EXPECT_EQ(JsonGet(j, "Bool", false), true);
    EXPECT_EQ(JsonGet(j, "Text", "none"), "hi");
    EXPECT_EQ(JsonGet(j, "Time", DateTime::Zero()), *DateTime::FromParts(2024, 3, 7, 9, 5, 59));
    EXPECT_EQ(JsonGet(j, "Missing", 4), 4);
    EXPECT_EQ(JsonGet(j, "Null", std::string("d")), "d");
    EXPECT_EQ(JsonGet(Json(5), "Int", 9), 9);
    EXPECT_EQ(Log::Captured().size(), 0u) << "missing and null fields are not warnings";

    // Wrong kinds and out-of-range numbers give the default with a warning naming the field.
    struct Case
    {
        const char* Key;
        bool (*Check)(const Json&);
    };
    // The defaults differ from what a plain conversion would give: -1 would wrap to 4294967295 as
    // uint32_t, and 7 would become true as a bool. The lambdas capture nothing, which lets them
    // convert to the function pointer in Case.
    const Case wrong[] = {
        {"Big", [](const Json& o) { return JsonGet(o, "Big", -9) == -9; }},
        {"Neg", [](const Json& o) { return JsonGet<uint32_t>(o, "Neg", 9u) == 9u; }},
        {"Half", [](const Json& o) { return JsonGet(o, "Half", -9) == -9; }},
        {"Bool", [](const Json& o) { return JsonGet(o, "Bool", -9) == -9; }},
        {"Text", [](const Json& o) { return JsonGet(o, "Text", -9.0f) == -9.0f; }},
        {"Int", [](const Json& o) { return JsonGet(o, "Int", std::string("d")) == "d"; }},
        {"Int", [](const Json& o) { return JsonGet(o, "Int", false) == false; }},
        {"BadTime",
         [](const Json& o) { return JsonGet(o, "BadTime", DateTime::Zero()) == DateTime::Zero(); }},
    };
    for (const Case& c : wrong)
    {
        // Cleared for each case, so the single warning counted below belongs to this read.
        Log::ClearCapture();
        EXPECT_TRUE(c.Check(j)) << c.Key;
        ASSERT_EQ(Log::Captured().size(), 1u) << c.Key;
        EXPECT_EQ(Log::Captured()[0].Level, LogLevel::Warning);
        EXPECT_NE(Log::Captured()[0].Message.find(std::string("\"") + c.Key + "\""), std::string::npos);
    }
}
