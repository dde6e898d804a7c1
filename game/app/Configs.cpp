/*
 * Fills the holder's settings from six JSON assets and serves them through static getters. Loading
 * goes file by file: read the text, parse it, hand it to that file's reader, then gather the
 * problems under the file's address. A failed file does not stop the ones after it. Getters return
 * pointers into the holder, so callers must not keep them beyond the holder's life or across
 * another load.
 */
#include "game/app/Configs.h"

#include "engine/assets/Assets.h"
#include "engine/core/Random.h"
#include "game/app/Constants.h"

namespace Tarsel
{
using namespace Engine;

namespace
{
/// Loads and parses one asset; a missing or unreadable one is a problem.
bool LoadAsset(const char* address, Pelorin::Json& out, std::vector<std::string>& problems)
{
    std::string text;
    if (!Assets::LoadText(address, text))
    {
        problems.push_back(std::string(address) + " could not be read");
        return false;
    }
    std::string why;
    // Parse reports failure through an empty result and a reason in why, which goes into the
    // problem line.
    auto parsed = Pelorin::JsonRead::Parse(text, &why);
    if (!parsed)
    {
        problems.push_back(std::string(address) + " is not valid JSON: " + why);
        return false;
    }
    out = std::move(*parsed);
    return true;
}
} // namespace

void Configs::LoadFromContent()
{
    std::vector<std::string> problems;
    // Each file's problems are named with its address.
    auto load = [&](const char* address, auto read)
    {
        Pelorin::Json j;
        if (!LoadAsset(address, j, problems)) return;
        // The reader fills a separate list, so that the address can be put before each of its
        // messages.
        std::vector<std::string> p;
        read(j, p);
        for (auto& s : p)
            problems.push_back(std::string(address) + ": " + s);
    };
    load("Config/GeneralConfig.json",
         [&](const Pelorin::Json& j, auto& p) { FromJson(j, GeneralConfig, p); });
    load("Config/PlaygroundConfig.json",
         [&](const Pelorin::Json& j, auto& p) { FromJson(j, PlayConfig, p); });
    load("Config/EffectsConfig.json", [&](const Pelorin::Json& j, auto& p) { FromJson(j, AllEffects, &p); });
    load("Config/ShopConfig.json", [&](const Pelorin::Json& j, auto& p) { FromJson(j, ShopSettings, p); });
    // These readers may throw as well as report. Catching here turns the exception into one more
    // problem of the same file and lets the remaining files load.
    auto readMeta = [&](const Pelorin::Json& j, auto& asset, std::vector<std::string>& p)
    {
        try
        {
            Pelorin::FromJson(j, asset, p);
        }
        catch (const std::exception& e)
        {
            p.push_back(e.what());
        }
    };
    load("Config/LootBoxConfig.json",
         [&](const Pelorin::Json& j, auto& p) { readMeta(j, LootBoxSettings, p); });
    load("Config/HotDealsGacha.json",
         [&](const Pelorin::Json& j, auto& p) { readMeta(j, HotDealsSettings, p); });
    for (const std::string& p : problems)
        Log::Error("[ERROR] Configuration: " + p, GetName());
    // Problems are appended, so those of an earlier load stay in the list.
    LoadProblems.insert(LoadProblems.end(), problems.begin(), problems.end());
    // The skin list is copied from the shop settings, so it is emptied here and rebuilt from the
    // new ones on the next request.
    AllSkins.clear();
}

float Configs::GetSizeCoeff()
{
    return Exist() ? I().GeneralConfig.SizeCoeff : 1.0f;
}

const Pelorin::Item* Configs::GetPowerUpPrice()
{
    return Exist() ? &I().GeneralConfig.PowerupPrice : nullptr;
}

const Task* Configs::GetRandomTask()
{
    if (!Exist()) return nullptr;
    const auto& tasks = I().GeneralConfig.AllTasks;
    // An empty list has no valid index, so it must be caught before the draw. With 3 tasks the
    // call is Range(0, 3), and the index must come out as 0, 1 or 2.
    if (tasks.empty()) return nullptr;
    return &tasks[static_cast<std::size_t>(Random::Range(0, static_cast<int>(tasks.size())))];
}

const Pelorin::LootBoxConfigSO* Configs::GetLootBoxSettings()
{
    return Exist() ? &I().LootBoxSettings : nullptr;
}

const std::vector<Pelorin::BoxData>* Configs::GetHotDealsSettings()
{
    return Exist() ? &I().HotDealsSettings.Boxes : nullptr;
}

const std::vector<Task>* Configs::GetTasks()
{
    return Exist() ? &I().GeneralConfig.AllTasks : nullptr;
}

const std::vector<Pelorin::ItemWithPrice>* Configs::GetAllSkins()
{
    if (!Exist()) return nullptr;
    Configs& c = I();
    // Built on first use by copying the matching shop items. Later calls reuse the list, which
    // keeps pointers to its elements valid until the next load. A shop without skins gives an
    // empty list, not null, and is scanned again on each call.
    if (c.AllSkins.empty())
        for (const ShopItemData& d : c.ShopSettings.ShopItems)
            if (d.ItemWithPrice.Data.Type == Constants::Inv::Skin) c.AllSkins.push_back(d.ItemWithPrice);
    return &c.AllSkins;
}

const Pelorin::ItemWithPrice* Configs::GetRandomSkin()
{
    const auto* skins = GetAllSkins();
    // Covers both cases: no holder, and a holder whose shop has no skins.
    if (!skins || skins->empty()) return nullptr;
    return &(*skins)[static_cast<std::size_t>(Random::Range(0, static_cast<int>(skins->size())))];
}

const std::vector<ShopItemData>* Configs::GetShopData()
{
    return Exist() ? &I().ShopSettings.ShopItems : nullptr;
}

} // namespace Tarsel
