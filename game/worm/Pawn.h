// Pawn: the worm actor. Owns the score, the body (pooled segments and a tail), the growth that the
// score drives, and the life cycle BeginPlay -> (EndPlay -> Revive)*. Driven by one PawnController.
//
// Object layout (the "BP_Worm" template): the root carries Pawn and EffectsController; the child
// "Head" carries PawnHead, its trigger, its sprite and Move2D; below the head sit the PickupCatcher
// and the WormPlayerIndications. Body segments and the tail are pooled objects outside the worm.
//
// Score rule (UpdateScore): a zero change does nothing; the score never drops below 0; every change
// raises EventOnScoreChange(Who, Prev, Current, DeltaScore) with the requested delta; the body grows
// at once to GetLength(score) but only shrinks at EndPlay; scale and turning speed follow the curves.
//
// Body invariant: Body holds LastPartIndex + 1 segments (LastPartIndex is -1 without a body). A worm
// of length L has L + 1 segments plus the tail. Segment i draws at sorting order 1 - i; only segments
// whose index is a multiple of BodyPartColliderEnableDivider have an enabled collider.
#pragma once

#include <string_view>
#include <vector>

#include "engine/Engine.h"
#include "engine/components/Collider2D.h"
#include "game/worm/PawnSkin.h"

namespace Tarsel
{

class Move2D;
class PawnBody;
class PawnTail;
class PawnHead;
class PickupCatcher;
class PickupItem;
class WormPlayerIndications;
class EffectsController;
class PawnController;
struct WormPointsSO;

class Pawn : public Engine::ComponentT<Pawn>
{
    // What the following step reads first sits first, next to the flags the update pass reads
    // (the chain's links are the component's update hint).

    /// A segment as the following step walks it: its transform and component, looked up once
    /// instead of through handles every frame.
    struct FollowLink
    {
        Engine::Transform* T = nullptr;
        PawnBody* Part = nullptr;
        /// The segment's collider when the worm enables it and pushes it to the physics itself,
        /// right after moving it.
        Engine::Collider2D* Pushed = nullptr;
        /// The segment's leader is the link before it (else it is looked up through Parent).
        bool bLeaderIsPrevious = false;
    };
    /// The body in order, then the tail. Valid until the body, the tail or a leader changes or one
    /// of them is destroyed; a copied worm starts without one.
    struct FollowChain
    {
        std::vector<FollowLink> Links;
        /// Body.size() when the chain was built.
        std::size_t BodySize = 0;
        bool bValid = false;
        FollowChain() = default;
        FollowChain(const FollowChain&) {}
        FollowChain& operator=(const FollowChain&)
        {
            Links.clear();
            bValid = false;
            return *this;
        }
    };
    FollowChain Chain;

public:
    Pawn() = default;
    Pawn(const Pawn&) = default;

    /// Index 0 next to the head.
    std::vector<Engine::Ref<PawnBody>> Body;
    float BodyFollowSpeed = 5;
    float LerpRate = 0.5f;

    /// (Who, Prev, Current, DeltaScore): raised on every score change.
    Engine::Event<Pawn*, int, int, int> EventOnScoreChange;
    /// Raised when the head touches a border or a worm body, while the worm is still alive.
    Engine::Event<Pawn*> EventOnWormDead;

    float BodyPartParentOffsetCoef = 0.25f;
    int BodyPartColliderEnableDivider = 5;
    Engine::Ref<Move2D> Move;
    /// The worm's number in the match; 0 is the player's worm.
    int ID = 0;
    bool bAlive = false;
    /// The worm's own colliders that must never touch its own body (template: at least the head's).
    std::vector<Engine::Ref<Engine::Collider2D>> IgnoreSelftBodyColliders;
    Engine::Ref<EffectsController> Effects;
    Engine::Ref<PawnController> Controller;
    Engine::Ref<PawnHead> Head;
    Engine::Ref<PawnTail> Tail;
    Engine::Ref<PickupCatcher> PCatcher;
    Engine::Ref<WormPlayerIndications> PIndications;
    PawnSkin CurrentSkin;
    bool bHasSkin = false;
    int InitialSize = 0;
    int LastPartIndex = -1;
    int CurrentScore = 0;
    /// The scale compared against in the scale pass; nothing changes it after creation.
    float CurrentScale = 0.5f;
    int BordersLayerIndex = -1;
    int WormBodyLayerIndex = -1;
    /// What the head touched when the worm last raised its death: a wall or a body segment (reports).
    Engine::Ref<Engine::GameObject> LastFatalContact;

    // Read-only values.
    Engine::Vec3 POS() const;
    void SetPOS(Engine::Vec3 p);
    Engine::Transform* TRANS() const;
    PickupCatcher* PickCatcher() const;
    int Score() const { return CurrentScore; }

    /// First start by its controller: initial size, indications, effects, an empty body, Revive.
    void BeginPlay(PawnController* ControllerToSet);
    /// Brings a dead worm back at its current head position (error when it is alive).
    void Revive();
    /// Switches the worm off, keeping LeaveScores as its score (no score event).
    void EndPlay(int LeaveScores);
    /// The score rule.
    void UpdateScore(int DeltaScore);
    /// Looks the effect record up in the configuration and hands its implementation to Effects.
    void ApplyEffect(std::string_view EffectUID);
    /// Adds (bAdd) or removes a collider of the ignore list; misuse is logged.
    void UpdateIgnoreColliders(Engine::Collider2D* Collider, bool bAdd);
    void SetSkin(const PawnSkin& NewSkin);
    /// The head's position, then each body segment's (the tail is not included).
    std::vector<Engine::Vec2> GenerateFootprint() const;
    /// The same points written into `Out` (emptied first), which keeps its memory for the next call.
    void GenerateFootprint(std::vector<Engine::Vec2>& Out) const;

    /// Number of body segments (for reports and tests).
    int BodyCount() const { return static_cast<int>(Body.size()); }
    /// Makes the next following step look its segments up again (a segment of this worm is gone).
    void InvalidateFollowChain() { Chain.bValid = false; }

    void OnCreate() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    void RebuildFollowChain();
    /// Lets the segment know it belongs to this worm (or to none).
    void ClaimSegment(PawnBody& Part, bool bClaim);
    /// Pushes a segment's collider that this worm pushes itself, after the segment moved outside
    /// the following step.
    static void PushMoved(PawnBody& Part);

    const WormPointsSO* Points() const;
    void EnsureTail();
    void AddBodyParts(int Amount);
    void AddBodyPart();
    void RemoveBodyParts(int Amount);
    void ReleaseBodyPart(PawnBody& Part);
    void UpdateScale();
    void GatherBodyAtHead();
    void SwitchHeadCollider(bool bOn);
    void SetBodyActive(bool bActive);
    void IgnoreByListed(Engine::Collider2D* Other, bool bIgnore);
    void Subscribe(bool bOn);

    void PCatcher_EventOnItemCatch(PickupItem* Item);
    void Head_EventOnHeadContact(Engine::Collider2D* Other);
};

} // namespace Tarsel
