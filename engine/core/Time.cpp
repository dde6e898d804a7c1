/*
 * Keeps a real and a game clock that Advance moves together by one clamped step, the game clock's
 * share multiplied by the time scale; scene time is the game clock minus its value at the last
 * MarkSceneLoaded.
 */
#include "engine/core/Time.h"

#include <algorithm>

namespace Engine::Time
{
namespace
{
float GDelta = 0, GUnscaledDelta = 0, GScale = 1, GMaxDelta = 1.0f / 3.0f;
double GTime = 0, GUnscaled = 0, GSceneStart = 0;
// Starts at -1 so that the first Advance makes it 0.
int64_t GFrame = -1;
} // namespace

float DeltaTime() { return GDelta; }
float UnscaledDeltaTime() { return GUnscaledDelta; }
double TimeSinceStart() { return GTime; }
double UnscaledTimeSinceStart() { return GUnscaled; }
double TimeSinceSceneLoad() { return GTime - GSceneStart; }
float TimeScale() { return GScale; }
void SetTimeScale(float scale) { GScale = std::max(0.0f, scale); }
int64_t FrameCount() { return std::max<int64_t>(GFrame, 0); }
float MaximumDeltaTime() { return GMaxDelta; }
void SetMaximumDeltaTime(float seconds) { GMaxDelta = std::max(1e-4f, seconds); }

void Advance(float realDelta)
{
    // A negative step counts as 0, and a 2 s stall moves the real clock by 1/3 s at the default
    // limit.
    GUnscaledDelta = std::clamp(realDelta, 0.0f, GMaxDelta);
    GDelta = GUnscaledDelta * GScale;
    GTime += GDelta;
    GUnscaled += GUnscaledDelta;
    ++GFrame;
}

void MarkSceneLoaded() { GSceneStart = GTime; }

void Reset()
{
    GDelta = GUnscaledDelta = 0;
    GScale = 1;
    GTime = GUnscaled = GSceneStart = 0;
    GFrame = -1;
    GMaxDelta = 1.0f / 3.0f;
}
} // namespace Engine::Time
