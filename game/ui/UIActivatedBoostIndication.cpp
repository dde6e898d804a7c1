/*
 * Follows one effect from BeginPlay to EndPlay. A kept icon is used at once; otherwise it comes
 * from a routine on LoadRunner or, when that is missing or inactive, from a direct load. All these
 * paths end in ShowLoaded, which drops results that are out of date and otherwise activates the
 * object. From then on OnUpdate looks the effect up afresh and calls EndPlay when it is gone or
 * its time is up.
 */
#include "game/ui/UIActivatedBoostIndication.h"

#include "engine/assets/Assets.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "game/app/Configs.h"
#include "game/pickups/Effects.h"
#include "game/worm/Pawn.h"

namespace Tarsel
{
using namespace Engine;

// Only the references are copied: a copy starts free, with no effect and an empty icon list.
UIActivatedBoostIndication::UIActivatedBoostIndication(const UIActivatedBoostIndication& o)
    : ComponentT<UIActivatedBoostIndication>(o), LoaderImage(o.LoaderImage), BoostImage(o.BoostImage),
      LoadRunner(o.LoadRunner)
{
}

void UIActivatedBoostIndication::LoadTableIcons()
{
    // Every icon the effect table can ask for, loaded now rather than when a boost starts in play.
    if (!Configs::Exist()) return;
    for (const FEffect& record : Configs::I().AllEffects.Data)
    {
        if (record.ImplUID.empty() || KnownIcon(record.ImplUID)) continue;
        const std::string address = std::string(IconFolder) + record.ImplUID + ".png";
        if (!Assets::Exists(address)) continue;
        if (const std::optional<Sprite> icon = Assets::LoadSprite(address))
            Icons.emplace_back(record.ImplUID, *icon);
    }
}

EffectBase* UIActivatedBoostIndication::LiveEffect() const
{
    if (!MyEffect) return nullptr;
    const Pawn* owner = EffectOwner.Get();
    const EffectsController* effects = owner ? owner->Effects.Get() : nullptr;
    if (!effects) return nullptr;
    // The stored pointer is only compared until it matches an entry, since the effect may already
    // be destroyed. The UID test rejects a different effect that was later created at the same
    // address.
    for (const auto& e : effects->AllEffects)
        if (e.get() == MyEffect && e->Data.UID == EffectUID) return MyEffect;
    return nullptr;
}

void UIActivatedBoostIndication::BeginPlay(EffectBase* MyEffectToSet)
{
    if (GetGameObject().ActiveInHierarchy() && Enabled())
    {
        Log::Error("Activated Boost element is already active!", GetGameObject().GetName());
        return;
    }
    if (!MyEffectToSet) return;
    MyEffect = MyEffectToSet;
    EffectOwner = MyEffectToSet->Owner;
    EffectUID = MyEffectToSet->Data.UID;
    bActive = true;
    // Numbers each load: if this one gets 3 and EndPlay or another BeginPlay raises the count to
    // 4, ShowLoaded ignores the result of load 3.
    const int generation = ++LoadGeneration;
    if (const Sprite* known = KnownIcon(MyEffectToSet->Data.ImplUID))
    {
        ShowLoaded(generation, known);
        return;
    }
    const std::string address = std::string(IconFolder) + MyEffectToSet->Data.ImplUID + ".png";
    Component* runner = LoadRunner.Get();
    if (runner && runner->GetGameObject().ActiveInHierarchy())
    {
        runner->StartRoutine(LoadIcon(address, generation));
        return;
    }
    const std::optional<Sprite> icon = Assets::LoadSprite(address);
    ShowLoaded(generation, icon ? &*icon : nullptr);
}

Routine UIActivatedBoostIndication::LoadIcon(std::string Address, int Generation)
{
    // Runs on the container, so it holds a handle to this indicator rather than `this`.
    Ref<UIActivatedBoostIndication> self(this);
    AssetHandle<Sprite> handle = Assets::LoadSpriteAsync(Address);
    co_await handle;
    if (UIActivatedBoostIndication* ind = self.Get())
        ind->ShowLoaded(Generation, handle->Succeeded() ? &handle->Result : nullptr);
}

const Sprite* UIActivatedBoostIndication::KnownIcon(const std::string& ImplUID) const
{
    for (const auto& [impl, icon] : Icons)
        if (impl == ImplUID) return &icon;
    return nullptr;
}

void UIActivatedBoostIndication::ShowLoaded(int Generation, const Sprite* Icon)
{
    // A later BeginPlay or EndPlay supersedes this load; a failed load leaves the slot occupied.
    if (Generation != LoadGeneration || !bActive || !Icon) return;
    // The effect can end while its icon is loading; the slot is then freed without being shown.
    if (!LiveEffect())
    {
        EndPlay();
        return;
    }
    if (Image* img = BoostImage.Get()) img->Source = *Icon;
    // Icon may point into Icons itself. Adding only unknown icons avoids duplicates and keeps the
    // vector from growing while Icon refers to one of its elements.
    if (MyEffect && !KnownIcon(MyEffect->Data.ImplUID)) Icons.emplace_back(MyEffect->Data.ImplUID, *Icon);
    if (Image* fill = LoaderImage.Get()) fill->FillAmount = 1.0f;
    GetGameObject().SetActive(true);
    Transform& t = GetTransform();
    t.SetLocalScale(Vec3::One());
    Tweens::PunchScale(t, {0.25f, 0.25f, 0}, 0.35f, 4, 0.8f);
}

void UIActivatedBoostIndication::OnUpdate()
{
    EffectBase* e = LiveEffect();
    if (!e || e->DurationLeft <= 0)
    {
        EndPlay();
        return;
    }
    // With 3 of 10 seconds left the fill is 0.3; an overall duration of 0 gives an empty ring
    // instead of a division by zero.
    if (Image* fill = LoaderImage.Get())
        fill->FillAmount = e->OverallDuration > 0 ? e->DurationLeft / e->OverallDuration : 0.0f;
}

void UIActivatedBoostIndication::EndPlay()
{
    ++LoadGeneration;
    MyEffect = nullptr;
    EffectOwner = nullptr;
    EffectUID.clear();
    bActive = false;
    GetGameObject().SetActive(false);
}

void UIActivatedBoostIndication::OnDisable()
{
    // A punch cut short can leave the scale changed; ShowLoaded resets it to one before the next.
    Tweens::KillTarget(GetTransform());
}

} // namespace Tarsel
