// Frame time. Advanced once per frame by the world; everything reads it from here so that
// `--dt` runs and tests are reproducible.
#pragma once

#include <cstdint>

namespace Engine::Time
{
/// Scaled seconds of the current frame (0 while the time scale is 0).
float DeltaTime();
/// Real seconds of the current frame, after the huge-frame clamp.
float UnscaledDeltaTime();
/// Scaled seconds since the world started (the game clock).
double TimeSinceStart();
/// Unscaled seconds since the world started.
double UnscaledTimeSinceStart();
/// Scaled seconds since the active scene finished loading.
double TimeSinceSceneLoad();
float TimeScale();
void SetTimeScale(float scale);
/// Frame number, starting at 0 for the first stepped frame.
int64_t FrameCount();
/// Longest frame the game will see; longer real frames are cut to this (default 1/3 s).
float MaximumDeltaTime();
void SetMaximumDeltaTime(float seconds);

// internal: driven by the world
void Advance(float realDelta);
void MarkSceneLoaded();
void Reset();
} // namespace Engine::Time
