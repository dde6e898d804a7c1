// A fresh world per test, stepped at a fixed frame time, with the log captured.
#pragma once

#include <gtest/gtest.h>

#include "engine/Engine.h"

namespace EngineTest
{
class WorldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Engine::World::Reset();
        Engine::Log::SetConsoleEnabled(false);
        Engine::Log::ClearCapture();
        Engine::Random::Seed(1);
    }
    void TearDown() override
    {
        Engine::World::Reset();
        Engine::Log::SetConsoleEnabled(true);
    }
    /// Steps `frames` frames of `dt` seconds.
    void Step(int frames = 1, float dt = 1.0f / 60.0f)
    {
        for (int i = 0; i < frames; ++i) Engine::World::Get().Step(dt);
    }
    /// Steps until `seconds` of game time have passed.
    void StepSeconds(float seconds, float dt = 1.0f / 60.0f)
    {
        const double end = Engine::Time::TimeSinceStart() + seconds - 1e-6;
        while (Engine::Time::TimeSinceStart() < end) Engine::World::Get().Step(dt);
    }
};
} // namespace EngineTest
