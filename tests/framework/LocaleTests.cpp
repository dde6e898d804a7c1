/*
 * Runs the locale component against language files written to a temporary folder, then checks the
 * shipped files themselves. Loading takes a few frames: Init or a language change starts it, the
 * world is stepped, and an event reports the outcome. Texts then reach labels when these are
 * activated, or through a language change that walks the main canvas. Resource root, canvas
 * finder, label access, time postfixes and the language variable are global to the process, so the
 * fixture replaces them before each test and puts them back afterwards.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "FrameworkTestSupport.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "framework/core/TimerFormat.h"
#include "framework/locale/Locale.h"
#include "framework/locale/LocaleText.h"
#include "framework/persistence/SaveLoadData.h"

namespace P = Pelorin;
namespace fs = std::filesystem;
using Engine::GameObject;
using P::Constants::Lang;

namespace
{
/// Stands in for the UI layer's text label.
class FakeLabel : public Engine::ComponentT<FakeLabel>
{
public:
    // Holds the SID before localisation and the shown text after it.
    std::string Text;
};

// InitResults keeps each start-up outcome, and Changes counts language-change events. The locale
// object exists after SetUp but is not started, so a test can write its files and preferences
// first.
class Locale : public PelorinTest::WorldTest
{
protected:
    fs::path Dir;
    P::Locale* Loc = nullptr;
    std::vector<bool> InitResults;
    int Changes = 0;

    void SetUp() override
    {
        WorldTest::SetUp();
        // Process id and test name together give each test its own folder, so no language file
        // leaks from one into another.
        Dir = fs::temp_directory_path() / ("pelorin-locale-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(Dir);
        P::SaveLoadData::SetResourceRoot(Dir.string());
        ::setenv("TARSEL_LANG", "en", 1);
        P::TimerFormat::SetTimePostfixes({"d", "h", "m", "s"});
        // Three functions that find, read and write a label. The casts rely on the first one
        // returning nothing but FakeLabel.
        P::LocaleText::Labels = {
            [](GameObject& g) -> Engine::Component* { return g.GetComponent<FakeLabel>(); },
            [](const Engine::Component& c) { return static_cast<const FakeLabel&>(c).Text; },
            [](Engine::Component& c, const std::string& t) { static_cast<FakeLabel&>(c).Text = t; }};
        Loc = GameObject::Create("Locale")->AddComponent<P::Locale>();
        // Subscribed before any Init call, so no outcome can be missed.
        Loc->OnInitDone.Add(Engine::EventToken::Make(), [this](bool ok) { InitResults.push_back(ok); });
        Loc->OnLanguageChangedEvent.Add(Engine::EventToken::Make(), [this] { ++Changes; });
    }
    void TearDown() override
    {
        WorldTest::TearDown(); // the Locale object goes first, so its static instance reads none
        // These settings outlive the test; left alone, later tests would read from the deleted
        // folder or look for FakeLabel components.
        P::SaveLoadData::SetResourceRoot(TARSEL_CONTENT_DIR);
        P::Locale::MainCanvas = &P::Locale::MainCanvasObject;
        P::LocaleText::Labels = P::LocaleText::TextLabels();
        P::TimerFormat::SetTimePostfixes({"d", "h", "m", "s"});
        ::unsetenv("TARSEL_LANG");
        std::error_code ec;
        fs::remove_all(Dir, ec);
    }
    void Write(const std::string& name, const std::string& text) const
    {
        std::ofstream(Dir / name, std::ios::binary) << text;
    }
    // Entries are a list and not a map so that tests can write repeated or empty SIDs. `fileCode`
    // lets the code inside the file differ from the one in its name.
    void WriteLang(const std::string& code, const std::vector<std::pair<std::string, std::string>>& entries,
                   const std::string& fileCode = "") const
    {
        P::Json data = P::Json::array();
        for (auto& [sid, text] : entries) data.push_back({{"SID", sid}, {"LString", text}});
        Write("Locale_" + code + ".json",
              P::Json{{"LanguageCode", fileCode.empty() ? code : fileCode}, {"Data", data}}.dump());
    }
    // Steps up to five frames and stops at the first result. Exactly one is expected, so a test
    // that starts twice must clear InitResults in between.
    void StartAndWait()
    {
        Loc->Init();
        for (int i = 0; i < 5 && InitResults.empty(); ++i) Step();
        ASSERT_EQ(InitResults.size(), 1u);
    }
    // Waits a fixed three frames instead of for an event, because a failed change raises none.
    void ChangeAndWait(Lang lang)
    {
        Loc->ChangeLanguage(lang);
        Step(3);
    }
};
} // namespace

// English is stored as 0 and Russian as 1. A device set to `de`, which has no file here, gets
// English, and that choice is saved.
TEST_F(Locale, FirstStartTakesTheDeviceLanguage)
{
    struct Case
    {
        const char* Device;
        int Saved;
        const char* Text;
    } cases[] = {{"ru", 1, "Купить"}, {"en", 0, "Buy"}, {"de", 0, "Buy"}};
    WriteLang("en", {{"SID_BUY", "Buy"}});
    WriteLang("ru", {{"SID_BUY", "Купить"}});
    for (const auto& c : cases)
    {
        // Without this the language saved by the previous case would be used and the device
        // setting never read.
        Engine::Prefs::DeleteAll();
        InitResults.clear();
        ::setenv("TARSEL_LANG", c.Device, 1);
        StartAndWait();
        EXPECT_EQ(Engine::Prefs::GetInt("Lang", -1), c.Saved) << c.Device;
        EXPECT_EQ(P::Locale::GetText("SID_BUY"), c.Text) << c.Device;
        EXPECT_TRUE(InitResults[0]);
    }
}

// Russian is saved but has no file, so English is loaded for this run only. The saved 1 stays and
// Russian is tried again at the next start.
TEST_F(Locale, MissingSavedLanguageFallsBackToEnglishAndKeepsTheSavedChoice)
{
    WriteLang("en", {{"SID_BUY", "Buy"}});
    Engine::Prefs::SetInt("Lang", 1);
    StartAndWait();
    EXPECT_TRUE(InitResults[0]);
    EXPECT_EQ(Logged("[ERROR] Can't load Language Data with Lang = ru"), 1u);
    EXPECT_EQ(Logged("Can't load locale ru. Try to load English"), 1u);
    EXPECT_EQ(Loc->CurrentLanguage(), Lang::en);
    EXPECT_EQ(Engine::Prefs::GetInt("Lang"), 1);
    EXPECT_EQ(P::Locale::GetText("SID_BUY"), "Buy");
}

TEST_F(Locale, LookupsBeforeAndAfterStartUp)
{
    WriteLang("en", {{"SID_BUY", "Buy"}, {"SID_DUP", "first"}, {"SID_DUP", "second"}, {"", "no sid"}});
    Loc->Init();
    EXPECT_EQ(P::Locale::I(), nullptr) << "ready only after the load";
    // Before the texts are ready the key comes back exactly as given, spaces included. Once
    // loaded, it is trimmed for the lookup, and an unknown SID is returned trimmed.
    EXPECT_EQ(P::Locale::GetText(" SID_BUY "), " SID_BUY ");
    Step(3);
    ASSERT_EQ(P::Locale::I(), Loc);
    EXPECT_EQ(P::Locale::GetText(" SID_BUY\t"), "Buy");
    EXPECT_EQ(P::Locale::GetText("  SID_UNKNOWN "), "SID_UNKNOWN");
    EXPECT_EQ(P::Locale::GetText(""), "");
    EXPECT_EQ(P::Locale::GetText("SID_DUP"), "first");
    // Four entries yield two: the second SID_DUP is ignored and the entry without a SID is
    // skipped.
    EXPECT_EQ(Loc->CurrentLocaleDictionary.size(), 2u);
}

// The saved Russian has no file and the English fallback does not parse. Start-up still finishes:
// the instance becomes available, reports false and answers lookups with the SIDs.
TEST_F(Locale, NothingLoadableReportsFailureAndShowsSids)
{
    Write("Locale_en.json", "{ this is not json");
    Engine::Prefs::SetInt("Lang", 1);
    StartAndWait();
    EXPECT_FALSE(InitResults[0]);
    EXPECT_EQ(P::Locale::I(), Loc);
    EXPECT_EQ(P::Locale::GetText("SID_BUY"), "SID_BUY");
    EXPECT_EQ(Logged("[ERROR] Can't load Language Data with Lang = en"), 1u);
    // 65 s is 1 minute and 5 seconds, still with the postfixes set by the fixture.
    EXPECT_EQ(P::TimerFormat::ShortTime(65), "01m 05s");
}

// The postfixes are replaced as a set of four or not at all, so a short list cannot mix two
// languages.
TEST_F(Locale, TimePostfixesComeFromTheLanguageWhenComplete)
{
    WriteLang("en", {{"SID_TIME_FORMAT", "d,h,m"}});
    WriteLang("ru", {{"SID_TIME_FORMAT", "д,ч,м,с"}});
    StartAndWait();
    EXPECT_EQ(P::TimerFormat::ShortTime(65), "01m 05s") << "three pieces leave the postfixes";
    ChangeAndWait(Lang::ru);
    EXPECT_EQ(P::TimerFormat::ShortTime(65), "01м 05с");
}

TEST_F(Locale, ChangingLanguageUpdatesLabelsUnderTheMainCanvasOnly)
{
    WriteLang("en", {{"SID_PLAY", "Play"}});
    WriteLang("ru", {{"SID_PLAY", "Играть"}});
    GameObject* canvas = GameObject::Create("Canvas");
    P::Locale::MainCanvas = [canvas] { return canvas; };
    StartAndWait();

    // The scope delays activation until the SID has been put in the label, because LocaleText
    // takes its SID from the label's text when it wakes.
    auto label = [](const char* name, Engine::Transform* parent, bool active) {
        Engine::CreationScope scope;
        GameObject* g = GameObject::Create(name, parent);
        g->AddComponent<FakeLabel>()->Text = "SID_PLAY";
        g->AddComponent<P::LocaleText>();
        g->SetActive(active);
        return g->GetComponent<FakeLabel>();
    };
    FakeLabel* inside = label("Inside", &canvas->GetTransform(), true);
    FakeLabel* outside = label("Outside", nullptr, true);
    EXPECT_EQ(inside->Text, "Play");
    EXPECT_EQ(outside->Text, "Play");
    // Inactive labels under the canvas are updated too.
    GameObject* hiddenObject = GameObject::Create("Hidden", &canvas->GetTransform());
    FakeLabel* hidden = hiddenObject->AddComponent<FakeLabel>();
    hidden->Text = "SID_PLAY";
    // Created outside a scope, so it becomes active at once and picks up the SID set on the line
    // before. Hiding comes afterwards, which leaves it inactive but already knowing its SID.
    P::LocaleText* hiddenText = hiddenObject->AddComponent<P::LocaleText>();
    hiddenObject->SetActive(false);

    ChangeAndWait(Lang::ru);
    // One event for the change; the initial load did not count as one.
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(Loc->CurrentLanguage(), Lang::ru);
    EXPECT_EQ(Engine::Prefs::GetInt("Lang"), 1);
    EXPECT_EQ(inside->Text, "Играть");
    // The update walks down from the main canvas, so a label elsewhere keeps its old text until
    // something else refreshes it.
    EXPECT_EQ(outside->Text, "Play");
    EXPECT_EQ(hidden->Text, "Играть") << hiddenText->Sid;
}

// The new file is loaded before anything is switched. When it is missing, the texts, the current
// language and the saved choice stay, and no change is announced.
TEST_F(Locale, FailedChangeLeavesEverythingAsItWas)
{
    WriteLang("en", {{"SID_PLAY", "Play"}});
    StartAndWait();
    ChangeAndWait(Lang::ru);
    EXPECT_EQ(Changes, 0);
    EXPECT_EQ(Loc->CurrentLanguage(), Lang::en);
    EXPECT_EQ(Engine::Prefs::GetInt("Lang"), 0);
    EXPECT_EQ(P::Locale::GetText("SID_PLAY"), "Play");
    EXPECT_EQ(Logged("[ERROR] Can't load Language Data with Lang = ru"), 1u);
}

// The code `xx` inside the file matches no language, so the one asked for is used and saved, and
// the texts are still taken.
TEST_F(Locale, FileNamingAnUnknownLanguageKeepsTheRequestedOne)
{
    WriteLang("en", {{"SID_PLAY", "Play"}});
    WriteLang("ru", {{"SID_PLAY", "Играть"}}, "xx");
    StartAndWait();
    ChangeAndWait(Lang::ru);
    EXPECT_EQ(Loc->CurrentLanguage(), Lang::ru);
    EXPECT_EQ(Engine::Prefs::GetInt("Lang"), 1);
    EXPECT_EQ(P::Locale::GetText("SID_PLAY"), "Играть");
}

TEST_F(Locale, LabelLineBreaksAndCodeGivenTexts)
{
    // The doubled backslash puts a backslash and the letter n into the text, not a line break.
    // Labels with the newline check turn the pair into a real break; others show it as it is.
    WriteLang("en", {{"SID_TWO", "one\\ntwo"}, {"SID_BUY", "Buy"}});
    WriteLang("ru", {{"SID_TWO", "раз\\nдва"}, {"SID_BUY", "Купить"}});
    GameObject* canvas = GameObject::Create("Canvas");
    P::Locale::MainCanvas = [canvas] { return canvas; };
    StartAndWait();

    auto make = [&](bool newline, const char* text) {
        Engine::CreationScope scope;
        GameObject* g = GameObject::Create("L", &canvas->GetTransform());
        g->AddComponent<FakeLabel>()->Text = text;
        // Set before the scope closes, since the text is converted when the label is activated.
        g->AddComponent<P::LocaleText>()->IsCheckForNewline = newline;
        return g;
    };
    EXPECT_EQ(make(true, "SID_TWO")->GetComponent<FakeLabel>()->Text, "one\ntwo");
    EXPECT_EQ(make(false, "SID_TWO")->GetComponent<FakeLabel>()->Text, "one\\ntwo");

    // Text given by code before the first activation is kept; a language change shows its SID's text.
    GameObject* g = GameObject::Create("Price", &canvas->GetTransform());
    // Deactivated first, so that adding LocaleText does not yet localise the label and SetText
    // comes before the first activation.
    g->SetActive(false);
    FakeLabel* label = g->AddComponent<FakeLabel>();
    label->Text = "SID_TWO";
    P::LocaleText* text = g->AddComponent<P::LocaleText>();
    text->SetText("250", "SID_BUY");
    g->SetActive(true);
    EXPECT_EQ(label->Text, "250");
    ChangeAndWait(Lang::ru);
    // The SID given by code has replaced SID_TWO, which the label held at the start.
    EXPECT_EQ(label->Text, "Купить");
}

// Start-up does not go back over labels that are already active. One that wakes too early shows
// its SID until a language change, so the locale should be ready before such labels appear.
TEST_F(Locale, LabelActivatedBeforeTheTextsAreReadyIsUpdatedByTheNextChange)
{
    WriteLang("en", {{"SID_PLAY", "Play"}});
    WriteLang("ru", {{"SID_PLAY", "Играть"}});
    GameObject* canvas = GameObject::Create("Canvas");
    P::Locale::MainCanvas = [canvas] { return canvas; };
    FakeLabel* label = nullptr;
    {
        Engine::CreationScope scope;
        GameObject* g = GameObject::Create("Early", &canvas->GetTransform());
        label = g->AddComponent<FakeLabel>();
        label->Text = "SID_PLAY";
        g->AddComponent<P::LocaleText>();
    }
    EXPECT_EQ(label->Text, "SID_PLAY");
    StartAndWait();
    EXPECT_EQ(label->Text, "SID_PLAY");
    ChangeAndWait(Lang::ru);
    EXPECT_EQ(label->Text, "Играть");
}

TEST_F(Locale, ByDefaultLabelsAreTheEnginesTextUnderTheCanvasTaggedMainCanvas)
{
    // Puts back the real canvas lookup and, below, the real label access, both of which SetUp
    // replaces for the other tests.
    P::Locale::MainCanvas = &P::Locale::MainCanvasObject;
    WriteLang("ru", {{"SID_PLAY", "Играть"}});
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->SetTag("MainCanvas");
    canvas->AddComponent<Engine::Canvas>();
    EXPECT_EQ(P::Locale::MainCanvasObject(), canvas);
    P::LocaleText::Labels = P::LocaleText::TextLabels();
    WriteLang("en", {{"SID_PLAY", "Play"}});
    StartAndWait();
    Engine::Text* text = nullptr;
    {
        Engine::CreationScope scope;
        GameObject* g = GameObject::Create("PlayLabel", &canvas->GetTransform());
        text = g->AddComponent<Engine::Text>();
        text->SetText("SID_PLAY");
        g->AddComponent<P::LocaleText>();
    }
    EXPECT_EQ(text->GetText(), "Play");
    ChangeAndWait(Lang::ru);
    EXPECT_EQ(text->GetText(), "Играть");
}

// ---- the shipped language files ----

TEST(LanguageFiles, BothLanguagesCarryTheSameCompleteSetOfTexts)
{
    Engine::Log::SetConsoleEnabled(false);
    // Reads the shipped content folder. There is no fixture here, so the root is set explicitly.
    P::SaveLoadData::SetResourceRoot(TARSEL_CONTENT_DIR);
    auto en = P::SaveLoadData::LoadObjectFromJSONRes<P::LocaleData>("Locale_en");
    auto ru = P::SaveLoadData::LoadObjectFromJSONRes<P::LocaleData>("Locale_ru");
    ASSERT_TRUE(en && ru);
    EXPECT_EQ(en->LanguageCode, "en");
    EXPECT_EQ(ru->LanguageCode, "ru");
    EXPECT_EQ(en->GetFileName(true), "Locale_en.json");
    EXPECT_EQ(ru->GetFileName(false), "Locale_ru.bytes");

    std::map<std::string, std::string> e, r;
    // Insertion reports false for a SID already present, so duplicates are caught here, before the
    // maps would hide them.
    for (auto& x : en->Data) EXPECT_TRUE(e.emplace(x.SID, x.LString).second) << "duplicate " << x.SID;
    for (auto& x : ru->Data) EXPECT_TRUE(r.emplace(x.SID, x.LString).second) << "duplicate " << x.SID;
    std::set<std::string> es, rs;
    for (auto& [k, v] : e) es.insert(k);
    for (auto& [k, v] : r) rs.insert(k);
    // Comparing the sets of SIDs catches a text missing from either language.
    EXPECT_EQ(es, rs);

    const char* looked_up[] = {
        "SID_TIME_FORMAT", "SID_BUY", "SID_SELECT", "SID_SELECTED", "SID_OPEN_BOX_NOW_DESC", "SID_COMPLETED",
        "SID_FAILED", "SID_POWERUP_SpeedUp", "SID_POWERUP_CameraFOVInc", "SID_POWERUP_PickupRadiusInc",
        "SID_POWERUP_Invulnerability", "SID_SUPPLY_1", "SID_CommonBox", "SID_SUPPLY_SHOP", "SID_NOTIF_DAY1_T",
        "SID_NOTIF_DAY1_D", "SID_NOTIF_DAY2_T", "SID_NOTIF_DAY2_D", "SID_NOTIF_DAY3_T", "SID_NOTIF_DAY3_D",
        "SID_NOTIF_DAY7_T", "SID_NOTIF_DAY7_D", "SID_NOTIF_8HOURS_T", "SID_NOTIF_8HOURS_D", "SID_NOTIF_CHEST_T",
        "SID_NOTIF_CHEST_D", "SID_NOTIF_CHEST_ANY_T", "SID_NOTIF_CHEST_ANY_D"};
    // Checking English is enough, as the SIDs of both languages were just compared.
    for (const char* sid : looked_up) EXPECT_TRUE(e.count(sid)) << sid;

    // Matches a single digit in braces, such as `{0}`.
    const std::regex placeholder(R"(\{\d\})");
    int differing = 0;
    for (auto& [sid, text] : e)
    {
        // Stops before the index operator below, which would silently insert an empty text for a
        // missing SID.
        ASSERT_TRUE(r.count(sid));
        const std::string& ru_text = r[sid];
        EXPECT_FALSE(text.empty()) << sid;
        EXPECT_FALSE(ru_text.empty()) << sid;
        // Multisets ignore order but count repeats: a translation may put `{1}` before `{0}`, but
        // may not drop one or use it twice.
        std::multiset<std::string> pe, pr;
        for (std::sregex_iterator it(text.begin(), text.end(), placeholder), end; it != end; ++it) pe.insert(it->str());
        for (std::sregex_iterator it(ru_text.begin(), ru_text.end(), placeholder), end; it != end; ++it)
            pr.insert(it->str());
        EXPECT_EQ(pe, pr) << sid << " keeps its placeholders";
        differing += text != ru_text;
    }
    // More than nine tenths of the texts must differ, which leaves room for a few that are alike.
    // The product comes before the division to keep precision: 55 texts give 495 / 10 = 49, so at
    // least 50 must differ.
    EXPECT_GT(differing, int(e.size()) * 9 / 10) << "the Russian texts are translations";
    for (auto* m : {&e, &r})
    {
        const std::string& tf = (*m)["SID_TIME_FORMAT"];
        // Three commas make four pieces, the number needed for the time postfixes to be taken
        // over.
        EXPECT_EQ(std::count(tf.begin(), tf.end(), ','), 3) << tf;
        EXPECT_NE((*m)["SID_NOTIF_CHEST_D"].find('|'), std::string::npos);
    }
}
