/*
 * Runs command lines through App::ParseArgs and checks which values it takes. Parse turns a list
 * of strings into the argc and argv a program would receive. One test walks a table of bad values
 * and looks for the option's name, and in some rows its range, in the error text. The other passes
 * values at the limits in one call and reads them back from AppOptions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/App.h"

namespace
{
bool Parse(std::vector<std::string> args, Engine::AppOptions& o, std::string& error)
{
    // The program name takes slot 0, as in a real argv. It goes in before pointers are taken,
    // because inserting moves the strings and would leave those pointers dangling.
    args.insert(args.begin(), "tarsel");
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    return Engine::App::ParseArgs(static_cast<int>(argv.size()), argv.data(), o, error);
}
} // namespace

TEST(AppArgs, ValuesOutsideTheirRangesAreRefusedWithTheRange)
{
    struct Probe
    {
        std::vector<std::string> Args;
        // Found as a substring, so a row may give just the option's name and leave the rest of the
        // wording open.
        const char* Mentions; ///< part of the message: the option and its range
    };
    const Probe probes[] = {
        {{"--seconds", "nan"}, "--seconds needs a number in 0..1000000"},
        {{"--seconds", "inf"}, "--seconds"},
        {{"--seconds", "1e300"}, "--seconds"},
        {{"--seconds", "-1"}, "--seconds"},
        {{"--dt", "1e-300"}, "--dt needs a number in 0.0001..1"},
        {{"--dt", "0"}, "--dt"},
        {{"--dt", "2"}, "--dt"},
        {{"--frames", "9223372036854775807"}, "--frames needs a whole number in 0..100000000"},
        {{"--frames", "100000000000"}, "--frames"},
        {{"--frames", "12abc"}, "--frames"},
        {{"--frames", " 5"}, "--frames"},
        {{"--seed", "99999999999999999999"}, "--seed needs a whole number in 0..9223372036854775807"},
        {{"--seed", "-3"}, "--seed"},
        {{"--screenshot-at", "1e9"}, "--screenshot-at"},
        {{"--size", "0x0"}, "--size"},
        {{"--size", "540x960junk"}, "--size"},
        {{"--seconds"}, "--seconds needs"},
        {{"--log-level", "verbose"}, "--log-level needs one of debug, info, warning, error"},
    };
    for (const Probe& p : probes)
    {
        // Fresh options and error text for each row keep one row's message from satisfying the
        // next.
        Engine::AppOptions o;
        std::string error;
        EXPECT_FALSE(Parse(p.Args, o, error)) << p.Args[0];
        EXPECT_NE(error.find(p.Mentions), std::string::npos) << p.Args[0] << ": " << error;
    }
}

TEST(AppArgs, EdgesOfTheRangesAreAccepted)
{
    Engine::AppOptions o;
    std::string error;
    ASSERT_TRUE(Parse({"--seconds", "1000000", "--dt", "0.0001", "--frames", "100000000", "--seed",
                       "9223372036854775807", "--size", "160x8192"},
                      o, error))
        << error;
    EXPECT_EQ(o.Seconds, 1e6);
    EXPECT_EQ(o.FixedDt, 0.0001);
    EXPECT_EQ(o.Frames, 100000000);
    EXPECT_EQ(o.Seed, 9223372036854775807L);
    EXPECT_EQ(o.Width, 160);
    EXPECT_EQ(o.Height, 8192);
}
