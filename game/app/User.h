// The player's profile: FUser (the saved record: name, lifetime statistics, worn skin), its statistics
// table Stats, and User, the component of the application root that owns the profile and the player's
// inventory at run time.
//
// Saved record "UserData" (enciphered, see Persistence):
//   {"Name":"My
//   Worm","StatsData":{"Data":{"Kills":0,"TotalPlayTime":0,"BestScore":0,"BestTime":0,"Games":0}},
//    "ActiveSkin":"1"}
// Statistics are whole numbers 0..2147483647 (times in whole seconds); a stored record with a negative
// or non-integer statistic is damaged and reads as a new profile (with the error logged).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/Engine.h"
#include "framework/core/Json.h"
#include "framework/items/Inventory.h"
#include "framework/items/OrderedMap.h"
#include "framework/meta/progress/AProgress.h"

namespace Tarsel
{

/// Lifetime statistics: stat UID -> value, in the order the statistics were first stored.
struct Stats
{
    Pelorin::Detail::OrderedMap<int> Data;

    /// The value; 0 for an empty UID or one not stored.
    int Get(std::string_view UID) const;
    /// Empty UID: 0, nothing changes. A stored UID becomes Delta (bSet) or grows by Delta (saturating);
    /// a UID not stored yet is stored as Delta either way. Returns the stored value.
    int Update(std::string_view UID, int Delta, bool bSet);
};

struct FUser
{
    std::string Name;
    Stats StatsData;
    /// The skin the player's worm wears; always one the inventory holds once the profile is loaded.
    std::string ActiveSkin;

    int GetStat(std::string_view UID) const { return StatsData.Get(UID); }
    float UpdateStat(std::string_view UID, int Delta, bool bSet)
    {
        return static_cast<float>(StatsData.Update(UID, Delta, bSet));
    }

    /// A new profile: "My Worm", the five statistics at 0 (Kills, TotalPlayTime, BestScore, BestTime,
    /// Games, in that order), no skin yet.
    static FUser New();
};

void to_json(Pelorin::Json& j, const Stats& s);
/// Throws RecordError unless "Data" is an object of integers 0..INT_MAX (or null: no statistics).
void from_json(const Pelorin::Json& j, Stats& s);
void to_json(Pelorin::Json& j, const FUser& u);
void from_json(const Pelorin::Json& j, FUser& u);

class User : public Engine::ComponentT<User>
{
public:
    static constexpr std::string_view RecordKey = "UserData";
    /// The name of a new profile.
    static constexpr std::string_view DefaultName = "My Worm";

    User() { bReceivesUpdate = false; }
    /// A copy carries no profile: it is loaded by its own BeginPlay.
    User(const User& o) : Engine::ComponentT<User>(o) {}
    ~User() override;

    FUser Data;
    /// The player's inventory; none before BeginPlay.
    std::unique_ptr<Pelorin::Inventory> Inv;
    /// An optional progress track fed by the "RATING" resource; this game sets none, so it stays absent.
    std::unique_ptr<Pelorin::AProgress> RatingProgress;
    /// Multiplier of the player worm's starting length for the next match (lobby length offer); never
    /// saved, back to 1 whenever the lobby is loaded.
    float InitialSizeCoef = 1;

    /// Loads the inventory (the starting one when none is saved), validates it, loads the profile (a
    /// new one when none is saved), makes sure the worn skin is owned, then listens to item changes.
    /// Called once by the application root's start-up.
    void BeginPlay();
    /// The saved profile, or none when it is missing or damaged (the reason is logged).
    static std::optional<FUser> LoadFUser();
    /// Saves the profile record (only once it was loaded: an earlier save would replace the player's
    /// saved profile with an empty one), then the inventory, then the rating track when there is one.
    void Save();
    bool IsLoaded() const { return bLoaded; }

    int GetStat(std::string_view StatUID) const { return Data.GetStat(StatUID); }
    float UpdateStat(std::string_view StatUID, int Delta, bool bSet)
    {
        return Data.UpdateStat(StatUID, Delta, bSet);
    }

    /// End of a match: play time added, best time and best score raised when beaten (strictly),
    /// one more game, saved, and the level end reported to analytics with the games played before.
    void GameOver_UpdateStats(int Score, int GameTime);
    /// Accepts a new display name (see IsValidName) and saves it at once; false (nothing changes) when
    /// the name is refused.
    bool SetName(std::string_view NewName);
    /// 3..15 characters (code points of the UTF-8 text, so a Cyrillic name counts its letters).
    static bool IsValidName(std::string_view Name);

    /// Listens (true) or stops listening (false) to the inventory's item changes.
    void SubsToItemsFlow(bool bSubs);

    void OnDestroy() override;

private:
    void AllItems_EventOnItemChanged(const Pelorin::Item& Current, int Delta, bool bInstant);
    bool bLoaded = false;
    bool bSubscribed = false;
};

} // namespace Tarsel
