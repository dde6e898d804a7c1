/*
 * Builds UI objects by creating a game object, getting its rect through RectTransform::Of, then
 * adding components and setting their fields. The helpers stack: CreateButton calls CreateImage,
 * which calls CreateRect, so a change to CreateRect's placement reaches images, texts and buttons
 * alike.
 */
#include "engine/ui/UiBuild.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace Engine::Ui
{

Canvas* CreateCanvas(std::string_view name, int sortOrder)
{
    GameObject* go = GameObject::Create(name);
    RectTransform::Of(*go);
    Canvas* c = go->AddComponent<Canvas>();
    c->SortOrder = sortOrder;
    return c;
}

RectTransform* CreateRect(std::string_view name, Transform& parent, Vec2 size, Vec2 position, Vec2 anchor)
{
    GameObject* go = GameObject::Create(name, &parent);
    RectTransform* rt = RectTransform::Of(*go);
    // Place takes anchor, position, size, the reverse of this function's order. All three are
    // Vec2, so a mix-up would still compile.
    rt->Place(anchor, position, size);
    return rt;
}

RectTransform* CreateStretched(std::string_view name, Transform& parent, float left, float bottom, float right,
                               float top)
{
    GameObject* go = GameObject::Create(name, &parent);
    RectTransform* rt = RectTransform::Of(*go);
    rt->SetStretch(left, bottom, right, top);
    return rt;
}

Image* CreateImage(std::string_view name, Transform& parent, Color color, Vec2 size, Vec2 position, Vec2 anchor)
{
    RectTransform* rt = CreateRect(name, parent, size, position, anchor);
    Image* img = rt->GetGameObject().AddComponent<Image>();
    img->Tint = color;
    return img;
}

Text* CreateText(std::string_view name, Transform& parent, std::string_view text, float fontSize, Vec2 size,
                 Vec2 position, Vec2 anchor)
{
    RectTransform* rt = CreateRect(name, parent, size, position, anchor);
    Text* t = rt->GetGameObject().AddComponent<Text>();
    t->SetText(text);
    t->FontSize = fontSize;
    t->Alignment = TextAnchor::MiddleCenter;
    // Raycast passes over graphics with this off, so the text does not take the pointer from what
    // lies behind it.
    t->bRaycastTarget = false;
    return t;
}

Button* CreateButton(std::string_view name, Transform& parent, std::string_view label, Vec2 size, Vec2 position,
                     Vec2 anchor, Color color)
{
    Image* img = CreateImage(name, parent, color, size, position, anchor);
    GameObject& go = img->GetGameObject();
    Button* b = go.AddComponent<Button>();
    // Only the background is the tint target; the label's own Tint is not part of the state
    // feedback.
    b->TargetGraphic = img;
    // An empty label makes no child object at all.
    if (!label.empty())
    {
        // With zero insets the label follows the button when it is resized. The font size does
        // not: it is set once from the height given here, 120 * 0.4 = 48 for the default size.
        RectTransform* lr = CreateStretched("Label", go.GetTransform());
        Text* t = lr->GetGameObject().AddComponent<Text>();
        t->SetText(label);
        t->FontSize = size.Y * 0.4f;
        t->Alignment = TextAnchor::MiddleCenter;
        t->Tint = Color::Black();
        // The label comes after the image in the draw list, so Raycast would meet it first. With
        // this off, the hit is the button's own object.
        t->bRaycastTarget = false;
    }
    return b;
}

} // namespace Engine::Ui
