// Canvas: the root of a screen-space UI tree, drawn over the world; CanvasGroup: opacity and input
// switches for a whole sub-tree.
#pragma once

#include <cstdint>

#include "engine/math/Math.h"
#include "engine/scene/Component.h"

namespace Engine
{

class RectTransform;

enum class CanvasScaleMode : uint8_t
{
    ConstantPixelSize,  ///< one canvas unit = ConstantScale pixels
    ScaleWithScreenSize ///< canvas units follow ReferenceResolution, see Canvas::ComputeScaleFactor
};

/// A screen overlay. Canvases draw after the world in SortOrder (lower first; equal orders in the order
/// they were enabled), each in hierarchy order: parents before children, siblings in sibling order.
/// A canvas below another canvas is part of that one's tree (its own sort order is not used).
/// Keep canvases as root objects: the canvas sets its own Transform every frame (position at the screen
/// centre, scale = ScaleFactor) so that UI world coordinates are screen pixels, +Y up.
class Canvas final : public ComponentT<Canvas>
{
public:
    Canvas() { bReceivesUpdate = false; }
    Canvas(const Canvas& o) = default;

    int SortOrder = 0;
    CanvasScaleMode ScaleMode = CanvasScaleMode::ScaleWithScreenSize;
    /// The screen the layout is designed for (portrait phone by default).
    Vec2 ReferenceResolution{1080.0f, 1920.0f};
    /// 0 = scale by width only, 1 = by height only, between: a geometric blend of both.
    float MatchWidthOrHeight = 0.5f;
    float ConstantScale = 1.0f;

    /// Pixels per canvas unit for the current screen.
    float ScaleFactor() const;
    /// The canvas's size in canvas units (the screen divided by the scale factor).
    Vec2 Size() const;
    /// 2^lerp(log2(w / refW), log2(h / refH), match): with a 540x960 screen and the default reference
    /// 0.5 for any match; 1 for a screen of the reference size.
    static float ComputeScaleFactor(Vec2 screen, Vec2 reference, float match);
    /// No canvas above it.
    bool IsRootCanvas() const;
    RectTransform& Rect() const;

    /// Sets the root rect and Transform for `screen`; the UI pass calls it every frame.
    void FitScreen(Vec2 screen);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    uint64_t EnableStamp = 0; ///< internal: order among equal sort orders

private:
    /// The rect found last: components are only added after it, so it stays the first one until it
    /// is destroyed. A copy looks for its own.
    struct KeptRect
    {
        KeptRect() = default;
        KeptRect(const KeptRect&) {}
        KeptRect& operator=(const KeptRect&) { return *this; }
        Ref<RectTransform> R;
    };
    mutable KeptRect Kept;
};

/// Opacity and input switches that apply to the object and everything below it.
/// Alpha multiplies down the tree (nested groups multiply); an object under a group with
/// bInteractable false cannot be clicked (buttons show as disabled); with bBlocksRaycasts false its
/// graphics are transparent to the pointer. bIgnoreParentGroups starts afresh from this group.
class CanvasGroup final : public ComponentT<CanvasGroup>
{
public:
    CanvasGroup() { bReceivesUpdate = false; }
    CanvasGroup(const CanvasGroup& o) = default;

    float Alpha = 1.0f;
    bool bInteractable = true;
    bool bBlocksRaycasts = true;
    bool bIgnoreParentGroups = false;

    void OnEnable() override;
    void OnDisable() override;

    /// Changes whenever a group is made or freed anywhere, so kept look-ups of groups know when to look
    /// again.
    static uint64_t Generation() { return Made; }

private:
    struct Counter
    {
        Counter() { ++Made; }
        Counter(const Counter&) { ++Made; }
        Counter& operator=(const Counter&) { return *this; }
        ~Counter() { ++Made; }
    };
    static inline uint64_t Made = 0;
    Counter Count;
};

} // namespace Engine
