/*
 * Turns a parsed asset into boxes of weighted rewards and draws random items from them. FromJson
 * fills a GachaConfigSO with plain weights and indexes it; Gacha::Init then copies each BoxData
 * into a GachaBox, where the weights become running totals. A draw picks a number below the last
 * total and takes the first entry whose total exceeds it. The built boxes hold copies, so later
 * edits to the configuration reach them only through another Init. Drawing changes no member,
 * which is why the opening methods are const.
 */
#include "framework/meta/gacha/Gacha.h"

#include <algorithm>
#include <climits>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "framework/core/ExtensionMethods.h"

namespace Pelorin
{

namespace
{
constexpr std::string_view LogContext = "Gacha";

/// A uniform amount from lo to hi inclusive, without overflowing at the ends of the int range.
int DrawAmount(int lo, int hi)
{
    // An empty or reversed range gives lo, so a template with Amount 5 and MaxAmount 0 yields 5.
    if (hi <= lo) return lo;
    // Widened before subtracting, since hi - lo can exceed int when lo is negative. For 2..5 the
    // span is 4, and adding 0..3 to lo covers both ends.
    const long long span = (long long)hi - lo + 1;
    if (span <= INT_MAX) return int(lo + Engine::Random::Range(0, int(span)));
    // A range wider than int: draw 64 bits and reduce (bias is negligible at this width).
    return int(lo + (long long)(Engine::Random::Next() % (unsigned long long)span));
}
} // namespace

// ---- asset ----

void GachaConfigSO::OnLoaded()
{
    // Cleared before the empty check, so a reload with no boxes leaves no stale entries from the
    // previous list.
    Table.clear();
    if (Boxes.empty())
    {
        Engine::Log::Error("GACHA boxes config is empty!", LogContext);
        return;
    }
    for (std::size_t i = 0; i < Boxes.size(); ++i)
        Table.emplace(Boxes[i].BoxUID, i);
}

const BoxData* GachaConfigSO::Get(std::string_view BoxUID) const
{
    // The table stores positions rather than pointers, so Boxes may reallocate. The bounds check
    // covers a list that has shrunk since OnLoaded; after other edits to Boxes, OnLoaded must run
    // again.
    auto it = Table.find(BoxUID);
    return it == Table.end() || it->second >= Boxes.size() ? nullptr : &Boxes[it->second];
}

void FromJson(const Json& j, GachaConfigSO& out, std::vector<std::string>& allProblems)
{
    JsonRead::RequireObject(j, "GachaConfigSO");
    // Collected locally and appended at the end, so a RecordError thrown halfway leaves the
    // caller's list untouched. The output is not protected in the same way: its boxes are cleared
    // at once and refilled one by one.
    std::vector<std::string> problems;
    out.Boxes.clear();
    auto boxes = j.find("Boxes");
    if (boxes != j.end() && !boxes->is_null())
    {
        if (!boxes->is_array()) throw RecordError("Boxes is not a list");
        for (const Json& b : *boxes)
        {
            JsonRead::RequireObject(b, "BoxData");
            BoxData box;
            box.BoxUID = JsonRead::String(b, "BoxUID");
            if (box.BoxUID.empty()) problems.push_back("a gacha box has no BoxUID");
            if (auto list = b.find("RewardsList"); list != b.end() && !list->is_null())
            {
                if (!list->is_array()) throw RecordError("RewardsList of " + box.BoxUID + " is not a list");
                for (const Json& e : *list)
                {
                    JsonRead::RequireObject(e, "GachaItem");
                    GachaItem g;
                    if (auto it = e.find("Item"); it != e.end()) g.Item = it->get<Item>();
                    g.Weight = JsonRead::Int(e, "Weight");
                    // Built after the item is read, because the reward's UID is part of the text
                    // that locates a problem.
                    const std::string where = "gacha box " + box.BoxUID + ", reward " + g.Item.UID;
                    if (g.Weight < 0)
                    {
                        problems.push_back(where + ": negative weight " + std::to_string(g.Weight) +
                                           " counts as 0");
                        g.Weight = 0;
                    }
                    else if (g.Weight > GachaConfigSO::MaxWeight)
                    {
                        problems.push_back(where + ": weight " + std::to_string(g.Weight) + " is above " +
                                           std::to_string(GachaConfigSO::MaxWeight));
                        g.Weight = GachaConfigSO::MaxWeight;
                    }
                    // Only reported: the range is left as configured, and DrawAmount settles it
                    // when the item is drawn.
                    if (g.Item.MaxAmount < g.Item.Amount)
                        problems.push_back(where + ": MaxAmount is below Amount (gives Amount)");
                    box.RewardsList.push_back(std::move(g));
                }
            }
            out.Boxes.push_back(std::move(box));
        }
    }
    allProblems.insert(allProblems.end(), problems.begin(), problems.end());
    out.OnLoaded();
}

void to_json(Json& j, const GachaItem& g)
{
    j = Json::object();
    j["Item"] = g.Item;
    j["Weight"] = g.Weight;
}

void to_json(Json& j, const BoxData& b)
{
    j = Json::object();
    j["BoxUID"] = b.BoxUID;
    j["RewardsList"] = b.RewardsList;
}

// ---- box ----

void GachaBox::InitBoxWithData(const BoxData& Data)
{
    UID = Data.BoxUID;
    InnerRewardList.clear();
    InnerRewardList.reserve(Data.RewardsList.size());
    // Accumulated in 64 bits so that the sum can pass INT_MAX before it is cut back. Weights 10, 0
    // and 30 become totals 10, 10 and 40.
    long long t = 0;
    for (const GachaItem& e : Data.RewardsList)
    {
        // Negative weights never take chances from their neighbours; the total stays inside int.
        t = std::min<long long>(INT_MAX, t + std::max(0, e.Weight));
        InnerRewardList.emplace_back(e.Item, int(t));
    }
    TotalWeight = int(t);
}

std::optional<Item> GachaBox::GenerateReward() const
{
    if (InnerRewardList.empty())
    {
        Engine::Log::Error("Rewards are null!", LogContext);
        return std::nullopt;
    }
    // The upper bound is exclusive. With totals 10, 10 and 40, r runs over 0..39: 0..9 picks the
    // first entry and 10..39 the third, while the second is unreachable because its total equals
    // its neighbour's. The strict comparison below is what keeps zero weights out.
    const int r = Engine::Random::Range(0, TotalWeight);
    for (const GachaItem& e : InnerRewardList)
        if (e.Weight > r)
            return Item(e.Item.Type, e.Item.UID, DrawAmount(e.Item.Amount, e.Item.MaxAmount), 0);
    // Reached when the total is 0, since no running total can then exceed r.
    Engine::Log::Error("Couldn't generate reward by weight!", LogContext);
    const int i = Engine::Random::Range(0, int(InnerRewardList.size()));
    return InnerRewardList[std::size_t(i)].Item; // a copy: the template itself is never handed out
}

std::vector<Item> GachaBox::OpenBox(int Amount) const
{
    std::vector<Item> result;
    if (Amount <= 0) return result;
    // The reservation is capped so that a huge Amount does not claim memory up front; beyond 1024
    // items the vector simply grows.
    result.reserve(std::size_t(std::min(Amount, 1024)));
    for (int i = 0; i < Amount; ++i)
        if (auto r = GenerateReward()) result.push_back(std::move(*r));
    return result;
}

std::optional<std::vector<Item>> GachaBox::GetPossibleRewards() const
{
    if (InnerRewardList.empty()) return std::nullopt;
    std::vector<Item> result;
    for (const GachaItem& e : InnerRewardList)
    {
        // A linear search keeps the order of first appearance. Entries of the same item with
        // ranges 1..5 and 3..10 merge into one of 1..10.
        auto same = std::find_if(result.begin(), result.end(),
                                 [&](const Item& r) { return ExtensionMethods::TypeUIDEqual(r, e.Item); });
        if (same == result.end())
        {
            result.push_back(e.Item);
            continue;
        }
        same->Amount = std::min(same->Amount, e.Item.Amount);
        same->MaxAmount = std::max(same->MaxAmount, e.Item.MaxAmount);
    }
    return result;
}

// ---- gacha ----

void Gacha::Init(const std::vector<BoxData>* AllBoxDatas)
{
    // Cleared before the null check, so a null list leaves a gacha with no boxes rather than the
    // old ones.
    GachaBoxes.clear();
    if (!AllBoxDatas) return;
    GachaBoxes.reserve(AllBoxDatas->size());
    for (const BoxData& d : *AllBoxDatas)
        GachaBoxes.emplace_back().InitBoxWithData(d);
}

const GachaBox* Gacha::Find(std::string_view BoxUID) const
{
    // The comparison is exact, letter case included. The returned pointer aims into GachaBoxes and
    // lasts only until that vector changes.
    for (const GachaBox& b : GachaBoxes)
        if (b.UID == BoxUID) return &b;
    return nullptr;
}

std::optional<std::vector<Item>> Gacha::OpenBox(std::string_view BoxUID, int Amount) const
{
    const GachaBox* b = Find(BoxUID);
    if (!b)
    {
        Engine::Log::Error("[ERROR] No gacha box " + std::string(BoxUID) + " to open!", LogContext);
        return std::nullopt;
    }
    // From here the result holds a value even when nothing was drawn: an empty list means no draws
    // or no entries, while none means that the box does not exist.
    return b->OpenBox(Amount);
}

std::optional<std::vector<Item>> Gacha::GetPossibleReward(std::string_view BoxUID) const
{
    const GachaBox* b = Find(BoxUID);
    // Unlike OpenBox, an unknown box is not logged here, and the caller cannot tell it from a box
    // without entries.
    if (!b) return std::nullopt;
    return b->GetPossibleRewards();
}

} // namespace Pelorin
