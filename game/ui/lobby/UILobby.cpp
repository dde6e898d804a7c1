/*
 * Connects the lobby's buttons and name field to their handlers and opens its panels in two ways.
 * The wardrobe, shop and stats panels are referenced directly and opened in place. The settings
 * and box panels are made on demand: Spawn starts a routine that waits for the instance, records
 * it in SpawnedInstances and runs a callback to fill it, and Despawn undoes this. A separate class
 * at the end animates a panel in and out.
 */
#include "game/ui/lobby/UILobby.h"

#include "engine/assets/Assets.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"
#include "framework/ui/Panel.h"
#include "game/app/LobbyGameMode.h"
#include "game/app/TarselGame.h"
#include "game/app/User.h"
#include "game/ui/UIServices.h"
#include "game/ui/lobby/SettingsPanel.h"
#include "game/ui/lobby/UIResources.h"
#include "game/ui/lobby/UIUserStatsPanel.h"
#include "game/ui/lobby/boxes/BoxPanels.h"
#include "game/ui/shop/UIShop.h"
#include "game/ui/wardrobe/WardrobePanel.h"

namespace Tarsel
{
using namespace Engine;

namespace
{
// Null without the game root; an edited name is then kept only in CurrentUserName.
User* RootUser()
{
    return TarselGame::Exist() ? TarselGame::I().User.Get() : nullptr;
}
} // namespace

void UILobby::OnCreate()
{
    if (InputField* f = NameField.Get()) f->EventOnEndEdit.Add(this, &UILobby::NameField_EventOnEndEdit);
    if (Button* b = PlayButton.Get()) b->EventOnClick.Add(this, &UILobby::OnPlayClick);
    if (Button* b = SettingsButton.Get()) b->EventOnClick.Add(this, &UILobby::ShowSettingsPanel);
    if (Button* b = StatsButton.Get()) b->EventOnClick.Add(this, &UILobby::ShowUserStatsPanel);
    // The button is switched on only if there is a panel for it to open; the shop button follows
    // the same rule.
    if (GameObject* w = WardrobeButton.Get(); w && WardrobePanel)
    {
        w->SetActive(true);
        if (auto* b = w->GetComponent<Button>()) b->EventOnClick.Add(this, &UILobby::ShowWardrobe);
    }
    if (GameObject* s = ShopButton.Get(); s && UIShop)
    {
        s->SetActive(true);
        if (auto* b = s->GetComponent<Button>()) b->EventOnClick.Add(this, &UILobby::ShowShop);
    }
}

void UILobby::OnStart()
{
    // CurrentUserName holds the last accepted name, which OnEndEditName falls back to. Without a
    // user it starts as the text already in the field.
    if (User* u = RootUser())
    {
        CurrentUserName = u->Data.Name;
        if (InputField* f = NameField.Get()) f->SetTextWithoutNotify(CurrentUserName);
    }
    else if (InputField* f = NameField.Get())
        CurrentUserName = f->GetText();
    if (Tarsel::UIShop* shop = UIShop.Get()) shop->Preload();
}

// Mirrors OnCreate: the handlers are bound to this object, so they come off before it goes.
void UILobby::OnDestroy()
{
    if (InputField* f = NameField.Get()) f->EventOnEndEdit.Remove(this, &UILobby::NameField_EventOnEndEdit);
    if (Button* b = PlayButton.Get()) b->EventOnClick.Remove(this, &UILobby::OnPlayClick);
    if (Button* b = SettingsButton.Get()) b->EventOnClick.Remove(this, &UILobby::ShowSettingsPanel);
    if (Button* b = StatsButton.Get()) b->EventOnClick.Remove(this, &UILobby::ShowUserStatsPanel);
    if (GameObject* w = WardrobeButton.Get())
        if (auto* b = w->GetComponent<Button>()) b->EventOnClick.Remove(this, &UILobby::ShowWardrobe);
    if (GameObject* s = ShopButton.Get())
        if (auto* b = s->GetComponent<Button>()) b->EventOnClick.Remove(this, &UILobby::ShowShop);
    if (Tarsel::UIShop* shop = UIShop.Get()) shop->Unsubscribe();
}

void UILobby::OnPlayClick()
{
    if (TarselGame::Exist()) TarselGame::I().SetBoxTimer(false); // box timers catch up from UTC on return
    // Without a lobby game mode the scene is loaded directly by name.
    if (LobbyGameMode::Exist())
        LobbyGameMode::I().LoadZadarodu();
    else
        Scenes::Load("Playground");
}

void UILobby::NameField_EventOnEndEdit(const std::string&)
{
    OnEndEditName();
}

void UILobby::OnEndEditName()
{
    InputField* f = NameField.Get();
    if (!f) return;
    const std::string text = f->GetText();
    // Leaving the field unchanged ends here, so nothing is checked or stored again.
    if (text == CurrentUserName) return;
    if (!User::IsValidName(text))
    {
        // A rejected entry is replaced by the last accepted name, without raising the field's own
        // events.
        f->SetTextWithoutNotify(CurrentUserName);
        Log::Error("Wrong name", GetGameObject().GetName());
        return;
    }
    CurrentUserName = text;
    if (User* u = RootUser()) u->SetName(text);
    Ui::UpdateLayout();
}

void UILobby::ShowSettingsPanel()
{
    // The callback runs only once the panel exists; Init then both shows it and sets its switches.
    Spawn(SettingsPanelRef,
          [](Pelorin::Panel& p)
          {
              if (auto* s = dynamic_cast<SettingsPanel*>(&p)) s->Init();
          });
}

void UILobby::ShowWardrobe()
{
    if (Tarsel::WardrobePanel* w = WardrobePanel.Get()) w->Init();
}

void UILobby::ShowShop()
{
    if (Tarsel::UIShop* shop = UIShop.Get()) shop->Open();
}

void UILobby::ShowUserStatsPanel()
{
    if (Tarsel::UIUserStatsPanel* p = UIUserStatsPanel.Get()) p->Show();
}

void UILobby::ShowOpenedBoxReward(const std::vector<Pelorin::Item>& Reward)
{
    if (OpenedBoxPanelRef.empty() || Reward.empty()) return;
    // The reward is captured by value because the panel may arrive after this call has returned,
    // when the caller's list may be gone.
    Spawn(OpenedBoxPanelRef,
          [Reward](Pelorin::Panel& p)
          {
              // A panel of another type cannot take the reward but is still shown.
              if (auto* opened = dynamic_cast<OpenedBoxPanel*>(&p))
                  opened->Init(Reward);
              else
                  p.Show();
          });
}

void UILobby::ShowOpenNowBoxPanel(int SlotIdx, const std::string& TimeString)
{
    if (OpenNowBoxPanel.empty()) return;
    Spawn(OpenNowBoxPanel,
          [SlotIdx, TimeString](Pelorin::Panel& p)
          {
              // There is no fallback here: a panel of another type is left as it was made.
              if (auto* offer = dynamic_cast<UIOpenBoxNowPanel*>(&p)) offer->Init(SlotIdx, TimeString);
          });
}

void UILobby::SetResVFXForItem(Vec3 StartPos, const Pelorin::Item& Item)
{
    GameObject* templ = ResVFXTemplate.Get();
    if (!templ) return;
    GameObject* go = Instantiate(*templ, &GetTransform());
    if (!go) return;
    go->SetActive(true);
    // Placed before Init, which therefore finds the copy already at StartPos.
    go->GetTransform().SetPosition(StartPos);
    if (auto* fx = go->GetComponent<ResVFX>()) fx->Init(Item, UIResources.Get());
}

void UILobby::Despawn(Pelorin::Panel* P)
{
    if (!P) return;
    for (auto it = SpawnedInstances.begin(); it != SpawnedInstances.end(); ++it)
        if (it->Get() == P)
        {
            // Erasing invalidates the iterator, so the loop must end at once. A panel that is not
            // in the list is still released below.
            SpawnedInstances.erase(it);
            break;
        }
    Assets::ReleaseInstance(&P->GetGameObject());
}

void UILobby::Spawn(const std::string& Address, std::function<void(Pelorin::Panel&)> OnReady)
{
    if (Address.empty()) return;
    StartRoutine(SpawnRoutine(Address, std::move(OnReady)));
}

// Both parameters are taken by value so that the coroutine owns them; references could dangle once
// it suspends at co_await.
Routine UILobby::SpawnRoutine(std::string Address, std::function<void(Pelorin::Panel&)> OnReady)
{
    GameObject* parent = UIPanels.Get();
    // Panels go under UIPanels when it is set, otherwise under the lobby itself.
    auto handle = Assets::InstantiateAsync(Address, parent ? &parent->GetTransform() : &GetTransform());
    co_await handle;
    // After a failed load OnReady is not called, so the caller gets no sign of it.
    if (!handle->Succeeded()) co_return;
    GameObject* go = handle->Result.Get();
    Pelorin::Panel* panel = go ? go->GetComponent<Pelorin::Panel>() : nullptr;
    if (!panel) co_return;
    // Recorded before OnReady runs, so a panel closed from inside its callback can already be
    // found by Despawn.
    SpawnedInstances.emplace_back(panel);
    if (OnReady) OnReady(*panel);
}

// ---- UIModes ------------------------------------------------------------------------------------

void UIModes::Show()
{
    GetGameObject().SetActive(true);
    Image* bg = Background.Get();
    Transform* inner = InnerPart ? &InnerPart->GetTransform() : nullptr;
    if (bg)
    {
        // The fade in starts from full transparency, whatever alpha the background was left with.
        Color c = bg->Tint;
        c.A = 0;
        bg->Tint = c;
        Tweens::Fade(*bg, 0.9f, Seconds);
    }
    if (inner)
    {
        // Ends the scaling of an earlier Hide, whose completion would otherwise switch the object
        // off after it was shown again.
        Tweens::KillTarget(*inner);
        inner->SetLocalScale(Vec3{0, 0, 0});
        Tweens::Scale(*inner, 1.0f, Seconds).SetEase(Ease::OutBack);
    }
}

void UIModes::Hide()
{
    if (Image* bg = Background.Get()) Tweens::Fade(*bg, 0.0f, Seconds);
    Transform* inner = InnerPart ? &InnerPart->GetTransform() : nullptr;
    // With no inner part there is no scale tween to wait for, so the object goes off at once and
    // the background fade is not seen.
    if (!inner)
    {
        GetGameObject().SetActive(false);
        return;
    }
    Tweens::KillTarget(*inner);
    // The object stays active while it shrinks and is switched off only when the tween completes;
    // the Ref covers the case that it is destroyed before then.
    Tweens::Scale(*inner, 0.0f, Seconds)
        .SetEase(Ease::InBack)
        .OnComplete(
            [self = Ref<UIModes>(this)]
            {
                if (UIModes* m = self.Get()) m->GetGameObject().SetActive(false);
            });
}

} // namespace Tarsel
