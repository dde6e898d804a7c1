/*
 * Prepares the localized reminder texts and adds loot-box reminders to the comeback ones of the
 * base manager. Init has to come first: it fixes the streak day, collects the texts and hands them
 * to Initialize. On backgrounding the base schedules its own reminders, then the box slots become
 * a list of ChestNotification values, and each of these is scheduled under the number GetIntID
 * gives its UID. On foregrounding that same number range is cancelled before the base does its
 * part.
 */
#include "game/services/notifications/TarselNotifications.h"

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "framework/core/Constants.h"
#include "framework/locale/Locale.h"
#include "framework/meta/lootbox/LootBoxController.h"
#include "game/services/notifications/TextCase.h"

namespace Tarsel
{
using Engine::DateTime;
using Engine::TimeSpan;
using Pelorin::Locale;

namespace
{
// Replaces "{0}", "{1}" and so on with the argument of that index; a placeholder with no argument
// stays in the text.
std::string FormatText(std::string s, const std::vector<std::string>& args)
{
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        const std::string key = "{" + std::to_string(i) + "}";
        // The search resumes behind the inserted text, so an argument that itself contains "{0}"
        // cannot make this loop run forever.
        for (std::size_t at = s.find(key); at != std::string::npos; at = s.find(key, at + args[i].size()))
            s.replace(at, key.size(), args[i]);
    }
    return s;
}

std::string LanguageCode()
{
    return Locale::I() ? Pelorin::Constants::LangCode(Locale::I()->CurrentLanguage()) : std::string("en");
}

std::vector<std::string> SplitVariants(const std::string& s)
{
    std::vector<std::string> out;
    std::size_t from = 0;
    // The step moves `from` behind the bar before searching again, so after the loop it marks the
    // last piece: "a|b" pushes "a" here and "b" below.
    for (std::size_t bar = s.find('|'); bar != std::string::npos; bar = s.find('|', from = bar + 1))
        out.push_back(s.substr(from, bar - from));
    out.push_back(s.substr(from));
    // "a||b" gives two variants, and an empty text gives an empty list, which the caller has to
    // handle.
    std::erase_if(out, [](const std::string& v) { return v.empty(); });
    return out;
}
} // namespace

void TarselNotifications::Init()
{
    // The title names this day and the next one, so a Day of 0 or 1 reads as 2 and 3.
    if (Day < 2) Day = 2;
    const std::string first =
        FormatText(Locale::GetText("SID_NOTIF_DAY1_T"), {std::to_string(Day), std::to_string(Day + 1)});
    Engine::Prefs::SetInt(DayKey, Day);
    std::vector<std::string> texts{first};
    // The order matters: with the first title this makes ten texts, read as five title and body
    // pairs.
    for (const char* sid :
         {"SID_NOTIF_DAY1_D", "SID_NOTIF_DAY2_T", "SID_NOTIF_DAY2_D", "SID_NOTIF_DAY3_T", "SID_NOTIF_DAY3_D",
          "SID_NOTIF_DAY7_T", "SID_NOTIF_DAY7_D", "SID_NOTIF_8HOURS_T", "SID_NOTIF_8HOURS_D"})
        texts.push_back(Locale::GetText(sid));
    Initialize(Channel, std::move(texts));
}

void TarselNotifications::OnForegrounding()
{
    // The range covers each number GetIntID can return; the check avoids a logged error per number
    // before Initialize.
    if (Initialized())
        for (int id = 6; id <= 12; ++id)
            CancelNotification(id);
    GameNotificationsManager::OnForegrounding();
}

void TarselNotifications::OnBackgrounding()
{
    GameNotificationsManager::OnBackgrounding();
    const Pelorin::LootBoxController* boxes = LootBoxes ? LootBoxes() : nullptr;
    // Without a controller the comeback reminders scheduled above still stand.
    if (!boxes) return;
    for (const ChestNotification& c : GetChestsForNotifications(boxes))
        CreateAndSchedule(GetIntID(c.UID), c.Title, c.Body, c.DT);
}

int TarselNotifications::GetIntID(std::string_view UID)
{
    if (UID == "SUPPLY_1") return 6;
    if (UID == "CommonBox") return 7;
    if (UID == "SUPPLY_SHOP") return 8;
    return 12;
}

std::vector<ChestNotification>
TarselNotifications::GetChestsForNotifications(const Pelorin::LootBoxController* controller) const
{
    std::vector<ChestNotification> list;
    if (!controller || !Initialized()) return list;
    const DateTime now = Engine::Clock::UtcNow();
    bool anyReady = false;
    for (const auto& slot : controller->PlayerBoxes.Slots)
    {
        if (Pelorin::IsEmpty(slot) || slot->UID == "SUPPLY_SHOP") continue;
        const Pelorin::FLootBox& b = *slot;
        if (b.State == Pelorin::FLootBox::EState::READY_TO_OPEN)
        {
            anyReady = true;
            continue;
        }
        if (b.State != Pelorin::FLootBox::EState::OPENING) continue;
        // MaxAmount counts seconds from TimeLabel: 3600 makes the box due one hour after it. The
        // cast widens the product before it can overflow an int.
        const DateTime due = b.TimeLabel + TimeSpan::FromTicks((long long)b.OpenConditions.MaxAmount *
                                                               TimeSpan::TicksPerSecond);
        // Compared in UTC; the conversion to local time happens only for the delivery time.
        if (b.TimeLabel.Ticks == 0 || due <= now)
        {
            anyReady = true; // its timer has run out while nobody looked: it is ready, not due in the past
            continue;
        }
        ChestNotification c;
        c.UID = b.UID;
        c.DT = UtcToLocalWall(due);
        c.Title = FormatText(Locale::GetText("SID_NOTIF_CHEST_T"),
                             {ToUpperCase(Locale::GetText("SID_" + b.UID), LanguageCode())});
        const auto variants = SplitVariants(Locale::GetText("SID_NOTIF_CHEST_D"));
        // The check keeps an empty variant list from being indexed.
        c.Body = variants.empty() ? std::string()
                                  : variants[std::size_t(Engine::Random::Range(0, int(variants.size())))];
        list.push_back(std::move(c));
    }
    // However many boxes are ready, one entry is added; its empty UID makes GetIntID return 12.
    if (anyReady)
        list.push_back({"", UtcToLocalWall(now + TimeSpan::FromTicks(TimeSpan::TicksPerHour)),
                        Locale::GetText("SID_NOTIF_CHEST_ANY_T"), Locale::GetText("SID_NOTIF_CHEST_ANY_D")});
    return list;
}

void TarselNotifications::Test()
{
    OnBackgrounding();
    Engine::Log::Info("Day = " + std::to_string(Day), GetName());
}

} // namespace Tarsel
