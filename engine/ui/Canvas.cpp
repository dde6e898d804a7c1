/*
 * Fits a root canvas to the screen: its RectTransform gets a size in canvas units and its
 * Transform a scale in pixels per unit, so the two together cover the screen. Enabling a canvas or
 * group links it to its object's RectTransform, and a canvas also joins the shared UI list;
 * disabling undoes both. FitScreen is given the screen size, while ScaleFactor and Size read it
 * from Input.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/internal/UiPass.h"

namespace Engine
{

// Blending logarithms lets opposite ratios cancel: 2 and 0.5 at match 0.5 give 2^0 = 1, where a
// plain average would give 1.25. The guard keeps zero sizes out of the division and the logarithm.
float Canvas::ComputeScaleFactor(Vec2 screen, Vec2 reference, float match)
{
    if (screen.X <= 0 || screen.Y <= 0 || reference.X <= 0 || reference.Y <= 0) return 1.0f;
    const float lw = std::log2(screen.X / reference.X);
    const float lh = std::log2(screen.Y / reference.Y);
    return std::exp2(lw + (lh - lw) * std::clamp(match, 0.0f, 1.0f));
}

float Canvas::ScaleFactor() const
{
    if (ScaleMode == CanvasScaleMode::ConstantPixelSize) return ConstantScale > 0 ? ConstantScale : 1.0f;
    return ComputeScaleFactor(Input::ScreenSize(), ReferenceResolution, MatchWidthOrHeight);
}

Vec2 Canvas::Size() const { return Input::ScreenSize() / ScaleFactor(); }

bool Canvas::IsRootCanvas() const
{
    for (const Transform* t = GetTransform().Parent(); t; t = t->Parent())
        if (t->GetGameObject().GetComponent<Canvas>()) return false;
    return true;
}

RectTransform& Canvas::Rect() const
{
    RectTransform* r = Kept.R.Get();
    if (!r || r->bDestroyCalled)
    {
        r = RectTransform::Of(GetGameObject());
        Kept.R = r;
    }
    return *r;
}

void Canvas::FitScreen(Vec2 screen)
{
    const float scale =
        ScaleMode == CanvasScaleMode::ConstantPixelSize
            ? (ConstantScale > 0 ? ConstantScale : 1.0f)
            : ComputeScaleFactor(screen, ReferenceResolution, MatchWidthOrHeight);
    RectTransform& r = Rect();
    r.SetAnchorsRaw({0.5f, 0.5f}, {0.5f, 0.5f});
    r.SetPivotRaw({0.5f, 0.5f});
    // Canvas units here, pixels for the position below: a 540x960 screen at scale 0.5 gives a size
    // of 1080x1920 and a position of (270, 480).
    r.SetSizeDelta(screen / scale);
    // A root rect has no parent rect: its anchored position is its Transform position, the screen centre.
    r.SetAnchoredRaw(screen * 0.5f);
    r.Push({});
    Transform& t = GetTransform();
    t.SetLocalRotation(Quat::Identity());
    t.SetLocalScale({scale, scale, 1.0f});
}

void Canvas::OnCreate() { RectTransform::Of(GetGameObject()); }

void Canvas::OnEnable()
{
    auto& s = UiDetail::S();
    UiDetail::EnsureHooks();
    EnableStamp = s.NextCanvasStamp++;
    s.Canvases.push_back(this);
    RectTransform* r = RectTransform::Of(GetGameObject());
    r->CanvasComp = this;
    if (IsRootCanvas()) FitScreen(Input::ScreenSize());
}

void Canvas::OnDisable()
{
    std::erase(UiDetail::S().Canvases, this);
    // Another Canvas on this object may have taken the link since, so it is cleared only while it
    // still points here.
    if (auto* r = GetGameObject().GetComponent<RectTransform>(); r && r->CanvasComp == this) r->CanvasComp = nullptr;
}

void CanvasGroup::OnEnable() { RectTransform::Of(GetGameObject())->GroupComp = this; }

void CanvasGroup::OnDisable()
{
    if (auto* r = GetGameObject().GetComponent<RectTransform>(); r && r->GroupComp == this) r->GroupComp = nullptr;
}

} // namespace Engine
