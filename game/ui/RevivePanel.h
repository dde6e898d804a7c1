// RevivePanel: the revive offer after the player's worm dies. For ReviveSeconds (8) the player may
// revive by paying ReviveCost (250 soft currency at first, doubled after every paid revive of the
// match), by watching a rewarded advertisement (once per match), or decline; when the time runs out
// the offer is declined. Each offer reports exactly one result to OnReviveResult and then closes.
//
// The panel lives in the match screen and is reused for every death of the match (DeleteOnClose off:
// it is deactivated at the end of each closing). The countdown stops as soon as a result is reported,
// so a timeout that falls into the closing animation never reports a second result, and it stands
// still while an advertisement is on screen.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "engine/tween/Tween.h"
#include "framework/items/Item.h"
#include "framework/ui/PopupPanel.h"
#include "game/ui/UIServices.h"

namespace Engine
{
class Button;
class Image;
class Text;
} // namespace Engine

namespace Tarsel
{

class UIResView;

class RevivePanel : public Engine::ComponentT<RevivePanel, Pelorin::PopupPanel>, public IAdUsing
{
public:
    static constexpr const char* AdPlacement = "revive";
    /// The bar fills a little before the time runs out.
    static constexpr float BarShare = 0.95f;

    RevivePanel() { DeleteOnClose = false; }
    RevivePanel(const RevivePanel& o);

    Engine::Ref<Engine::Button> AdsButton;
    Engine::Ref<Engine::Button> PayHardButton;
    Engine::Ref<Engine::Button> NoButton;
    /// The dialog's close control (bound to OnCloseButtonClick).
    Engine::Ref<Engine::Button> CloseControl;
    /// Shows the price: white when affordable, red when not.
    Engine::Ref<UIResView> HardCostView;
    /// Fill bar of the countdown.
    Engine::Ref<Engine::Image> ReviveSliderImage;
    /// The seconds left.
    Engine::Ref<Engine::Text> TimerLabel;
    std::vector<Engine::Color> TimerLabelColors;
    /// The current price, kept for the whole match; none until the first offer.
    std::optional<Pelorin::Item> ReviveCost;
    int ReviveSeconds = 8;
    int ReviveSecondsLeft = -1;
    float ReviveCoeff = 2;
    std::function<void(bool)> OnReviveResult;

    Engine::Color AffordableColor = Engine::Color::White();
    Engine::Color UnaffordableColor = Engine::Color::Hex(0xFF5B5F);

    /// Opens an offer with the match's price (only the first offer's Cost is used) and the handler.
    void ShowPanel(const Pelorin::Item& Cost, std::function<void(bool)> ResultHandler);
    /// Pay button: pays, raises the price by ReviveCoeff, reports true and closes.
    void OnReviveClick();
    /// Decline button: reports false and closes.
    void OnReviveCancel();
    /// Close control and the end of the countdown: reports false and closes.
    void OnCloseButtonClick();
    /// Ad button: asks for a rewarded advertisement (without the application root: a free revive).
    void OnAdButtonClick();
    void OnFinishAds(bool bSuccess) override;
    void OnAdDismissed() override;

    /// The offer has reported its result (or none is open).
    bool HasAnswered() const { return bAnswered; }
    bool IsAdOnScreen() const { return bAdOnScreen; }

    void OnCreate() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    void OnShowFinish() override;

private:
    Engine::Routine Countdown();
    /// Disabling stops the bar unless told otherwise.
    void SetButtonsClickable(bool bOn, bool bStopBar = true);
    /// The pay button's state and the price's colour from what the player holds.
    void RefreshPayButton();
    void Report(bool bRevive);
    /// Closes now, or as soon as the opening animation has ended.
    void CloseOffer();
    void UnsubscribeAds();
    Engine::RoutineHandle CountdownHandle;
    Engine::Tween BarTween;
    bool bAnswered = true;
    bool bAdOnScreen = false;
    bool bSubscribedToAds = false;
    bool bCloseWhenShown = false;
};

} // namespace Tarsel
