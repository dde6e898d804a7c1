// UIAdCard: the stand-in advertisement service's full-screen card. It lives on its own canvas above
// every other canvas (the loading overlay included), survives scene changes, and takes every tap while
// it is open.
//
// Rewarded: "reward in N" counts down in real (unscaled) time, so it runs while the game is paused;
// then the reward is earned and "reward earned" shows. The close button is there from the start:
// closing before the end earns nothing. Interstitial: "close in N", then the close button appears.
//
// Under --autoplay the card answers as a player would: rewarded ads are watched to the end and closed
// a moment later, except every fourth, closed early; interstitials are closed as soon as they allow it.
#pragma once

#include <string>

#include "engine/Engine.h"
#include "game/services/ads/AdMediation.h"

namespace Engine
{
class Button;
class Image;
class Text;
class Canvas;
} // namespace Engine

namespace Tarsel
{

class UIAdCard : public Engine::ComponentT<UIAdCard>
{
public:
    /// Sort order of the card's canvas: above every screen and the loading overlay.
    static constexpr int CanvasOrder = 30000;
    /// Autoplay closes every this many-th rewarded ad early.
    static constexpr int AutoCloseEarlyEvery = 4;

    UIAdCard() = default;
    UIAdCard(const UIAdCard&) = default;

    /// Makes the card's root object (kept across scenes, hidden until an ad opens).
    static UIAdCard* Build();

    Engine::Ref<Engine::Canvas> CardCanvas;
    Engine::Ref<Engine::GameObject> Content;
    Engine::Ref<Engine::Image> Creative;
    Engine::Ref<Engine::Text> CountdownLabel;
    Engine::Ref<Engine::Text> BadgeLabel;
    Engine::Ref<Engine::Button> CloseButton;
    /// Answer by itself as a player would (set from --autoplay when built).
    bool bAutoplay = false;

    /// Opens the card for `Info` with `Seconds` of countdown; the creative picture is looked up by the
    /// ad's creative identifier in the current language.
    void Open(EAdFormat Format, const FAdInfo& Info, int Seconds);
    bool IsOpen() const { return bOpen; }
    EAdFormat OpenFormat() const { return Format; }
    /// Whole seconds left on the countdown (0 once it has run out).
    int SecondsLeft() const;

    /// Rewarded: the reward is earned. Interstitial: the card may be closed.
    Engine::Event<EAdFormat, const FAdInfo&> EventOnCountdownDone;
    /// The player closed the card (the ad is over).
    Engine::Event<EAdFormat, const FAdInfo&> EventOnClosed;

    /// The address of a creative's picture in a language ("Ads/AdCard_<creative>_<lang>.jpg").
    static std::string CreativeAddress(std::string_view Creative, std::string_view LangCode);

    void OnCreate() override;
    void OnDestroy() override;
    void OnUpdate() override;

private:
    void OnCloseClick();
    void ShowCountdown();
    bool bOpen = false;
    bool bDone = false;
    EAdFormat Format = EAdFormat::Rewarded;
    FAdInfo Info;
    double Remaining = 0;
    int ShownSeconds = -1;
    /// Autoplay: real seconds until it taps close (negative: not planned yet).
    double AutoCloseIn = -1;
    bool bAutoCloseEarly = false;
    int RewardedOpened = 0;
};

} // namespace Tarsel
