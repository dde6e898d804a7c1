// Locale: the texts of the current language, looked up by SID. Started once by the application root
// (Init), it loads the saved language (on first start the device's: Russian for a Russian device,
// else English), falls back to English when that file is missing, and can switch language at run time.
//
// States: not started (I() null; GetText returns its argument unchanged), loading, ready (I() set).
// A language change keeps it ready; lookups use the old table until the new one is complete.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "framework/core/Constants.h"
#include "framework/items/OrderedMap.h"
#include "framework/locale/LocaleData.h"

namespace Engine
{
class GameObject;
}

namespace Pelorin
{

class Locale : public Engine::ComponentT<Locale>
{
public:
    /// The object under which language changes update every LocaleText (inactive ones included):
    /// the panel framework's main canvas unless replaced. Without one no label is updated.
    static Engine::GameObject* MainCanvasObject();
    static inline std::function<Engine::GameObject*()> MainCanvas = &Locale::MainCanvasObject;

    /// The ready instance; null before start-up has finished.
    static Locale* I() { return Instance.Get(); }
    static Locale* Get() { return I(); }
    /// The text of `SID` in the current language once ready; before that `SID` unchanged.
    static std::string GetText(std::string_view SID);

    /// The text of the trimmed SID, or the trimmed SID itself when the table lacks it; an empty SID
    /// is returned unchanged.
    std::string Get(std::string_view SID) const;
    /// Starts the start-up routine and returns at once; OnInitDone reports the outcome.
    void Init();
    /// Starts the change routine and returns at once. A language whose file cannot be loaded changes
    /// nothing.
    void ChangeLanguage(Constants::Lang NewLanguage);
    /// Gives TimerFormat the comma-separated pieces of "SID_TIME_FORMAT".
    void SetTimePostfixes();
    Constants::Lang CurrentLanguage() const { return Language; }

    /// The table of the current language.
    std::unordered_map<std::string, std::string, Detail::TextHash, std::equal_to<>> CurrentLocaleDictionary;
    /// Raised once when start-up finishes: true when a table was loaded.
    Engine::Event<bool> OnInitDone;
    /// Raised after a successful language change.
    Engine::Event<> OnLanguageChangedEvent;

    Locale() = default;
    Locale(const Locale& o) : Engine::ComponentT<Locale>(o) {}

private:
    Engine::Routine StartUpRoutine();
    Engine::Routine ChangeRoutine(Constants::Lang NewLanguage);
    /// Waits one frame, then loads "Locale_" + code into Result (LanguageCode stays empty on failure).
    static Engine::Routine LoadLanguageData(Constants::Lang Lang, LocaleData& Result);
    /// Replaces the table with the record's entries (first entry of a SID wins); keeps the old table
    /// for a record without entries.
    void BuildTable(const LocaleData& Data);
    /// The language named by the record's code; `requested` when the code names none (logged).
    static Constants::Lang LanguageOf(const LocaleData& Data, Constants::Lang requested);
    void UpdateLabels();

    static inline Engine::Ref<Locale> Instance;
    Constants::Lang Language = Constants::Lang::en;
};

} // namespace Pelorin
