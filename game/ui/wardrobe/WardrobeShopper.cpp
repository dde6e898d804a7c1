/*
 * Acts as an automatic player that presses the same controls a person would. If skins are for sale
 * but none is affordable, it first tries the shop's coin offer for an advertisement; then it opens
 * the wardrobe, browses to the cheapest affordable skin and clicks buy. Step is a state machine
 * meant to be called repeatedly with the elapsed time, performing at most one phase per call with
 * pauses from Wait in between. It returns false once it has finished.
 */
#include "game/ui/wardrobe/WardrobeShopper.h"

#include "engine/ui/Selectable.h"
#include "framework/items/Inventory.h"
#include "game/app/Configs.h"
#include "game/app/Constants.h"
#include "game/ui/UIServices.h"
#include "game/ui/lobby/UILobby.h"
#include "game/ui/shop/ShopServices.h"
#include "game/ui/shop/UIShop.h"
#include "game/ui/shop/UIShopItem.h"
#include "game/ui/wardrobe/UIBuySkinButton.h"
#include "game/ui/wardrobe/UITabs.h"
#include "game/ui/wardrobe/WardrobePanel.h"

namespace Tarsel
{
using namespace Engine;

// Returns the cheapest unowned skin the inventory can pay for, or null. The pointer leads into the
// shop's own offer list.
const ShopItemData* WardrobeShopper::AffordableSkin()
{
    const Pelorin::Inventory* inv = UIServices::UserInventory();
    const auto* offers = ShopServices::ShopOffers();
    if (!inv || !offers) return nullptr;
    const ShopItemData* best = nullptr;
    for (const ShopItemData& o : *offers)
    {
        const auto& cost = o.ItemWithPrice.Cost;
        if (o.ItemWithPrice.Data.Type != Constants::Inv::Skin || !cost || inv->HasItem(&o.ItemWithPrice.Data))
            continue;
        if (!inv->HasItem(cost->UID, cost->Amount, cost->Type)) continue;
        // The strict comparison keeps the earlier offer on a tie: amounts of 300, 200 and 200
        // select the second.
        if (!best || cost->Amount < best->ItemWithPrice.Cost->Amount) best = &o;
    }
    return best;
}

// Does not look at the balance, so it means that the player is short of coins only when
// AffordableSkin has also returned null.
bool WardrobeShopper::SavingForASkin()
{
    const Pelorin::Inventory* inv = UIServices::UserInventory();
    const auto* offers = ShopServices::ShopOffers();
    if (!inv || !offers) return false;
    for (const ShopItemData& o : *offers)
        if (o.ItemWithPrice.Data.Type == Constants::Inv::Skin && o.ItemWithPrice.Cost &&
            !inv->HasItem(&o.ItemWithPrice.Data))
            return true;
    return false;
}

bool WardrobeShopper::Step(UILobby& Lobby, float DeltaTime)
{
    if (Phase == EPhase::Done) return false;
    WardrobePanel* panel = Lobby.WardrobePanel.Get();
    GameObject* opener = Lobby.WardrobeButton.Get();
    if (!panel || !opener)
    {
        Phase = EPhase::Done;
        return false;
    }
    // The call that uses up the wait still returns here: with 0.1 left and a DeltaTime of 0.15,
    // the phase runs on the following call.
    if (Wait > 0)
    {
        Wait -= DeltaTime;
        return true;
    }
    // Set before the switch as the default pause, so a phase assigns Wait only when it needs a
    // different one.
    Wait = StepDelay;
    switch (Phase)
    {
    case EPhase::ShopDecide:
    {
        // Moving on to Decide in advance lets the early returns below skip the shop, and the zero
        // wait avoids an idle pause.
        Phase = EPhase::Decide;
        Wait = 0;
        UIShop* shop = Lobby.UIShop.Get();
        GameObject* shopOpener = Lobby.ShopButton.Get();
        Button* open = shopOpener ? shopOpener->GetComponent<Button>() : nullptr;
        if (AffordableSkin() || !SavingForASkin() || !shop || !open || !open->IsActiveAndEnabled())
            return true;
        // There is no break, so the last matching tile is used.
        for (const auto& tile : shop->Instances)
            if (UIShopItem* item = tile ? tile->GetComponent<UIShopItem>() : nullptr)
                if (item->bForAds && item->SIData &&
                    item->SIData->ItemWithPrice.Data.UID == Constants::Inv::Soft)
                    CoinTile = item->MainButton;
        if (!CoinTile) return true;
        Log::Info("Autopilot opens the shop for the coin offer", "Autopilot");
        open->Click();
        Phase = EPhase::ShopTap;
        Wait = StepDelay * 2;
        return true;
    }
    case EPhase::ShopTap:
        if (Button* b = CoinTile.Get()) b->Click();
        Watched = 0;
        Phase = EPhase::ShopWatch;
        return true;
    case EPhase::ShopWatch:
        // The tile's button comes back once the advertisement has ended (or could not start).
        Watched += StepDelay;
        // Watched grows by StepDelay per check and not by measured time. A vanished tile or the
        // limit also ends the watch, so the run cannot hang here.
        if ((CoinTile && CoinTile->IsInteractable()) || !CoinTile || Watched > MaxAdSeconds)
            Phase = EPhase::ShopClose;
        return true;
    case EPhase::ShopClose:
        if (UIShop* shop = Lobby.UIShop.Get()) shop->Close();
        Phase = EPhase::Decide;
        Wait = StepDelay * 2;
        return true;
    case EPhase::Decide:
    {
        // Evaluated again because the coin offer may have changed what is affordable.
        const ShopItemData* skin = AffordableSkin();
        Button* open = opener->GetComponent<Button>();
        if (!skin || !open || !open->IsActiveAndEnabled())
        {
            Phase = EPhase::Done;
            return false;
        }
        // The UID is copied so that later steps do not depend on a pointer into the offer list.
        Target = skin->UID;
        Target_Rarity = static_cast<int>(skin->Rarity);
        Log::Info("Autopilot opens the wardrobe to buy skin " + Target, "Autopilot");
        open->Click();
        Phase = EPhase::OpenTab;
        return true;
    }
    case EPhase::OpenTab:
        if (UITabs* tabs = panel->UITabs.Get())
            if (UITab* tab = tabs->Tabs[static_cast<std::size_t>(Target_Rarity)].Get())
                if (Button* b = tab->GetComponent<Button>()) b->Click();
        Phase = EPhase::Browse;
        return true;
    case EPhase::Browse:
        // Buying is tied to the UID on show, so a click cannot land on a neighbouring skin while
        // browsing.
        if (panel->ShopItemData && panel->ShopItemData->UID == Target)
        {
            if (UIBuySkinButton* buy = panel->BuySkinButton.Get())
                if (Button* b = buy->MainButton.Get()) b->Click();
            Phase = EPhase::Close;
        }
        else if (++Steps > 32)
            Phase = EPhase::Close;
        else
        {
            panel->OnLeftRightClick(true);
            Wait = StepDelay * 0.5f;
        }
        return true;
    case EPhase::Close:
        panel->OnCloseClick();
        Phase = EPhase::Done;
        return true;
    case EPhase::Done:
        break;
    }
    return false;
}

} // namespace Tarsel
