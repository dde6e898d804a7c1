/*
 * Fills a skin's sprites one at a time from asset addresses built on its UID, and tells whether
 * the skin can be worn.
 */
#include "game/worm/PawnSkin.h"

#include "engine/assets/Assets.h"

namespace Tarsel::ExtensionMethods
{

// Skin is taken by value: the coroutine keeps its own share, so the slots pointers stay valid
// across each co_await.
Engine::Routine LoadSkin(std::shared_ptr<PawnSkin> Skin)
{
    if (!Skin || Skin->UID.empty()) co_return;
    const std::string parts[3] = {"T_Head_", "T_Body_", "T_Tail_"};
    std::optional<Engine::Sprite>* slots[3] = {&Skin->Head, &Skin->Body, &Skin->Tail};
    for (int i = 0; i < 3; ++i)
    {
        const std::string address = "TarselSkins[" + parts[i] + Skin->UID + "]";
        // A skin may come without a tail; that is no error.
        if (i == 2 && !Engine::Assets::Exists(address)) continue;
        auto handle = Engine::Assets::LoadSpriteAsync(address);
        co_await handle;
        if (handle->Succeeded()) *slots[i] = handle->Result;
    }
}

bool IsValid(const PawnSkin* Skin) { return Skin && !Skin->UID.empty() && Skin->Head && Skin->Body; }

} // namespace Tarsel::ExtensionMethods
