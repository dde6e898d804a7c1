/*
 * Runs one timed task from start to result. InitWith copies the task, resets the widgets and
 * starts a routine that counts down once a second, while SetScore feeds in progress. Both the
 * routine and SetScore finish through SetTaskEnded, which stops the countdown, pays the reward and
 * shows the result. bRunning tells the first end of a task from later calls, so a reward is paid
 * at most once per start.
 */
#include "game/ui/UITasks.h"

#include <algorithm>
#include <string>

#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "framework/core/TimerFormat.h"
#include "framework/items/Inventory.h"
#include "framework/ui/UILocale.h"
#include "game/ui/UIServices.h"

namespace Tarsel
{
using namespace Engine;

namespace
{
// Replaces the first {0} only; a pattern without one comes back unchanged. "Collect {0} in time"
// with 50 gives "Collect 50 in time".
std::string Format(std::string_view pattern, int value)
{
    std::string s(pattern);
    if (auto at = s.find("{0}"); at != std::string::npos) s.replace(at, 3, std::to_string(value));
    return s;
}
} // namespace

// Copies the references and the look but no progress: the copy has no task, is not running and
// reads its own resting position on its first start.
UITasks::UITasks(const UITasks& o)
    : ComponentT<UITasks>(o), Title(o.Title), TimerText(o.TimerText), RewardImage(o.RewardImage),
      ChestSprite(o.ChestSprite), ProgressSlider(o.ProgressSlider), BoxRect(o.BoxRect),
      CoinsTransform(o.CoinsTransform), ResultText(o.ResultText), Colors(o.Colors),
      RewardAmountText(o.RewardAmountText)
{
}

void UITasks::InitWith(const Tarsel::Task* NewTask)
{
    // A countdown left over from an earlier task would also decrement SecondsLeft, so it stops
    // first.
    StopAllRoutines();
    bRunning = false;
    if (!NewTask)
    {
        Task.reset();
        Hide();
        return;
    }
    Task = *NewTask;
    Score = 0;
    if (Text* t = Title.Get())
    {
        t->SetText(Task->ScoreToGain <= 0 ? Format("Survive {0} seconds", Task->SecondsToLast)
                                          : Format("Collect {0} in time", Task->ScoreToGain));
        t->GetGameObject().SetActive(true);
    }
    if (Text* r = ResultText.Get())
    {
        // The result label gets its locale binding now, so the task's end only switches it.
        Pelorin::UILocale::Bind(*r, "SID_FAILED");
        r->GetGameObject().SetActive(false);
    }
    SecondsLeft = Task->SecondsToLast;
    if (Slider* s = ProgressSlider.Get())
    {
        s->MaxValue = 1;
        // A survival bar starts full and drains with the time; a collect bar starts empty and
        // fills with the score.
        s->SetValueWithoutNotify(Task->ScoreToGain <= 0 ? 1.0f : 0.0f);
    }
    if (Image* img = RewardImage.Get(); img && Task->Reward.Type == "LootBox" && ChestSprite.Texture)
        img->Source = ChestSprite;
    if (Text* a = RewardAmountText.Get()) a->SetText("x" + std::to_string(Task->Reward.Amount));
    if (RectTransform* box = BoxRect.Get())
    {
        // The resting position is read on the first start only, because a later read could pick up
        // the height a failed box slid to.
        if (!bHasShownPos)
        {
            ShownAnchoredPos = box->AnchoredPosition();
            bHasShownPos = true;
        }
        // A slide still under way would keep moving the box and then hide it under the new task.
        Tweens::KillTarget(box);
        box->SetAnchoredPosition(ShownAnchoredPos);
    }
    GetGameObject().SetActive(true);
    if (RectTransform* box = BoxRect.Get()) box->GetGameObject().SetActive(true);
    // Set before the routine starts: a task of zero seconds ends on the routine's first pass, and
    // SetTaskEnded pays only if this is true.
    bRunning = true;
    StartRoutine(TimerRoutine());
}

void UITasks::ShowProgress()
{
    if (!Task) return;
    if (Slider* s = ProgressSlider.Get())
    {
        // Survival with 15 of 60 seconds left gives 0.25, as does a collect task at 30 of 120
        // points. The inner test avoids dividing by a zero duration.
        const float share =
            Task->ScoreToGain <= 0
                ? (Task->SecondsToLast > 0 ? float(SecondsLeft) / float(Task->SecondsToLast) : 0.0f)
                : float(Score) / float(Task->ScoreToGain);
        s->SetValue(std::clamp(share, 0.0f, 1.0f));
    }
    if (Text* t = TimerText.Get()) t->SetText(Pelorin::TimerFormat::ShortTime(std::max(0, SecondsLeft)));
}

Routine UITasks::TimerRoutine()
{
    while (true)
    {
        // A 3-second task shows 3, 2 and 1, then ends here after the third wait.
        if (SecondsLeft <= 0)
        {
            SetTaskEnded(Task && Task->ScoreToGain <= 0);
            co_return;
        }
        ShowProgress();
        co_await Wait::Seconds(1.0f);
        --SecondsLeft;
    }
}

void UITasks::SetScore(int NewScore)
{
    // Equal or lower scores are dropped, so the bar does not move back.
    if (!bRunning || !Task || Task->ScoreToGain <= 0 || NewScore <= Score) return;
    Score = NewScore;
    if (Slider* s = ProgressSlider.Get())
        s->SetValue(std::clamp(float(Score) / float(Task->ScoreToGain), 0.0f, 1.0f));
    if (Score >= Task->ScoreToGain) SetTaskEnded(true);
}

void UITasks::SetTaskEnded(bool bComplete)
{
    // Nothing to end on a box that is not on screen (no task, or already slid away).
    if (!GetGameObject().ActiveInHierarchy() || (BoxRect && !BoxRect->GetGameObject().ActiveInHierarchy()))
        return;
    StopAllRoutines();
    // Remembered before it is cleared, so that a repeated call with true finds it false and pays
    // nothing.
    const bool bWasRunning = bRunning;
    bRunning = false;
    // The reward icon pulses only when the reward is paid; an arena without the application root
    // pays, and so pulses, nothing.
    bool bPaid = false;
    if (bComplete && bWasRunning && Task && UIServices::RootExists())
    {
        if (Pelorin::Inventory* inv = UIServices::UserInventory())
        {
            inv->Add(Pelorin::Item(Task->Reward), true);
            bPaid = true;
        }
        Task.reset();
    }
    if (bPaid)
        if (RectTransform* coinsRect = CoinsTransform.Get())
        {
            Transform* coins = &coinsRect->GetTransform();
            // A pulse cut short could leave the icon at an odd scale, so the scale is put back to
            // one before the new punch.
            Tweens::KillTarget(*coins);
            coins->SetLocalScale(Vec3::One());
            Tweens::PunchScale(*coins, {0.3f, 0.3f, 0.3f}, 1.0f, 10, 1.0f);
        }
    if (Text* r = ResultText.Get())
    {
        // Text and colour are chosen only while the label is hidden; a death after completion
        // therefore leaves the completed result in place.
        if (!r->GetGameObject().ActiveSelf())
        {
            Pelorin::UILocale::Bind(*r, bComplete ? "SID_COMPLETED" : "SID_FAILED");
            const std::size_t idx = bComplete ? 1 : 0;
            if (idx < Colors.size()) r->Tint = Colors[idx];
        }
        r->GetGameObject().SetActive(true);
    }
    if (Text* t = Title.Get()) t->GetGameObject().SetActive(false);
    // A survival bar has drained by the time the task succeeds, so it is filled again here.
    if (Slider* s = ProgressSlider.Get(); s && bComplete && bWasRunning) s->SetValue(1.0f);
    if (bComplete) return;
    RectTransform* box = BoxRect.Get();
    if (!box)
    {
        Hide();
        return;
    }
    Tweens::KillTarget(box);
    // The component may be gone before the slide ends; the callback then finds null and does
    // nothing.
    Ref<UITasks> self(this);
    Tweens::AnchorPos(*box, {box->AnchoredPosition().X, HiddenAnchoredY}, SlideSeconds)
        .OnComplete(
            [self]
            {
                if (UITasks* t = self.Get()) t->Hide();
            });
}

// Bypasses SetTaskEnded, so no result is shown and no reward is paid.
void UITasks::OnGameOver()
{
    StopAllRoutines();
    bRunning = false;
    Hide();
}

// Switches off the box alone when there is one, leaving this component's own object as it is;
// InitWith activates both again.
void UITasks::Hide()
{
    if (RectTransform* box = BoxRect.Get())
        box->GetGameObject().SetActive(false);
    else
        GetGameObject().SetActive(false);
}

void UITasks::OnDestroy()
{
    if (RectTransform* box = BoxRect.Get()) Tweens::KillTarget(box);
    if (RectTransform* coins = CoinsTransform.Get()) Tweens::KillTarget(coins->GetTransform());
}

} // namespace Tarsel
