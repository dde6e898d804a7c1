/*
 * Loads a language's texts into a table, answers SID lookups from it and pushes a new language out
 * to the labels. Start-up and language change are separate routines sharing LoadLanguageData,
 * BuildTable and LanguageOf. An empty LanguageCode in the loaded record is their sign of failure.
 * The static instance is published only at the end of start-up, so the static GetText echoes SIDs
 * until then.
 */
#include "framework/locale/Locale.h"

#include <vector>

#include "engine/core/Log.h"
#include "engine/device/Device.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "framework/core/TimerFormat.h"
#include "framework/locale/LocaleText.h"
#include "framework/persistence/Persistence.h"
#include "framework/persistence/SaveLoadData.h"
#include "framework/ui/UIManager.h"

namespace Pelorin
{
namespace
{
std::string_view Trim(std::string_view s)
{
    constexpr std::string_view Space = " \t\n\r\f\v";
    const auto b = s.find_first_not_of(Space);
    if (b == std::string_view::npos) return {};
    const auto e = s.find_last_not_of(Space);
    // For " SID_BUY " b is 1 and e is 7, so 7 characters are kept.
    return s.substr(b, e - b + 1);
}
} // namespace

Engine::GameObject* Locale::MainCanvasObject()
{
    // Without a UIManager instance the canvas is searched for instead.
    Engine::Canvas* c = UIManager::Exist() ? UIManager::I().MainCanvas() : UIManager::FindMainCanvas();
    return c ? &c->GetGameObject() : nullptr;
}

std::string Locale::GetText(std::string_view SID)
{
    if (Locale* l = I()) return l->Get(SID);
    return std::string(SID);
}

std::string Locale::Get(std::string_view SID) const
{
    if (SID.empty()) return {};
    const std::string_view key = Trim(SID);
    auto it = CurrentLocaleDictionary.find(key);
    return it == CurrentLocaleDictionary.end() ? std::string(key) : it->second;
}

void Locale::Init() { StartRoutine(StartUpRoutine()); }

void Locale::ChangeLanguage(Constants::Lang NewLanguage) { StartRoutine(ChangeRoutine(NewLanguage)); }

void Locale::SetTimePostfixes()
{
    // If the table lacks this SID, Get returns the SID itself, which then becomes the single
    // piece.
    const std::string format = Get("SID_TIME_FORMAT");
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true)
    {
        const std::size_t comma = format.find(',', start);
        // "d,h,m" gives three pieces; a trailing comma adds an empty last one, and spaces are
        // kept.
        pieces.push_back(format.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    TimerFormat::SetTimePostfixes(pieces);
}

Engine::Routine Locale::LoadLanguageData(Constants::Lang Lang, LocaleData& Result)
{
    // Result belongs to the calling routine, which must stay suspended on this one until it is
    // done.
    co_await Engine::Wait::NextFrame();
    const std::string code = Constants::LangCode(Lang);
    if (auto data = SaveLoadData::LoadObjectFromJSONRes<LocaleData>("Locale_" + code))
    {
        // Result is written only on success, so after a failure the caller's LanguageCode is still
        // empty.
        Result.Data = std::move(data->Data);
        Result.LanguageCode = std::move(data->LanguageCode);
    }
    else
    {
        Engine::Log::Error("[ERROR] Can't load Language Data with Lang = " + code, "Locale");
    }
}

void Locale::BuildTable(const LocaleData& Data)
{
    if (Data.Data.empty()) return;
    CurrentLocaleDictionary.clear();
    // emplace ignores a repeated SID, which is why the first entry wins.
    for (const LocaleEntry& e : Data.Data)
        if (!e.SID.empty()) CurrentLocaleDictionary.emplace(e.SID, e.LString);
}

Constants::Lang Locale::LanguageOf(const LocaleData& Data, Constants::Lang requested)
{
    Constants::Lang lang = requested;
    if (!Constants::TryParseLang(Data.LanguageCode, lang))
    {
        Engine::Log::Warning("Language file names an unknown language; keeping the requested one", "Locale");
        return requested;
    }
    return lang;
}

Engine::Routine Locale::StartUpRoutine()
{
    // On first start the choice is saved at once, before its file is known to load.
    if (!Persistence::IsHasSavedLang())
        Persistence::SetLang(Engine::Device::SystemLanguage() == "ru" ? Constants::Lang::ru : Constants::Lang::en);
    Language = Persistence::GetLang();

    LocaleData data;
    co_await LoadLanguageData(Language, data);
    if (data.LanguageCode.empty() && Language != Constants::Lang::en)
    {
        Engine::Log::Error("Can't load locale " + Constants::LangCode(Language) + ". Try to load English", "Locale");
        co_await LoadLanguageData(Constants::Lang::en, data);
        // The fallback is not saved, so the next start tries the saved language again.
        if (!data.LanguageCode.empty()) Language = Constants::Lang::en;
    }

    bool success = false;
    if (!data.LanguageCode.empty())
    {
        BuildTable(data);
        Language = LanguageOf(data, Language);
        success = true;
    }

    // Set even when nothing loaded, in which case lookups return their SIDs. It precedes the event
    // so that listeners can already use I().
    Instance = this;
    SetTimePostfixes();
    OnInitDone.Raise(success);
}

Engine::Routine Locale::ChangeRoutine(Constants::Lang NewLanguage)
{
    LocaleData data;
    co_await LoadLanguageData(NewLanguage, data);
    // Leaves before anything is touched: table, saved language and labels stay as they were, and
    // no event is raised.
    if (data.LanguageCode.empty()) co_return;

    // The table must be replaced before the labels and time postfixes, which read from it; the
    // event comes last, when all of them are up to date.
    BuildTable(data);
    Language = LanguageOf(data, NewLanguage);
    Persistence::SetLang(Language);
    UpdateLabels();
    SetTimePostfixes();
    OnLanguageChangedEvent.Raise();
}

void Locale::UpdateLabels()
{
    // MainCanvas is a replaceable function and may be empty.
    Engine::GameObject* canvas = MainCanvas ? MainCanvas() : nullptr;
    if (!canvas) return;
    std::vector<LocaleText*> labels;
    canvas->GetComponentsInChildren<LocaleText>(labels, true);
    for (LocaleText* t : labels) t->UpdateText(*this);
}

} // namespace Pelorin
