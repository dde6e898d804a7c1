/*
 * Tints a graphic to match the state of a control, and builds a click button and an on/off toggle
 * on that. The down, up, enter and exit handlers record the pointer's state and raise events;
 * OnUpdate derives the wanted tint from it and from the canvas groups above, then fades towards
 * it. Toggles are in their group's list while enabled, and Apply uses that list to switch the
 * others off.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"

namespace Engine
{
namespace
{
Color Scaled(Color c, float m) { return {c.R * m, c.G * m, c.B * m, std::min(1.0f, c.A * m)}; }
} // namespace

Selectable::Selectable(const Selectable& o)
    : Component(o), bInteractable(o.bInteractable), Transition(o.Transition), TargetGraphic(o.TargetGraphic),
      Colors(o.Colors)
{
}

// Gives LinkCount links from this object up to the root, keeping them to save component lookups on
// later calls. The kept list is reused only if the group generation matches, each stored Transform
// is still the next parent, and no linked group has been told to destroy itself.
const Selectable::GroupLink* Selectable::GroupsAbove() const
{
    const GroupLink* kept = LinkCount <= InlineLinks ? LinksInline.data() : LinksHeap.data();
    if (LinksGeneration == CanvasGroup::Generation() && LinkCount > 0)
    {
        const Transform* t = &GetTransform();
        size_t i = 0;
        for (; i < LinkCount && t == kept[i].T && !(kept[i].Group && kept[i].Group->bDestroyCalled); ++i)
            t = t->Parent();
        // Both ends must be reached together; a leftover parent means the chain has grown.
        if (i == LinkCount && !t) return kept;
    }
    LinkCount = 0;
    for (const Transform* t = &GetTransform(); t; t = t->Parent())
        ++LinkCount;
    if (LinkCount > InlineLinks) LinksHeap.resize(LinkCount);
    GroupLink* links = LinkCount <= InlineLinks ? LinksInline.data() : LinksHeap.data();
    size_t i = 0;
    for (const Transform* t = &GetTransform(); t; t = t->Parent())
        links[i++] = {t, t->GetGameObject().GetComponent<CanvasGroup>()};
    LinksGeneration = CanvasGroup::Generation();
    return links;
}

bool Selectable::IsInteractable() const
{
    if (!bInteractable) return false;
    const GroupLink* links = GroupsAbove();
    for (size_t i = 0; i < LinkCount; ++i)
    {
        const CanvasGroup* g = links[i].Group;
        // A disabled group neither blocks nor stops the walk. An enabled one is checked for its
        // own flag before bIgnoreParentGroups ends the search.
        if (!g || !g->Enabled()) continue;
        if (!g->bInteractable) return false;
        if (g->bIgnoreParentGroups) break;
    }
    return true;
}

Color Selectable::TargetTint() const
{
    // Order decides: disabled beats pressed, and pressed beats highlighted. A held pointer that
    // slides off shows Normal, then Pressed again on return.
    const Color& c = !IsInteractable()                  ? Colors.Disabled
                     : bPointerDown && bPointerInside    ? Colors.Pressed
                     : bPointerInside                    ? Colors.Highlighted
                                                         : Colors.Normal;
    return Scaled(c, Colors.ColorMultiplier);
}

void Selectable::OnCreate()
{
    if (!TargetGraphic) TargetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable()
{
    bTintPlaced = false;
    if (Transition == SelectionTransition::ColorTint && TargetGraphic)
    {
        FadeTo = TargetTint();
        TargetGraphic->TransitionTint = FadeTo;
        // Marks the fade as finished, so the first tint appears at once.
        FadeElapsed = Colors.FadeDuration;
        bTintPlaced = true;
    }
}

void Selectable::OnDisable()
{
    // Clearing the press also means a later release raises no EventOnPointerUp.
    bPointerInside = bPointerDown = false;
    if (TargetGraphic) TargetGraphic->TransitionTint = Color::White();
}

void Selectable::OnUpdate()
{
    Graphic* g = TargetGraphic.Get();
    if (Transition != SelectionTransition::ColorTint || !g) return;
    const Color target = TargetTint();
    if (!bTintPlaced)
    {
        g->TransitionTint = FadeTo = target;
        FadeElapsed = Colors.FadeDuration;
        bTintPlaced = true;
        return;
    }
    if (!(target == FadeTo))
    {
        // Starting from the tint now shown avoids a jump when the state changes in mid-fade.
        FadeFrom = g->TransitionTint;
        FadeTo = target;
        FadeElapsed = 0;
    }
    if (FadeElapsed >= Colors.FadeDuration)
    {
        g->TransitionTint = FadeTo;
        return;
    }
    FadeElapsed += Time::UnscaledDeltaTime();
    const float k = Colors.FadeDuration > 0 ? std::min(1.0f, FadeElapsed / Colors.FadeDuration) : 1.0f;
    g->TransitionTint = Color::Lerp(FadeFrom, FadeTo, k);
}

void Selectable::OnPointerDown(PointerEventData& e)
{
    if (!IsInteractable()) return;
    bPointerDown = true;
    EventOnPointerDown.Raise(e);
}

void Selectable::OnPointerUp(PointerEventData& e)
{
    // A release is reported only after an accepted press, even if the control has stopped being
    // interactable since.
    if (!bPointerDown) return;
    bPointerDown = false;
    EventOnPointerUp.Raise(e);
}

void Selectable::OnPointerEnter(PointerEventData& e)
{
    bPointerInside = true;
    EventOnPointerEnter.Raise(e);
}

void Selectable::OnPointerExit(PointerEventData& e)
{
    bPointerInside = false;
    EventOnPointerExit.Raise(e);
}

// ------------------------------------------------------------------ Button

void Button::Click()
{
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    EventOnClick.Raise();
}

void Button::OnPointerClick(PointerEventData&) { Click(); }

// ------------------------------------------------------------------ Toggle

Toggle* ToggleGroup::ActiveToggle() const
{
    for (Toggle* t : Members)
        if (t->IsOn()) return t;
    return nullptr;
}

void Toggle::SetIsOn(bool on) { Apply(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Apply(on, false); }

void Toggle::Apply(bool on, bool notify)
{
    ToggleGroup* g = Group.Get();
    const bool grouped = g && g->IsActiveAndEnabled() && IsActiveAndEnabled();
    if (grouped && !on && bIsOn && !g->bAllowSwitchOff)
    {
        // The group keeps one toggle on: switching the only one off is refused.
        bool otherOn = std::any_of(g->Members.begin(), g->Members.end(),
                                   [this](Toggle* t) { return t != this && t->IsOn(); });
        // With on true again, changed stays false and no event is raised.
        if (!otherOn) on = true;
    }
    if (Graphic* c = Checkmark.Get()) c->SetEnabled(on);
    const bool changed = bIsOn != on;
    bIsOn = on;
    if (grouped && on)
    {
        // Listeners may destroy toggles or change Members during the loop below, so it runs over a
        // separate list of Refs, and self tells whether this toggle survived.
        Ref<Toggle> self(this);
        std::vector<Ref<Toggle>> others;
        for (Toggle* t : g->Members)
            if (t != this && t->IsOn()) others.emplace_back(t);
        for (auto& r : others)
            if (Toggle* t = r.Get())
            {
                // Set directly, so the group rule in Apply doesn't run again for it. These off
                // events come before this toggle's own on event.
                t->bIsOn = false;
                if (Graphic* c = t->Checkmark.Get()) c->SetEnabled(false);
                if (notify) t->EventOnValueChanged.Raise(false);
            }
        if (!self) return;
    }
    if (changed && notify) EventOnValueChanged.Raise(on);
}

void Toggle::OnPointerClick(PointerEventData&)
{
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!bIsOn);
}

void Toggle::OnEnable()
{
    Selectable::OnEnable();
    if (ToggleGroup* g = Group.Get()) g->Members.push_back(this);
    if (Graphic* c = Checkmark.Get()) c->SetEnabled(bIsOn);
}

void Toggle::OnDisable()
{
    Selectable::OnDisable();
    // Members holds plain pointers, so a toggle leaves the list when it is disabled.
    if (ToggleGroup* g = Group.Get()) std::erase(g->Members, this);
}

} // namespace Engine
