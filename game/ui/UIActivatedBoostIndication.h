// UIActivatedBoostIndication: one indicator of a running boost of the player's worm: the boost's icon
// in a ring that empties as the boost's time runs out.
//
// Cycle: inactive -> loading (occupied, hidden) -> shown -> inactive, as the effect starts and runs
// out; EndPlay clears it at once. The effect object belongs to the worm's effects controller, so the
// indicator never keeps it beyond the controller's list: every frame it finds the effect again among
// the worm's running effects and lets go as soon as it is not there any more. The icons of the effect
// table are loaded when the row is created; a boost whose icon is kept is shown at once, any
// other loads its icon first (and keeps it).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/render/RenderTypes.h"

namespace Engine
{
class Image;
}

namespace Tarsel
{

class EffectBase;
class Pawn;

class UIActivatedBoostIndication : public Engine::ComponentT<UIActivatedBoostIndication>
{
public:
    static constexpr const char* IconFolder = "Assets/Tarsel/Art/Playground/Boosts/T_";

    UIActivatedBoostIndication() = default;
    UIActivatedBoostIndication(const UIActivatedBoostIndication& o);

    /// Radial fill showing the share of the boost's time left.
    Engine::Ref<Engine::Image> LoaderImage;
    Engine::Ref<Engine::Image> BoostImage;
    /// Occupied: showing an effect or loading its icon.
    bool bActive = false;
    /// The effect shown; valid only while it is among its worm's running effects (see LiveEffect).
    EffectBase* MyEffect = nullptr;
    /// Component that runs the icon load while this indicator is still hidden (its container).
    Engine::Ref<Engine::Component> LoadRunner;

    /// The shown effect's record UID, or empty.
    const std::string& BoostUID() const { return EffectUID; }
    /// The shown effect while its worm still runs it, else null.
    EffectBase* LiveEffect() const;

    /// Takes the effect and loads its icon; shown once the icon has loaded. An indicator that is
    /// already shown logs "Activated Boost element is already active!" and keeps what it shows.
    void BeginPlay(EffectBase* MyEffectToSet);
    /// Drops the effect; inactive and hidden.
    void EndPlay();

    /// Loads the icon of every implementation in the effect table that has one (the row calls it
    /// when it is created, so that no boost of the match loads its icon in play).
    void LoadTableIcons();

    void OnUpdate() override;
    void OnDisable() override;

private:
    Engine::Routine LoadIcon(std::string Address, int Generation);
    void ShowLoaded(int Generation, const Engine::Sprite* Icon);
    /// The icon loaded for an implementation before, or null.
    const Engine::Sprite* KnownIcon(const std::string& ImplUID) const;

    Engine::Ref<Pawn> EffectOwner;
    std::string EffectUID;
    int LoadGeneration = 0;
    /// Icons this indicator has loaded, by implementation: a boost shown again takes its icon from here.
    std::vector<std::pair<std::string, Engine::Sprite>> Icons;
};

} // namespace Tarsel
