/*
 * Keeps a stack of weak references to open panels and follows each one through callbacks handed
 * over in ShowPanel. A panel leaves the stack when it reports that closing has finished, not when
 * Close is called. A scene load empties the stack, forgets the cached canvas and finds a pop-up
 * container if the old one is gone.
 */
#include "framework/ui/UIManager.h"

#include <algorithm>

#include "engine/ui/Canvas.h"

namespace Pelorin
{
using namespace Engine;

void UIManager::Init()
{
    Panels.clear();
    SceneToken = EventToken::Make();
    Scenes::EventSceneLoaded().Add(SceneToken,
                                   [this](const std::string& name) { Scenes_EventSceneLoaded(name); });
}

void UIManager::OnDestroy()
{
    // The handler captures a raw this, so it must be removed before the manager goes.
    if (SceneToken) Scenes::EventSceneLoaded().Remove(SceneToken);
    SceneToken = {};
}

Canvas* UIManager::FindMainCanvas()
{
    GameObject* go = GameObject::FindWithTag("MainCanvas");
    return go ? go->GetComponent<Canvas>() : nullptr;
}

Canvas* UIManager::MainCanvas()
{
    if (!CachedCanvas) CachedCanvas = FindMainCanvas();
    return CachedCanvas.Get();
}

void UIManager::ShowPanel(IPanel* P)
{
    if (!P) return;
    Panels.emplace_back(P);
    // The callbacks hold a Ref, not this, because a panel may finish closing after the manager is
    // destroyed.
    Ref<UIManager> self(this);
    P->InitCloseCallbacksInUIManager(
        [self](IPanel* p)
        {
            if (UIManager* m = self.Get()) m->OnPanelClosingStart(p);
        },
        [self](IPanel* p, bool del)
        {
            if (UIManager* m = self.Get()) m->OnPanelClosingFinish(p, del);
        });
    P->Show();
    PanelStartShowEvent.Raise(P);
}

void UIManager::CloseTopPanel(bool)
{
    // Destroyed panels are dropped first, so the last entry is the newest living one.
    std::erase_if(Panels, [](const Ref<IPanel>& p) { return !p; });
    if (Panels.empty()) return;
    if (IPanel* top = Panels.back().Get()) top->Close();
}

void UIManager::OnPanelClosingStart(IPanel* P)
{
    PanelStartCloseEvent.Raise(P);
}

void UIManager::OnPanelClosingFinish(IPanel* P, bool IsDeleteOnClose)
{
    // Removes every entry for P, even if it was shown twice, along with any dead ones.
    std::erase_if(Panels, [P](const Ref<IPanel>& p) { return !p || p.Get() == P; });
    if (IsDeleteOnClose && P)
        if (GameObject* go = P->GetPanelObject()) Destroy(go);
    PanelFinishCloseEvent.Raise(P);
}

void UIManager::Scenes_EventSceneLoaded(const std::string&)
{
    // The old scene's panels are gone by now; the survivors are asked to close.
    std::vector<Ref<IPanel>> open = std::move(Panels);
    // Iterates a local list because a Close that finishes at once erases from Panels.
    for (const Ref<IPanel>& p : open)
        if (IPanel* panel = p.Get()) panel->Close();
    Panels.clear();
    CachedCanvas = nullptr;
    if (!PopupsContainer)
    {
        if (GameObject* tagged = GameObject::FindWithTag("PopupsContainer"))
            PopupsContainer = tagged;
        else if (Canvas* c = MainCanvas())
            PopupsContainer = &c->GetGameObject();
    }
}

} // namespace Pelorin
