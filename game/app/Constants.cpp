/*
 * Maps four boost UIDs to effect identifiers by whole-string comparison; callers must expect an
 * empty string for unlisted UIDs.
 */
#include "game/app/Constants.h"

namespace Tarsel::Constants
{

std::string GetBoostImplUID(std::string_view BoostUID)
{
    if (BoostUID == "SpeedUp") return "SPEED_MF";
    if (BoostUID == "CameraFOVInc") return "CAM_FOV_MF";
    if (BoostUID == "PickupRadiusInc") return "PICKUP_RADIUS_MF";
    if (BoostUID == "Invulnerability") return "INVULNERABILITY";
    return {};
}

} // namespace Tarsel::Constants
