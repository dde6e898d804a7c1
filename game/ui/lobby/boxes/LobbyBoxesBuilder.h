// Builds the lobby's boxes and offers inside a container of the lobby screen.
#pragma once

namespace Engine
{
class Transform;
}

namespace Tarsel
{
class UIDailyGifts;
class UIHotDeals;

struct LobbyBoxesViews
{
    UIDailyGifts* DailyGifts = nullptr;
    UIHotDeals* HotDeals = nullptr;
};

/// The daily gifts row (the daily supply box and three loot-box slots) in `slots` (about 1000 x 260
/// canvas units) and the hot deals column (the supply crate, the power-up offer and the worm-length
/// offer) in `offers` (about 260 x 700).
LobbyBoxesViews BuildLobbyBoxes(Engine::Transform& slots, Engine::Transform& offers);
} // namespace Tarsel
