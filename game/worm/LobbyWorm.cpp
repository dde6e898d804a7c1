/*
 * Moves a chain of segments behind a head. On start a source shared by all lobby worms gives a
 * skin UID, and a routine loads that skin and puts its sprites on the worm. Each frame the
 * segments take one following step in Body order with a common coefficient.
 */
#include "game/worm/LobbyWorm.h"

#include <cmath>

#include "game/worm/PawnBody.h"

namespace Tarsel
{
using namespace Engine;

namespace
{
std::function<std::string()>& ActiveSkinSource()
{
    static std::function<std::string()> source;
    return source;
}

void PutSprite(SpriteRenderer* r, const std::optional<Sprite>& s)
{
    if (!r) return;
    r->Image = s ? *s : Sprite{};
    r->SetEnabled(s.has_value());
}
} // namespace

void LobbyWorm::SetActiveSkinSource(std::function<std::string()> Source) { ActiveSkinSource() = std::move(Source); }

void LobbyWorm::OnStart()
{
    const auto& source = ActiveSkinSource();
    if (!source) return;
    if (!Body.empty()) Tail = Body.back();
    StartRoutine(LoadActiveSkin(source()));
}

Routine LobbyWorm::LoadActiveSkin(std::string UID)
{
    // Shared ownership keeps the skin alive while the routine is suspended.
    auto skin = std::make_shared<PawnSkin>();
    skin->UID = std::move(UID);
    co_await ExtensionMethods::LoadSkin(skin);
    SwitchSkin(*skin);
}

void LobbyWorm::OnUpdate()
{
    if (Body.empty()) return;
    // At the default speed 5 and rate 0.5, a 0.02 s frame gives 0.1^0.5, about 0.32.
    const float LerpCoef = std::pow(Time::DeltaTime() * BodyFollowSpeed, LerpRate);
    for (const Ref<PawnBody>& b : Body)
        if (PawnBody* part = b.Get()) part->UpdateBody(LerpCoef);
}

void LobbyWorm::SwitchSkin(const PawnSkin& S)
{
    PutSprite(Head.Get(), S.Head);
    for (const Ref<PawnBody>& b : Body)
        if (PawnBody* part = b.Get()) PutSprite(part->GetGameObject().GetComponent<SpriteRenderer>(), S.Body);
    // Goes after the loop, which also gives the tail, being in Body, the body sprite.
    if (PawnBody* tail = Tail.Get()) PutSprite(tail->GetGameObject().GetComponent<SpriteRenderer>(), S.Tail);
}

void LobbyWorm::IncreaseLength(float Coeff)
{
    if (Body.size() < 2)
    {
        Log::Error("[ERROR] The lobby worm needs at least one segment and a tail to grow", GetGameObject().GetName());
        return;
    }
    // Ten entries and Coeff 1.5 give five copies; a Coeff of 1 or less gives none.
    const int n = static_cast<int>(std::floor((Coeff - 1.0f) * static_cast<float>(Body.size())));
    // Taken before copies are appended, since Body.back() is no longer the tail afterwards.
    if (!Tail) Tail = Body.back();
    PawnBody* leader = Body[Body.size() - 2].Get();
    PawnBody* last = leader;
    for (int i = 0; i < n && leader; ++i)
    {
        GameObject* copy = Instantiate(leader->GetGameObject(), &GetTransform());
        copy->SetName("BodyPart");
        auto* part = copy->GetComponent<PawnBody>();
        if (!part) break;
        part->Parent = &leader->GetGameObject();
        if (auto* r = copy->GetComponent<SpriteRenderer>()) r->SortingOrder = -i;
        Body.emplace_back(part);
        leader = part;
        last = part;
    }
    if (PawnBody* tail = Tail.Get())
    {
        // With n = 5 the copies get orders 0 to -4 and the tail -6.
        if (auto* r = tail->GetGameObject().GetComponent<SpriteRenderer>()) r->SortingOrder = -n - 1;
        tail->Parent = &last->GetGameObject();
        tail->GetTransform().SetLocalPosition({0, 0, 0});
    }
}

} // namespace Tarsel
