// The UI event system: routes the pointer (mouse and every finger) to UI objects.
//
// Once per frame, in the world's BeforeUpdate phase (after the start pass and physics, before OnUpdate),
// it lays out the UI, then plays the frame's pointer events from engine/input in order:
//   press    - the topmost raycast target under the pointer (reverse draw order) is hit; the pointer
//              enters it, selection moves to the nearest select handler above it (or none), and the
//              nearest down handler above it takes the press (else the nearest click handler). The
//              nearest drag handler above it is told a drag may start.
//   move     - enter/exit follow the pointer; a held pointer that has moved DragThreshold pixels from
//              the press (at once when the drag handler cleared bUseDragThreshold) starts a drag. When
//              the dragged object is not the pressed one, the press is cancelled (up, no click).
//   release  - up goes to the pressed object, a click too when released over it; the drag ends; a
//              finger leaves everything it was over.
// The mouse also hovers without a press. Graphics under a canvas group that does not block raycasts,
// and those outside a clipping parent, cannot be hit. A non-interactable control still takes (and
// swallows) the press; it just does not act on it.
// Handlers run in that pass, before any OnUpdate of the frame; the UI is laid out again after any
// handler ran, so later events of the same frame see its changes.
#pragma once

#include "engine/math/Math.h"
#include "engine/ui/PointerEvents.h"

namespace Engine
{

class GameObject;

namespace EventSystem
{
/// Any pointer id, for IsPointerOverUi.
constexpr int AnyPointer = -1000;

/// True when the pointer (the mouse, a finger id, or any with AnyPointer) is over a UI raycast target,
/// or is held after a press that began on one. Game code uses it to ignore world taps on the UI.
bool IsPointerOverUi(int pointerId = AnyPointer);
/// The topmost raycast target at a screen point (pixels, Y down) in this frame's layout, or null.
GameObject* RaycastTop(Vec2 screen);
/// The selected object (a focused text field), or null.
GameObject* CurrentSelected();
/// Moves the selection (deselect/select handlers run); null clears it.
void SetSelected(GameObject* object);
/// Pixels a held pointer must move before a drag starts. Default: 1% of the screen's shorter side,
/// at least 5.
float DragThreshold();
/// A fixed threshold; 0 or below restores the default.
void SetDragThreshold(float pixels);
/// When disabled, pointer events are dropped (cut scenes, tests of game input).
void SetEnabled(bool enabled);
bool IsEnabled();
/// The pointer data of a pointer being tracked, or null.
const PointerEventData* GetPointer(int pointerId);

/// The frame's pass (installed as a world hook by the first canvas; tests may call it directly).
void Process();
} // namespace EventSystem

} // namespace Engine
