#include "game/pickups/PickupItem.h"

#include "engine/tween/Tween.h"
#include "framework/pool/PoolExtensionMethods.h"
#include "game/match/Playground.h"
#include "game/pickups/PickupReport.h"
#include "game/pickups/PickupSpawner.h"
#include "game/worm/Pawn.h"
#include "game/worm/PickupCatcher.h"

namespace Tarsel
{
using namespace Engine;

void PickupItem::OnCreate()
{
    MyCollider = GetComponent<CircleCollider2D>();
    if (!MyCollider) Log::Error("Unable to find collider! Fix it please!", GetGameObject().GetName());
}

void PickupItem::OnEnable()
{
    bCountedAlive = true;
    PickupReport::CountAlive(+1);
}

void PickupItem::OnDisable()
{
    if (!bCountedAlive) return;
    bCountedAlive = false;
    PickupReport::CountAlive(-1);
}

void PickupItem::OnDestroy()
{
    Tweens::KillTarget(GetTransform());
}

void PickupItem::PoolEndPlay()
{
    Tweens::KillTarget(GetTransform());
}

void PickupItem::Show(bool bAnimate)
{
    ShowAsItem(bAnimate);
}

void PickupItem::ShowAsItem(bool bAnimate)
{
    Transform& t = GetTransform();
    const Vec3 full{Scale, Scale, Scale};
    if (bAnimate)
    {
        t.SetLocalScale(Vec3::Zero());
        Tweens::Scale(t, full, ShowSeconds).SetEase(Ease::OutBack);
    }
    else
        t.SetLocalScale(full);
    if (CircleCollider2D* c = MyCollider.Get()) c->SetEnabled(true);
    bPickudUp = false;
}

void PickupItem::OnTriggerBegin(Collider2D& other)
{
    // Switching the trigger off already drops further contacts; this also covers two catchers
    // reported in the same delivery.
    if (bPickudUp) return;
    if (PickupCatcher* catcher = other.GetGameObject().GetComponent<PickupCatcher>()) PickMeUp(*catcher);
}

void PickupItem::PickMeUp(PickupCatcher& Catcher)
{
    // Marked first: switching the trigger off ends its contacts, and the spawner must see a collected
    // item leave its circle, not a stray one to recycle.
    bPickudUp = true;
    if (CircleCollider2D* c = MyCollider.Get()) c->SetEnabled(false);
    if (const Pawn* worm = Catcher.GetComponentInParent<Pawn>())
        PickupReport::CountCatch(worm->ID, Type() == EType::FOOD);
    Catcher.OnPickup(this);
    // The worm's reaction may have given the item back already (nothing left to animate).
    if (!GetGameObject().ActiveInHierarchy()) return;
    const Vec3 target = Catcher.GetTransform().Position();
    Tweens::Move(GetTransform(), target, FlightSeconds).OnComplete([this] { Disable(); });
}

void PickupItem::Disable()
{
    Tweens::KillTarget(GetTransform());
    GetTransform().SetLocalScale(Vec3::Zero());
    EventOnDisable.Raise(this);
    Pelorin::PoolExtensionMethods::PoolDestroy(Ref<GameObject>(&GetGameObject()));
}

// ---- food ---------------------------------------------------------------------------------------

void PickupFood::OnStart()
{
    if (Playground::Exist()) Spawner = Playground::I().PickupSpawner;
}

void PickupFood::Show(bool bAnimate)
{
    if (const Tarsel::PickupSpawner* s = Spawner.Get();
        s && !s->InsideSpawner(GetTransform().Position().XY()))
    {
        Pelorin::PoolExtensionMethods::PoolDestroy(Ref<GameObject>(&GetGameObject()));
        if (CircleCollider2D* c = MyCollider.Get()) c->SetEnabled(true);
        return;
    }
    ShowAsItem(bAnimate);
}

} // namespace Tarsel
