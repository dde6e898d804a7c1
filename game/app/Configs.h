// Configs: the configuration holder. One instance survives scene changes; it is made from the
// template "Configs", which reads the JSON assets of content/Config/. Every static getter answers
// with a safe value when no holder exists and never makes one.
#pragma once

#include <string>
#include <vector>

#include "framework/core/Manager.h"
#include "framework/items/Item.h"
#include "framework/meta/gacha/Gacha.h"
#include "framework/meta/lootbox/LootBox.h"
#include "game/app/ConfigAssets.h"
#include "game/match/PlaygroundConfigSO.h"
#include "game/pickups/Effects.h"

namespace Tarsel
{

class Configs : public Pelorin::AManager<Configs>
{
public:
    GeneralConfigSO GeneralConfig;
    PlaygroundConfigSO PlayConfig;
    EffectsConfigSO AllEffects;
    ShopConfigSO ShopSettings;
    /// The loot-box slot layout, catalogue and gacha ("Config/LootBoxConfig.json").
    Pelorin::LootBoxConfigSO LootBoxSettings;
    /// The lobby's hot-deal boxes ("Config/HotDealsGacha.json"; the power-up offer draws "PricedPowerUps").
    Pelorin::GachaConfigSO HotDealsSettings;
    /// One line per problem met while reading the assets (empty when all were read cleanly), each
    /// naming its file. A match does not start while there is any.
    std::vector<std::string> LoadProblems;

    /// Reads "Config/GeneralConfig.json", "Config/PlaygroundConfig.json", "Config/EffectsConfig.json"
    /// "Config/ShopConfig.json", "Config/LootBoxConfig.json" and "Config/HotDealsGacha.json". Each problem is
    /// logged as an error and kept in LoadProblems.
    void LoadFromContent();

    /// GeneralConfig.SizeCoeff, or 1.
    static float GetSizeCoeff();
    /// GeneralConfig.PowerupPrice, or null.
    static const Pelorin::Item* GetPowerUpPrice();
    /// A uniformly random task, or null (no holder or no tasks).
    static const Task* GetRandomTask();
    static const std::vector<Task>* GetTasks();
    /// The shop's items of type "Skin", in shop order; built once per holder. Null without a holder.
    static const std::vector<Pelorin::ItemWithPrice>* GetAllSkins();
    /// A uniformly random skin item, or null.
    static const Pelorin::ItemWithPrice* GetRandomSkin();
    static const std::vector<ShopItemData>* GetShopData();
    /// The loot-box configuration, or null without a holder.
    static const Pelorin::LootBoxConfigSO* GetLootBoxSettings();
    /// The boxes of HotDealsSettings, or null without a holder.
    static const std::vector<Pelorin::BoxData>* GetHotDealsSettings();

protected:
    bool DontDOnLoad() const override { return true; }

private:
    std::vector<Pelorin::ItemWithPrice> AllSkins;
};

} // namespace Tarsel
