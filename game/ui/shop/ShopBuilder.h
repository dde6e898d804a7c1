// The shop screen built in code (our scene data for it), over the lobby's pop-up container.
#pragma once

namespace Engine
{
class Transform;
}

namespace Tarsel
{
class UIShop;

namespace ShopBuilder
{
/// Builds the shop panel, hidden, under `popups`; its tiles are made by UIShop::Preload.
UIShop* Build(Engine::Transform& popups);
} // namespace ShopBuilder

} // namespace Tarsel
