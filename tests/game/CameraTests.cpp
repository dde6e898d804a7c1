// The arena camera: easing of the rig's size, the gradient plane.
#include "tests/game/GameTestSupport.h"

#include "engine/components/Rendering.h"
#include "game/match/MatchCamera.h"

using namespace Engine;
using namespace Tarsel;

namespace
{
class MatchCam : public TarselTest::GameTest
{
protected:
    // Camera and rig get the same size, but AimOrthoSize is left alone: the first world step in
    // the test is what must bring it to the rig's size.
    VCamOrthoSmoothChange* MakeVCam(float size)
    {
        GameObject* go = GameObject::Create("Camera");
        go->AddComponent<Camera>()->OrthographicSize = size;
        auto* rig = go->AddComponent<CameraRig>();
        rig->OrthographicSize = size;
        auto* v = go->AddComponent<VCamOrthoSmoothChange>();
        v->VCam = rig;
        return v;
    }
};
} // namespace

TEST_F(MatchCam, StartsAtTheRigsSizeAndEasesByTheFrameTimeCappedAtOne)
{
    VCamOrthoSmoothChange* v = MakeVCam(20);
    Step();
    EXPECT_FLOAT_EQ(v->AimOrthoSize, 20.0f) << "nothing moves until someone sets a target";
    EXPECT_FLOAT_EQ(v->VCam->OrthographicSize, 20.0f);
    v->AimOrthoSize = 30;
    // The rig moves by the gap times the frame time: 20 + (30 - 20) * 0.1 = 21.
    v->Step(0.1f);
    EXPECT_FLOAT_EQ(v->VCam->OrthographicSize, 21.0f);
    // The factor is capped at 1, so 21 + 9 * 1 = 30; uncapped, it would be 21 + 9 * 5 = 66.
    v->Step(5.0f); // a huge frame closes the whole gap, never overshoots
    EXPECT_FLOAT_EQ(v->VCam->OrthographicSize, 30.0f);
    v->Step(0.1f);
    EXPECT_FLOAT_EQ(v->VCam->OrthographicSize, 30.0f);
}

TEST_F(MatchCam, GradientPlaneHangsBehindTheCameraWithOneChannelPerCorner)
{
    GameObject* go = GameObject::Create("Camera");
    CameraBGPlane* plane = nullptr;
    {
        // The plane is built from FarClip and Scale, so both are set while the scope is open and
        // the results are read after it closes.
        CreationScope scope;
        go->AddComponent<Camera>()->OrthographicSize = 10;
        plane = go->AddComponent<CameraBGPlane>();
        plane->FarClip = 20;
        plane->Scale = 3;
    }
    ASSERT_TRUE(plane->Plane);
    GameObject* p = plane->Plane.Get();
    EXPECT_EQ(p->GetName(), "Gradient Plane");
    EXPECT_EQ(p->GetTransform().Parent(), &go->GetTransform());
    EXPECT_EQ(p->GetTransform().LocalPosition(), (Vec3{0, 0, 18}));
    EXPECT_EQ(p->GetTransform().LocalScale(), (Vec3{3, 3, 3}));
    auto* mesh = p->GetComponent<MeshRenderer>();
    ASSERT_EQ(mesh->Vertices.size(), 4u);
    // Two triangles sharing the edge between corners 1 and 2 make up the quad.
    EXPECT_EQ(mesh->Indices, (std::vector<uint32_t>{0, 1, 2, 1, 3, 2}));
    const float aspect = go->GetComponent<Camera>()->Aspect();
    EXPECT_FLOAT_EQ(mesh->Vertices[0].Position.X, -10);
    // The orthographic size gives the half width and the aspect divides it into the half height.
    // At an aspect of 0.5 this corner would be (-10, 20), before the object's scale of 3.
    EXPECT_FLOAT_EQ(mesh->Vertices[0].Position.Y, 10 / aspect);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(mesh->Vertices[i].Tint, plane->BGPlaneMat.Corners[i]);
    EXPECT_FLOAT_EQ(plane->PlaneMat.SecondTextureUV.X, aspect * 2.8f);
}

TEST_F(MatchCam, GradientPlaneNeedsACamera)
{
    GameObject* go = GameObject::Create("NoCamera");
    auto* plane = go->AddComponent<CameraBGPlane>();
    // No step has run yet, so the error must come from adding the component itself, and exactly
    // once.
    EXPECT_EQ(Log::CountExact("[ERROR] CameraGradientBackground must be attached to the Camera!"), 1u);
    EXPECT_FALSE(plane->Plane);
    EXPECT_EQ(GameObject::Find("Gradient Plane"), nullptr);
}
