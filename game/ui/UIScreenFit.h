// Screen fitting of the match screen: the canvas keeps the whole reference layout on screen whatever
// the window's shape, and the safe-area frame keeps controls clear of notches and rounded corners.
#pragma once

#include "engine/Engine.h"

namespace Engine
{
class Canvas;
}

namespace Tarsel
{

/// On the canvas's object: scales by width on screens narrower than the reference shape and by
/// height on wider ones, so the 1080x1920 layout always fits.
class UICanvasFit : public Engine::ComponentT<UICanvasFit>
{
public:
    UICanvasFit() = default;
    /// A copy finds its own canvas.
    UICanvasFit(const UICanvasFit& o) : Engine::ComponentT<UICanvasFit>(o) {}

    void OnCreate() override { Apply(); }
    void OnUpdate() override { Apply(); }
    void Apply();

private:
    /// The canvas found last; components are only ever added after it, so it stays the first one
    /// until it is destroyed.
    Engine::Ref<Engine::Canvas> Found;
};

/// On a rect stretched over the canvas: its anchors follow the screen's safe area.
class UISafeAreaFit : public Engine::ComponentT<UISafeAreaFit>
{
public:
    UISafeAreaFit() = default;
    UISafeAreaFit(const UISafeAreaFit&) = default;

    void OnCreate() override { Apply(); }
    void OnUpdate() override { Apply(); }
    void Apply();

private:
    Engine::Rect LastSafe;
    Engine::Vec2 LastScreen;
};

} // namespace Tarsel
