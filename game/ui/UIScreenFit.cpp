/*
 * Both components recompute their fit in OnCreate and again on every OnUpdate, so a resize or
 * rotation is picked up without an event. UICanvasFit chooses the canvas's scaling axis, and
 * UISafeAreaFit turns the safe area into anchor fractions. Neither changes the layout while the
 * screen size is not positive.
 */
#include "game/ui/UIScreenFit.h"

#include "engine/components/Rendering.h"
#include "engine/render/RenderServer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Ui.h"

namespace Tarsel
{
using namespace Engine;

void UICanvasFit::Apply()
{
    Canvas* c = Found.Get();
    if (!c || c->bDestroyCalled)
    {
        c = GetComponent<Canvas>();
        Found = c;
    }
    const Vec2 screen = Ui::ScreenSize();
    if (!c || screen.X <= 0 || screen.Y <= 0) return;
    const float reference = c->ReferenceResolution.X / c->ReferenceResolution.Y;
    // A 1080x1920 reference gives 0.5625; a 1080x2400 screen gives 0.45, so the match value is 0.
    c->MatchWidthOrHeight = screen.X / screen.Y < reference ? 0.0f : 1.0f;
}

void UISafeAreaFit::Apply()
{
    const Vec2 screen = Ui::ScreenSize();
    if (screen.X <= 0 || screen.Y <= 0) return;
    Rect safe = Render::Server().SafeArea();
    if (safe.W <= 0 || safe.H <= 0) safe = {0, 0, screen.X, screen.Y};
    if (safe.X == LastSafe.X && safe.Y == LastSafe.Y && safe.W == LastSafe.W && safe.H == LastSafe.H &&
        screen.X == LastScreen.X && screen.Y == LastScreen.Y)
        return;
    RectTransform* rt = GetComponent<RectTransform>();
    if (!rt) return;
    // Stored only once a RectTransform is found, so until then each Apply tries again.
    LastSafe = safe;
    LastScreen = screen;
    // The safe area is in pixels with Y down; anchors count from the bottom.
    rt->SetAnchors({safe.X / screen.X, (screen.Y - safe.Y - safe.H) / screen.Y},
                   {(safe.X + safe.W) / screen.X, (screen.Y - safe.Y) / screen.Y});
    rt->SetOffsetMin({});
    rt->SetOffsetMax({});
}

} // namespace Tarsel
