// The wardrobe screen built in code (our scene data for it): the panel over the lobby's pop-up
// container and its preview worm in the lobby's world.
#pragma once

namespace Engine
{
class GameObject;
class Transform;
} // namespace Engine

namespace Tarsel
{
class LobbyWorm;
class WardrobePanel;

namespace WardrobeBuilder
{
/// Builds the panel, hidden, under `popups` (a stretched container of the lobby's canvas) with its
/// preview worm (hidden until the panel opens) in the world. `lobbyWorm` and `lobbyControls` (may be
/// null) are hidden while it is open.
WardrobePanel* Build(Engine::Transform& popups, LobbyWorm* lobbyWorm,
                     Engine::GameObject* lobbyControls = nullptr);
} // namespace WardrobeBuilder

} // namespace Tarsel
