// The UI toolkit: screen-space canvases of rects, images, texts and controls, drawn over the world.
//
// FRAME ORDER (what the main loop does, and where the UI runs)
//   1. Input::BeginFrame(); pump SDL events into Input::HandleSdlEvent (and the render server);
//      InputScript::Update(Time::UnscaledTimeSinceStart()) when a script is loaded.
//   2. World::Step(dt):
//        start pass -> physics -> [UI event system: layout, pointer routing, text editing]
//        -> OnUpdate -> routines -> [tweens] -> OnLateUpdate -> end of frame
//   3. render.BeginFrame(camera); Render::SubmitWorld(render); Ui::Submit(render); render.EndFrame();
//      render.Present();
// Ui::Submit lays the canvases out again (changes made during the step show in the same frame) and
// submits their draws after the world's, so the UI is always on top.
//
// Headers: Canvas.h (Canvas, CanvasGroup), RectTransform.h, Graphic.h (Image, Text), Selectable.h
// (Button, Toggle), Slider.h, InputField.h, ScrollRect.h, Layout.h, Joystick.h, EventSystem.h,
// PointerListener.h, UiBuild.h (helpers that make common objects).
#pragma once

#include "engine/math/Math.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Layout.h"
#include "engine/ui/PointerListener.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiBuild.h"

namespace Engine
{

class RenderServer;

namespace Ui
{
/// Lays out every active canvas and submits its draws, in canvas sort order and hierarchy order.
/// Call between RenderServer::BeginFrame and EndFrame, after the world's draws. Graphics that are fully
/// transparent, of zero size, or outside the screen or their clip are not submitted.
void Submit(RenderServer& server);
/// Lays out every active canvas now (the event system and Submit do it themselves; call it only to
/// read up-to-date rects in the middle of a frame).
void UpdateLayout();
/// The screen the UI is laid out for (Input::ScreenSize()).
Vec2 ScreenSize();
/// Counts of the last Submit: graphics drawn and graphics skipped as invisible.
int LastDrawnCount();
int LastCulledCount();
} // namespace Ui

} // namespace Engine
