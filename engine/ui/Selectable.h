// Interactive controls: the Selectable base (interactable flag, colour-tint feedback, pointer events),
// Button, Toggle and ToggleGroup. Controls need a raycast target graphic on their object or a child
// to receive the pointer.
#pragma once

#include <array>
#include <vector>

#include "engine/core/Event.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"

namespace Engine
{

class CanvasGroup;
class Transform;

/// Tint multipliers of a control's target graphic per state.
struct ColorBlock
{
    Color Normal = Color::White();
    Color Highlighted{0.96f, 0.96f, 0.96f, 1.0f};
    Color Pressed{0.78f, 0.78f, 0.78f, 1.0f};
    Color Disabled{0.78f, 0.78f, 0.78f, 0.5f};
    float ColorMultiplier = 1.0f;
    /// Seconds of real time to blend to a new state's tint.
    float FadeDuration = 0.1f;
};

enum class SelectionTransition : uint8_t
{
    None,
    ColorTint
};

/// Base of the controls. The pointer events are raised for listeners of any kind (press animations,
/// hold-to-act buttons): EventOnPointerDown only while interactable; EventOnPointerUp once for every
/// accepted down, wherever the pointer is released; enter and exit always.
class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler
{
public:
    Selectable() = default;
    Selectable(const Selectable& o);

    bool bInteractable = true;
    SelectionTransition Transition = SelectionTransition::ColorTint;
    /// The graphic tinted by the transition; the graphic on this object when left empty.
    Ref<Graphic> TargetGraphic;
    ColorBlock Colors;

    Event<const PointerEventData&> EventOnPointerDown;
    Event<const PointerEventData&> EventOnPointerUp;
    Event<const PointerEventData&> EventOnPointerEnter;
    Event<const PointerEventData&> EventOnPointerExit;

    /// Its own flag and every enabled canvas group above it allow interaction.
    bool IsInteractable() const;
    void SetInteractable(bool on) { bInteractable = on; }
    /// Held down with the pointer over it.
    bool IsPressed() const { return bPointerDown && bPointerInside; }
    bool IsPointerInside() const { return bPointerInside; }

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

protected:
    bool bPointerInside = false;
    bool bPointerDown = false;

private:
    Color TargetTint() const;
    Color FadeFrom, FadeTo;
    float FadeElapsed = 0;
    bool bTintPlaced = false;

    /// Each Transform from this object up to the root with its canvas group as GetComponent finds it,
    /// kept while no group is made or freed and the parents stay the same (a copy looks again).
    struct GroupLink
    {
        const Transform* T = nullptr;
        const CanvasGroup* Group = nullptr;
    };
    static constexpr size_t InlineLinks = 8;
    const GroupLink* GroupsAbove() const;
    mutable std::array<GroupLink, InlineLinks> LinksInline{};
    mutable std::vector<GroupLink> LinksHeap;
    mutable size_t LinkCount = 0;
    mutable uint64_t LinksGeneration = 0;
};

class Button final : public ComponentT<Button, Selectable>, public IPointerClickHandler
{
public:
    Button() = default;
    Button(const Button&) = default;

    /// A click: pressed and released over the button without dragging, while interactable.
    Event<> EventOnClick;

    /// Raises EventOnClick as a tap would (keyboard shortcuts, scripted flows); nothing when the button
    /// is not interactable or not active.
    void Click();

    void OnPointerClick(PointerEventData& e) override;
};

class Toggle;

/// At most one toggle of the group is on; with bAllowSwitchOff false, one always is once any is.
class ToggleGroup final : public ComponentT<ToggleGroup>
{
public:
    ToggleGroup() { bReceivesUpdate = false; }
    ToggleGroup(const ToggleGroup& o) : ComponentT<ToggleGroup>(o), bAllowSwitchOff(o.bAllowSwitchOff) {}

    bool bAllowSwitchOff = false;
    /// The first toggle of the group that is on, or null.
    Toggle* ActiveToggle() const;

    // internal
    std::vector<Toggle*> Members;
};

class Toggle final : public ComponentT<Toggle, Selectable>, public IPointerClickHandler
{
public:
    Toggle() = default;
    Toggle(const Toggle&) = default;

    /// Enabled exactly while the toggle is on.
    Ref<Graphic> Checkmark;
    Ref<ToggleGroup> Group;
    Event<bool> EventOnValueChanged;

    bool IsOn() const { return bIsOn; }
    /// Changes the state and raises EventOnValueChanged when it changed.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    void OnPointerClick(PointerEventData& e) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Apply(bool on, bool notify);
    bool bIsOn = false;
};

} // namespace Engine
