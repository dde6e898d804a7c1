/*
 * Keeps its own copy of one inventory item and shows it as a button. A tap first removes one unit
 * from the user's inventory, then applies the effect to the player's worm and takes over the item
 * the inventory hands back. Init and UpdateItem replace the copy from outside; all three then call
 * CheckAmount to refresh the count.
 */
#include "game/ui/UIBoostView.h"

#include "engine/assets/Assets.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "framework/items/Inventory.h"
#include "game/app/Constants.h"
#include "game/ui/UIPlayground.h"
#include "game/ui/UIServices.h"
#include "game/worm/Pawn.h"

namespace Tarsel
{
using namespace Engine;

void UIBoostView::OnCreate()
{
    if (!MainButton) MainButton = GetComponent<Button>();
    if (Button* b = MainButton.Get()) b->EventOnClick.Add(this, &UIBoostView::OnBoostClick);
}

void UIBoostView::OnDestroy()
{
    if (Button* b = MainButton.Get()) b->EventOnClick.Remove(this, &UIBoostView::OnBoostClick);
    Tweens::KillTarget(GetTransform());
}

void UIBoostView::Init(const Pelorin::Item& Item)
{
    Boost = Item;
    if (UIServices::LobbyExists())
        if (Button* b = MainButton.Get()) b->SetInteractable(false);
    const std::string impl = Constants::GetBoostImplUID(Boost.UID);
    // Without an implementation UID, or when the icon fails to load, the image keeps what it
    // showed before.
    if (!impl.empty())
        if (Image* img = MainImage.Get())
            if (auto sprite = Assets::LoadSprite(std::string(IconFolder) + impl + ".png"))
                img->Source = *sprite;
    CheckAmount();
}

void UIBoostView::CheckAmount()
{
    if (Text* t = AmountLabel.Get()) t->SetText(std::to_string(Boost.Amount));
    if (Boost.Amount <= 0)
        if (Button* b = MainButton.Get()) b->SetInteractable(false);
}

void UIBoostView::OnBoostClick()
{
    if (Boost.Amount <= 0 || !UIServices::RootExists()) return;
    Pawn* worm = UIPlayground::PlayerWorm();
    // A boost spent on a dead worm would be lost: its effects are cleared until the revive.
    if (!worm || !worm->bAlive) return;
    Pelorin::Inventory* inv = UIServices::UserInventory();
    if (!inv || !inv->AllItems) return;
    Pelorin::Item remained;
    // The removal decides: if it fails, no effect is given and the count stays.
    if (!inv->AllItems->Remove(Boost.Type, Boost.UID, 1, remained, true, false)) return;
    worm->ApplyEffect(Boost.UID);
    // Replaced only after ApplyEffect has been given Boost.UID, so the effect does not depend on
    // what remained holds.
    Boost = remained;
    CheckAmount();
    Transform& t = GetTransform();
    // Quick taps can overlap, so each punch starts from scale one.
    Tweens::KillTarget(t);
    t.SetLocalScale(Vec3::One());
    Tweens::PunchScale(t, {0.18f, 0.18f, 0}, 0.3f, 4, 0.6f);
}

void UIBoostView::UpdateItem(const Pelorin::Item& NewItem)
{
    Boost = NewItem;
    CheckAmount();
}

} // namespace Tarsel
