#include "game/ui/widgets/WorldWidgets.h"

#include "engine/components/Rendering.h"
#include "framework/pool/PoolExtensionMethods.h"

namespace Tarsel
{
using namespace Engine;

void FaceToCamera::OnEnable()
{
    FaceToMe = Camera::Main();
}

void FaceToCamera::OnLateUpdate()
{
    if (Camera* cam = FaceToMe.Get()) GetTransform().SetRotation(cam->GetTransform().Rotation());
}

void Rotate::OnStart()
{
    if (RotateSpeed.SqrLength() == 0) SetEnabled(false);
}

void Rotate::OnUpdate()
{
    const float dt = Time::DeltaTime();
    const Quat turn = Quat::AxisAngle({1, 0, 0}, RotateSpeed.X * dt) *
                      Quat::AxisAngle({0, 1, 0}, RotateSpeed.Y * dt) *
                      Quat::AxisAngle({0, 0, 1}, RotateSpeed.Z * dt);
    Transform& t = GetTransform();
    if (Space == ESpace::Self)
        t.SetLocalRotation(t.LocalRotation() * turn);
    else
        t.SetRotation(turn * t.Rotation());
}

void CameraToggle::OnStart()
{
    if (!CamComp) CamComp = GetComponent<Camera>();
    GetGameObject().SetActive(CamComp && CamComp.Get() == Camera::Main());
}

void DisableAfterPlay::OnEnable()
{
    const float speed = SimulationSpeed > 0 ? SimulationSpeed : 1.0f;
    Invoke("AfterPlay", PlaySeconds / speed + Delay,
           [self = Ref<DisableAfterPlay>(this)]
           {
               if (DisableAfterPlay* d = self.Get()) d->AfterPlay();
           });
}

void DisableAfterPlay::OnDisable()
{
    CancelInvoke("AfterPlay");
}

void DisableAfterPlay::AfterPlay()
{
    if (bDestroy)
        Pelorin::PoolExtensionMethods::PoolDestroy(&GetGameObject());
    else
        GetGameObject().SetActive(false);
}

} // namespace Tarsel
