// The wardrobe's rarity tabs. UITab holds the skins of one rarity and remembers the one last shown;
// UITabs fills the four tabs from the shop's offers, selects one and tints the line under them.
// Both answer with the offer to preview, or null for an empty tab. They work without the application
// root: everything they show comes from the offers handed to Init.
#pragma once

#include <array>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/Engine.h"
#include "game/app/ConfigAssets.h"

namespace Engine
{
class Image;
}

namespace Tarsel
{

class UITab : public Engine::ComponentT<UITab>
{
public:
    UITab() { bReceivesUpdate = false; }
    /// A copy keeps the scene settings; its skins start empty.
    UITab(const UITab& o)
        : ComponentT<UITab>(o), Rarity(o.Rarity), SelectedOutline(o.SelectedOutline), InnerImage(o.InnerImage)
    {
    }

    ShopItemData::RARITY Rarity = ShopItemData::RARITY::BASIC;
    /// Shown exactly while the tab is selected.
    Engine::Ref<Engine::GameObject> SelectedOutline;
    /// Grows while the tab is selected.
    Engine::Ref<Engine::GameObject> InnerImage;
    /// Kept for screens that want to hear of a tab being opened; nothing in the wardrobe sets it.
    std::function<void(const ShopItemData*)> OnTabOpened;
    /// The skin shown when this tab was last open (0 at first).
    int SkinIndex = 0;
    /// This tab's skins in shop order (copies of the offers).
    std::vector<ShopItemData> Skins;

    void Add(const ShopItemData& Offer) { Skins.push_back(Offer); }
    /// Moves to the first skin with `UID` when there is one (an empty UID keeps the remembered skin);
    /// the skin there, or null for an empty tab.
    const ShopItemData* OpenSelected(std::string_view UID);
    /// The next (right) or previous skin, wrapping at both ends; null for an empty tab.
    const ShopItemData* SwitchWorm(bool bRight);
    /// Selected: the inner image grows to (1.32, 1.19) in 0.3 s; deselected: back to 1 in 0.2 s with an
    /// overshoot. The outline is shown exactly when selected.
    void SetSelected(bool bSelected);
    bool IsSelected() const { return bSelectedNow; }

    void OnDestroy() override;

private:
    const ShopItemData* Current() const;
    bool bSelectedNow = false;
};

class UITabs : public Engine::ComponentT<UITabs>
{
public:
    static constexpr int TabCount = 4;

    UITabs() { bReceivesUpdate = false; }
    UITabs(const UITabs& o)
        : ComponentT<UITabs>(o), UpCoeff(o.UpCoeff), SelectedColoredLine(o.SelectedColoredLine),
          Colors(o.Colors), Tabs(o.Tabs)
    {
    }

    /// Kept as scene data; the tabs do not use it.
    float UpCoeff = 0;
    /// The line under the tabs, tinted with the open tab's rarity colour.
    Engine::Ref<Engine::Image> SelectedColoredLine;
    /// One colour per rarity.
    std::array<Engine::Color, TabCount> Colors{};
    /// One tab per rarity, indexed by the rarity value.
    std::array<Engine::Ref<UITab>, TabCount> Tabs;
    int ActiveTabIdx = 0;
    Engine::Ref<UITab> ActiveTab;

    /// Puts every "Skin" offer into the tab of its rarity (the tabs are emptied first) and opens the
    /// tab holding `SetUID` on it (tab 0 when no offer has that UID). Returns the skin shown.
    const ShopItemData* Init(const std::vector<ShopItemData>& ShopItems, std::string_view SetUID);
    /// Selects tab `Idx` and returns its skin (the one with `UID`, else the one last shown there);
    /// null for an empty tab, and null with an error for an index without a tab.
    const ShopItemData* OpenTab(int Idx, std::string_view UID);
    /// The open tab's next or previous skin; null without one.
    const ShopItemData* SwitchWorm(bool bRight);
};

} // namespace Tarsel
