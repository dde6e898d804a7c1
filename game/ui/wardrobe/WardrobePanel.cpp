/*
 * Runs the skin screen. The first Init builds the preview worm and fills the tabs; later browsing
 * goes from UITabs to Preview, which starts loading the skin and hands the offer to the buy
 * button. ShopItemData holds the offer a purchase acts on, so it must change together with what is
 * browsed. Opening and closing each go through a start step, an optional fade and a finish step.
 * When the button reports a newly worn skin, the panel passes it on to the lobby worm.
 */
#include "game/ui/wardrobe/WardrobePanel.h"

#include <cmath>

#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"
#include "game/app/Configs.h"
#include "game/ui/shop/ShopReport.h"
#include "game/ui/shop/ShopServices.h"
#include "game/ui/wardrobe/UIBuySkinButton.h"
#include "game/ui/wardrobe/UITabs.h"
#include "game/worm/LobbyWorm.h"
#include "game/worm/PawnBody.h"

namespace Tarsel
{
using namespace Engine;

void WardrobePanel::Init()
{
    // Activation comes first because routines of a hidden object wait, and SetWorm starts one to
    // load the skin.
    GetGameObject().SetActive(true);
    Show();
    ++ShopReport::Get().WardrobeOpenings;
    // Filled bodies mark a finished setup, so later openings keep the worm, the tabs and the
    // browsed offer.
    if (!Bodies.empty()) return;
    ChosenSkin = ShopServices::ActiveSkin();
    SetWorm(ChosenSkin);
    if (const auto* items = ShopServices::ShopOffers()) ShopItems = *items;
    // The type needs its namespace here because the member ShopItemData hides the type's name
    // inside the class; UITabs and LobbyWorm are qualified for the same reason.
    const Tarsel::ShopItemData* shown = nullptr;
    if (Tarsel::UITabs* tabs = UITabs.Get()) shown = tabs->Init(ShopItems, ChosenSkin);
    ShopItemData = shown ? std::optional(*shown) : std::nullopt;
    if (UIBuySkinButton* button = BuySkinButton.Get())
    {
        // If SetWorm finds no first segment, Bodies stays empty and the next opening runs this
        // setup again; the flag prevents a second subscription.
        if (!bSubscribed)
            button->OnNewWormSelected.Add(this, &WardrobePanel::BuySkinButton_OnNewWormSelected);
        bSubscribed = true;
        button->Set(shown);
    }
}

// Clones the first segment into a chain of Amount, lays it out behind the head and starts loading
// the skin. Without a first segment that has a renderer it logs an error and builds nothing.
void WardrobePanel::SetWorm(const std::string& UID)
{
    PawnBody* first = BodyPart.Get();
    SpriteRenderer* firstRenderer = first ? first->GetGameObject().GetComponent<SpriteRenderer>() : nullptr;
    if (!firstRenderer)
    {
        Log::Error("[ERROR] The wardrobe's preview worm has no first body segment",
                   GetGameObject().GetName());
        return;
    }
    Transform* parent = Parent ? &Parent->GetTransform() : first->GetTransform().Parent();
    Bodies.emplace_back(firstRenderer);
    GameObject* previous = &first->GetGameObject();
    // Counts from 2 because the original is segment 1, so an Amount of 15 means 14 clones.
    for (int i = 2; i <= Amount; ++i)
    {
        GameObject* copy = Instantiate(first->GetGameObject(), parent);
        copy->SetName("BodyPart_" + std::to_string(i));
        if (auto* body = copy->GetComponent<PawnBody>()) body->Parent = previous;
        if (auto* r = copy->GetComponent<SpriteRenderer>())
        {
            r->SortingOrder = firstRenderer->SortingOrder - (i - 1);
            Bodies.emplace_back(r);
        }
        Transform& t = copy->GetTransform();
        t.SetLocalPosition(t.LocalPosition() + t.LocalRotation().Rotate(Vec3{XOffSet * float(i), 0, 0}));
        t.SetLocalRotation(Quat::FromZ(-90.0f));
        previous = copy;
    }
    // The original moves only after the cloning, since each clone starts from its position. With
    // XOffSet 0.3 the original shifts by 0.3 and the clones by 0.6 up to 4.5; moving it earlier
    // would push every clone one step further.
    Transform& ft = first->GetTransform();
    ft.SetLocalPosition(ft.LocalPosition() + ft.LocalRotation().Rotate(Vec3{XOffSet, 0, 0}));
    Tail = Bodies.back();
    if (SpriteRenderer* head = Head.Get())
    {
        head->GetTransform().SetAsLastSibling();
        head->GetTransform().SetLocalPosition({0, 0, 0});
    }
    StartRoutine(SetWormRoutine(UID));
    bInitialized = true;
}

// The UID is taken by value so that the coroutine owns it across the wait; a reference could
// dangle by the time loading ends.
Routine WardrobePanel::SetWormRoutine(std::string UID)
{
    if (UID.empty()) co_return;
    // If request 1 is still loading when request 2 starts, it resumes, finds SkinRequest at 2 and
    // leaves the worm alone. An empty UID returns earlier and so does not cancel a running load.
    const int request = ++SkinRequest;
    auto skin = std::make_shared<PawnSkin>();
    skin->UID = UID;
    co_await ExtensionMethods::LoadSkin(skin);
    if (request != SkinRequest || !ExtensionMethods::IsValid(*skin)) co_return;
    WormSkin = skin;
    if (SpriteRenderer* head = Head.Get()) head->Image = *skin->Head;
    for (const auto& b : Bodies)
        if (SpriteRenderer* r = b.Get()) r->Image = *skin->Body;
    // The tail is also in Bodies and has just received the body image, so its own image must be
    // set after the loop.
    if (SpriteRenderer* tail = Tail.Get())
    {
        tail->Image = skin->Tail ? *skin->Tail : *skin->Body;
    }
}

void WardrobePanel::Preview(const Tarsel::ShopItemData& Offer)
{
    StartRoutine(SetWormRoutine(Offer.UID));
    ShopItemData = Offer;
    if (UIBuySkinButton* button = BuySkinButton.Get()) button->Set(&Offer);
}

void WardrobePanel::OnLeftRightClick(bool bRight)
{
    Tarsel::UITabs* tabs = UITabs.Get();
    if (const Tarsel::ShopItemData* s = tabs ? tabs->SwitchWorm(bRight) : nullptr) Preview(*s);
}

void WardrobePanel::OnTabClick(int TabIdx)
{
    Tarsel::UITabs* tabs = UITabs.Get();
    const Tarsel::ShopItemData* s = tabs ? tabs->OpenTab(TabIdx, {}) : nullptr;
    // Cleared before the result is used, so an empty tab leaves no offer for the buy button to act
    // on.
    ShopItemData.reset();
    if (s) Preview(*s);
}

void WardrobePanel::OnBuySkinButtonClick()
{
    if (!ShopItemData) return;
    if (UIBuySkinButton* button = BuySkinButton.Get()) button->OnButtonClick(&*ShopItemData);
}

void WardrobePanel::OnCloseClick()
{
    Close();
}

void WardrobePanel::BuySkinButton_OnNewWormSelected()
{
    ChosenSkin = ShopServices::ActiveSkin();
    if (Tarsel::LobbyWorm* worm = LobbyWorm.Get())
    {
        if (WormSkin && WormSkin->UID == ChosenSkin)
            worm->SwitchSkin(*WormSkin);
        else
        {
            // The preview has not finished loading the chosen skin: load it for the lobby worm (which
            // is hidden, so its own routines wait).
            auto skin = std::make_shared<PawnSkin>();
            skin->UID = ChosenSkin;
            // The lambda captures nothing and takes its values as parameters, because those live
            // in the coroutine while captures would vanish with the temporary lambda. The lobby
            // worm is looked up again after the wait in case it has gone.
            StartRoutine(
                [](std::shared_ptr<PawnSkin> s, Ref<Tarsel::LobbyWorm> w) -> Routine
                {
                    co_await ExtensionMethods::LoadSkin(s);
                    if (Tarsel::LobbyWorm* target = w.Get(); target && ExtensionMethods::IsValid(*s))
                        target->SwitchSkin(*s);
                }(skin, LobbyWorm));
        }
    }
}

void WardrobePanel::OnUpdate()
{
    if (!bInitialized || Bodies.empty()) return;
    if (SpriteRenderer* head = Head.Get(); head && HeadSwing > 0)
    {
        // The sine completes a swing in about 2.9 seconds. The head moves before the segments so
        // that they follow its position of this frame.
        const float t = static_cast<float>(Time::TimeSinceStart());
        head->GetTransform().SetLocalPosition({0, HeadSwing * std::sin(t * 2.2f), 0});
    }
    // With Speed 6 and Coeff 0.8, a frame of 1/60 s gives 0.1^0.8, about 0.16, and one of 1/30 s
    // about 0.28.
    const float k = std::pow(Time::DeltaTime() * Speed, Coeff);
    for (const auto& b : Bodies)
    {
        SpriteRenderer* r = b.Get();
        PawnBody* body = r ? r->GetGameObject().GetComponent<PawnBody>() : nullptr;
        if (!body) continue;
        Transform& t = body->GetTransform();
        // Keeping x and taking only the new y lets the head's swing travel down the body without
        // changing the spacing of the segments.
        const float x = t.LocalPosition().X;
        body->UpdateBody(k);
        Vec3 p = t.LocalPosition();
        t.SetLocalPosition({x, p.Y, 0});
    }
}

void WardrobePanel::OnShowStart()
{
    if (GameObject* preview = Parent.Get()) preview->SetActive(true);
    if (CanvasGroup* g = Group.Get())
    {
        // Stops an unfinished closing fade, whose completion would otherwise deactivate the panel
        // that is just being reopened.
        Tweens::KillTarget(g);
        g->Alpha = 0;
        Tweens::Fade(*g, 1.0f, FadeSeconds).OnComplete([this] { OnShowFinish(); });
        return;
    }
    OnShowFinish();
}

void WardrobePanel::ShowLobby(bool bShow)
{
    if (Tarsel::LobbyWorm* worm = LobbyWorm.Get()) worm->GetGameObject().SetActive(bShow);
    for (const auto& go : HiddenWhileOpen)
        if (GameObject* g = go.Get()) g->SetActive(bShow);
}

void WardrobePanel::OnShowFinish()
{
    // The lobby stays visible until the fade-in is over, so it does not vanish behind a half
    // transparent panel; OnCloseStart brings it back before fading out.
    ShowLobby(false);
    Panel::OnShowFinish();
}

void WardrobePanel::OnCloseStart()
{
    if (GameObject* preview = Parent.Get()) preview->SetActive(false);
    ShowLobby(true);
    Panel::OnCloseStart();
    if (CanvasGroup* g = Group.Get())
    {
        Tweens::KillTarget(g);
        Tweens::Fade(*g, 0.0f, FadeSeconds).OnComplete([this] { OnCloseFinish(); });
        return;
    }
    OnCloseFinish();
}

void WardrobePanel::OnCloseFinish()
{
    Panel::OnCloseFinish();
    GetGameObject().SetActive(false);
}

void WardrobePanel::OnDestroy()
{
    if (UIBuySkinButton* button = BuySkinButton.Get())
        button->OnNewWormSelected.Remove(this, &WardrobePanel::BuySkinButton_OnNewWormSelected);
    // The fade's completion callback captures this, so it must not outlive the panel.
    if (CanvasGroup* g = Group.Get()) Tweens::KillTarget(g);
}

Engine::Button* WardrobePanel::GetBackButton() const
{
    return CloseButton.Get();
}

} // namespace Tarsel
