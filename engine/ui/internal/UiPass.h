// Internal to engine/ui: the per-frame UI pass shared by layout, drawing and the event system.
// No compatibility promise.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/Math.h"
#include "engine/scene/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiTypes.h"

namespace Engine
{
class Canvas;
class Graphic;
class RectTransform;
class GameObject;
class Selectable;

namespace UiDetail
{

struct DrawItem
{
    enum class Type : uint8_t
    {
        Draw,
        PushClip,
        PopClip
    };
    Type What = Type::Draw;
    bool bBlocks = true;   ///< canvas groups above let the pointer hit it
    bool bHasClip = false;
    RectTransform* Rt = nullptr;
    Ref<Graphic> G;        ///< weak: a handler may destroy objects between passes
    float Alpha = 1;       ///< product of the canvas groups above
    Rect Clip;             ///< screen pixels, Y down (valid with bHasClip, and for PushClip)
};

struct State
{
    std::vector<Canvas*> Canvases; ///< enabled canvases, in enable order
    std::vector<Canvas*> Sorted;   ///< root canvases of the last pass, in draw order
    std::vector<DrawItem> Items;   ///< draw order of the last pass
    std::vector<Selectable*> Selectables;
    uint64_t NextCanvasStamp = 1;
    uint64_t LayoutPass = 0;
    uint64_t GeometryPass = 0;
    Vec2 Screen;
    bool bHooked = false;
    int Drawn = 0, Culled = 0;
};
State& S();

/// Adds the UI's world hooks (event system before OnUpdate, reset) once.
void EnsureHooks();
/// Layout and geometry of every root canvas; rebuilds Items.
void RunPass();
/// The topmost raycast target under a screen point in the last pass, or null.
GameObject* Raycast(Vec2 screen);

// Layout (engine/ui/Layout.cpp)
/// Lays out the tree under `root` for a parent of `parentSize` (canvas units): both axes, top down.
void LayoutTree(RectTransform& root, Vec2 parentSize);
/// The same in two halves, so the UI pass can walk the vertical axis and the geometry together:
/// the horizontal axis of the whole tree first (it starts the layout pass), then, parents before
/// children, the vertical layout of each rect alone (returns its height).
void LayoutHorizontal(RectTransform& root, float parentWidth);
float LayoutVerticalSelf(RectTransform& rt, float parentHeight);
/// Min/preferred/flexible size of `rt` along `axis` in the running layout pass.
LayoutSizes Props(RectTransform& rt, int axis);
/// The children a layout group arranges: active, with a RectTransform, not ignoring layout.
bool IsLayoutChild(RectTransform& child);

} // namespace UiDetail
} // namespace Engine
