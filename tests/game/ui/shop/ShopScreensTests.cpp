// The wardrobe and the shop built as the lobby builds them, drawn offscreen in English and Russian:
// every rarity tab of the wardrobe and the shop with its tiles, each saved as a screenshot (the files
// shown in docs/) and checked through the UI tree.
#include <filesystem>
#include <string>

#include "engine/components/Rendering.h"
#include "engine/render/RenderServer.h"
#include "engine/ui/Graphic.h"
#include "framework/locale/Locale.h"
#include "game/ui/UIUserBoosts.h"
#include "game/ui/shop/ShopBuilder.h"
#include "game/ui/shop/ShopServices.h"
#include "game/ui/shop/UIShop.h"
#include "game/ui/shop/UIShopItem.h"
#include "game/ui/wardrobe/UIBuySkinButton.h"
#include "game/ui/wardrobe/UITabs.h"
#include "game/ui/wardrobe/WardrobeBuilder.h"
#include "game/ui/wardrobe/WardrobePanel.h"
#include "tests/game/ui/HudTestSupport.h"

using namespace Engine;
using namespace Tarsel;

namespace
{
// Renders the wardrobe and the shop into an offscreen target and saves a screenshot of each view,
// checking texts, sprites and button states on the way. SetUp starts the render server, loads the
// shipped configuration, fills the inventory and provides a camera and a locale. The single test
// then walks the rarity tabs in both languages, closes the wardrobe and opens the shop in the same
// container. Worn holds the skin ID that the wardrobe reads and writes through the ShopServices
// hooks.
class ShopScreens : public TarselTest::HudTest
{
protected:
    RenderServer Server;
    TarselTest::FakeRoot Root;
    std::string Worn = "1";
    Pelorin::Locale* Loc = nullptr;

    void SetUp() override
    {
        HudTest::SetUp();
        // The same 540 by 960 as the render target, so the layout fills the picture exactly.
        Input::SetScreenSizeOverride({540, 960});
        // A fatal failure inside SetUp keeps the test body from running, so nothing is drawn
        // without a server.
        ASSERT_TRUE(Server.Init(RenderConfig{.Headless = true, .Width = 540, .Height = 960}));
        Render::SetServer(&Server);
        ASSERT_NE(Templates::Instantiate("Configs"), nullptr);
        // Skins 1 and 7 are owned and 1 is worn, which gives the wardrobe both a "selected" and a
        // "select" button to show.
        Root.Inv.AllItems->Add(Pelorin::Item("Skin", "1", 1), true);
        Root.Inv.AllItems->Add(Pelorin::Item("Skin", "7", 1), true);
        Root.Inv.AllItems->Add(Pelorin::Item("Resource", "SOFT", 2400), true);
        Root.Inv.AllItems->Add(Pelorin::Item("Powerup", "SpeedUp", 2), true);
        Root.Inv.AllItems->Add(Pelorin::Item("Powerup", "Invulnerability", 1), true);
        Root.Install();
        UIServices::Hooks().LobbyExists = [] { return true; };
        // This hook and the next capture the fixture, so TearDown has to clear them before it is
        // destroyed.
        ShopServices::Hooks().ActiveSkin = [this] { return Worn; };
        ShopServices::Hooks().WearSkin = [this](const std::string& uid) { Worn = uid; };

        GameObject* cam = GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->GetTransform().SetPosition({0, 0, -10});
        auto* c = cam->AddComponent<Camera>();
        c->OrthographicSize = 10;
        c->Background = Color::Hex(0x2E4A3A);
        Loc = GameObject::Create("Locale")->AddComponent<Pelorin::Locale>();
        Loc->Init();
        // A few frames let the locale and the newly created objects settle before a screen is
        // built.
        Step(5);
    }
    void TearDown() override
    {
        ShopServices::Hooks() = {};
        HudTest::TearDown();
        // The global pointer is cleared before the shutdown, so no code can reach a stopped server
        // through it. The base teardown runs earlier, while the server still works.
        Render::SetServer(nullptr);
        Server.Shutdown();
    }
    void Language(Pelorin::Constants::Lang lang)
    {
        Loc->ChangeLanguage(lang);
        // Labels are refreshed over the following frames, so texts are read only after these
        // steps.
        Step(5);
    }
    /// The screens' canvas and pop-up container, as the lobby has them.
    Transform& Popups()
    {
        Canvas* canvas = Ui::CreateCanvas("UILobby", 10);
        // The canvas is tagged so that code looking up the main canvas by tag finds it.
        canvas->GetGameObject().SetTag("MainCanvas");
        return Ui::CreateStretched("Popups", canvas->GetTransform())->GetTransform();
    }
    void Shot(const std::string& name)
    {
        const std::string path = ::testing::TempDir() + name;
        // A failed assertion here leaves Shot but not the calling test, so the remaining
        // screenshots are still attempted.
        ASSERT_TRUE(TarselTest::DrawAndSave(Server, path));
        std::error_code ec;
        EXPECT_GT(std::filesystem::file_size(path, ec), 20000u) << name;
    }
    static std::string TextAt(GameObject& root, std::string_view path)
    {
        GameObject* go = Find(root, path);
        Text* t = go ? go->GetComponent<Text>() : nullptr;
        // A wrong path or an object without text gives a readable mismatch in the test output
        // instead of a null access.
        return t ? t->Value : "<missing>";
    }
};
} // namespace

// One test draws both screens: sprites loaded once keep the render server that was current then.
TEST_F(ShopScreens, WardrobeEachRarityAndShopInBothLanguages)
{
    Transform& popups = Popups();
    WardrobePanel* panel = WardrobeBuilder::Build(popups, nullptr);
    // Init comes after Build has created the whole panel and before any tab is clicked.
    panel->Init();
    StepSeconds(0.6);
    GameObject& p = panel->GetGameObject();
    for (auto [lang, code] :
         {std::pair{Pelorin::Constants::Lang::en, "en"}, {Pelorin::Constants::Lang::ru, "ru"}})
    {
        Language(lang);
        EXPECT_EQ(TextAt(p, "TopBand/Title"), Pelorin::Locale::GetText("SID_WARDROBE_TITLE"));
        for (int tab = 0; tab < UITabs::TabCount; ++tab)
        {
            panel->OnTabClick(tab);
            if (tab == 1) panel->OnLeftRightClick(true); // skin 7, owned: "select"
            // Lets the tab change and the preview finish, so the screenshot does not catch them
            // halfway.
            StepSeconds(0.5);
            ASSERT_TRUE(panel->ShopItemData) << "every rarity has skins";
            // Tab numbers and rarity values must stay in step: tab 3 shows rarity 3, which is
            // saved as "vip".
            EXPECT_EQ(static_cast<int>(panel->ShopItemData->Rarity), tab);
            EXPECT_TRUE(panel->Head->Image.Texture) << "the preview wears the browsed skin";
            // Indexed by tab, so it needs a name for every value below TabCount.
            const char* rarity[] = {"basic", "rare", "epic", "vip"};
            Shot(std::string("wardrobe_") + rarity[tab] + "_" + code + ".png");
        }
        // Back on the first tab the browsed skin is the worn one, hence Selected and not an offer
        // to wear it.
        panel->OnTabClick(0);
        EXPECT_EQ(panel->BuySkinButton->View(), UIBuySkinButton::EView::Selected);
        EXPECT_EQ(panel->BuySkinButton->SelectLabel->Value, Pelorin::Locale::GetText("SID_SELECTED"));
    }
    // The loop ended in Russian, so this is a real change, and no tab is clicked that could
    // refresh the label.
    Language(Pelorin::Constants::Lang::en);
    EXPECT_EQ(panel->BuySkinButton->SelectLabel->Value, Pelorin::Locale::GetText("SID_SELECTED"))
        << "the shown label follows a language change";
    panel->OnCloseClick();
    // The wardrobe gets time to close, as it shares its container with the shop and could show in
    // the shop's pictures.
    StepSeconds(0.5);

    UIShop* shop = ShopBuilder::Build(popups);
    // Tiles are made before the shop opens, so their pictures have the opening time to load.
    shop->Preload();
    shop->Open();
    StepSeconds(0.8);
    ASSERT_EQ(shop->Instances.size(), 5u);
    for (auto& tile : shop->Instances)
        EXPECT_TRUE(tile->GetComponent<UIShopItem>()->MainImage->HasSprite());
    EXPECT_EQ(shop->UserBoosts->Views.size(), 2u);
    for (auto [lang, code] :
         {std::pair{Pelorin::Constants::Lang::en, "en"}, {Pelorin::Constants::Lang::ru, "ru"}})
    {
        // The shop stays open through the change, so its title and tiles must follow the language
        // in place.
        Language(lang);
        EXPECT_EQ(TextAt(shop->GetGameObject(), "Card/Ribbon/Title"),
                  Pelorin::Locale::GetText("SID_SHOP_TITLE"));
        Shot(std::string("shop_") + code + ".png");
    }
}
