/*
 * Runs the match screen: passes match events on to the screen's parts, opens the revive and
 * game-over pop-ups, and keeps figures on them for the run report. The loading overlay stays up
 * until InitTasks sets bInitDone, the match reports a failure, or the overlay itself is gone.
 * Pop-up answers travel back through wrapped handlers that count the choice first and then call
 * the match. The parts are held as Refs and checked at each use, so a missing one is skipped or
 * replaced by a default answer. In autoplay, timed routines press the pop-ups' own buttons.
 */
#include "game/ui/UIPlayground.h"

#include "engine/app/App.h"
#include "engine/app/Report.h"
#include "engine/ui/Selectable.h"
#include "framework/ui/UILoaderBetween.h"
#include "game/app/Configs.h"
#include "game/control/PlayerController.h"
#include "game/match/Playground.h"
#include "game/match/PlaygroundState.h"
#include "game/ui/RevivePanel.h"
#include "game/ui/UIActivatedBoosts.h"
#include "game/ui/UIGameOverPanel.h"
#include "game/ui/UIScoresPanel.h"
#include "game/ui/UIServices.h"
#include "game/ui/UITasks.h"
#include "game/worm/Pawn.h"

namespace Tarsel
{
using namespace Engine;

namespace
{
/// Game overs answered by the autoplay in this run; the choice alternates with it.
int GAutoGameOvers = 0;

/// What the run report tells about the match screen: the frames at which the pop-ups opened and the
/// answers they gave (handy for picking screenshot frames of a seeded run).
struct HudFigures
{
    std::vector<int64_t> ReviveFrames;
    std::vector<int64_t> GameOverFrames;
    std::vector<int64_t> PlayerBoostFrames;
    int Revived = 0;
    int Declined = 0;
    int PlayAgain = 0;
    int ToLobby = 0;
};
// One record for the whole process, so the figures add up over matches and outlive any single
// screen.
HudFigures& Figures()
{
    static HudFigures f = []
    {
        // Room for a long run's records, so that recording one in play allocates nothing.
        HudFigures made;
        made.PlayerBoostFrames.reserve(1024);
        made.ReviveFrames.reserve(64);
        made.GameOverFrames.reserve(64);
        return made;
    }();
    return f;
}
void InstallReport()
{
    Figures(); // made with its room now, not at the first record in play
    // The provider captures nothing and reads Figures() when the report is made, so it stays valid
    // after this screen is destroyed.
    Report::AddProvider("hud",
                        [](Json& report)
                        {
                            const HudFigures& f = Figures();
                            Json& h = report["hud"];
                            h["revive_offer_frames"] = f.ReviveFrames;
                            h["game_over_frames"] = f.GameOverFrames;
                            h["player_boost_frames"] = f.PlayerBoostFrames;
                            h["revived"] = f.Revived;
                            h["declined"] = f.Declined;
                            h["play_again"] = f.PlayAgain;
                            h["to_lobby"] = f.ToLobby;
                        });
}
} // namespace

UIPlayground* UIPlayground::Build()
{
    GameObject* go = GameObject::Create("UIPlayground");
    auto* ui = go->AddComponent<UIPlayground>();
    // OnCreate may already have built the tree during AddComponent, or may still be to come. Both
    // places check bBuilt, so the tree is built once in either order.
    if (!ui->bBuilt) ui->BuildInto(*go);
    return ui;
}

void UIPlayground::OnCreate()
{
    if (!bBuilt) BuildInto(GetGameObject());
    InstallReport();
}

void UIPlayground::OnStart()
{
    // Autoplay can only switch this on; a value set beforehand is kept.
    bAutoAnswer = bAutoAnswer || App::Options().bAutoplay;
    StartRoutine(RevealWhenReady());
}

Routine UIPlayground::RevealWhenReady()
{
    // The overlay covers the arena while the match is being built; a match that cannot start shows
    // its message, so the overlay goes then too.
    co_await Wait::Until(
        [this]
        { return bInitDone || (Playground::Exist() && !Playground::I().FailureReason.empty()) || !Loader; });
    if (Pelorin::UILoaderBetween* l = Loader.Get(); l && l->GetGameObject().ActiveSelf())
        l->Hide(nullptr, false);
}

// Null at any missing link: no match, no state yet, no controller, or no pawn. Callers have to
// expect null.
Pawn* UIPlayground::PlayerWorm()
{
    if (!Playground::Exist()) return nullptr;
    const auto& state = Playground::I().TarselState;
    if (!state) return nullptr;
    PlayerController* pc = state->PController.Get();
    return pc ? pc->MyPawn.Get() : nullptr;
}

// With a box slot to fill and no loot box held, the first "LootBox" task in list order wins
// outright; otherwise the draw is random. The result points into the configured list, is not owned
// by the caller, and is null when nothing can be offered.
const Task* UIPlayground::ChooseMatchTask()
{
    const std::vector<Task>* all = Configs::GetTasks();
    if (!all || all->empty()) return nullptr;
    // A box reward needs a slot to land in: without the loot-box controller such tasks are not offered.
    const bool bBoxes = UIServices::CanPlaceLootBoxes();
    if (bBoxes && UIServices::RootExists() && !UIServices::HasLootbox())
        for (const Task& t : *all)
            if (t.Reward.Type == "LootBox") return &t;
    // Holds pointers into the configured list, not copies, so the returned task outlives this
    // local vector.
    std::vector<const Task*> tasks;
    tasks.reserve(all->size());
    for (const Task& t : *all)
        if (bBoxes || t.Reward.Type != "LootBox") tasks.push_back(&t);
    if (tasks.empty()) return nullptr;
    // The last task is never drawn, unless it is the only one.
    const int index = Random::Range(0, static_cast<int>(tasks.size()) - 1);
    return tasks[static_cast<std::size_t>(index)];
}

void UIPlayground::Init()
{
    OffersThisMatch = 0;
    InitTasks(ChooseMatchTask());
}

void UIPlayground::InitTasks(const Task* TaskToRun)
{
    // Inside the class the member UITasks hides the type of the same name, hence the Tarsel::
    // prefix. TaskToRun may be null here, when ChooseMatchTask found nothing.
    if (Tarsel::UITasks* t = UITasks.Get()) t->InitWith(TaskToRun);
    if (UIScoresPanel* s = ScoresPanel.Get()) s->Init();
    if (UIActivatedBoosts* b = EffectsIndications.Get()) b->LoadTableIcons();
    // Set last, because it releases RevealWhenReady: the parts are filled before the overlay goes.
    bInitDone = true;
}

void UIPlayground::SetNewScore(int NewScore, Pawn* Who)
{
    if (!Who) return;
    if (UIScoresPanel* s = ScoresPanel.Get()) s->SetNewScore(Who, NewScore);
    // The ranking gets every worm's score, the task box only that of the worm with ID 0.
    if (Who->ID == 0)
        if (Tarsel::UITasks* t = UITasks.Get()) t->SetScore(NewScore);
}

void UIPlayground::OnNewPlayerEffect(EffectBase* NewEffect)
{
    if (NewEffect) Figures().PlayerBoostFrames.push_back(Time::FrameCount());
    if (UIActivatedBoosts* b = EffectsIndications.Get()) b->NewBoost(NewEffect);
}

void UIPlayground::OnPlayerEndPlay()
{
    if (UIActivatedBoosts* b = EffectsIndications.Get()) b->DisableAll();
}

void UIPlayground::OnPlayerKilled()
{
    if (Tarsel::UITasks* t = UITasks.Get()) t->SetTaskEnded(false);
}

void UIPlayground::ShowRevivePanel(std::function<void(bool)> OnReviveResult)
{
    Tarsel::RevivePanel* panel = RevivePanel.Get();
    if (!panel)
    {
        Log::Error("[ERROR] The match screen has no revive panel; the revive is declined",
                   GetGameObject().GetName());
        // Answered at once, before this call returns, so that the match is not left waiting for a
        // pop-up that cannot open.
        if (OnReviveResult) OnReviveResult(false);
        return;
    }
    // Raised before AutoAnswerRevive starts, which reads it to learn which offer it belongs to.
    ++OffersThisMatch;
    Log::Info("Revive offer opened", GetGameObject().GetName());
    Figures().ReviveFrames.push_back(Time::FrameCount());
    auto answer = [cb = std::move(OnReviveResult)](bool bRevive)
    {
        ++(bRevive ? Figures().Revived : Figures().Declined);
        if (cb) cb(bRevive);
    };
    panel->ShowPanel(Pelorin::Item("Resource", "SOFT", FirstRevivePrice, 0), std::move(answer));
    if (bAutoAnswer) StartRoutine(AutoAnswerRevive());
}

void UIPlayground::ShowGameOver(int Score, std::function<void(bool)> OnExitClick)
{
    const int place = GetMyPlace();
    Ref<Pelorin::UILoaderBetween> loader = Loader;
    // The choice reaches the match once the overlay covers the arena, so leaving is never seen.
    Figures().GameOverFrames.push_back(Time::FrameCount());
    // Runs after this call has returned, so it owns copies of the handler and the overlay's Ref.
    // The inner lambda copies the handler again, as it has to last until the overlay has finished
    // showing. Without an overlay the match is told directly.
    auto leave = [loader, cb = std::move(OnExitClick)](bool bReplay)
    {
        ++(bReplay ? Figures().PlayAgain : Figures().ToLobby);
        if (!cb) return;
        if (Pelorin::UILoaderBetween* l = loader.Get())
            l->Show([cb, bReplay] { cb(bReplay); }, false);
        else
            cb(bReplay);
    };
    Log::Info("Game over. Score: " + std::to_string(Score) + ", place: " + std::to_string(place),
              GetGameObject().GetName());
    if (Tarsel::UIGameOverPanel* panel = UIGameOverPanel.Get())
        panel->ShowPanel(Score, place, leave);
    else
    {
        Log::Error("[ERROR] The match screen has no game-over panel; playing again",
                   GetGameObject().GetName());
        leave(true);
    }
    UIServices::RateGame();
    if (bAutoAnswer) StartRoutine(AutoAnswerGameOver());
}

int UIPlayground::GetMyPlace() const
{
    const UIScoresPanel* s = ScoresPanel.Get();
    // With no ranking to ask, the player counts as first.
    return s ? s->GetMyPlace() : 1;
}

void UIPlayground::ShowMessage(const std::string& text)
{
    TextMesh* t = MessageText.Get();
    if (!t) return;
    t->Text = text;
    t->SetEnabled(!text.empty());
}

Routine UIPlayground::AutoAnswerRevive()
{
    // Read before the wait, since a later offer may raise the counter meanwhile.
    const int offer = OffersThisMatch;
    co_await Wait::Seconds(2.5f);
    Tarsel::RevivePanel* panel = RevivePanel.Get();
    // The panel is fetched again after the wait, as it may be gone or already answered. Offers
    // after the first are left to run out.
    if (!panel || panel->HasAnswered() || offer != 1) co_return;
    if (Button* ad = panel->AdsButton.Get(); ad && ad->GetGameObject().ActiveInHierarchy()) ad->Click();
}

Routine UIPlayground::AutoAnswerGameOver()
{
    co_await Wait::Seconds(3.0f);
    Tarsel::UIGameOverPanel* panel = UIGameOverPanel.Get();
    if (!panel) co_return;
    // The counter is file-wide because each match may have a new screen; a member would start over
    // at 0. Game over 0 replays, 1 goes to the lobby, 2 replays again. It moves only once a panel
    // is found.
    const bool bReplay = (GAutoGameOvers++ % 2) == 0;
    Button* b = bReplay ? panel->RestartButton.Get() : panel->LobbyButton.Get();
    Log::Info(bReplay ? "Autoplay chooses: play again" : "Autoplay chooses: lobby",
              GetGameObject().GetName());
    if (b) b->Click();
}

} // namespace Tarsel
