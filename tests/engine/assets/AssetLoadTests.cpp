#include "../scene/TestWorld.h"

#include "engine/assets/Assets.h"

using namespace Engine;

class AssetLoads : public EngineTest::WorldTest
{
};

TEST_F(AssetLoads, ActivityMovesWhileLoadsAreAskedForOrComplete)
{
    Templates::Register("Probe", [](GameObject&) {});
    Step();
    const uint64_t before = Assets::LoadActivity();
    auto handle = Assets::InstantiateAsync("Probe");
    const uint64_t asked = Assets::LoadActivity();
    EXPECT_GT(asked, before);
    Step(); // completes in the frame after the one that asked
    EXPECT_TRUE(handle->Succeeded());
    const uint64_t completed = Assets::LoadActivity();
    EXPECT_GT(completed, asked);
    Step();
    EXPECT_EQ(Assets::LoadActivity(), completed); // a frame without loading leaves it as it is
}
