// The arena's templates: the configuration holder, the controllers, the worm and the pooled pieces.
#include "game/scenes/GameTemplates.h"

#include "engine/assets/Assets.h"
#include "engine/components/Collider2D.h"
#include "engine/components/Rendering.h"
#include "framework/pool/PoolObject.h"
#include "game/app/Configs.h"
#include "game/control/AIController.h"
#include "game/control/PlayerController.h"
#include "game/pickups/Effects.h"
#include "game/pickups/MatchAudio.h"
#include "game/pickups/PickupTemplates.h"
#include "game/scenes/GameScenes.h"
#include "game/worm/Follower.h"
#include "game/worm/Move2D.h"
#include "game/worm/Pawn.h"
#include "game/worm/PawnBody.h"
#include "game/worm/PawnHead.h"
#include "game/worm/PickupCatcher.h"
#include "game/worm/WormPlayerIndications.h"

namespace Tarsel
{
using namespace Engine;

namespace
{
// The position is local, so the scale of the objects above applies: under the head's 0.5 the
// arrow's offset of 1.9 comes to 0.95.
GameObject* Child(GameObject& parent, std::string_view name, Vec3 localPos = {})
{
    GameObject* g = GameObject::Create(name, &parent.GetTransform());
    g->GetTransform().SetLocalPosition(localPos);
    return g;
}

// Leaves the choice of image to the caller.
SpriteRenderer* AddSprite(GameObject& g, int layer, int order, Vec2 size)
{
    auto* r = g.AddComponent<SpriteRenderer>();
    r->SortingLayer = layer;
    r->SortingOrder = order;
    r->Size = size;
    return r;
}

// The template is a root with the pawn and its effects, and a head subtree with everything else;
// body and tail are separate pooled templates. Components are linked by pointer as they are made,
// which fixes the order: a collider, renderer or motion has to exist before it is assigned to the
// component that refers to it.
void BuildWorm(GameObject& root)
{
    auto* pawn = root.AddComponent<Pawn>();
    root.AddComponent<EffectsController>();

    GameObject* head = Child(root, "Head");
    head->SetLayer("WormHead");
    // At scale 0.5 the 1.1 sprite is drawn 0.55 wide, slightly wider than a body segment, which is
    // 1.0 at the same scale.
    head->GetTransform().SetLocalScale({0.5f, 0.5f, 0.5f});
    auto* headSprite = AddSprite(*head, SortingLayers::Worms, 2, {1.1f, 1.1f});
    auto* headCollider = head->AddComponent<CircleCollider2D>();
    headCollider->SetRadius(0.42f);
    auto* ph = head->AddComponent<PawnHead>();
    ph->MyCollider = headCollider;
    ph->SRenderer = headSprite;
    MatchAudio::AddWormSounds(*head);
    auto* move = head->AddComponent<Move2D>();

    // A second circle on the head, under the same scale but with a radius of 1.6 against 0.42, so
    // it meets a pickup well before the head itself does. It needs the WormHead layer because that
    // is the layer allowed to touch pickups.
    GameObject* catcherGo = Child(*head, "PickupCatcher");
    catcherGo->SetLayer("WormHead");
    auto* catcherCollider = catcherGo->AddComponent<CircleCollider2D>();
    catcherCollider->SetRadius(1.6f);
    catcherGo->AddComponent<PickupCatcher>();

    GameObject* ind = Child(*head, "Indications");
    auto* indications = ind->AddComponent<WormPlayerIndications>();
    GameObject* arrow = Child(*ind, "Arrow", {0, 1.9f, 0});
    auto* arrowText = arrow->AddComponent<TextMesh>();
    arrowText->Text = "\xE2\x96\xB2"; // a small triangle pointing where the player steers
    arrowText->Style.Size = 0.9f;
    arrowText->Style.Tint = Color{1, 1, 1, 0.75f};
    arrowText->SortingLayer = SortingLayers::Effects;
    arrow->SetActive(false);
    GameObject* popups = Child(*ind, "DeltaScore", {0, 0.4f, 0});
    auto* delta = popups->AddComponent<PlayerDeltaScoreEffect>();
    indications->MoveArrow = arrow;
    indications->Move = move;
    indications->PDeltaScore = delta;

    // Both circles of the head are listed; a further collider on the head has to be added here to
    // be treated the same way.
    pawn->IgnoreSelftBodyColliders = {Ref<Collider2D>(headCollider), Ref<Collider2D>(catcherCollider)};
}

// Body and tail differ only in component type and drawing order. Part has to offer MyCollider and
// SRenderer.
template <typename Part> void BuildSegment(GameObject& root, int order)
{
    root.SetLayer("WormBody");
    root.AddComponent<Pelorin::PoolObject>();
    root.GetTransform().SetLocalScale({0.5f, 0.5f, 0.5f});
    auto* sprite = AddSprite(root, SortingLayers::Worms, order, {1.0f, 1.0f});
    auto* collider = root.AddComponent<CircleCollider2D>();
    collider->SetRadius(0.42f);
    auto* part = root.AddComponent<Part>();
    part->MyCollider = collider;
    part->SRenderer = sprite;
}

void BuildInvulnerabilityVFX(GameObject& root)
{
    root.AddComponent<Pelorin::PoolObject>();
    root.AddComponent<Follower>();
    auto* r = AddSprite(root, SortingLayers::Effects, 0, {2.6f, 2.6f});
    // The glow borrows a food sprite; the pale blue tint and additive blending make it brighten
    // what lies beneath.
    if (auto s = Assets::LoadSprite("Pickups[Food_3]")) r->Image = *s;
    r->Tint = Color{0.55f, 0.85f, 1.0f, 0.45f};
    r->Blend = BlendMode::Additive;
}

void BuildDeltaScoreVisual(GameObject& root)
{
    auto* po = root.AddComponent<Pelorin::PoolObject>();
    po->Lifetime = 1.6f;
    // The label sits on a child, so its scale can be animated without touching the pooled root.
    GameObject* tween = Child(root, "Tween");
    auto* label = tween->AddComponent<TextMesh>();
    label->Style.Bold = true;
    label->Style.OutlineWidth = 4.0f;
    label->Style.Align = TextAlign::Center;
    label->Style.VAlign = TextVAlign::Middle;
    label->SortingLayer = SortingLayers::Popups;
    auto* visual = root.AddComponent<DeltaScoreVisual>();
    visual->Label = label;
    visual->TweenTransform = tween;
    // A short overshoot for gains, a smooth shrink for losses.
    visual->DmgScaleCurve.Keys = {{0, 0, 0, 3.2f}, {0.7f, 1.12f, 0, 0}, {1, 1, -0.4f, 0}};
    visual->ScaleCurve.Keys = {{0, 0, 0, 0}, {1, 1, 2, 0}};
}

} // namespace

void RegisterGameTemplates()
{
    // The content is read whenever a Configs object is built, not at registration.
    Templates::Register("Configs", [](GameObject& root) {
        auto* c = root.AddComponent<Configs>();
        c->LoadFromContent();
    });
    Templates::Register("BP_PlayerController", [](GameObject& root) { root.AddComponent<PlayerController>(); });
    Templates::Register("BP_AIController", AIController::BuildTemplate);
    Templates::Register("BP_Worm", BuildWorm);
    // With the head at order 2, the body at 0 and the tail at -1, the head is drawn over the body
    // and the tail lies lowest.
    Templates::Register("BP_WormBody", [](GameObject& root) { BuildSegment<PawnBody>(root, 0); });
    Templates::Register("BP_PawnTail", [](GameObject& root) { BuildSegment<PawnTail>(root, -1); });
    Templates::Register("VFX_INVULNERABILITY", BuildInvulnerabilityVFX);
    Templates::Register("DeltaScoreVisual", BuildDeltaScoreVisual);
    PickupTemplates::Register();
}

} // namespace Tarsel
