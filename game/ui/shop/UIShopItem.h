// UIShopItem: one tile of the shop: its picture ("ShopResources/<UID>.png", loaded when the tile is
// first shown), the amount granted and either its price or the advertisement badge. An advertisement
// tile grants a copy of its item after a rewarded advertisement ("shop_" + UID) was watched to the
// end; a closed advertisement grants nothing. The button is disabled while the request runs.
#pragma once

#include <optional>

#include "engine/Engine.h"
#include "game/app/ConfigAssets.h"
#include "game/ui/UIServices.h"

namespace Engine
{
class Button;
class Image;
class Text;
} // namespace Engine

namespace Tarsel
{

class UIResView;

class UIShopItem : public Engine::ComponentT<UIShopItem>, public IAdUsing
{
public:
    static constexpr std::string_view PictureFolder = "ShopResources/";

    UIShopItem() { bReceivesUpdate = false; }
    UIShopItem(const UIShopItem& o)
        : ComponentT<UIShopItem>(o), IAdUsing(o), PriceText(o.PriceText), AmountText(o.AmountText),
          MainImage(o.MainImage), AdView(o.AdView), PayView(o.PayView), HardPriceView(o.HardPriceView),
          MainButton(o.MainButton)
    {
    }

    Engine::Ref<Engine::Text> PriceText;
    Engine::Ref<Engine::Text> AmountText;
    Engine::Ref<Engine::Image> MainImage;
    Engine::Ref<Engine::GameObject> AdView;
    Engine::Ref<Engine::GameObject> PayView;
    Engine::Ref<UIResView> HardPriceView;
    Engine::Ref<Engine::Button> MainButton;
    bool bForAds = false;
    std::optional<ShopItemData> SIData;

    /// Shows the offer: its amount, and its price or the advertisement badge.
    void InitWithData(const ShopItemData& Offer);
    /// An advertisement offer asks for its advertisement; an offer with a price is bought (only in the
    /// lobby of a running application); any other offer does nothing.
    void OnBuyButtonClick();

    void OnFinishAds(bool bSuccess) override;
    void OnAdDismissed() override;

    void OnCreate() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void Granted(const Pelorin::Item& Item);
    void SetButton(bool bOn);
    bool bWaitingForAd = false;
};

} // namespace Tarsel
