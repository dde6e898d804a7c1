/*
 * Keeps a displayed coin amount in step with the inventory and turns gains into icons that fly to
 * it. The counter reads the amount at start and then listens for changes: instant or lower amounts
 * are written at once, while higher ones are left to an effect. Init splits the gain over several
 * icons, Launch gives each a delayed burst and flight, and Land adds its share to the counter.
 * Icons and counter share the counter's Soft value, which each landing reads afresh.
 */
#include "game/ui/lobby/UIResources.h"

#include <algorithm>

#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"
#include "framework/items/Inventory.h"
#include "game/app/Constants.h"
#include "game/ui/UIServices.h"

namespace Tarsel
{
using namespace Engine;

namespace
{
// A missing inventory or an item the user does not own counts as 0, so callers need no null check.
int InventoryAmount(std::string_view Type, std::string_view UID)
{
    Pelorin::Inventory* inv = UIServices::UserInventory();
    const Pelorin::Item* i = inv ? inv->GetUserItem(Type, UID) : nullptr;
    return i ? i->Amount : 0;
}
} // namespace

// ---- counter ------------------------------------------------------------------------------------

void UIResources::Display(int Amount)
{
    Soft = Amount;
    if (Text* t = SoftAmountLabel.Get()) t->SetText(std::to_string(Amount));
}

void UIResources::OnStart()
{
    if (!UIServices::RootExists()) return;
    Pelorin::Inventory* inv = UIServices::UserInventory();
    if (!inv) return;
    inv->EventOnResChange.Add(this, &UIResources::Inv_EventOnResChange);
    // Set only after subscribing, so OnDestroy has nothing to undo after an early return. The copy
    // constructor leaves it out, and a copied counter subscribes for itself.
    bSubscribed = true;
    Display(InventoryAmount(Constants::Inv::ResType, Constants::Inv::Soft));
}

void UIResources::Inv_EventOnResChange(const Pelorin::Item& Current, int, bool bInstant)
{
    if (Current.UID != Constants::Inv::Soft) return;
    // With 100 displayed, a change to 80 is written at once. A change to 150 that is not instant
    // is skipped here, so the landing icons can count it up.
    if (bInstant || Current.Amount < Soft) Display(Current.Amount);
}

void UIResources::OnDestroy()
{
    if (!bSubscribed) return;
    if (Pelorin::Inventory* inv = UIServices::UserInventory())
        inv->EventOnResChange.Remove(this, &UIResources::Inv_EventOnResChange);
    bSubscribed = false;
}

// ---- flying icons -------------------------------------------------------------------------------

void ResVFX::Init(const Pelorin::Item& ItemToFly, Tarsel::UIResources* Counter)
{
    Item = ItemToFly;
    UIResources = Counter;
    // Cleared first so that no target copied from the template is used. Without a target the icons
    // end their flight where the burst left them.
    Destination = nullptr;
    if (Counter)
    {
        if (Image* img = Counter->SoftImage.Get()) Destination = &img->GetGameObject();
        DestText = Counter->SoftAmountLabel;
    }
    const int amount = Item.Amount;
    Delta = amount;
    if (amount < 0) Log::Info("Not correct", GetGameObject().GetName());
    // This must come before the division below, since an amount of 0 would make VFXAmount 0.
    if (amount <= 0)
    {
        // Nothing flies; an effect left standing would stay on screen for good.
        Engine::Destroy(&GetGameObject());
        return;
    }
    VFXAmount = std::min(amount, MaxIcons);
    // For 50 coins, 12 icons carry 4 each, 48 in all, and the last landing supplies the other 2.
    // For 5 coins, 5 icons carry 1 each.
    Delta = amount / VFXAmount;

    GameObject& self = GetGameObject();
    Transform* parent = self.GetTransform().Parent();
    std::vector<GameObject*> icons{&self};
    for (int i = 1; i < VFXAmount; ++i)
    {
        GameObject* copy = Instantiate(self, parent);
        if (!copy) continue;
        if (auto* fx = copy->GetComponent<ResVFX>()) fx->SetEnabled(false); // the copies are plain icons
        copy->GetTransform().SetLocalPosition(self.GetTransform().LocalPosition());
        icons.push_back(copy);
    }
    // Launching waits until the copies are made, because Launch switches its icon off and icon 0
    // is the object they are copied from.
    for (int i = 0; i < static_cast<int>(icons.size()); ++i)
        Launch(*icons[static_cast<std::size_t>(i)], i);
}

void ResVFX::Launch(GameObject& Icon, int Index)
{
    Icon.SetActive(false);
    // The callbacks run later and hold references, not pointers, so they can check whether the
    // icon and the effect still exist.
    Ref<GameObject> icon(&Icon);
    Ref<ResVFX> self(this);
    Invoke(
        "Launch", static_cast<float>(Index) * IconInterval,
        [icon, self, Index]
        {
            GameObject* go = icon.Get();
            ResVFX* fx = self.Get();
            if (!go || !fx) return;
            go->SetActive(true);
            Transform& t = go->GetTransform();
            const Vec3 p = t.LocalPosition();
            const Vec3 burst{p.X + Random::Range(-150.0f, 150.0f), p.Y + Random::Range(-50.0f, 150.0f), 0};
            Tweens::LocalMove(t, burst, BurstSeconds).SetEase(Ease::OutSine);
            // The scale and the move take equally long, so the end of the scale also marks the end
            // of the burst.
            Tweens::Scale(t, 1.5f, BurstSeconds)
                .SetEase(Ease::OutCirc)
                .OnComplete(
                    [icon, self, Index]
                    {
                        GameObject* g = icon.Get();
                        ResVFX* f = self.Get();
                        if (!g || !f) return;
                        Transform& tt = g->GetTransform();
                        const Vec3 from = tt.Position();
                        Vec3 to = from;
                        // The target is read when the flight begins, so a counter that moved
                        // during the burst is still hit.
                        if (GameObject* d = f->Destination.Get()) to = d->GetTransform().Position();
                        to.Z = from.Z;
                        // The midpoint is shifted half a unit left and up to bend the path: from
                        // (0, 0) to (4, 2) it is (1.5, 1.5).
                        const Vec3 mid{(from.X + to.X) * 0.5f - 0.5f, (from.Y + to.Y) * 0.5f + 0.5f, from.Z};
                        const Vec3 path[3] = {from, mid, to};
                        Tweens::Path(tt, path, FlySeconds, PathOptions{.Resolution = 10, .bFlat = true})
                            .SetEase(Ease::Linear);
                        Tweens::Scale(tt, 0.5f, FlySeconds)
                            .OnComplete(
                                [icon, self, Index]
                                {
                                    GameObject* gg = icon.Get();
                                    ResVFX* ff = self.Get();
                                    if (gg && ff) ff->Land(*gg, Index);
                                });
                    });
        });
}

void ResVFX::Land(GameObject& Icon, int Index)
{
    ++LandedCount;
    if (bDoPunchScale)
        if (GameObject* d = Destination.Get())
        {
            Transform& dt = d->GetTransform();
            // Icons start 0.08 s apart and a punch lasts 0.1 s, so punches overlap. Stopping the
            // old one and resetting the scale keeps the counter's icon from drifting in size.
            Tweens::KillTarget(dt);
            dt.SetLocalScale(Vec3::One());
            Tweens::PunchScale(dt, {0.1f, 0.1f, 0.1f}, 0.1f, 10, 1.0f);
        }
    Tarsel::UIResources* counter = UIResources.Get();
    if (DestText && counter) counter->Display(counter->Soft + Delta);
    if (Index == VFXAmount - 1 && counter) counter->Display(InventoryAmount(Item.Type, Item.UID));
    if (&Icon == &GetGameObject())
    {
        // The effect object itself is icon 0. It runs the other icons' timers, so it stays (unseen)
        // until the last icon has landed.
        if (Image* img = Icon.GetComponent<Image>()) img->SetEnabled(false);
        if (LandedCount >= VFXAmount) Engine::Destroy(&Icon);
        return;
    }
    Engine::Destroy(&Icon);
    if (LandedCount >= VFXAmount) Engine::Destroy(&GetGameObject());
}

} // namespace Tarsel
