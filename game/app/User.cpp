/*
 * Keeps the player's profile and inventory, turns the profile into a stored record and back, and
 * updates it after matches and item changes. BeginPlay loads the inventory before the profile,
 * because the saved skin is checked against the owned items. From then on changes are made in
 * memory and written by Save, which leaves the profile record alone until it has been loaded.
 */
#include "game/app/User.h"

#include <climits>

#include "engine/ui/InputField.h"
#include "framework/items/Item.h"
#include "framework/meta/progress/ProgressConfigSO.h"
#include "framework/persistence/Persistence.h"
#include "game/app/Constants.h"
#include "game/app/TarselGame.h"
#include "game/services/analytics/Analytics.h"

namespace Tarsel
{
using namespace Engine;
namespace UIDs = Constants::UserStatsUIDs;

// ---- Stats --------------------------------------------------------------------------------------

int Stats::Get(std::string_view UID) const
{
    if (UID.empty()) return 0;
    const int* v = Data.Find(UID);
    return v ? *v : 0;
}

// Adds Delta, or stores it as the new value when bSet is true, and returns the result. A statistic
// not yet present is inserted with Delta in both modes, so adding 3 to a missing one gives 3.
int Stats::Update(std::string_view UID, int Delta, bool bSet)
{
    if (UID.empty()) return 0;
    if (int* v = Data.Find(UID))
    {
        *v = bSet ? Delta : Pelorin::Detail::SatAdd(*v, Delta);
        return *v;
    }
    return Data.Insert(UID, Delta);
}

void to_json(Pelorin::Json& j, const Stats& s)
{
    Pelorin::Json data = Pelorin::Json::object();
    for (const auto& [uid, value] : s.Data)
        data[uid] = value;
    j = Pelorin::Json::object();
    j["Data"] = std::move(data);
}

void from_json(const Pelorin::Json& j, Stats& s)
{
    Pelorin::JsonRead::RequireObject(j, "StatsData");
    // Cleared first, so a record without "Data" yields empty statistics rather than leftovers.
    s.Data.Clear();
    auto it = j.find("Data");
    if (it == j.end() || it->is_null()) return;
    Pelorin::JsonRead::RequireObject(*it, "StatsData.Data");
    for (auto e = it->begin(); e != it->end(); ++e)
    {
        const int v = Pelorin::JsonRead::IntValue(e.value());
        // A single negative value rejects the whole record instead of being dropped.
        if (v < 0) throw Pelorin::RecordError("Statistic " + e.key() + " is negative");
        s.Data.Insert(e.key(), v);
    }
}

// ---- FUser --------------------------------------------------------------------------------------

FUser FUser::New()
{
    FUser u;
    u.Name = std::string(User::DefaultName);
    for (std::string_view uid :
         {UIDs::Kills, UIDs::TotalPlayTime, UIDs::BestScore, UIDs::BestTime, UIDs::Games})
        u.StatsData.Update(uid, 0, true);
    // The five statistics exist with 0 from the start, so they appear in the first saved record.
    return u;
}

void to_json(Pelorin::Json& j, const FUser& u)
{
    j = Pelorin::Json::object();
    j["Name"] = u.Name;
    j["StatsData"] = u.StatsData;
    j["ActiveSkin"] = u.ActiveSkin;
}

void from_json(const Pelorin::Json& j, FUser& u)
{
    Pelorin::JsonRead::RequireObject(j, "UserData");
    u.Name = Pelorin::JsonRead::String(j, "Name");
    u.StatsData = Stats{};
    if (auto it = j.find("StatsData"); it != j.end() && !it->is_null()) from_json(*it, u.StatsData);
    u.ActiveSkin = Pelorin::JsonRead::String(j, "ActiveSkin");
}

// ---- User ---------------------------------------------------------------------------------------

User::~User() = default;

std::optional<FUser> User::LoadFUser()
{
    return Pelorin::Persistence::GetEncrypted<std::optional<FUser>>(RecordKey, std::nullopt);
}

void User::BeginPlay()
{
    Inv = Pelorin::Inventory::Load();
    // A record without an item list counts as no inventory, which makes the item list available to
    // the calls below.
    if (!Inv || !Inv->AllItems) Inv = Pelorin::Inventory::New();
    Inv->BeginPlay();
    // Validate may add the default skin and save; the profile itself is not loaded yet, so that save
    // writes the inventory only (see Save).
    Inv->Validate();

    std::optional<FUser> loaded = LoadFUser();
    Data = loaded ? std::move(*loaded) : FUser::New();
    // Also covers a skin that is no longer owned, not just a new profile.
    if (Data.ActiveSkin.empty() || !Inv->HasItem(Data.ActiveSkin, 1, Constants::Inv::Skin))
        Data.ActiveSkin = std::string(Constants::Default::DefaultSkin);
    // From here on Save may write the profile; earlier it would have replaced the stored record
    // with an empty one.
    bLoaded = true;
    SubsToItemsFlow(true);
}

void User::Save()
{
    if (bLoaded) Pelorin::Persistence::SaveEncrypted(RecordKey, Data);
    if (Inv) Inv->Save();
    if (RatingProgress) RatingProgress->Save();
}

void User::GameOver_UpdateStats(int Score, int GameTime)
{
    UpdateStat(UIDs::TotalPlayTime, GameTime, false);
    // Records change only on a strictly better result; an equal time or score writes nothing.
    if (GetStat(UIDs::BestTime) < GameTime) UpdateStat(UIDs::BestTime, GameTime, true);
    UpdateStat(UIDs::Games, 1, false);
    if (GetStat(UIDs::BestScore) < Score) UpdateStat(UIDs::BestScore, Score, true);
    // Saved before the analytics call, so the result is stored whatever follows.
    Save();
    if (TarselGame::Exist())
        if (Tarsel::Analytics* a = TarselGame::I().Analytics.Get())
            a->LevelEnd(Score, GameTime, GetStat(UIDs::Games) - 1);
}

bool User::IsValidName(std::string_view Name)
{
    const int n = Utf8::Length(Name);
    // Both limits are inclusive: lengths 3 and 15 pass, 2 and 16 do not.
    return n >= 3 && n <= 15;
}

bool User::SetName(std::string_view NewName)
{
    if (!IsValidName(NewName)) return false;
    Data.Name = std::string(NewName);
    Save();
    return true;
}

void User::SubsToItemsFlow(bool bSubs)
{
    if (!Inv || !Inv->AllItems) return;
    // Any earlier subscription is dropped first, so subscribing twice still gives one call per
    // change.
    if (bSubscribed) Inv->AllItems->EventOnItemChanged.Remove(this, &User::AllItems_EventOnItemChanged);
    bSubscribed = false;
    if (bSubs)
    {
        Inv->AllItems->EventOnItemChanged.Add(this, &User::AllItems_EventOnItemChanged);
        bSubscribed = true;
    }
}

void User::AllItems_EventOnItemChanged(const Pelorin::Item& Current, int Delta, bool)
{
    // Only the rating resource moves the progress track.
    if (Current.Type != Constants::Inv::ResType || Current.UID != Constants::Inv::Rating) return;
    Pelorin::AProgress* track = RatingProgress.get();
    if (!track) return;
    // Reported before the check below, which needs the updated amount. If the last level requires
    // 1000, an amount of 1000 keeps the claims and 1001 resets them.
    track->ReportProgress(Delta);
    // Past the top of the ladder every reward counts as unclaimed again.
    if (track->Config && !track->Config->Levels.empty() &&
        track->Config->Levels.back().Required < track->CurrentAmount)
        track->ClaimedReward = -1;
}

void User::OnDestroy()
{
    // The item list must not call back into a destroyed user.
    SubsToItemsFlow(false);
}

} // namespace Tarsel
