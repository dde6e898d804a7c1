// The lobby screen through the player's input: the name field (typed, refused, saved), the coin
// counter with its flying icons, the settings' haptics switch across a restart, the statistics pop-up.
#include <gtest/gtest.h>

#include <functional>

#include "engine/ui/InputField.h"
#include "engine/ui/Ui.h"
#include "framework/audio/Audio.h"
#include "game/app/LobbyGameMode.h"
#include "game/ui/lobby/SettingsPanel.h"
#include "game/ui/lobby/UILobby.h"
#include "game/ui/lobby/UIResources.h"
#include "game/ui/lobby/UIUserStatsPanel.h"
#include "game/ui/shop/UIShop.h"
#include "game/ui/wardrobe/WardrobePanel.h"
#include "tests/game/app/AppTestSupport.h"

using namespace Engine;
using namespace Tarsel;

namespace
{
// Runs the real lobby scene: input is injected, frames are stepped, then the screen, the user and
// the storage are compared. Panels animate over stepped time, so checks follow waits such as 0.8 s
// after opening and 1 s after closing.
class Lobby : public TarselTest::AppTest
{
protected:
    void OpenLobby()
    {
        Scenes::LoadNow("Lobby");
        StepSeconds(0.8f);
        ASSERT_TRUE(LobbyGameMode::Exist());
    }
    // Fetched anew on each call, since a restart replaces the screen; keep no reference across
    // Restart().
    UILobby& Screen() { return *LobbyGameMode::I().UILobby; }
    // Down and up get a frame each, so the game sees two separate changes instead of both in one
    // frame.
    void Press(Key k)
    {
        Input::InjectKey(k, true);
        Step();
        Input::InjectKey(k, false);
        Step();
    }
    /// One press of Escape, its key edges cleared after each frame as the main loop does.
    void Escape()
    {
        for (bool down : {true, false})
        {
            Input::InjectKey(Key::Escape, down);
            Step();
            // With the edge left standing, the following frame could take the same press again and
            // close a second panel.
            Input::BeginFrame();
        }
    }
    /// Taps the name field, clears it, types `name` and presses Enter.
    void TypeName(const std::string& name)
    {
        Tap(Screen().NameField->GetGameObject());
        // Sixteen presses are more than the longest name used here (eight letters); the surplus
        // meets an empty field.
        for (int i = 0; i < 16; ++i)
            Press(Key::Backspace);
        Input::InjectText(name);
        Step();
        Press(Key::Enter);
    }
    int Soft() { return RootUser().Inv->GetUserItem("Resource", "SOFT")->Amount; }
    // The number on the counter, which lags behind Soft() while icons are in flight.
    int Shown() { return Screen().UIResources->Soft; }
};
} // namespace

TEST_F(Lobby, NameIsTypedCheckedAndSavedAtOnce)
{
    OpenLobby();
    EXPECT_EQ(Screen().NameField->GetText(), "My Worm");
    TypeName("Червячок");
    EXPECT_EQ(RootUser().Data.Name, "Червячок") << "eight letters are accepted though they take 16 bytes";
    ASSERT_TRUE(User::LoadFUser());
    EXPECT_EQ(User::LoadFUser()->Name, "Червячок") << "saved at once";

    Log::ClearCapture();
    // Two letters are refused; they take four bytes. The capture was cleared just before, so the
    // log count covers this attempt alone.
    TypeName("Чу");
    EXPECT_EQ(Log::CountExact("Wrong name"), 1u);
    EXPECT_EQ(Screen().NameField->GetText(), "Червячок") << "the previous name comes back";
    EXPECT_EQ(User::LoadFUser()->Name, "Червячок");

    Restart();
    OpenLobby();
    EXPECT_EQ(Screen().NameField->GetText(), "Червячок");
}

TEST_F(Lobby, CoinsFlyIntoTheCounter)
{
    OpenLobby();
    ASSERT_EQ(Shown(), 250);
    struct Case
    {
        int Amount;
        int Icons; ///< icons in flight a frame after the start
    };
    // 100 coins fly as 12 icons and 5 coins as one icon each; zero and a negative amount fly none,
    // and the negative one is also logged as not correct.
    const Case cases[] = {{100, 12}, {5, 5}, {0, 0}, {-3, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Amount);
        Log::ClearCapture();
        const int before = Soft();
        // The inventory gains the coins first and the effect is started separately; the counter
        // must hold the old number in between.
        if (c.Amount > 0) RootUser().Inv->Add(Pelorin::Item("Resource", "SOFT", c.Amount), false);
        EXPECT_EQ(Shown(), before) << "a gain that is not instant waits for the icons";
        Screen().SetResVFXForItem(Vec3{540, 900, 0}, Pelorin::Item("Resource", "SOFT", c.Amount));
        Step();
        // One ResVFX is the template and is present at all times, hence the minus one.
        EXPECT_EQ(static_cast<int>(FindObjectsOfType<ResVFX>(true).size()) - 1, c.Icons)
            << "the template stays";
        // Without icons the last object found would be the template, not an effect in flight.
        if (c.Icons > 0)
        {
            const ResVFX* fx = FindObjectsOfType<ResVFX>(true).back();
            // An icon is worth Delta coins and the remainder must not get lost: 100 over 12 icons
            // gives 8 * 12 + 4 = 100, and 5 over 5 icons gives 1 * 5 + 0 = 5.
            EXPECT_EQ(fx->Delta * fx->VFXAmount + c.Amount % fx->VFXAmount, c.Amount);
        }
        StepSeconds(2.0f);
        EXPECT_EQ(FindObjectsOfType<ResVFX>(true).size(), 1u) << "every icon and the effect itself are gone";
        EXPECT_EQ(Shown(), Soft()) << "the last landing shows the true amount";
        EXPECT_EQ(Log::CountExact("Not correct"), c.Amount < 0 ? 1u : 0u);
    }

    std::optional<Pelorin::Item> left;
    const Pelorin::Item price("Resource", "SOFT", 30);
    // The balance runs 250 + 100 + 5 = 355, then 325 after paying 30 and 332 after the gain of 7.
    // No frame is stepped, so the counter has to follow within the call.
    ASSERT_TRUE(RootUser().Inv->PayItem(&price, left));
    EXPECT_EQ(Shown(), Soft()) << "spending shows at once";
    RootUser().Inv->Add(Pelorin::Item("Resource", "SOFT", 7), true);
    EXPECT_EQ(Shown(), Soft()) << "an instant gain (a box reward) shows at once";
}

TEST_F(Lobby, HapticsSwitchShowsTheSettingAndSurvivesARestart)
{
    OpenLobby();
    EXPECT_FALSE(Haptics::IsEnabled()) << "a fresh install starts with haptics off";
    Tap(Screen().SettingsButton->GetGameObject());
    StepSeconds(0.8f);
    SettingsPanel* panel = FindObjectOfType<SettingsPanel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->VibroOff->ActiveSelf());
    EXPECT_FALSE(panel->VibroOn->ActiveSelf());

    Tap(*Find(panel->GetGameObject(), "Dialog/Vibration/Switch"));
    EXPECT_TRUE(Haptics::IsEnabled());
    EXPECT_TRUE(panel->VibroOn->ActiveSelf());
    // The one tap writes both keys; the restart cases below set Vibration alone.
    EXPECT_EQ(Prefs::GetInt("Vibration"), 1);
    EXPECT_EQ(Prefs::GetInt("VibrOnOff"), 1);
    Tap(panel->CloseButton->GetGameObject());
    StepSeconds(1.0f);
    EXPECT_EQ(FindObjectOfType<SettingsPanel>(true), nullptr) << "the settings pop-up removes itself";
    EXPECT_TRUE(Screen().SpawnedInstances.empty());

    // Just 1 means on; 0 and the out-of-range 2 both mean off.
    for (const auto& [stored, on] : std::vector<std::pair<int, bool>>{{1, true}, {0, false}, {2, false}})
    {
        Prefs::SetInt("Vibration", stored);
        Restart();
        // Set to the opposite first, so the expected state has to come from the stored value,
        // applied on the way from Loading to Lobby.
        Haptics::SetEnabled(!on);
        Scenes::LoadNow("Loading");
        ASSERT_TRUE(StepUntilScene("Lobby"));
        EXPECT_EQ(Haptics::IsEnabled(), on) << "stored " << stored;
    }
}

TEST_F(Lobby, StatisticsAreFilledOncePerVisit)
{
    OpenLobby();
    RootUser().UpdateStat("BestScore", 420, true);
    RootUser().UpdateStat("TotalPlayTime", 65, true);
    Tap(Screen().StatsButton->GetGameObject());
    StepSeconds(0.8f);
    GameObject& stats = Screen().UIUserStatsPanel->GetGameObject();
    EXPECT_EQ(TextAt(stats, "Dialog/Row_BestScore/BestScore/Value"), "420");
    // 65 s is 0 h, 1 min and 5 s. Kills is not updated in this test, and its row shows 0.
    EXPECT_EQ(TextAt(stats, "Dialog/Row_TotalPlayTime/TotalPlayTime/Value"), "00h 01m 05s");
    EXPECT_EQ(TextAt(stats, "Dialog/Row_Kills/Kills/Value"), "0");
    Tap(*Find(stats, "Dialog/BackButton"));
    StepSeconds(1.0f);
    // The stat changes while the panel is closed; on reopening, 420 instead of 999 shows that the
    // rows were not filled again.
    RootUser().UpdateStat("BestScore", 999, true);
    Screen().ShowUserStatsPanel();
    StepSeconds(0.8f);
    EXPECT_EQ(TextAt(stats, "Dialog/Row_BestScore/BestScore/Value"), "420") << "filled on the first opening";
}

TEST_F(Lobby, BoxRewardReachesTheCounterAtOnce)
{
    OpenLobby();
    const int before = Soft();
    TarselGame& root = TarselGame::I();
    root.GrantReward(nullptr);
    const std::vector<Pelorin::Item> none;
    root.GrantReward(&none);
    EXPECT_EQ(Soft(), before) << "no reward adds nothing";
    EXPECT_TRUE(Screen().SpawnedInstances.empty()) << "and shows nothing";

    const std::vector<Pelorin::Item> reward{Pelorin::Item("Resource", "SOFT", 30),
                                            Pelorin::Item("Powerup", "SpeedUp", 2)};
    root.GrantReward(&reward);
    EXPECT_EQ(Soft(), before + 30);
    EXPECT_EQ(Shown(), before + 30) << "a box reward is shown at once, without flying icons";
    // 2 are granted and 3 are held, so the user had one beforehand.
    EXPECT_TRUE(RootUser().Inv->HasItem("SpeedUp", 3, "Powerup"));
}

TEST_F(Lobby, ModesFrameOpensAndCloses)
{
    // The frame is built by hand with the two parts the component animates, and starts inactive so
    // that Show() has to activate it.
    Canvas* canvas = Ui::CreateCanvas();
    RectTransform* frame = Ui::CreateStretched("Modes", canvas->GetTransform());
    auto* modes = frame->GetGameObject().AddComponent<UIModes>();
    modes->Background = Ui::CreateImage("Background", frame->GetTransform(), Color::Black());
    modes->InnerPart = &Ui::CreateRect("Inner", frame->GetTransform())->GetGameObject();
    frame->GetGameObject().SetActive(false);

    modes->Show();
    EXPECT_TRUE(frame->GetGameObject().ActiveSelf());
    // Read before any frame is stepped, so this is the starting value of the fade that ends at
    // 0.9.
    EXPECT_FLOAT_EQ(modes->Background->Tint.A, 0.0f);
    StepSeconds(0.3f);
    EXPECT_NEAR(modes->Background->Tint.A, 0.9f, 1e-3f);
    EXPECT_NEAR(modes->InnerPart->GetTransform().LocalScale().X, 1.0f, 1e-3f);
    modes->OnCloseClick();
    StepSeconds(0.3f);
    EXPECT_FALSE(frame->GetGameObject().ActiveSelf());
}

// The hot deals column (its ribbon, the power-up offer and the worm-length offer) sits between the logo
// and the box slots' panel with its caption ribbon, overlapping neither.
TEST_F(Lobby, HotDealsClearTheLogoAndTheBoxSlots)
{
    OpenLobby();
    Transform& root = Screen().GetGameObject().GetTransform();
    // An empty child means the parent itself. A missing object is recorded as a failure and yields
    // an empty rectangle, so the lambda never follows a null pointer.
    auto rectOf = [&](std::string_view parent, std::string_view child) -> Engine::Rect
    {
        Transform* p = root.Find(parent);
        Transform* c = p ? (child.empty() ? p : p->Find(child)) : nullptr;
        RectTransform* r = c ? RectTransform::Of(c->GetGameObject()) : nullptr;
        EXPECT_NE(r, nullptr) << parent << "/" << child;
        return r ? r->ScreenRect() : Engine::Rect{};
    };
    // Strict comparisons let edges touch: spans 0..10 and 10..15 do not overlap, as 10 < 10 is
    // false.
    auto overlap = [](const Engine::Rect& a, const Engine::Rect& b)
    { return a.X < b.X + b.W && b.X < a.X + a.W && a.Y < b.Y + b.H && b.Y < a.Y + a.H; };

    const Engine::Rect logo = rectOf("Logo", "");
    const Engine::Rect slots = rectOf("DailyGifts", "");
    const Engine::Rect caption = rectOf("DailyGifts", "Caption");
    const Engine::Rect deals = rectOf("HotDeals", "");
    const Engine::Rect ribbon = rectOf("HotDeals", "Ribbon");
    const Engine::Rect length = rectOf("HotDeals", "LengthButton");
    EXPECT_FALSE(overlap(ribbon, logo));
    for (const Engine::Rect& r : {deals, ribbon, length})
    {
        EXPECT_FALSE(overlap(r, slots)) << r.Y << "+" << r.H << " vs " << slots.Y;
        EXPECT_FALSE(overlap(r, caption)) << r.Y << "+" << r.H << " vs " << caption.Y;
    }
}

// Escape answers the topmost open panel as a tap on its close button would, waits for a panel to
// finish opening, leaves the name field's own Escape alone, and does nothing with nothing open.
TEST_F(Lobby, EscapeClosesTheTopmostPanelOnly)
{
    OpenLobby();
    // Searched each time because the settings pop-up is spawned on opening and removes itself on
    // closing, so no pointer to it may be kept; the statistics panel stays in the lobby and can be
    // held by reference.
    auto settingsShown = [this]
    {
        for (SettingsPanel* s : FindObjectsOfType<SettingsPanel>())
            if (s->IsPanelShown) return true;
        return false;
    };
    UIUserStatsPanel& stats = *Screen().UIUserStatsPanel;
    Escape();
    EXPECT_EQ(Scenes::ActiveName(), "Lobby") << "nothing open: the lobby stays";

    Tap(Screen().StatsButton->GetGameObject());
    // One frame is too short for the opening to finish, so Escape arrives in the middle of it.
    Step();
    Escape();
    StepSeconds(0.8f);
    EXPECT_TRUE(stats.IsPanelShown) << "a panel still opening takes the press and stays";

    Screen().ShowSettingsPanel();
    StepSeconds(0.8f);
    ASSERT_TRUE(settingsShown());
    Escape();
    StepSeconds(1.0f);
    EXPECT_FALSE(settingsShown()) << "the newest panel closes";
    EXPECT_TRUE(stats.IsPanelShown) << "the one under it stays";
    Escape();
    StepSeconds(1.0f);
    EXPECT_FALSE(stats.IsPanelShown);

    struct Case
    {
        const char* Name;
        std::function<void()> Open;
        std::function<bool()> IsOpen;
    } cases[] = {
        {"wardrobe", [this] { Tap(*Screen().WardrobeButton); },
         [this] { return Screen().WardrobePanel->IsPanelShown; }},
        {"shop", [this] { Tap(*Screen().ShopButton); }, [this] { return Screen().UIShop->IsOpened; }},
    };
    for (const Case& c : cases)
    {
        c.Open();
        StepSeconds(0.8f);
        ASSERT_TRUE(c.IsOpen()) << c.Name;
        Escape();
        StepSeconds(1.0f);
        EXPECT_FALSE(c.IsOpen()) << c.Name;
    }

    const std::string name = Screen().NameField->GetText();
    Tap(Screen().NameField->GetGameObject());
    // Typed without Enter, so the edit is pending and Escape has an old name to return to.
    Input::InjectText("xy");
    Step();
    Screen().ShowUserStatsPanel(); // a pop-up may open while the name is edited
    StepSeconds(0.8f);
    ASSERT_TRUE(Screen().NameField->IsFocused());
    // One press, two candidates: the focused field takes it before the open panel does.
    Escape();
    StepSeconds(1.0f);
    EXPECT_EQ(Screen().NameField->GetText(), name) << "the field's Escape restores the name";
    EXPECT_FALSE(Screen().NameField->IsFocused());
    EXPECT_TRUE(stats.IsPanelShown) << "and closes nothing";
}
