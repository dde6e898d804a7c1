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

/// The daily gifts card (the daily supply box and three loot-box slots) above the hot deals card
/// (the supply crate, the power-up offer and the worm-length offer), filling `container` (about
/// 1000 x 700 canvas units).
LobbyBoxesViews BuildLobbyBoxes(Engine::Transform& container);
} // namespace Tarsel
