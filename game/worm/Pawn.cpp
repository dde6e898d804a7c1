#include "game/worm/Pawn.h"

#include "framework/pool/PoolExtensionMethods.h"
#include "framework/pool/TheObjectPool.h"
#include "game/app/Configs.h"
#include "game/control/PawnController.h"
#include "game/control/PlayerController.h"
#include "game/pickups/Effects.h"
#include "game/pickups/PickupItem.h"
#include "game/worm/Move2D.h"
#include "game/worm/PawnBody.h"
#include "game/worm/PawnHead.h"
#include "game/worm/PickupCatcher.h"
#include "game/worm/WormPlayerIndications.h"

#include <algorithm>
#include <cmath>

namespace Tarsel
{
using namespace Engine;

namespace
{
constexpr std::string_view BodyTag = "BP_WormBody";
constexpr std::string_view TailTag = "BP_PawnTail";

/// Ignore-list room for a collider that ignores every segment of a worm: the longest worm the length
/// curve allows (its highest key, within the length range) and the other listed colliders.
std::size_t IgnoreRoom(const WormPointsSO* pts)
{
    float most = 0;
    if (pts)
        for (const Keyframe& k : pts->Length.Keys)
            most = std::max(most, k.Value);
    const float segments = std::clamp(most, 1.0f, static_cast<float>(WormPointsSO::MaxLength));
    return static_cast<std::size_t>(std::ceil(segments)) + 8;
}
} // namespace

// ---- creation and read-only values ------------------------------------------------------------

void Pawn::OnCreate()
{
    BordersLayerIndex = Physics2D::NameToLayer("Borders");
    WormBodyLayerIndex = Physics2D::NameToLayer("WormBody");
    GameObject& go = GetGameObject();
    Head = go.GetComponentInChildren<PawnHead>(true);
    Move = go.GetComponentInChildren<Move2D>(true);
    PCatcher = go.GetComponentInChildren<PickupCatcher>(true);
    PIndications = go.GetComponentInChildren<WormPlayerIndications>(true);
    if (!Head) Log::Error("Unable to find HEAD Component for the Worm!", go.GetName());
    if (!Move) Log::Error("Unable to find MOVE Component for the Worm!", go.GetName());
    if (!PCatcher) Log::Error("Unable to find Pickup Catcher Component for the Worm!", go.GetName());
    if (!PIndications)
        Log::Error("Unable to find WormPlayerIndications Component for the Worm!", go.GetName());
    Effects = go.GetComponent<EffectsController>();
    if (!Effects) Log::Error("Unable to find Effects Component for the Worm!", go.GetName());
}

Vec3 Pawn::POS() const
{
    if (PawnHead* h = Head.Get()) return h->GetTransform().Position();
    return GetTransform().Position();
}

void Pawn::SetPOS(Vec3 p)
{
    if (PawnHead* h = Head.Get()) h->GetTransform().SetPosition(p);
}

Transform* Pawn::TRANS() const
{
    PawnHead* h = Head.Get();
    return h ? &h->GetTransform() : nullptr;
}

PickupCatcher* Pawn::PickCatcher() const
{
    return PCatcher.Get();
}

const WormPointsSO* Pawn::Points() const
{
    return Configs::Exist() ? &Configs::I().PlayConfig.TarselConfig : nullptr;
}

// ---- life cycle ---------------------------------------------------------------------------------

void Pawn::BeginPlay(PawnController* ControllerToSet)
{
    Controller = ControllerToSet;
    InitialSize = ControllerToSet ? ControllerToSet->GetInitialSize() : 1;
    if (WormPlayerIndications* ind = PIndications.Get())
        ind->BeginPlay(dynamic_cast<PlayerController*>(ControllerToSet) != nullptr, this);
    if (EffectsController* fx = Effects.Get()) fx->BeginPlay(this);
    // The body and the follow chain get room for the longest worm, so that growing in play never
    // moves them.
    const std::size_t room = IgnoreRoom(Points());
    Body.reserve(room);
    Chain.Links.reserve(room + 1);
    if (Body.empty())
    {
        LastPartIndex = -1;
        Body.clear();
    }
    Revive();
}

void Pawn::Revive()
{
    if (bAlive)
    {
        Log::Error("Unable to revive! Worm is still alive!", GetGameObject().GetName());
        return;
    }
    // Room up front (nothing after the first life): the listed colliders ignore every segment of
    // the longest worm; the head and the catcher meet the pickups and segments around the head,
    // more than a hundred where a worm has just died or worms cross.
    const std::size_t ignoreRoom = IgnoreRoom(Points());
    for (const Ref<Collider2D>& listed : IgnoreSelftBodyColliders)
        Physics2D::ReserveIgnores(listed.Get(), ignoreRoom);
    constexpr std::size_t HeadPartners = 128;
    if (PawnHead* h = Head.Get()) Physics2D::ReservePartners(h->MyCollider.Get(), HeadPartners);
    if (PickupCatcher* catcher = PCatcher.Get())
        Physics2D::ReservePartners(catcher->MyCollider.Get(), HeadPartners);
    EnsureTail();
    if (InitialSize >= 1 && InitialSize > LastPartIndex) AddBodyParts(InitialSize - LastPartIndex);
    GatherBodyAtHead();
    Subscribe(true);
    if (Move2D* m = Move.Get()) m->SetEnabled(true);
    GetGameObject().SetActive(true);
    if (EffectsController* fx = Effects.Get()) fx->Revive();
    if (PawnTail* tail = Tail.Get(); tail && LastPartIndex > 0)
    {
        tail->Parent = &Body.back()->GetGameObject();
        InvalidateFollowChain();
        // A tail taken fresh from the pool would keep its last owner's draw order.
        if (SpriteRenderer* r = tail->SRenderer.Get()) r->SortingOrder = -LastPartIndex - 1;
    }
    UpdateScale();
    ApplyEffect("Invulnerability");
    SwitchHeadCollider(true);
    SetBodyActive(true);
    bAlive = true;
}

void Pawn::EndPlay(int LeaveScores)
{
    if (EffectsController* fx = Effects.Get()) fx->EndPlay();
    Subscribe(false);
    CurrentScore = LeaveScores;
    if (EffectsController* fx = Effects.Get()) fx->HandleDeath();
    if (PawnTail* tail = Tail.Get())
    {
        CircleCollider2D* c = tail->MyCollider.Get();
        // The pool hands the tail to another worm next: the listed colliders stop ignoring it.
        IgnoreByListed(c, false);
        if (c) c->SetEnabled(false);
        tail->Parent = nullptr;
        ClaimSegment(*tail, false);
        Pelorin::PoolExtensionMethods::PoolDestroy(Ref<GameObject>(&tail->GetGameObject()));
        Tail = nullptr;
    }
    SwitchHeadCollider(false);
    bAlive = false;
    GetGameObject().SetActive(false);
    if (Move2D* m = Move.Get()) m->SetEnabled(false);
    if (const WormPointsSO* pts = Points())
    {
        const int L = pts->GetLength(CurrentScore);
        if (LastPartIndex < L)
            AddBodyParts(L - LastPartIndex);
        else
            RemoveBodyParts(LastPartIndex - L);
    }
    UpdateScale();
    SetBodyActive(false);
}

// ---- score and pickups --------------------------------------------------------------------------

void Pawn::UpdateScore(int DeltaScore)
{
    if (DeltaScore == 0) return;
    const int Prev = CurrentScore;
    const long long sum = static_cast<long long>(Prev) + DeltaScore;
    const int Current = sum < 0 ? 0 : static_cast<int>(std::min<long long>(sum, INT32_MAX));
    CurrentScore = Current;
    EventOnScoreChange.Raise(this, Prev, Current, DeltaScore);
    if (const WormPointsSO* pts = Points())
    {
        const int L = pts->GetLength(CurrentScore);
        if (LastPartIndex < L) AddBodyParts(L - LastPartIndex);
    }
    UpdateScale();
}

void Pawn::ApplyEffect(std::string_view EffectUID)
{
    EffectsController* fx = Effects.Get();
    if (!fx || !Configs::Exist()) return;
    fx->ApplyEffectRecord(Configs::I().AllEffects.Get(EffectUID));
}

void Pawn::PCatcher_EventOnItemCatch(PickupItem* Item)
{
    if (!Item) return;
    switch (Item->Type())
    {
    case PickupItem::EType::FOOD:
        if (auto* food = dynamic_cast<PickupFood*>(Item)) UpdateScore(food->ScoreAmount);
        break;
    case PickupItem::EType::POWERUP:
        if (auto* boost = dynamic_cast<PickupBoost*>(Item)) ApplyEffect(boost->EffectUID);
        break;
    default:
        break;
    }
}

void Pawn::Head_EventOnHeadContact(Collider2D* Other)
{
    if (!Other) return;
    const int layer = Other->GetGameObject().Layer();
    if (layer != BordersLayerIndex && layer != WormBodyLayerIndex) return;
    LastFatalContact = &Other->GetGameObject();
    EventOnWormDead.Raise(this);
}

void Pawn::Subscribe(bool bOn)
{
    PickupCatcher* catcher = PCatcher.Get();
    PawnHead* head = Head.Get();
    // Remove first so that any sequence of revive and end leaves exactly one subscription.
    if (catcher) catcher->EventOnItemCatch.Remove(this, &Pawn::PCatcher_EventOnItemCatch);
    if (head) head->EventOnHeadContact.Remove(this, &Pawn::Head_EventOnHeadContact);
    if (!bOn) return;
    if (catcher) catcher->EventOnItemCatch.Add(this, &Pawn::PCatcher_EventOnItemCatch);
    if (head) head->EventOnHeadContact.Add(this, &Pawn::Head_EventOnHeadContact);
}

// ---- skin and footprint -------------------------------------------------------------------------

void Pawn::SetSkin(const PawnSkin& NewSkin)
{
    CurrentSkin = NewSkin;
    bHasSkin = true;
    auto put = [](SpriteRenderer* r, const std::optional<Sprite>& s)
    {
        if (!r) return;
        r->Image = s ? *s : Sprite{};
        r->SetEnabled(s.has_value());
    };
    if (PawnHead* h = Head.Get()) put(h->SRenderer.Get(), CurrentSkin.Head);
    for (const Ref<PawnBody>& b : Body)
        if (PawnBody* part = b.Get()) put(part->SRenderer.Get(), CurrentSkin.Body);
    if (PawnTail* tail = Tail.Get()) put(tail->SRenderer.Get(), CurrentSkin.Tail);
}

std::vector<Vec2> Pawn::GenerateFootprint() const
{
    std::vector<Vec2> points;
    GenerateFootprint(points);
    return points;
}

void Pawn::GenerateFootprint(std::vector<Vec2>& Out) const
{
    Out.clear();
    Out.reserve(Body.size() + 1);
    Out.push_back(POS().XY());
    for (const Ref<PawnBody>& b : Body)
        if (PawnBody* part = b.Get()) Out.push_back(part->GetTransform().Position().XY());
}

// ---- body ---------------------------------------------------------------------------------------

void Pawn::EnsureTail()
{
    if (!Tail)
    {
        if (GameObject* go = Pelorin::TheObjectPool::Get(TailTag, Vec3{}, Quat::Identity(), true))
        {
            go->GetTransform().SetParent(nullptr, true);
            Tail = go->GetComponent<PawnTail>();
            if (PawnTail* tail = Tail.Get())
                ClaimSegment(*tail, true);
            else
                Log::Error("Unable to init pawn tail!", GetGameObject().GetName());
        }
        else
            Log::Error("Unable to init pawn tail!", GetGameObject().GetName());
    }
    PawnTail* tail = Tail.Get();
    if (!tail) return;
    if (CircleCollider2D* c = tail->MyCollider.Get())
    {
        c->SetEnabled(true);
        // The tail is a segment: the listed colliders ignore it, and like every segment it never
        // touches segments, so it needs no pairs with them (nor a place on the list).
        IgnoreByListed(c, true);
    }
    if (bHasSkin)
        if (SpriteRenderer* r = tail->SRenderer.Get())
        {
            r->Image = CurrentSkin.Tail ? *CurrentSkin.Tail : Sprite{};
            r->SetEnabled(CurrentSkin.Tail.has_value());
        }
}

void Pawn::AddBodyParts(int Amount)
{
    for (int i = 0; i < Amount; ++i)
        AddBodyPart();
}

void Pawn::AddBodyPart()
{
    GameObject* go = Pelorin::TheObjectPool::Get(BodyTag, Vec3{}, Quat::Identity(), true);
    if (!go) return;
    PawnBody* part = go->GetComponent<PawnBody>();
    if (!part) return;
    // A segment in use lives at the scene's root, so its world values are its local ones and the
    // per-frame following step never walks the pool's hierarchy; the pool takes it back under its
    // container when it is given back.
    go->GetTransform().SetParent(nullptr, true);
    if (SpriteRenderer* r = part->SRenderer.Get())
    {
        if (bHasSkin)
        {
            r->Image = CurrentSkin.Body ? *CurrentSkin.Body : Sprite{};
            r->SetEnabled(CurrentSkin.Body.has_value());
        }
        r->SortingOrder = -LastPartIndex;
    }
    GameObject* leader = nullptr;
    if (LastPartIndex < 0)
        leader = Head ? &Head->GetGameObject() : &GetGameObject();
    else
        leader = &Body.back()->GetGameObject();
    go->GetTransform().SetPosition(leader->GetTransform().Position());
    part->Parent = leader;
    ClaimSegment(*part, true);
    Body.emplace_back(part);
    ++LastPartIndex;
    if (CircleCollider2D* c = part->MyCollider.Get())
    {
        const bool enable =
            BodyPartColliderEnableDivider > 0 && LastPartIndex % BodyPartColliderEnableDivider == 0;
        c->SetEnabled(enable);
        if (enable) IgnoreByListed(c, true);
    }
    if (PawnTail* tail = Tail.Get())
    {
        tail->Parent = go;
        if (SpriteRenderer* r = tail->SRenderer.Get()) r->SortingOrder = -LastPartIndex - 1;
    }
}

void Pawn::RemoveBodyParts(int Amount)
{
    if (Amount <= 0 || Body.empty()) return;
    const int Count = static_cast<int>(Body.size());
    const int Keep = Count - Amount;
    if (InitialSize < Keep)
    {
        for (int i = Keep; i < Count; ++i)
            if (PawnBody* part = Body[static_cast<std::size_t>(i)].Get()) ReleaseBodyPart(*part);
        Body.resize(static_cast<std::size_t>(Keep));
        LastPartIndex -= Amount;
    }
    else
    {
        for (const Ref<PawnBody>& b : Body)
            if (PawnBody* part = b.Get()) ReleaseBodyPart(*part);
        Body.clear();
        LastPartIndex = -1;
    }
}

void Pawn::ReleaseBodyPart(PawnBody& Part)
{
    // Every segment was made ignored by the listed colliders when the head switched on, enabled
    // collider or not; the pool hands it to another worm next, so the pairs are always cleared.
    if (CircleCollider2D* c = Part.MyCollider.Get()) IgnoreByListed(c, false);
    Part.Parent = nullptr;
    ClaimSegment(Part, false);
    Pelorin::PoolExtensionMethods::PoolDestroy(Ref<GameObject>(&Part.GetGameObject()));
}

void Pawn::UpdateScale()
{
    const WormPointsSO* pts = Points();
    if (!pts) return;
    const float scale = pts->GetScale(CurrentScore);
    if (scale != CurrentScale)
    {
        const Vec3 s{scale, scale, scale};
        if (PawnHead* h = Head.Get()) h->GetTransform().SetLocalScale(s);
        const float offset = scale * BodyPartParentOffsetCoef;
        for (const Ref<PawnBody>& b : Body)
            if (PawnBody* part = b.Get())
            {
                part->GetTransform().SetLocalScale(s);
                part->ParentOffset = offset;
                PushMoved(*part);
            }
        if (PawnTail* tail = Tail.Get())
        {
            tail->GetTransform().SetLocalScale(s);
            PushMoved(*tail);
        }
    }
    if (Move2D* m = Move.Get()) m->RotationSpeed = pts->GetRotationSpeed(CurrentScore);
}

void Pawn::GatherBodyAtHead()
{
    const Vec3 headPos = POS();
    for (std::size_t i = 0; i < Body.size(); ++i)
    {
        PawnBody* part = Body[i].Get();
        if (!part) continue;
        part->GetTransform().SetPosition(headPos);
        if (CircleCollider2D* c = part->MyCollider.Get())
        {
            const bool enable =
                BodyPartColliderEnableDivider > 0 && static_cast<int>(i) % BodyPartColliderEnableDivider == 0;
            c->SetEnabled(enable);
            if (enable) IgnoreByListed(c, true);
        }
        PushMoved(*part);
    }
    if (PawnTail* tail = Tail.Get())
    {
        tail->GetTransform().SetPosition(headPos);
        PushMoved(*tail);
    }
}

void Pawn::SwitchHeadCollider(bool bOn)
{
    PawnHead* head = Head.Get();
    CircleCollider2D* hc = head ? head->MyCollider.Get() : nullptr;
    if (bOn)
    {
        for (const Ref<PawnBody>& b : Body)
            if (PawnBody* part = b.Get()) IgnoreByListed(part->MyCollider.Get(), true);
        if (hc) hc->SetEnabled(true);
    }
    else if (hc)
        hc->SetEnabled(false);
}

void Pawn::SetBodyActive(bool bActive)
{
    for (const Ref<PawnBody>& b : Body)
        if (PawnBody* part = b.Get()) part->GetGameObject().SetActive(bActive);
}

void Pawn::IgnoreByListed(Collider2D* Other, bool bIgnore)
{
    if (!Other) return;
    for (const Ref<Collider2D>& listed : IgnoreSelftBodyColliders)
        if (Collider2D* c = listed.Get(); c && c != Other) Physics2D::IgnoreCollision(c, Other, bIgnore);
}

void Pawn::UpdateIgnoreColliders(Collider2D* Collider, bool bAdd)
{
    if (!Collider) return;
    auto it = std::find_if(IgnoreSelftBodyColliders.begin(), IgnoreSelftBodyColliders.end(),
                           [Collider](const Ref<Collider2D>& r) { return r.Get() == Collider; });
    const bool listed = it != IgnoreSelftBodyColliders.end();
    if (bAdd)
    {
        if (listed)
        {
            Log::Error("Already contains collider: " + Collider->GetGameObject().GetName(),
                       GetGameObject().GetName());
            return;
        }
        IgnoreByListed(Collider, true);
        IgnoreSelftBodyColliders.emplace_back(Collider);
    }
    else
    {
        if (!listed)
        {
            Log::Error("There is no collideer in the list: " + Collider->GetGameObject().GetName(),
                       GetGameObject().GetName());
            return;
        }
        IgnoreSelftBodyColliders.erase(it);
        IgnoreByListed(Collider, false);
    }
}

// ---- frame --------------------------------------------------------------------------------------

void Pawn::ClaimSegment(PawnBody& Part, bool bClaim)
{
    Part.OwnerWorm = bClaim ? this : nullptr;
    // A segment leaving the worm goes back to the world's pushing; the next chain marks the ones
    // this worm pushes.
    if (!bClaim)
        if (CircleCollider2D* c = Part.MyCollider.Get()) c->SetPushedByOwner(false);
    InvalidateFollowChain();
}

void Pawn::PushMoved(PawnBody& Part)
{
    if (CircleCollider2D* c = Part.MyCollider.Get(); c && c->IsPushedByOwner()) c->SyncIfChanged();
}

void Pawn::OnDestroy()
{
    // The segments outlive the worm in their pool.
    for (const Ref<PawnBody>& b : Body)
        if (PawnBody* part = b.Get()) ClaimSegment(*part, false);
    if (PawnTail* tail = Tail.Get()) ClaimSegment(*tail, false);
}

void Pawn::RebuildFollowChain()
{
    Chain.Links.clear();
    const GameObject* previous = nullptr;
    // The segments whose colliders the worm enables are pushed to the physics by the following
    // step, right after they move, instead of by the world's pass over every collider: their memory
    // is at hand then. The others go on being pushed by the world, should anything enable them.
    auto add = [&](PawnBody& part, bool bEnabledByWorm)
    {
        const GameObject* leader = part.Parent.Get();
        CircleCollider2D* c = part.MyCollider.Get();
        if (c) c->SetPushedByOwner(bEnabledByWorm);
        Chain.Links.push_back(
            {&part.GetTransform(), &part, bEnabledByWorm ? c : nullptr, leader && leader == previous});
        previous = &part.GetGameObject();
    };
    for (std::size_t i = 0; i < Body.size(); ++i)
        if (PawnBody* part = Body[i].Get())
            add(*part, BodyPartColliderEnableDivider > 0 &&
                           static_cast<int>(i) % BodyPartColliderEnableDivider == 0);
    if (PawnTail* tail = Tail.Get()) add(*tail, true);
    Chain.BodySize = Body.size();
    Chain.bValid = true;
    UpdateHint = Chain.Links.data();
}

void Pawn::OnUpdate()
{
    if (Body.empty()) return;
    const float LerpCoef = std::pow(Time::DeltaTime() * BodyFollowSpeed, LerpRate);
    const float coef = Mathf::Clamp01(LerpCoef);
    if (!Chain.bValid || Chain.BodySize != Body.size()) RebuildFollowChain();
    // Each segment follows the one before it as that one ends this frame, so the walk goes in body
    // order, carrying the leader's new position along. Segments live apart in memory: the ones
    // further on are fetched early, the first ones before the walk starts. A pushed collider's
    // server record is fetched once the collider itself has arrived, nearer to its turn.
    constexpr std::size_t Far = 24, Near = 12;
    const FollowLink* links = Chain.Links.data();
    const std::size_t n = Chain.Links.size();
    // Always inlined: a call that only prefetches looks pure to the compiler, which drops it.
    auto fetch = [links](std::size_t k) __attribute__((always_inline))
    {
        const FollowLink& l = links[k];
        l.T->PrefetchLocal();
        // The component's following fields, which may straddle two cache lines.
        __builtin_prefetch(&l.Part->ParentOffset, 1);
        __builtin_prefetch(reinterpret_cast<const char*>(&l.Part->AimPos + 1) - 1, 1);
        if (l.Pushed)
        {
            l.Pushed->PrefetchPush();
            l.T->PrefetchForPush();
        }
    };
    auto fetchRecord = [links](std::size_t k) __attribute__((always_inline))
    {
        if (const Collider2D* c = links[k].Pushed) c->PrefetchPushRecord();
    };
    for (std::size_t k = 0; k < std::min(Far, n); ++k)
        fetch(k);
    for (std::size_t k = 0; k < std::min(Near, n); ++k)
        fetchRecord(k);
    Vec3 leaderPos{};
    for (std::size_t i = 0; i < n; ++i)
    {
        if (i + Far < n) fetch(i + Far);
        if (i + Near < n) fetchRecord(i + Near);
        const FollowLink& link = links[i];
        Transform& t = *link.T;
        PawnBody& part = *link.Part;
        const GameObject* leader = link.bLeaderIsPrevious ? nullptr : part.Parent.Get();
        if (leader) leaderPos = leader->GetTransform().Position();
        if (!link.bLeaderIsPrevious && !leader)
            leaderPos = t.Position(); // a segment without a leader stands still
        else if (t.Parent())
        {
            part.UpdateBody(LerpCoef);
            leaderPos = t.Position();
        }
        else
        {
            Quat facing;
            leaderPos = part.Follow(t.LocalPosition(), leaderPos, part.ParentOffset, coef, facing);
            t.SetLocalPosition(leaderPos);
            t.SetLocalRotation(facing);
        }
        // Pushed every frame, moved or not: nothing else pushes it.
        if (link.Pushed) link.Pushed->SyncIfChanged();
    }
}

} // namespace Tarsel
