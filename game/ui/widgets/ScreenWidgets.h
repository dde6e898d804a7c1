// Widgets of the screen: the safe-area fitter (keeps a rect clear of notches and rounded corners, with
// simulated devices for previews), the frame-rate label, and the drag-to-rotate tag of a hero model.
#pragma once

#include <functional>

#include "engine/Engine.h"
#include "engine/ui/PointerEvents.h"

namespace Engine
{
class Camera;
class RectTransform;
class Text;
} // namespace Engine

namespace Tarsel
{

/// Fits a rect to the screen's safe area: its anchors follow the area (each axis only while it
/// conforms), re-applied whenever the area changes. A UISafeArea without a rect to fit logs an error
/// and removes its object.
class UISafeArea : public Engine::ComponentT<UISafeArea>
{
public:
    enum class SimDevice
    {
        None = 0,
        iPhoneX = 1,
        iPhoneXsMax = 2
    };
    /// The device whose safe area previews show (None: the real screen's).
    static inline SimDevice Sim = SimDevice::None;

    UISafeArea() = default;
    UISafeArea(const UISafeArea& o)
        : Engine::ComponentT<UISafeArea>(o), Panel(o.Panel), ConformX(o.ConformX), ConformY(o.ConformY)
    {
    }

    /// The rect to fit; the one on this object when unset.
    Engine::Ref<Engine::RectTransform> Panel;
    Engine::Rect LastSafeArea{0, 0, 0, 0};
    bool ConformX = true;
    bool ConformY = true;
    /// Height of the cut-out band at the top of the screen (pixels).
    float TopCutoutArea = 0;

    /// The safe area in pixels, origin top-left, Y down (a simulated device's when Sim is set).
    static Engine::Rect GetSafeArea();

    void OnCreate() override;
    void OnUpdate() override { Refresh(); }
    void Refresh();

private:
    void ApplySafeArea(Engine::Rect R);
};

/// Shows "{n} FPS" every MeasureInterval seconds of real time: red below 15, yellow below 25, else green.
class FPSDisplay : public Engine::ComponentT<FPSDisplay>
{
public:
    FPSDisplay() = default;
    FPSDisplay(const FPSDisplay& o)
        : Engine::ComponentT<FPSDisplay>(o), TextLabel(o.TextLabel), MeasureInterval(o.MeasureInterval)
    {
    }

    Engine::Ref<Engine::Text> TextLabel;
    float MeasureInterval = 0.5f;
    float ElapsedTime = 0;
    int FramesCount = 0;

    /// The colour of a rate.
    static Engine::Color ColorOf(int Fps);
    /// One frame of `UnscaledDelta` seconds.
    void Count(float UnscaledDelta);
    void OnUpdate() override;
};

/// Turns HeroVisual about its vertical axis while the pointer drags across it; a drag that never moves
/// past the threshold counts as a tap (OnPointerUpEvent). Drags that add up to FastRotationThreshold
/// within two seconds raise EventOnFastRotation. The model is hit where the pointer lies inside its
/// sprite's bounds (the 2D stand-in for a ray cast into the model).
class DragRotateTag : public Engine::ComponentT<DragRotateTag>,
                      public Engine::IPointerDownHandler,
                      public Engine::IPointerUpHandler
{
public:
    static constexpr float ROTATE_THRESHOLD = 1;

    DragRotateTag() = default;
    DragRotateTag(const DragRotateTag& o)
        : Engine::ComponentT<DragRotateTag>(o), Cam(o.Cam), HeroVisual(o.HeroVisual),
          RotationSpeed(o.RotationSpeed), FastRotationThreshold(o.FastRotationThreshold)
    {
    }

    Engine::Event<> EventOnFastRotation;
    Engine::Ref<Engine::Camera> Cam;
    Engine::Ref<Engine::GameObject> HeroVisual;
    Engine::Vec2 PrevMousePos{}, DeltaPos{}, ClickPos{};
    bool bRaycastHit = false, bMoved = false, bPointerDown = false;
    float RotationSpeed = 10;
    std::function<void()> OnPointerUpEvent;
    float CummulativeDeltaPosX = 0;
    double LastRotationTime = -100;
    float FastRotationThreshold = 3500;

    void OnPointerDown(Engine::PointerEventData& e) override;
    void OnPointerUp(Engine::PointerEventData& e) override;
    void OnUpdate() override;

private:
    Engine::Vec2 WorldPoint(Engine::Vec2 Screen) const;
    Engine::Vec2 PointerScreen{};
};

} // namespace Tarsel
