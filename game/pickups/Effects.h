// Timed effects on worms, in one include: the effect table (EffectsConfigSO.h), the live effects and
// their factory (EffectBase.h) and the worm's EffectsController (EffectsController.h).
#pragma once

#include "game/pickups/EffectBase.h"
#include "game/pickups/EffectsConfigSO.h"
#include "game/pickups/EffectsController.h"
