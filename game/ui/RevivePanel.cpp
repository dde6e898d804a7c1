/*
 * Runs one revive offer at a time. ShowPanel resets the flags and starts the countdown; after that
 * a button, the timeout or the outcome of an advertisement leads to Report and then to CloseOffer.
 * bAnswered is the gate they share: once Report has set it, further clicks and reports return at
 * once. ReviveCost outlives the single offer, so a raised price carries over to the next one.
 */
#include "game/ui/RevivePanel.h"

#include <cmath>
#include <string>

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "framework/items/Inventory.h"
#include "game/app/Constants.h"
#include "game/ui/UIResView.h"

namespace Tarsel
{
using namespace Engine;

// The price, the handler, the countdown and the flags are not copied, so a copy starts with no
// price and with bAnswered true, as if no offer were open.
RevivePanel::RevivePanel(const RevivePanel& o)
    : ComponentT<RevivePanel, Pelorin::PopupPanel>(o), AdsButton(o.AdsButton), PayHardButton(o.PayHardButton),
      NoButton(o.NoButton), CloseControl(o.CloseControl), HardCostView(o.HardCostView),
      ReviveSliderImage(o.ReviveSliderImage), TimerLabel(o.TimerLabel), TimerLabelColors(o.TimerLabelColors),
      ReviveSeconds(o.ReviveSeconds), ReviveCoeff(o.ReviveCoeff), AffordableColor(o.AffordableColor),
      UnaffordableColor(o.UnaffordableColor)
{
}

void RevivePanel::OnCreate()
{
    if (Button* b = AdsButton.Get()) b->EventOnClick.Add(this, &RevivePanel::OnAdButtonClick);
    if (Button* b = PayHardButton.Get()) b->EventOnClick.Add(this, &RevivePanel::OnReviveClick);
    if (Button* b = NoButton.Get()) b->EventOnClick.Add(this, &RevivePanel::OnReviveCancel);
    if (Button* b = CloseControl.Get()) b->EventOnClick.Add(this, &RevivePanel::OnCloseButtonClick);
}

void RevivePanel::OnDestroy()
{
    if (Button* b = AdsButton.Get()) b->EventOnClick.Remove(this, &RevivePanel::OnAdButtonClick);
    if (Button* b = PayHardButton.Get()) b->EventOnClick.Remove(this, &RevivePanel::OnReviveClick);
    if (Button* b = NoButton.Get()) b->EventOnClick.Remove(this, &RevivePanel::OnReviveCancel);
    if (Button* b = CloseControl.Get()) b->EventOnClick.Remove(this, &RevivePanel::OnCloseButtonClick);
    UnsubscribeAds();
    BarTween.Kill();
    Pelorin::PopupPanel::OnDestroy();
}

void RevivePanel::OnDisable()
{
    // Ends a punch that is still running when the panel is hidden; the next tick sets the label's
    // scale back to one.
    if (Text* t = TimerLabel.Get()) Tweens::KillTarget(t->GetTransform());
}

void RevivePanel::ShowPanel(const Pelorin::Item& Cost, std::function<void(bool)> ResultHandler)
{
    if (CanvasGroup* g = InnerCGroup.Get()) g->Alpha = 1;
    OnReviveResult = std::move(ResultHandler);
    bAnswered = false;
    bAdOnScreen = false;
    bCloseWhenShown = false;
    // The buttons take their state before the panel shows, so their first frame already has the
    // right look (an unaffordable price never flashes as payable).
    SetButtonsClickable(true);
    if (!ReviveCost) ReviveCost = Cost;
    RefreshPayButton();
    Show();
    // Two routines would both count ReviveSecondsLeft down, so one left from an earlier offer is
    // stopped first.
    if (CountdownHandle) StopRoutine(CountdownHandle);
    CountdownHandle = StartRoutine(Countdown());
    if (UIResView* view = HardCostView.Get()) view->SetAmount(ReviveCost->Amount, false);
    if (UIServices::RootExists() && !UIServices::HasLoadedAd(true))
        if (Button* ad = AdsButton.Get()) ad->GetGameObject().SetActive(false);
    RefreshPayButton();
}

void RevivePanel::RefreshPayButton()
{
    // Stays false without the application root, a price or an inventory; the button is then
    // disabled and the price takes the unaffordable colour.
    bool bAffordable = false;
    if (UIServices::RootExists() && ReviveCost)
        if (const Pelorin::Inventory* inv = UIServices::UserInventory())
            bAffordable = inv->HasItem(ReviveCost->UID, ReviveCost->Amount, Constants::Inv::ResType);
    if (Button* pay = PayHardButton.Get()) pay->SetInteractable(bAffordable);
    if (UIResView* view = HardCostView.Get())
        view->SetTextColor(bAffordable ? AffordableColor : UnaffordableColor);
}

void RevivePanel::SetButtonsClickable(bool bOn, bool bStopBar)
{
    for (const Ref<Button>& r : {AdsButton, PayHardButton, NoButton, CloseControl})
        if (Button* b = r.Get()) b->SetInteractable(bOn);
    // The ad click passes false for bStopBar: it only pauses the bar, which must be able to run on
    // if no advertisement can be shown.
    if (!bOn && bStopBar) BarTween.Kill();
}

Routine RevivePanel::Countdown()
{
    ReviveSecondsLeft = ReviveSeconds;
    if (Text* t = TimerLabel.Get()) t->SetText(std::to_string(ReviveSecondsLeft));
    if (Image* bar = ReviveSliderImage.Get())
    {
        BarTween.Kill();
        bar->FillAmount = 0;
        // With 8 seconds the fill takes 8 x 0.95 = 7.6 seconds, so the bar is full 0.4 seconds
        // before the offer is declined.
        BarTween = Tweens::FillAmount(*bar, 1.0f, static_cast<float>(ReviveSeconds) * BarShare)
                       .SetEase(Ease::Linear);
    }
    while (true)
    {
        // Tested before the wait, so the offer is declined as soon as 0 is on the label: starting
        // at 8, that is after eight one-second waits, plus any time spent on an advertisement.
        if (ReviveSecondsLeft <= 0)
        {
            // Emptied first, because the call below reaches Report, which stops the routine this
            // handle names, and that would be the one now running.
            CountdownHandle = {};
            OnCloseButtonClick();
            co_return;
        }
        co_await Wait::Seconds(1.0f);
        // The offer's time stands still while an advertisement covers the screen.
        if (bAdOnScreen) co_await Wait::While([this] { return bAdOnScreen; });
        if (bAnswered) co_return;
        --ReviveSecondsLeft;
        if (Text* t = TimerLabel.Get())
        {
            Transform& lt = t->GetTransform();
            Tweens::KillTarget(lt);
            lt.SetLocalScale(Vec3::One());
            Tweens::PunchScale(lt, {0.3f, 0.3f, 0.3f}, 0.7f, 1, 0.0f);
            t->SetText(std::to_string(ReviveSecondsLeft));
        }
    }
}

void RevivePanel::Report(bool bRevive)
{
    if (bAnswered) return;
    // Set before the handler is called, so a handler that calls back into the panel cannot cause a
    // second report.
    bAnswered = true;
    bAdOnScreen = false;
    if (CountdownHandle)
    {
        StopRoutine(CountdownHandle);
        CountdownHandle = {};
    }
    BarTween.Kill();
    Log::Info(bRevive ? "Revive offer answered: revive" : "Revive offer answered: no revive",
              GetGameObject().GetName());
    if (OnReviveResult)
    {
        // Called through a copy: a handler that opens the next offer replaces OnReviveResult,
        // which would otherwise destroy the function while it runs.
        std::function<void(bool)> cb = OnReviveResult;
        cb(bRevive);
    }
}

void RevivePanel::CloseOffer()
{
    if (IsShowing())
    {
        // OnShowFinish acts on this flag, and ShowPanel clears it so that an old request cannot
        // close a new offer.
        bCloseWhenShown = true;
        return;
    }
    Close();
}

void RevivePanel::OnShowFinish()
{
    Pelorin::PopupPanel::OnShowFinish();
    if (bCloseWhenShown)
    {
        bCloseWhenShown = false;
        Close();
    }
}

void RevivePanel::OnReviveClick()
{
    if (bAnswered || !ReviveCost) return;
    // Without the application root the payment is skipped and the revive is still granted.
    if (UIServices::RootExists())
    {
        Pelorin::Inventory* inv = UIServices::UserInventory();
        std::optional<Pelorin::Item> remained;
        if (!inv || !inv->PayItem(&*ReviveCost, remained))
        {
            // Nothing was paid, so nothing is granted: the offer stays open as it was.
            Log::Warning("The revive price could not be paid; the offer stays open",
                         GetGameObject().GetName());
            RefreshPayButton();
            return;
        }
    }
    SetButtonsClickable(false);
    // Raised only after the payment, so this revive costs the old price. With a coefficient of 2,
    // 250 becomes 500 and then 1000; a fractional result is rounded down, so 375 x 1.5 = 562.5
    // gives 562.
    ReviveCost->Amount = static_cast<int>(std::floor(ReviveCoeff * static_cast<float>(ReviveCost->Amount)));
    Report(true);
    CloseOffer();
}

void RevivePanel::OnReviveCancel()
{
    if (bAnswered) return;
    SetButtonsClickable(false);
    Report(false);
    CloseOffer();
}

void RevivePanel::OnCloseButtonClick()
{
    if (bAnswered) return;
    SetButtonsClickable(false);
    Report(false);
    CloseOffer();
}

void RevivePanel::OnAdButtonClick()
{
    if (bAnswered) return;
    SetButtonsClickable(false, false);
    if (!UIServices::RootExists())
    {
        Report(true);
        OnAdDismissed();
        return;
    }
    // The offer's time (and its bar) stand still while the advertisement is up.
    bAdOnScreen = true;
    // Set before TryShowAd, so a callback that arrives during the call already finds it and ends
    // the subscription.
    bSubscribedToAds = true;
    BarTween.Pause();
    if (!UIServices::TryShowAd(this, AdPlacement, true))
    {
        bAdOnScreen = false;
        bSubscribedToAds = false;
        // No advertisement came up, so the offer goes on where it stood: the bar resumes and the
        // countdown's wait ends.
        BarTween.Play();
        SetButtonsClickable(true);
        // The call above enabled the pay button along with the others; this disables it again when
        // the price cannot be met.
        RefreshPayButton();
    }
}

void RevivePanel::OnFinishAds(bool bSuccess)
{
    // The outcome has to come before OnAdDismissed, whose own Report(false) is then ignored
    // because the offer is already answered.
    Report(bSuccess);
    OnAdDismissed();
}

void RevivePanel::OnAdDismissed()
{
    bAdOnScreen = false;
    if (UIServices::RootExists())
        if (Button* ad = AdsButton.Get()) ad->GetGameObject().SetActive(false);
    UnsubscribeAds();
    // An advertisement closed without telling its outcome earns nothing; the offer still gets its one
    // answer, or the match would wait for it forever.
    Report(false);
    CloseOffer();
}

void RevivePanel::UnsubscribeAds()
{
    // Reached from both OnAdDismissed and OnDestroy; the flag makes the second call do nothing.
    if (!bSubscribedToAds) return;
    bSubscribedToAds = false;
    UIServices::SubscribeAds(this, false);
}

} // namespace Tarsel
