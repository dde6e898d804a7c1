/*
 * Sorts the shop's skin offers into one list per rarity and answers which offer to preview. Init
 * fills the lists and ends in OpenTab, which moves the highlight and lets the opened tab pick its
 * offer; SwitchWorm then steps through that tab alone. The returned pointers lead into a tab's
 * Skins vector, so they hold only until the tabs are next filled, and a caller that keeps an offer
 * must copy it.
 */
#include "game/ui/wardrobe/UITabs.h"

#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "game/app/Constants.h"

namespace Tarsel
{
using namespace Engine;

const ShopItemData* UITab::Current() const
{
    // An empty tab still has SkinIndex 0, so the range check is what turns it into null.
    if (SkinIndex < 0 || SkinIndex >= static_cast<int>(Skins.size())) return nullptr;
    return &Skins[static_cast<std::size_t>(SkinIndex)];
}

const ShopItemData* UITab::OpenSelected(std::string_view UID)
{
    if (!UID.empty())
        for (std::size_t i = 0; i < Skins.size(); ++i)
            if (Skins[i].UID == UID)
            {
                SkinIndex = static_cast<int>(i);
                break;
            }
    const ShopItemData* s = Current();
    if (OnTabOpened) OnTabOpened(s);
    return s;
}

const ShopItemData* UITab::SwitchWorm(bool bRight)
{
    const int n = static_cast<int>(Skins.size());
    if (n == 0) return nullptr;
    // Adding n keeps the left operand from going negative: with 3 skins, left from 0 gives (0 - 1
    // + 3) % 3 = 2, where -1 % 3 would be -1 in C++.
    SkinIndex = bRight ? (SkinIndex + 1) % n : (SkinIndex - 1 + n) % n;
    return Current();
}

void UITab::SetSelected(bool bSelected)
{
    bSelectedNow = bSelected;
    if (GameObject* inner = InnerImage.Get())
    {
        Transform& t = inner->GetTransform();
        // Ends the previous scaling first, so quick tab changes do not leave two tweens pulling at
        // one transform.
        Tweens::KillTarget(t);
        if (bSelected)
            Tweens::Scale(t, Vec3{1.32f, 1.19f, 1.0f}, 0.3f);
        else
            Tweens::Scale(t, 1.0f, 0.2f).SetEase(Ease::OutBack);
    }
    if (GameObject* outline = SelectedOutline.Get()) outline->SetActive(bSelected);
}

void UITab::OnDestroy()
{
    if (GameObject* inner = InnerImage.Get()) Tweens::KillTarget(inner->GetTransform());
}

const ShopItemData* UITabs::Init(const std::vector<ShopItemData>& ShopItems, std::string_view SetUID)
{
    for (auto& tab : Tabs)
        if (UITab* t = tab.Get())
        {
            t->Skins.clear();
            t->SkinIndex = 0;
        }
    ActiveTabIdx = 0;
    for (const ShopItemData& offer : ShopItems)
    {
        if (offer.ItemWithPrice.Data.Type != Constants::Inv::Skin) continue;
        const int r = static_cast<int>(offer.Rarity);
        // An offer whose rarity has no tab is dropped before it can set ActiveTabIdx, so a match
        // there names an existing tab.
        UITab* tab = r >= 0 && r < TabCount ? Tabs[static_cast<std::size_t>(r)].Get() : nullptr;
        if (!tab) continue;
        tab->Add(offer);
        if (offer.UID == SetUID) ActiveTabIdx = r;
    }
    return OpenTab(ActiveTabIdx, SetUID);
}

const ShopItemData* UITabs::OpenTab(int Idx, std::string_view UID)
{
    UITab* tab = Idx >= 0 && Idx < TabCount ? Tabs[static_cast<std::size_t>(Idx)].Get() : nullptr;
    if (!tab)
    {
        Log::Error("[ERROR] The wardrobe has no tab " + std::to_string(Idx), GetGameObject().GetName());
        return nullptr;
    }
    if (UITab* active = ActiveTab.Get(); active && active != tab) active->SetSelected(false);
    ActiveTabIdx = Idx;
    ActiveTab = Ref<UITab>(tab);
    tab->SetSelected(true);
    if (Image* line = SelectedColoredLine.Get()) line->Tint = Colors[static_cast<std::size_t>(tab->Rarity)];
    return tab->OpenSelected(UID);
}

const ShopItemData* UITabs::SwitchWorm(bool bRight)
{
    UITab* tab = ActiveTab.Get();
    return tab ? tab->SwitchWorm(bRight) : nullptr;
}

} // namespace Tarsel
