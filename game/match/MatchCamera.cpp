/*
 * Both components depend on when their fields are set. The easing takes the rig's own size as its
 * aim in OnStart, so the view holds still until a different aim is written after that. The
 * background is built once in OnCreate from the values of that moment, and later changes to the
 * camera do not resize it.
 */
#include "game/match/MatchCamera.h"

#include <algorithm>
#include <cmath>

namespace Tarsel
{
using namespace Engine;

void VCamOrthoSmoothChange::OnStart()
{
    if (CameraRig* rig = VCam.Get()) AimOrthoSize = rig->OrthographicSize;
}

void VCamOrthoSmoothChange::Step(float dt)
{
    CameraRig* rig = VCam.Get();
    if (!rig) return;
    const float current = rig->OrthographicSize;
    // With size 10, aim 14 and dt 0.25 the size becomes 11, then 11.75. The cap at 1 keeps a frame
    // longer than a second from overshooting the aim.
    if (AimOrthoSize != current) rig->OrthographicSize = current + (AimOrthoSize - current) * std::min(dt, 1.0f);
}

void CameraBGPlane::OnCreate()
{
    Camera* cam = GetComponent<Camera>();
    if (!cam)
    {
        Log::Error("[ERROR] CameraGradientBackground must be attached to the Camera!", GetGameObject().GetName());
        return;
    }
    const float aspect = cam->Aspect() > 0 ? cam->Aspect() : 1.0f;
    float w = 0, h = 0;
    if (bOrtho)
    {
        w = cam->OrthographicSize;
        h = cam->OrthographicSize / aspect;
    }
    else
    {
        // Half the view height at distance FarClip - 1, where the quad ends up: its origin sits at
        // FarClip - 2 and its vertices at local z 1.
        h = (FarClip - 1.0f) * std::tan(FieldOfView * 0.5f * Deg2Rad);
        w = h * aspect;
    }
    PlaneMat = BGPlaneMat;
    PlaneMat.SecondTextureUV = {aspect * 2.8f, 2.0f};

    // Each corner carries one channel as its weight; the material turns the weights into colour.
    const Color weights[4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    const Vec3 positions[4] = {{-w, h, 1}, {w, h, 1}, {-w, -h, 1}, {w, -h, 1}};
    const Vec2 uvs[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};

    GameObject* plane = GameObject::Create("Gradient Plane");
    plane->SetLayer(0);
    auto* mesh = plane->AddComponent<MeshRenderer>();
    mesh->SortingLayer = -100;
    mesh->SortingOrder = -1000;
    for (int i = 0; i < 4; ++i)
    {
        Color c{0, 0, 0, 0};
        const float wt[4] = {weights[i].R, weights[i].G, weights[i].B, weights[i].A};
        // Each weight row has a single 1, so vertex i ends up with exactly the colour Corners[i].
        for (int k = 0; k < 4; ++k)
        {
            c.R += PlaneMat.Corners[k].R * wt[k];
            c.G += PlaneMat.Corners[k].G * wt[k];
            c.B += PlaneMat.Corners[k].B * wt[k];
            c.A += PlaneMat.Corners[k].A * wt[k];
        }
        mesh->Vertices.push_back({positions[i], c, uvs[i]});
    }
    // Two triangles share the diagonal from top right to bottom left, both wound the same way.
    mesh->Indices = {0, 1, 2, 1, 3, 2};
    plane->GetTransform().SetParent(&GetTransform(), false);
    plane->GetTransform().SetLocalPosition({0, 0, FarClip - 2.0f});
    if (Scale > 0) plane->GetTransform().SetLocalScale({Scale, Scale, Scale});
    Plane = plane;
}

} // namespace Tarsel
