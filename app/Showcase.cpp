/*
 * Registers a scene built entirely in code: a camera, a row of body sprites ending in a head, two
 * pickups, a world text and a button on a canvas. A sprite that cannot be loaded is left out
 * without stopping the rest. main registers the scene before it starts the engine.
 */
#include "Showcase.h"

#include "engine/Engine.h"
#include "engine/assets/Assets.h"
#include "engine/components/Rendering.h"
#include "engine/ui/Ui.h"

namespace TarselApp
{
using namespace Engine;

void RegisterShowcase()
{
    Scenes::Register("Showcase", [] {
        GameObject* cam = GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        auto* c = cam->AddComponent<Camera>();
        c->OrthographicSize = 6;
        c->Background = Color::Hex(0x2B3A67);
        cam->GetTransform().SetPosition({0, 0, -10});

        // The address doubles as the object's name. When loading fails the object still exists,
        // without an image, so the caller can go on to rotate it.
        auto sprite = [](std::string_view address, Vec3 pos, int order, Color tint = Color::White()) {
            GameObject* g = GameObject::Create(address);
            auto* r = g->AddComponent<SpriteRenderer>();
            if (auto s = Assets::LoadSprite(address)) r->Image = *s;
            r->Tint = tint;
            r->SortingOrder = order;
            g->GetTransform().SetPosition(pos);
            return g;
        };
        // x runs from -2.0 to 1.15 in steps of 0.45 while the order falls from 100 to 93; the head
        // takes the next step, 1.6, with order 101.
        for (int i = 0; i < 8; ++i)
            sprite("TarselSkins[T_Body_2]", {-2.0f + i * 0.45f, -1.0f, 0}, 100 - i);
        sprite("TarselSkins[T_Head_2]", {1.6f, -1.0f, 0}, 101)->GetTransform().SetRotation(Quat::FromZ(-90));
        sprite("Pickups[Food_0]", {-1.5f, 1.5f, 0}, 0);
        sprite("Pickups[Food_3]", {0.5f, 2.0f, 0}, 0);

        GameObject* label = GameObject::Create("Label");
        auto* t = label->AddComponent<TextMesh>();
        t->Text = "Tarsel — Тарсель";
        t->Style.Size = 0.6f;
        t->Style.Tint = Color::White();
        t->Style.OutlineWidth = 0.05f;
        label->GetTransform().SetPosition({0, 3.5f, 0});

        Canvas* canvas = Ui::CreateCanvas("Canvas");
        Button* play = Ui::CreateButton("Play", canvas->GetTransform(), "Play", {520, 180}, {0, 260}, {0.5f, 0.0f});
        if (auto s = Assets::LoadSprite("UI[Button_Green]"))
        {
            auto* img = play->GetComponent<Image>();
            img->Source = *s;
            img->Type = UiImageMode::Sliced;
        }
        // This t is the child's transform and hides the TextMesh t above.
        if (auto* t = play->GetGameObject().GetTransform().Find("Label"))
            if (auto* text = t->GetGameObject().GetComponent<Text>()) text->bBold = true;
    });
}
} // namespace TarselApp
