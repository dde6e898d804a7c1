// UIActivatedBoosts: the row of running-boost indicators of the player's worm. The indicators are
// the UIActivatedBoostIndication components on its direct children when it is created; their number
// is how many boosts can be shown at once (further boosts still run, unseen). The held speed-up is
// never shown, and a unique boost shows once (its indicator's fill jumps up when it is extended).
#pragma once

#include <vector>

#include "engine/Engine.h"

namespace Tarsel
{

class EffectBase;
class UIActivatedBoostIndication;

class UIActivatedBoosts : public Engine::ComponentT<UIActivatedBoosts>
{
public:
    static constexpr const char* HeldSpeedUpUID = "SpeedUpButton";

    UIActivatedBoosts() { bReceivesUpdate = false; }
    /// A copy finds its own indicators when it is created.
    UIActivatedBoosts(const UIActivatedBoosts& o) : ComponentT<UIActivatedBoosts>(o) {}

    std::vector<Engine::Ref<UIActivatedBoostIndication>> UIIndications;

    /// Shows the effect on the first free indicator, unless it is none, the held speed-up, or a unique
    /// effect already shown.
    void NewBoost(EffectBase* NewEffect);
    /// Every indicator drops its effect and is hidden.
    void DisableAll();
    /// Every indicator loads the icons of the effect table it has not got yet (at creation and when
    /// the match starts, once the configuration is there).
    void LoadTableIcons();

    void OnCreate() override;
};

} // namespace Tarsel
