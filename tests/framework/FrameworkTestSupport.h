// Shared set-up for framework tests: an empty in-memory preferences store, a fixed clock in a zone
// without offset, a fixed random seed and an empty log capture (console quiet).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/DateTime.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/scene/World.h"

namespace PelorinTest
{

inline Engine::DateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return *Engine::DateTime::FromParts(y, mo, d, h, mi, s, 0, Engine::DateTimeKind::Utc);
}

class FrameworkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Engine::Prefs::ResetForTests();
        Engine::Clock::Reset();
        Engine::Clock::SetLocalOffset({});
        Engine::Clock::SetFixedUtc(At(2024, 3, 7, 9, 5, 59));
        Engine::Random::Seed(12345);
        Engine::Log::SetConsoleEnabled(false);
        Engine::Log::ClearCapture();
    }
    void TearDown() override
    {
        Engine::Clock::Reset();
        Engine::Prefs::ResetForTests();
    }

    static std::size_t Logged(const std::string& message) { return Engine::Log::CountExact(message); }
    static std::size_t LoggedAt(Engine::LogLevel level)
    {
        std::size_t n = 0;
        for (const auto& e : Engine::Log::Captured()) n += e.Level == level;
        return n;
    }
};

/// A fresh world per test as well, stepped at a fixed frame time.
class WorldTest : public FrameworkTest
{
protected:
    void SetUp() override
    {
        Engine::World::Reset();
        FrameworkTest::SetUp();
    }
    void TearDown() override
    {
        Engine::World::Reset();
        FrameworkTest::TearDown();
    }
    static void Step(int frames = 1, float dt = 1.0f / 60.0f)
    {
        for (int i = 0; i < frames; ++i) Engine::World::Get().Step(dt);
    }
    /// Steps until `seconds` of game time have passed.
    static void StepSeconds(double seconds, float dt = 1.0f / 60.0f)
    {
        const double end = Engine::Time::TimeSinceStart() + seconds - 1e-6;
        while (Engine::Time::TimeSinceStart() < end) Engine::World::Get().Step(dt);
    }
};

} // namespace PelorinTest
