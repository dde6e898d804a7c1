/*
 * Turns queued pointer and wheel input into handler calls on UI objects. Process runs the UI pass,
 * feeds unseen events through Handle to Press, Move and Release, then refreshes the mouse hover,
 * sends the wheel and updates the selected object. All of it works on one static state with a slot
 * per pointer, which holds the press, drag and hover between frames. Handlers may destroy objects,
 * change the UI or inject input while they run, so objects are kept as Ref and read again after
 * calls, and the UI pass is repeated after an event that reached a handler.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <array>
#include <vector>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/internal/UiPass.h"

namespace Engine
{
namespace
{
constexpr double DoubleClickSeconds = 0.3;

struct PointerState
{
    bool bUsed = false;
    bool bReleasedThisPass = false;
    PointerEventData Data;
    // Objects that were sent an enter and are still owed an exit. This list is what remains to
    // work from when the entered object itself has been destroyed.
    std::vector<Ref<GameObject>> Hovered;
    Ref<GameObject> LastPress; ///< for double clicks
};

struct EsState
{
    // Slot 0 is the mouse, 1.. the fingers.
    std::array<PointerState, Input::MaxTouches + 1> Pointers;
    // Serial of the newest event taken. Events stay in Input's list after being handled, so this
    // is what stops a second delivery.
    uint64_t LastSerial = 0;
    uint64_t LastWheelSerial = 0;
    Ref<GameObject> Selected;
    float DragThresholdOverride = 0;
    bool bEnabled = true;
    bool bDispatched = false;
};

EsState& E()
{
    static EsState s;
    return s;
}

// Finger ids are shifted by one because the mouse holds slot 0: finger 0 uses slot 1. An id
// outside the array gives null, and Handle then drops the event.
PointerState* Slot(int id)
{
    int i = id == Input::MousePointerId ? 0 : id + 1;
    if (i < 0 || i >= static_cast<int>(E().Pointers.size())) return nullptr;
    return &E().Pointers[static_cast<size_t>(i)];
}

GameObject* ParentOf(GameObject* g)
{
    Transform* p = g->GetTransform().Parent();
    return p ? &p->GetGameObject() : nullptr;
}

template <typename T> bool HasHandler(GameObject* go)
{
    for (const auto& c : go->GetComponents())
        if (!c->bDestroyCalled && c->IsActiveAndEnabled() && dynamic_cast<T*>(c.get())) return true;
    return false;
}

/// The object itself or its nearest parent with an enabled handler of T.
template <typename T> GameObject* FindHandler(GameObject* go)
{
    for (GameObject* g = go; g; g = ParentOf(g))
        if (HasHandler<T>(g)) return g;
    return nullptr;
}

/// Calls `f` on every enabled handler of T on `go`. Handlers may change the object's components or
/// destroy it; the loop re-reads the list and stops once the object is gone.
template <typename T, typename F> bool Execute(GameObject* go, F&& f)
{
    if (!go || !go->ActiveInHierarchy()) return false;
    Ref<GameObject> keep(go);
    bool any = false;
    // The size and the element are fetched again on each turn, as a handler may add or remove
    // components. keep is tested first because go must not be touched once a handler has destroyed
    // it.
    for (size_t i = 0; keep && i < go->GetComponents().size(); ++i)
    {
        Component* c = go->GetComponents()[i].get();
        if (c->bDestroyCalled || !c->IsActiveAndEnabled()) continue;
        if (T* h = dynamic_cast<T*>(c))
        {
            any = true;
            E().bDispatched = true;
            f(*h);
        }
    }
    return any;
}

// Only the nearest object with a handler gets the call; it does not travel on to parents further
// up.
template <typename T, typename F> GameObject* ExecuteHierarchy(GameObject* go, F&& f)
{
    GameObject* h = FindHandler<T>(go);
    if (h) Execute<T>(h, f);
    return h;
}

// Nearest object that is a itself or above it and also b or above it. Null when the two share no
// ancestor or one is null, which makes the walks in HandleEnterExit run up to the root.
GameObject* CommonRoot(GameObject* a, GameObject* b)
{
    for (GameObject* x = a; x; x = ParentOf(x))
        for (GameObject* y = b; y; y = ParentOf(y))
            if (x == y) return x;
    return nullptr;
}

// Moves the hover from the old object to target, leaving shared ancestors alone. Going from A/B/C
// to A/D sends exits to C and B and an enter to D, while A hears nothing. Both walks go from the
// child upwards.
void HandleEnterExit(PointerState& st, GameObject* target)
{
    PointerEventData& d = st.Data;
    // PointerEnter is also empty when the entered object was destroyed. Its surviving ancestors
    // then get their exit from the list here, and the code below enters the whole chain of target
    // anew.
    if (!target || !d.PointerEnter)
    {
        for (size_t i = 0; i < st.Hovered.size(); ++i)
            if (GameObject* h = st.Hovered[i].Get())
                Execute<IPointerExitHandler>(h, [&](IPointerExitHandler& x) { x.OnPointerExit(d); });
        st.Hovered.clear();
        if (!target)
        {
            d.PointerEnter = nullptr;
            return;
        }
    }
    GameObject* old = d.PointerEnter.Get();
    if (old == target) return;
    GameObject* common = CommonRoot(old, target);
    if (old)
    {
        for (GameObject* t = old; t && t != common; t = ParentOf(t))
        {
            Ref<GameObject> keep(t);
            Execute<IPointerExitHandler>(t, [&](IPointerExitHandler& x) { x.OnPointerExit(d); });
            std::erase_if(st.Hovered, [t](const Ref<GameObject>& r) { return r.Get() == t; });
            // The next step would ask t for its parent, which is not possible once the handler has
            // destroyed it.
            if (!keep) break;
        }
    }
    d.PointerEnter = target;
    for (GameObject* t = target; t && t != common; t = ParentOf(t))
    {
        Ref<GameObject> keep(t);
        Execute<IPointerEnterHandler>(t, [&](IPointerEnterHandler& x) { x.OnPointerEnter(d); });
        if (!keep) break;
        st.Hovered.emplace_back(t);
    }
}

void Press(PointerState& st, Vec2 pos)
{
    PointerEventData& d = st.Data;
    d.Delta = {};
    d.Position = pos;
    d.PressPosition = pos;
    d.ScrollDelta = {};
    d.bEligibleForClick = true;
    d.bDragging = false;
    d.bUseDragThreshold = true;
    d.bPressed = true;
    GameObject* over = UiDetail::Raycast(pos);
    d.CurrentRaycast = over;
    HandleEnterExit(st, over);

    // Selection moves before the down handlers run. A press on something with no select handler
    // above it finds null here and so clears the selection.
    GameObject* selectable = FindHandler<ISelectHandler>(over);
    if (EventSystem::CurrentSelected() != selectable) EventSystem::SetSelected(selectable);

    GameObject* lastPress = st.LastPress.Get();
    GameObject* pressed = ExecuteHierarchy<IPointerDownHandler>(over, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
    // With no down handler, the nearest click handler becomes the pressed object, so Release can
    // still match it for a click.
    if (!pressed) pressed = FindHandler<IPointerClickHandler>(over);
    const double now = Time::UnscaledTimeSinceStart();
    // The time runs from the previous press, not the first of the series. Presses on one object at
    // 10.0, 10.2 and 10.4 s count 1, 2, 3; another at 11.0 s starts again at 1.
    if (pressed && pressed == lastPress && now - d.ClickTime < DoubleClickSeconds) ++d.ClickCount;
    else d.ClickCount = 1;
    d.ClickTime = now;
    d.PointerPress = pressed;
    st.LastPress = pressed;
    d.RawPointerPress = over;
    d.PointerDrag = FindHandler<IDragHandler>(over);
    // Runs after bUseDragThreshold was put back to true, so a change made to it during this call
    // still holds when Move tests it.
    if (GameObject* drag = d.PointerDrag.Get())
        Execute<IInitializePotentialDragHandler>(drag, [&](IInitializePotentialDragHandler& h) {
            h.OnInitializePotentialDrag(d);
        });
}

void Move(PointerState& st, Vec2 pos, bool isMouse)
{
    PointerEventData& d = st.Data;
    d.Delta = pos - d.Position;
    d.Position = pos;
    GameObject* over = UiDetail::Raycast(pos);
    d.CurrentRaycast = over;
    // A finger that is not down has no hover, unlike the mouse.
    if (isMouse || d.bPressed) HandleEnterExit(st, over);
    if (!d.bPressed) return;
    GameObject* drag = d.PointerDrag.Get();
    if (!drag) return;
    // Distance is measured from the press position, so slow movement adds up over several events
    // until it reaches the threshold.
    if (!d.bDragging &&
        (!d.bUseDragThreshold || Vec2::Distance(pos, d.PressPosition) >= EventSystem::DragThreshold()))
    {
        Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
        d.bDragging = true;
    }
    if (!d.bDragging) return;
    // When one object takes both press and drag this is skipped: it keeps its press and can still
    // be clicked if released over itself.
    if (GameObject* press = d.PointerPress.Get(); press && press != drag)
    {
        // The drag takes over: the pressed control lets go without a click.
        Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
        d.bEligibleForClick = false;
        d.PointerPress = nullptr;
        d.RawPointerPress = nullptr;
    }
    // PointerDrag is read again because the begin and up handlers above may have destroyed the
    // object.
    if (d.Delta.SqrLength() > 0)
        if (GameObject* g = d.PointerDrag.Get()) Execute<IDragHandler>(g, [&](IDragHandler& h) { h.OnDrag(d); });
}

// Ends a press in a fixed order: up, click, end of drag, then the press fields are cleared, so
// handlers still see them filled in.
void Release(PointerState& st, Vec2 pos, bool isMouse)
{
    PointerEventData& d = st.Data;
    d.Position = pos;
    GameObject* over = UiDetail::Raycast(pos);
    d.CurrentRaycast = over;
    GameObject* press = d.PointerPress.Get();
    if (press) Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
    // Read again, since the up handler may have destroyed the pressed object. A click also needs
    // the release to be over the same click handler: pressing a button and letting go beside it
    // sends the up alone.
    press = d.PointerPress.Get();
    if (press && d.bEligibleForClick && press == FindHandler<IPointerClickHandler>(over))
        Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
    if (GameObject* drag = d.PointerDrag.Get(); drag && d.bDragging)
        Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(d); });
    d.bPressed = false;
    d.bEligibleForClick = false;
    d.bDragging = false;
    d.PointerPress = nullptr;
    d.RawPointerPress = nullptr;
    d.PointerDrag = nullptr;
    st.bReleasedThisPass = true;
    if (!isMouse) HandleEnterExit(st, nullptr);
    else if (over != d.PointerEnter.Get())
    {
        // The mouse may now be over something that ignored it while the press held.
        HandleEnterExit(st, nullptr);
        HandleEnterExit(st, over);
    }
}

void Handle(const PointerEvent& ev)
{
    PointerState* st = Slot(ev.PointerId);
    if (!st) return;
    const bool isMouse = ev.PointerId == Input::MousePointerId;
    // The first event of a pointer sets its position, so that event does not produce a jump from
    // the origin as a Move.
    if (!st->bUsed)
    {
        st->bUsed = true;
        st->Data = PointerEventData{};
        st->Data.PointerId = ev.PointerId;
        st->Data.Position = ev.Position;
    }
    switch (ev.Phase)
    {
    case PointerPhase::Down:
        // The slot can still count as pressed if the matching Up was skipped while the event
        // system was disabled. Ending the old press first keeps down and up calls paired.
        if (st->Data.bPressed) Release(*st, st->Data.Position, isMouse);
        if (st->Data.Position != ev.Position) Move(*st, ev.Position, isMouse);
        Press(*st, ev.Position);
        break;
    case PointerPhase::Move: Move(*st, ev.Position, isMouse); break;
    case PointerPhase::Up:
        // An Up at a new position is played as a Move first, so a drag receives its last stretch
        // before it ends.
        if (st->Data.Position != ev.Position) Move(*st, ev.Position, isMouse);
        if (st->Data.bPressed) Release(*st, ev.Position, isMouse);
        break;
    }
}

// Lets the UI pass take in what handlers changed before the next raycast. The flag is set by
// Execute, so events that reached no handler cost no extra pass.
void RepassIfDispatched()
{
    if (!E().bDispatched) return;
    E().bDispatched = false;
    UiDetail::RunPass();
}
} // namespace

namespace EventSystemDetail
{
void Reset()
{
    EsState& e = E();
    for (PointerState& p : e.Pointers)
    {
        p.bUsed = false;
        p.bReleasedThisPass = false;
        p.Data = PointerEventData{};
        p.Hovered.clear();
        p.LastPress = nullptr;
    }
    e.Selected = nullptr;
    // Starting from the current serials means input already queued before the reset is not
    // delivered afterwards.
    e.LastSerial = Input::LastSerial();
    e.LastWheelSerial = Input::WheelSerial();
    e.bEnabled = true;
    e.DragThresholdOverride = 0;
    e.bDispatched = false;
}
} // namespace EventSystemDetail

namespace EventSystem
{
void Process()
{
    EsState& e = E();
    if (!e.bEnabled)
    {
        // Serials keep up while disabled, so input from that time is dropped and not replayed on
        // enabling.
        e.LastSerial = Input::LastSerial();
        e.LastWheelSerial = Input::WheelSerial();
        return;
    }
    UiDetail::RunPass();
    e.bDispatched = false;
    for (PointerState& p : e.Pointers) p.bReleasedThisPass = false;

    // Handlers may inject input: the list is re-read for every event.
    for (size_t i = 0; i < Input::PointerEvents().size(); ++i)
    {
        // Copied by value because a handler that injects input may make the list reallocate. The
        // serial is stored before Handle runs, so the event counts as taken from then on.
        const PointerEvent ev = Input::PointerEvents()[i];
        if (ev.Serial <= e.LastSerial) continue;
        e.LastSerial = ev.Serial;
        Handle(ev);
        RepassIfDispatched();
    }

    // The mouse hovers without moving too: the UI may have moved under it.
    PointerState& mouse = e.Pointers[0];
    if (mouse.bUsed && !mouse.Data.bPressed)
    {
        GameObject* over = UiDetail::Raycast(mouse.Data.Position);
        mouse.Data.CurrentRaycast = over;
        HandleEnterExit(mouse, over);
        RepassIfDispatched();
    }

    if (Input::WheelSerial() > e.LastWheelSerial)
    {
        e.LastWheelSerial = Input::WheelSerial();
        const Vec2 at = Input::MousePosition();
        // Works on a copy, so the scroll amount and position do not stay behind in the mouse's own
        // state.
        PointerEventData d = mouse.Data;
        d.Position = at;
        d.ScrollDelta = Input::MouseWheel();
        ExecuteHierarchy<IScrollHandler>(UiDetail::Raycast(at), [&](IScrollHandler& h) { h.OnScroll(d); });
        RepassIfDispatched();
    }

    if (GameObject* sel = e.Selected.Get())
        Execute<IUpdateSelectedHandler>(sel, [](IUpdateSelectedHandler& h) { h.OnUpdateSelected(); });
}

bool IsPointerOverUi(int pointerId)
{
    EsState& e = E();
    for (size_t i = 0; i < e.Pointers.size(); ++i)
    {
        const PointerState& p = e.Pointers[i];
        if (!p.bUsed) continue;
        const int id = p.Data.PointerId;
        if (pointerId != AnyPointer && pointerId != id) continue;
        // A press that began on UI still counts after the pointer has slid off it.
        if (p.Data.bPressed && p.Data.RawPointerPress) return true;
        if (id == Input::MousePointerId)
        {
            if (UiDetail::Raycast(p.Data.Position)) return true;
        }
        else if ((p.Data.bPressed || p.bReleasedThisPass) && p.Data.CurrentRaycast)
            return true;
    }
    return false;
}

GameObject* RaycastTop(Vec2 screen) { return UiDetail::Raycast(screen); }

GameObject* CurrentSelected() { return E().Selected.Get(); }

void SetSelected(GameObject* object)
{
    EsState& e = E();
    GameObject* old = e.Selected.Get();
    if (old == object) return;
    // Stored before any handler runs, so OnDeselect already sees the new selection. If it selects
    // something else, the check below keeps OnSelect from reaching an object that is no longer
    // selected.
    e.Selected = object;
    if (old) Execute<ISelectHandler>(old, [](ISelectHandler& h) { h.OnDeselect(); });
    if (object && e.Selected.Get() == object)
        Execute<ISelectHandler>(object, [](ISelectHandler& h) { h.OnSelect(); });
}

// An override above 0 wins; setting 0 or less returns to the default of 1% of the shorter side, at
// least 5 pixels. A 1080x1920 screen gives 10.8, a 400x800 one gives 5.
float DragThreshold()
{
    if (E().DragThresholdOverride > 0) return E().DragThresholdOverride;
    Vec2 s = Input::ScreenSize();
    return std::max(5.0f, 0.01f * std::min(s.X, s.Y));
}

void SetDragThreshold(float pixels) { E().DragThresholdOverride = pixels; }
void SetEnabled(bool enabled) { E().bEnabled = enabled; }
bool IsEnabled() { return E().bEnabled; }

// Points into the live slot, so its contents change with later events. Null for an unknown id or a
// pointer with no event handled since the last Reset.
const PointerEventData* GetPointer(int pointerId)
{
    PointerState* s = Slot(pointerId);
    return s && s->bUsed ? &s->Data : nullptr;
}
} // namespace EventSystem

} // namespace Engine
